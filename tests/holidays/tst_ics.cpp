// Qt's headers first: moc cannot parse <compare> when it meets it before them.
#include <QTest>

#include "ics.h"

#include <string>

namespace
{
QByteArray Octets(const std::string &texte)
{
    // Keeps the exact bytes, size included, so UTF-8 strings compare byte for byte.
    return QByteArray(texte.data(), static_cast<qsizetype>(texte.size()));
}

// The content line as a reader unfolds it (RFC 5545, 3.1).
std::string Deplie(std::string texte)
{
    // Each CR LF followed by a space is removed; only that one space goes, so a continuation
    // starting with another space keeps it.
    for (std::size_t position; (position = texte.find("\r\n ")) != std::string::npos;)
        texte.erase(position, 3);
    return texte;
}
} // namespace

class TestIcs : public QObject
{
    Q_OBJECT

private slots:
    void pliage_data();
    void pliage();
    void echappement_data();
    void echappement();
    void identifiant_data();
    void identifiant();
    void evenement();
    void nomDuCalendrier();
};

void TestIcs::pliage_data()
{
    QTest::addColumn<QByteArray>("ligne");
    QTest::newRow("courte") << QByteArray("SUMMARY:Noël");
    // 75 octets fit on one physical line; 76 need a fold.
    QTest::newRow("75 octets") << QByteArray(75, 'a');
    QTest::newRow("76 octets") << QByteArray(76, 'a');
    QTest::newRow("trois lignes") << QByteArray(200, 'b');
    // "é" is two octets: a cut at 75 would split one at every odd offset.
    QTest::newRow("accents décalés") << "X" + QByteArrayLiteral("é").repeated(60);
    QTest::newRow("accents alignés") << QByteArrayLiteral("é").repeated(60);
    // Characters of four octets test cuts around the longest UTF-8 sequences.
    QTest::newRow("quatre octets") << "AB" + QByteArrayLiteral("\xF0\x9F\x8E\x84").repeated(40);
}

// Every physical line stays within 75 octets, none starts or ends inside a UTF-8 character,
// and unfolding gives the line back.
void TestIcs::pliage()
{
    QFETCH(QByteArray, ligne);
    std::string sortie;
    AjouteLigneIcs(sortie, ligne.toStdString());
    QVERIFY(sortie.ends_with("\r\n"));
    // Unfolding must give back the input followed by a single CR LF.
    QCOMPARE(Octets(Deplie(sortie)), ligne + "\r\n");
    // Dropping the final CR LF and splitting on LF leaves each line but the last with its CR still
    // on.
    const QList<QByteArray> lignes = Octets(sortie).chopped(2).split('\n');
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        QByteArray physique = lignes[i];
        if (i + 1 < lignes.size()) {
            QVERIFY(physique.endsWith('\r'));
            physique.chop(1);
        }
        // The limit counts a continuation's leading space but not its CR LF.
        QVERIFY2(physique.size() <= 75, physique.constData());
        if (i > 0) {
            QVERIFY(physique.startsWith(' '));
            physique.remove(0, 1);
        }
        QVERIFY(!physique.isEmpty());
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a line cannot start with one.
        QVERIFY2((static_cast<unsigned char>(physique.front()) & 0xC0) != 0x80,
                 "une ligne commence au milieu d'un caractère");
        // A round trip through QString replaces invalid UTF-8, so equality shows no line ends
        // mid-character either.
        QVERIFY(QString::fromUtf8(physique).toUtf8() == physique);
    }
}

void TestIcs::echappement_data()
{
    QTest::addColumn<QByteArray>("texte");
    QTest::addColumn<QByteArray>("attendu");
    // Commas and semicolons get a backslash, a backslash is doubled, CR LF becomes the two
    // characters \n, and colons stay.
    QTest::newRow("simple") << QByteArray("Noël") << QByteArray("Noël");
    QTest::newRow("virgule") << QByteArray("Lundi, 25 Mai") << QByteArray("Lundi\\, 25 Mai");
    QTest::newRow("point-virgule") << QByteArray("a;b") << QByteArray("a\\;b");
    QTest::newRow("barre") << QByteArray("a\\n") << QByteArray("a\\\\n");
    QTest::newRow("saut de ligne") << QByteArray("a\r\nb") << QByteArray("a\\nb");
    QTest::newRow("deux-points gardés") << QByteArray("Pâques : x") << QByteArray("Pâques : x");
}

void TestIcs::echappement()
{
    QFETCH(QByteArray, texte);
    QFETCH(QByteArray, attendu);
    QCOMPARE(Octets(TexteIcs(texte.toStdString())), attendu);
}

void TestIcs::identifiant_data()
{
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<QByteArray>("attendu");
    // Accents fold to the base letter and letters go lowercase; every other run of characters
    // becomes one hyphen, and hyphens at the ends are dropped.
    QTest::newRow("accent") << QByteArray("Lundi de Pentecôte") << QByteArray("lundi-de-pentecote");
    QTest::newRow("apostrophe") << QByteArray("Jour de l'an") << QByteArray("jour-de-l-an");
    QTest::newRow("majuscule accentuée") << QByteArray("Saint-Étienne") << QByteArray("saint-etienne");
    QTest::newRow("chiffres") << QByteArray("Armistice 1918") << QByteArray("armistice-1918");
    QTest::newRow("bords et doubles") << QByteArray("  Fête  nationale ! ")
                                      << QByteArray("fete-nationale");
    // A character outside Latin-1 counts as a separator, not a letter.
    QTest::newRow("hors latin-1") << QByteArray("a\xE2\x80\x99" "b") << QByteArray("a-b");
}

void TestIcs::identifiant()
{
    QFETCH(QByteArray, nom);
    QFETCH(QByteArray, attendu);
    QCOMPARE(Octets(Identifiant(nom.toStdString())), attendu);
}

// A national day and the same day as a region's own: two identifiers, the region in the second.
void TestIcs::evenement()
{
    const TDate noel = EncodeDate(2026, 12, 25);
    // The regional copy differs only by its empty label, which is what gives it the region's
    // identifier and summary.
    const TLigneFerie national{"LblNoel", "Noël : ", noel, "Noël : Vendredi, 25 Décembre 2026", false};
    TLigneFerie regional = national;
    regional.label = {};

    std::string sortie;
    const Region &alsace = *TrouveRegion("alsace-moselle");
    EvenementIcs(sortie, national, alsace, "20260101T000000Z");
    // DTEND is the day after DTSTART, since an all-day DATE event ends exclusively; the
    // description's comma is escaped.
    QCOMPARE(Octets(sortie),
             QByteArray("BEGIN:VEVENT\r\n"
                        "UID:20261225-noel@dorvane\r\n"
                        "DTSTAMP:20260101T000000Z\r\n"
                        "DTSTART;VALUE=DATE:20261225\r\n"
                        "DTEND;VALUE=DATE:20261226\r\n"
                        "SUMMARY:Noël\r\n"
                        "DESCRIPTION:Noël : Vendredi\\, 25 Décembre 2026\r\n"
                        "TRANSP:TRANSPARENT\r\n"
                        "END:VEVENT\r\n"));
    sortie.clear();
    EvenementIcs(sortie, regional, alsace, "20260101T000000Z");
    QVERIFY(Octets(sortie).contains("\r\nUID:20261225-noel-alsace-moselle@dorvane\r\n"));
    QVERIFY(Octets(sortie).contains("\r\nSUMMARY:Noël (Alsace-Moselle)\r\n"));

    // The year's last day ends on the next year's first.
    sortie.clear();
    // Fields in the national row's order: label, prefix, date, text, moveable flag.
    EvenementIcs(sortie, {"L", "X : ", EncodeDate(2026, 12, 31), "X", false}, alsace, "Z");
    QVERIFY(Octets(sortie).contains("\r\nDTEND;VALUE=DATE:20270101\r\n"));
}

// The calendar says which region's days it holds; without a region, its name is as it was.
void TestIcs::nomDuCalendrier()
{
    std::string sortie;
    // Without a region, the calendar keeps its plain name.
    DebutCalendrierIcs(sortie);
    QVERIFY(Octets(sortie).endsWith("\r\nX-WR-CALNAME:Jours fériés en France\r\n"));
    sortie.clear();
    DebutCalendrierIcs(sortie, *TrouveRegion("la-reunion"));
    QVERIFY(Octets(sortie).endsWith("\r\nX-WR-CALNAME:Jours fériés en France (La Réunion)\r\n"));
}

QTEST_APPLESS_MAIN(TestIcs)
#include "tst_ics.moc"
