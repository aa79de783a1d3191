/*
 * Tests the byte-level profile text routines. LitProfilOctets finds a key's value in a section of
 * INI text or returns the given default. EcritProfilOctets returns the whole text with one key
 * set. Utf8VersCp1252 and Cp1252VersUtf8 convert between the two encodings. Vue and Octets move
 * test data between QByteArray and the std::string_view and std::string the routines use. Read
 * cases run over one shared file in three line-end forms, and each write case reads its result
 * back, so reads and writes are held to the same matching rules.
 */
#include "profile.h"

#include <QTest>

namespace {

// A view over the array's bytes, embedded NULs included, valid only while the array lives. The
// size is cast because QByteArray's size is signed.
std::string_view Vue(const QByteArray &octets)
{
    return {octets.constData(), static_cast<std::size_t>(octets.size())};
}

QByteArray Octets(const std::string &texte)
{
    return QByteArray::fromStdString(texte);
}

// Written with "\n"; each read case runs once per kind of line end.
const char kFichierLecture[] =
    "orphan=before any section\n"
    "[App1]\n"
    "key1=string1\n"
    "  Key2 = string2 \t\n"
    "key3=\n"
    "key4 = \"quoted\"\n"
    "key5='single'\n"
    "key6=\"mismatched'\n"
    "key7=\"\n"
    "key8=\"  inner  \"\n"
    "key9=a=b\n"
    "; key10=commented out\n"
    "key11\n"
    "FCPosition Gauche=12\n"
    "key1=duplicate key\n"
    "\n"
    "  [ App2 ]  \n"
    "key1=other section\n"
    "[app1]\n"
    "key12=duplicate section\n"
    "[Empty]\n"
    "[Last]\n"
    "k=unterminated";

} // namespace

class TstProfile : public QObject
{
    Q_OBJECT

private slots:
    void lecture_data();
    void lecture();
    void ecriture_data();
    void ecriture();
    void longueurs();
    void sautsDeLigneCoupes_data();
    void sautsDeLigneCoupes();
    void cp1252AllerRetour_data();
    void cp1252AllerRetour();
    void utf8NonRepresentable_data();
    void utf8NonRepresentable();
};

void TstProfile::lecture_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("cle");
    QTest::addColumn<QByteArray>("attendu");

    // One read case: the section and key as requested, and the value expected when "default" is
    // the default.
    struct Cas
    {
        const char *nom;
        const char *section;
        const char *cle;
        const char *attendu;
    };
    // The rows pin the matching rules. Names compare without regard to case and with their outer
    // blanks trimmed, but blanks inside a name must match exactly. Quotes go only when a matching
    // pair wraps the value. The first of duplicate keys or sections wins. Lines before any header,
    // comments and lines without = hold no key.
    const Cas cas[] = {
        {"plain", "App1", "key1", "string1"},
        {"names in other case", "APP1", "KEY1", "string1"},
        {"blanks around name, = and value", "App1", "key2", "string2"},
        {"blanks around requested names", " App1 ", "\tkey1 ", "string1"},
        {"empty value is not the default", "App1", "key3", ""},
        {"double quotes stripped", "App1", "key4", "quoted"},
        {"single quotes stripped", "App1", "key5", "single"},
        {"mismatched quotes kept", "App1", "key6", "\"mismatched'"},
        {"lone quote kept", "App1", "key7", "\""},
        {"blanks inside quotes kept", "App1", "key8", "  inner  "},
        {"value holding =", "App1", "key9", "a=b"},
        {"comment is no key", "App1", "key10", "default"},
        {"line without = is no key", "App1", "key11", "default"},
        {"blank inside key name", "app1", "fcposition gauche", "12"},
        {"blank inside key name counts", "App1", "FCPosition  Gauche", "default"},
        {"first duplicate key wins", "App1", "key1", "string1"},
        {"header with blanks", "App2", "key1", "other section"},
        {"duplicate section ignored", "App1", "key12", "default"},
        {"missing key", "App1", "nokey", "default"},
        {"section without keys", "Empty", "key1", "default"},
        {"missing section", "Nowhere", "key1", "default"},
        {"key before any section", "App1", "orphan", "default"},
        {"unterminated last line", "Last", "k", "unterminated"},
    };
    // Every case runs under CR LF, LF and CR, so the 23 cases give 69 rows, plus the missing file.
    const std::pair<const char *, QByteArray> finsDeLigne[] = {
        {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const auto &[nomFin, fin] : finsDeLigne) {
        // Replacing each LF leaves the unterminated last line unterminated in every form.
        const QByteArray contenu = QByteArray(kFichierLecture).replace("\n", fin);
        for (const Cas &c : cas)
            QTest::addRow("%s: %s", nomFin, c.nom)
                << contenu << QByteArray(c.section) << QByteArray(c.cle) << QByteArray(c.attendu);
    }
    // Empty content stands for a missing file.
    QTest::newRow("missing file") << QByteArray() << QByteArray("App1") << QByteArray("key1")
                                  << QByteArray("default");
}

void TstProfile::lecture()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, cle);
    QFETCH(QByteArray, attendu);

    QCOMPARE(Octets(LitProfilOctets(Vue(contenu), Vue(section), Vue(cle), "default")), attendu);
}

void TstProfile::ecriture_data()
{
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("cle");
    QTest::addColumn<QByteArray>("valeur");
    QTest::addColumn<QByteArray>("apres");

    // A new file is written with CR LF line ends.
    QTest::newRow("missing file")
        << QByteArray() << QByteArray("Calendrier") << QByteArray("Jour semaine") << QByteArray("1")
        << QByteArray("[Calendrier]\r\nJour semaine=1\r\n");
    QTest::newRow("value replaced where it stands")
        << QByteArray("[A]\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n") << QByteArray("A") << QByteArray("x")
        << QByteArray("9") << QByteArray("[A]\r\nx=9\r\ny=2\r\n[B]\r\nx=3\r\n");
    // Only the value between = and its trailing blanks changes, old quotes included. The line
    // keeps the hand-written name, its case and the blanks before and after.
    QTest::newRow("hand-edited line keeps its name, case and blanks")
        << QByteArray("[calendrier]\r\n  montreAIDE = \"False\" \t\r\n")
        << QByteArray("Calendrier") << QByteArray("MontreAide") << QByteArray("True")
        << QByteArray("[calendrier]\r\n  montreAIDE = True \t\r\n");
    // With a blank value, the new value goes right after = and the old blanks stay after it.
    QTest::newRow("blank value: written just after =")
        << QByteArray("[A]\r\nx= \t \r\n") << QByteArray("A") << QByteArray("x")
        << QByteArray("1") << QByteArray("[A]\r\nx=1 \t \r\n");
    QTest::newRow("only the first duplicate key changes")
        << QByteArray("[A]\r\nx=1\r\nx=2\r\n") << QByteArray("A") << QByteArray("x")
        << QByteArray("9") << QByteArray("[A]\r\nx=9\r\nx=2\r\n");
    // A new key goes after the section's last key line, so trailing blank and comment lines stay
    // with what follows.
    QTest::newRow("key added after the last key, before blank and comment lines")
        << QByteArray("[A]\r\nx=1\r\n; last of A\r\n\r\n; about B\r\n[B]\r\ny=2\r\n")
        << QByteArray("A") << QByteArray("z") << QByteArray("3")
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n; last of A\r\n\r\n; about B\r\n[B]\r\ny=2\r\n");
    // As in reads, the first of the sections that match without regard to case takes the key.
    QTest::newRow("key added to the first of duplicate sections")
        << QByteArray("[A]\r\nx=1\r\n[a]\r\nz=2\r\n") << QByteArray("A") << QByteArray("z")
        << QByteArray("3") << QByteArray("[A]\r\nx=1\r\nz=3\r\n[a]\r\nz=2\r\n");
    QTest::newRow("key added below a header with no keys")
        << QByteArray("[A]\r\n\r\n[B]\r\n") << QByteArray("A") << QByteArray("x")
        << QByteArray("1") << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\n");
    // An unterminated last line gets a CR LF before the new line is added.
    QTest::newRow("key added after an unterminated last line")
        << QByteArray("[A]\r\nx=1") << QByteArray("A") << QByteArray("z") << QByteArray("3")
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n");
    QTest::newRow("key added below an unterminated header")
        << QByteArray("[A]") << QByteArray("A") << QByteArray("z") << QByteArray("3")
        << QByteArray("[A]\r\nz=3\r\n");
    QTest::newRow("section added at the end, no blank line before it")
        << QByteArray("[A]\r\nx=1\r\n") << QByteArray("B") << QByteArray("y") << QByteArray("2")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    QTest::newRow("section added after an unterminated last line")
        << QByteArray("[A]\r\nx=1") << QByteArray("B") << QByteArray("y") << QByteArray("2")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    // Trailing blank lines stay, and the added lines use CR LF even in an LF file.
    QTest::newRow("section added after trailing blank lines keeps them")
        << QByteArray("[A]\nx=1\n\n") << QByteArray("B") << QByteArray("y") << QByteArray("2")
        << QByteArray("[A]\nx=1\n\n[B]\r\ny=2\r\n");
    // A key above the first header does not count, so the section and key are appended.
    QTest::newRow("key outside any section is not the section's")
        << QByteArray("x=1\r\n") << QByteArray("A") << QByteArray("x") << QByteArray("2")
        << QByteArray("x=1\r\n[A]\r\nx=2\r\n");
    QTest::newRow("LF file: replaced line keeps its LF")
        << QByteArray("[A]\nx=1\ny=2\n") << QByteArray("A") << QByteArray("x")
        << QByteArray("9") << QByteArray("[A]\nx=9\ny=2\n");
    QTest::newRow("CR file: replaced line keeps its CR")
        << QByteArray("[A]\rx=1\ry=2\r") << QByteArray("A") << QByteArray("y")
        << QByteArray("9") << QByteArray("[A]\rx=1\ry=9\r");
    // Added lines end in CR LF whatever the file uses, while a replaced line keeps its own end.
    QTest::newRow("CR file: added key ends in CR LF")
        << QByteArray("[A]\rx=1\r[B]\r") << QByteArray("A") << QByteArray("z")
        << QByteArray("3") << QByteArray("[A]\rx=1\rz=3\r\n[B]\r");
    QTest::newRow("empty value")
        << QByteArray("[A]\r\nx=1\r\n") << QByteArray("A") << QByteArray("x") << QByteArray()
        << QByteArray("[A]\r\nx=\r\n");
    // Section and key are trimmed before writing, and the value is written as given; ecriture
    // compares the read against the trimmed value.
    QTest::newRow("requested names lose their blanks")
        << QByteArray() << QByteArray(" A ") << QByteArray(" x ") << QByteArray(" v ")
        << QByteArray("[A]\r\nx= v \r\n");
}

void TstProfile::ecriture()
{
    QFETCH(QByteArray, avant);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, cle);
    QFETCH(QByteArray, valeur);
    QFETCH(QByteArray, apres);

    const std::string ecrit = EcritProfilOctets(Vue(avant), Vue(section), Vue(cle), Vue(valeur));
    QCOMPARE(Octets(ecrit), apres);
    // Reading the written text must find the value just written, showing that the write put it
    // where a read looks.
    const QByteArray relu = Octets(LitProfilOctets(ecrit, Vue(section), Vue(cle), "default"));
    // A read drops the blanks around a value, so the expected value is trimmed.
    QCOMPARE(relu, valeur.trimmed());
}

void TstProfile::longueurs()
{
    // With a 300-byte value, reads return at most 254 bytes, quoted or not, and a default is cut
    // the same way; writes keep at most 255.
    const std::string a300(300, 'a');
    const std::string fichier = "[A]\r\nlong=" + a300 + "\r\nquoted=\"" + a300 + "\"\r\n";
    QCOMPARE(LitProfilOctets(fichier, "A", "long", ""), std::string(254, 'a'));
    QCOMPARE(LitProfilOctets(fichier, "A", "quoted", ""), std::string(254, 'a'));
    QCOMPARE(LitProfilOctets(fichier, "A", "missing", a300), std::string(254, 'a'));
    // At exactly 254 bytes nothing is cut.
    QCOMPARE(LitProfilOctets("[A]\r\nk=" + std::string(254, 'b') + "\r\n", "A", "k", ""),
             std::string(254, 'b'));

    // A new file and a replaced value both keep 255 bytes of the value.
    QCOMPARE(EcritProfilOctets("", "A", "k", a300), "[A]\r\nk=" + std::string(255, 'a') + "\r\n");
    QCOMPARE(EcritProfilOctets("[A]\r\nk=1\r\n", "A", "k", std::string(255, 'b')),
             "[A]\r\nk=" + std::string(255, 'b') + "\r\n");
}

void TstProfile::sautsDeLigneCoupes_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("cle");
    QTest::addColumn<QByteArray>("valeur");
    QTest::addColumn<QByteArray>("apres");

    // Each row puts a CR, LF or NUL into a name or value. The write cuts the text there, so
    // nothing after the break can make another line, key or section.
    QTest::newRow("value with CR LF")
        << QByteArray("A") << QByteArray("x") << QByteArray("2\r\n[A]\r\nx=3")
        << QByteArray("[A]\r\nx=2\r\n");
    QTest::newRow("value with lone LF")
        << QByteArray("A") << QByteArray("x") << QByteArray("2\ny=3")
        << QByteArray("[A]\r\nx=2\r\n");
    QTest::newRow("value with lone CR")
        << QByteArray("A") << QByteArray("x") << QByteArray("2\ry=3")
        << QByteArray("[A]\r\nx=2\r\n");
    // The explicit length keeps the NUL and the bytes after it in the array.
    QTest::newRow("value with NUL")
        << QByteArray("A") << QByteArray("x") << QByteArray("2\0y=3", 5)
        << QByteArray("[A]\r\nx=2\r\n");
    QTest::newRow("key with LF")
        << QByteArray("A") << QByteArray("x\n[B]") << QByteArray("2")
        << QByteArray("[A]\r\nx=2\r\n");
    // The section, cut to B, is appended as a new section, and the [A] text before it stays.
    QTest::newRow("section with CR LF")
        << QByteArray("B\r\ny=9") << QByteArray("y") << QByteArray("2")
        << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
}

void TstProfile::sautsDeLigneCoupes()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, cle);
    QFETCH(QByteArray, valeur);
    QFETCH(QByteArray, apres);

    const std::string avant = "[A]\r\nx=1\r\n";
    QCOMPARE(Octets(EcritProfilOctets(avant, Vue(section), Vue(cle), Vue(valeur))), apres);
    // Reads cut names the same way, so they find what the write wrote.
    QCOMPARE(Octets(LitProfilOctets(Vue(apres), Vue(section), Vue(cle), "default")),
             QByteArray("2"));
}

// Each row must convert both ways and give back its input, so the two conversions are inverses
// over these texts.
void TstProfile::cp1252AllerRetour_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1252");

    QTest::newRow("ascii") << QByteArray("FCPosition Gauche=0") << QByteArray("FCPosition Gauche=0");
    QTest::newRow("french letters")
        << QByteArray("Février, Août, Décembre, œuvre, ça, Ÿ")
        << QByteArray("F\xE9vrier, Ao\xFBt, D\xE9" "cembre, \x9Cuvre, \xE7" "a, \x9F");
    QTest::newRow("signs of 0x80-0x9F and Latin-1")
        << QByteArray("€ – … © «»") << QByteArray("\x80 \x96 \x85 \xA9 \xAB\xBB");
    // Bytes with no character in the code page survive the round trip.
    QTest::newRow("undefined bytes are C1 controls")
        << QByteArray("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D")
        << QByteArray("\x81\x8D\x8F\x90\x9D");
    // 2000 bytes of input, a run of repeats, must convert whole in both directions.
    QTest::newRow("longer than one conversion buffer")
        << QByteArray("é").repeated(1000) << QByteArray("\xE9").repeated(1000);
    // Empty converts to empty both ways.
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TstProfile::cp1252AllerRetour()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1252);

    QCOMPARE(Octets(Utf8VersCp1252(Vue(utf8))), cp1252);
    QCOMPARE(Octets(Cp1252VersUtf8(Vue(cp1252))), utf8);
}

void TstProfile::utf8NonRepresentable_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1252");

    QTest::newRow("outside the code page") << QByteArray("a日本b") << QByteArray("a??b");
    // This control is not one of the undefined bytes, so it maps to ? rather than to a byte.
    QTest::newRow("C1 control that is no undefined byte") << QByteArray("\xC2\x80") << QByteArray("?");
    QTest::newRow("four-byte character") << QByteArray("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
    // Invalid UTF-8 gives one ? per bad byte: a stray byte gives one, an overlong pair two, and a
    // cut two-byte sequence two.
    QTest::newRow("stray byte") << QByteArray("a\xFF" "b") << QByteArray("a?b");
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QByteArray("??");
    QTest::newRow("cut sequence at the end") << QByteArray("a\xE2\x82") << QByteArray("a??");
}

void TstProfile::utf8NonRepresentable()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1252);

    QCOMPARE(Octets(Utf8VersCp1252(Vue(utf8))), cp1252);
}

QTEST_APPLESS_MAIN(TstProfile)
#include "tst_profile.moc"
