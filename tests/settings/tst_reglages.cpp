/*
 * Checks how settings pass between a window and its settings file, dorvane.INI, which sits beside
 * the executable path that each test sets to a fresh folder. A fake window logs every setter call
 * in a journal. The reading tests compare that journal call by call, along with the text of any
 * failed integer conversion. The saving tests compare the file's bytes after SauveReglages: keys
 * stay where they were, missing keys are added at the end, unknown lines are kept, a read-only
 * file stays as it was, and a stored position survives when the window cannot know its place.
 */
#include "reglages.h"

#include "conversions.h"
#include "unitini.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

// Starts as the window layout leaves the window before the settings are read; records every
// call so that the order of reading and applying shows.
class FenetreFactice final : public FenetreReglable
{
public:
    // Non-zero so that a save after a failed read shows these layout values, 412 and 233, rather
    // than zeros.
    int gauche = 412;
    int sommet = 233;
    bool positionConnue = true;
    std::uint8_t startOfWeek = 0;
    bool montreFeries = false;
    bool aideCochee = true;
    bool aideApplication = true;
    bool visibleDemCochee = true;
    std::string ligneCopyright = "Dorvane © 2025 — Zoé Martin";
    QStringList journal;

    bool PositionConnue() const override { return positionConnue; }
    int Gauche() const override { return gauche; }
    void SetGauche(int valeur) override
    {
        gauche = valeur;
        journal << QStringLiteral("SetGauche(%1)").arg(valeur);
    }
    int Sommet() const override { return sommet; }
    void SetSommet(int valeur) override
    {
        sommet = valeur;
        journal << QStringLiteral("SetSommet(%1)").arg(valeur);
    }
    std::uint8_t StartOfWeek() const override { return startOfWeek; }
    void SetStartOfWeek(std::uint8_t jour) override
    {
        startOfWeek = jour;
        journal << QStringLiteral("SetStartOfWeek(%1)").arg(jour);
    }
    bool MontreFeries() const override { return montreFeries; }
    void SetMontreFeries(bool montre) override
    {
        montreFeries = montre;
        journal << QStringLiteral("SetMontreFeries(%1)").arg(Texte(montre));
    }
    void AppliqueMontreFeries() override { journal << QStringLiteral("AppliqueMontreFeries"); }
    std::string LigneCopyright() const override { return ligneCopyright; }
    bool AideCochee() const override { return aideCochee; }
    // Logs every call but runs ChAideClick only when the value changes. With the box starting
    // checked, reading MontreAide=False logs SetAideCochee(false), ChAideClick, then the reader's
    // own SetAideApplication(false).
    void SetAideCochee(bool cochee) override
    {
        journal << QStringLiteral("SetAideCochee(%1)").arg(Texte(cochee));
        if (cochee != aideCochee) {
            aideCochee = cochee;
            ChAideClick();
        }
    }
    void SetAideApplication(bool active) override
    {
        aideApplication = active;
        journal << QStringLiteral("SetAideApplication(%1)").arg(Texte(active));
    }
    bool VisibleDemCochee() const override { return visibleDemCochee; }
    void SetVisibleDemCochee(bool cochee) override
    {
        visibleDemCochee = cochee;
        journal << QStringLiteral("SetVisibleDemCochee(%1)").arg(Texte(cochee));
    }

private:
    static QString Texte(bool valeur) { return valeur ? "true" : "false"; }
    // Copies the box into aideApplication; lecture checks that the two agree after every read,
    // including reads that fail partway.
    void ChAideClick()
    {
        aideApplication = aideCochee;
        journal << QStringLiteral("ChAideClick");
    }
};

const QByteArray kCopyright = "Dorvane \xA9 2025 \x97 Zo\xE9 Martin";

// The calls made when no key is found, in the order the reader applies them. SetAideCochee(true)
// brings no ChAideClick because the box already starts checked.
const QStringList kJournalParDefaut = {
    "SetGauche(0)", "SetSommet(0)", "SetStartOfWeek(1)", "SetMontreFeries(true)",
    "AppliqueMontreFeries", "SetAideCochee(true)", "SetAideApplication(true)",
    "SetVisibleDemCochee(true)"};

// The default journal with the entries that start as `debut` replaced.
QStringList Journal(std::initializer_list<QString> remplacements)
{
    QStringList journal = kJournalParDefaut;
    for (const QString &nouveau : remplacements) {
        const QString debut = nouveau.left(nouveau.indexOf('(') + 1);
        const auto ancien = std::find_if(journal.begin(), journal.end(),
                                         [&](const QString &e) { return e.startsWith(debut); });
        if (ancien == journal.end())
            qFatal("no journal entry to replace with %s", qPrintable(nouveau));
        *ancien = nouveau;
    }
    return journal;
}

// The text that an EConvertError carries for a value that is not an integer.
QString Message(const char *texte)
{
    return QString::fromUtf8("'%1' n'est pas une valeur entière correcte").arg(QString::fromUtf8(texte));
}

} // namespace

class TstReglages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lecture_data();
    void lecture();
    void premiereSauvegarde();
    void lectureSuivieDeSauvegarde_data();
    void lectureSuivieDeSauvegarde();
    void sauvegardeDansUnFichierExistant();
    void sauvegardeSansDroitDEcriture();
    void positionInconnue_data();
    void positionInconnue();

private:
    QString Fichier() const { return dossier_->filePath("dorvane.INI"); }
    void Ecrit(const QByteArray &contenu);
    QByteArray Contenu() const;

    // Optional, so that init can create a new folder for each test and cleanup can destroy it.
    std::optional<QTemporaryDir> dossier_;
};

void TstReglages::init()
{
    dossier_.emplace();
    QVERIFY(dossier_->isValid());
    // Must come before any read or save, since the settings file is looked for beside this path;
    // cleanup clears the path before the folder is removed.
    DefinitCheminExecutablePourTests(QFile::encodeName(dossier_->filePath("dorvane")).toStdString());
}

void TstReglages::cleanup()
{
    DefinitCheminExecutablePourTests({});
    dossier_.reset();
}

void TstReglages::Ecrit(const QByteArray &contenu)
{
    QFile fichier(Fichier());
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    // Comparing the byte count makes a short write fail the test rather than leave a truncated
    // file.
    QCOMPARE(fichier.write(contenu), contenu.size());
}

QByteArray TstReglages::Contenu() const
{
    QFile fichier(Fichier());
    // An empty array when the file is missing, so a test can compare it with a null contenu.
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

void TstReglages::lecture_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("erreur");

    // A null array means no file is written at all.
    QTest::newRow("no file: defaults") << QByteArray() << kJournalParDefaut << QString();
    QTest::newRow("every key from the file")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=120\r\nFCPosition Sommet=-40\r\n"
                      "Jour semaine=0\r\nMontreFeries=False\r\nCopyright=x\r\nMontreAide=False\r\n"
                      "MontreFiche=False\r\n")
        << QStringList{"SetGauche(120)", "SetSommet(-40)", "SetStartOfWeek(0)",
                       "SetMontreFeries(false)", "AppliqueMontreFeries", "SetAideCochee(false)",
                       "ChAideClick", "SetAideApplication(false)", "SetVisibleDemCochee(false)"}
        << QString();
    // Keys in another section are ignored, even one that would fail to convert.
    QTest::newRow("keys of another section are not read")
        << QByteArray("[Autre]\r\nFCPosition Gauche=abc\r\nMontreFeries=False\r\n")
        << kJournalParDefaut << QString();
    // Section and key names match whatever their case, blanks inside the brackets and around '='
    // are ignored, and bare LF line ends are read.
    QTest::newRow("hand-edited names and blanks")
        << QByteArray("[ calendrier ]\nfcposition GAUCHE = 7\n")
        << Journal({"SetGauche(7)"}) << QString();

    // Only the exact text True turns MontreFeries on; lower case, upper case, 1 and a quoted value
    // all read as false.
    QTest::newRow("true in lower case is false")
        << QByteArray("[Calendrier]\r\nMontreFeries=true\r\n")
        << Journal({"SetMontreFeries(false)"}) << QString();
    QTest::newRow("TRUE is false") << QByteArray("[Calendrier]\r\nMontreFeries=TRUE\r\n")
                                   << Journal({"SetMontreFeries(false)"}) << QString();
    QTest::newRow("1 is false") << QByteArray("[Calendrier]\r\nMontreFeries=1\r\n")
                                << Journal({"SetMontreFeries(false)"}) << QString();
    QTest::newRow("quoted trailing blank is false")
        << QByteArray("[Calendrier]\r\nMontreFeries=\"True \"\r\n")
        << Journal({"SetMontreFeries(false)"}) << QString();
    // A trailing blank is stripped, so the value is still True.
    QTest::newRow("blank after the value belongs to the line, not the value")
        << QByteArray("[Calendrier]\r\nMontreFeries=True \r\n") << kJournalParDefaut << QString();
    // A missing MontreFeries defaults to true.
    QTest::newRow("missing MontreFeries is true")
        << QByteArray("[Calendrier]\r\nMontreAide=True\r\n") << kJournalParDefaut << QString();

    // An empty value is not True, so the box goes from checked to unchecked and its click handler
    // runs.
    QTest::newRow("empty MontreAide clears the box through its click")
        << QByteArray("[Calendrier]\r\nMontreAide=\r\n")
        << QStringList{"SetGauche(0)", "SetSommet(0)", "SetStartOfWeek(1)",
                       "SetMontreFeries(true)", "AppliqueMontreFeries", "SetAideCochee(false)",
                       "ChAideClick", "SetAideApplication(false)", "SetVisibleDemCochee(true)"}
        << QString();
    // Four bytes of True followed by 296 x's make 300 characters, which still do not read as True.
    QTest::newRow("300-character MontreFiche is not True")
        << QByteArray("[Calendrier]\r\nMontreFiche=True" + QByteArray(296, 'x') + "\r\n")
        << Journal({"SetVisibleDemCochee(false)"}) << QString();

    // No range check is made on positions. Jour semaine keeps only its low eight bits: 300 is 256
    // + 44, so it reads as 44, and -1 reads as 255.
    QTest::newRow("-5000 taken as it is")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=-5000\r\n")
        << Journal({"SetGauche(-5000)"}) << QString();
    QTest::newRow("Jour semaine 0") << QByteArray("[Calendrier]\r\nJour semaine=0\r\n")
                                    << Journal({"SetStartOfWeek(0)"}) << QString();
    QTest::newRow("Jour semaine 300 keeps its low eight bits")
        << QByteArray("[Calendrier]\r\nJour semaine=300\r\n")
        << Journal({"SetStartOfWeek(44)"}) << QString();
    QTest::newRow("Jour semaine -1 keeps its low eight bits")
        << QByteArray("[Calendrier]\r\nJour semaine=-1\r\n")
        << Journal({"SetStartOfWeek(255)"}) << QString();

    // Each value is converted and applied before the next key is read. A failure therefore throws
    // EConvertError with the earlier keys applied and none of the later ones, and an empty value
    // is such a failure.
    QTest::newRow("abc as left stops before anything is applied")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=abc\r\nFCPosition Sommet=5\r\n")
        << QStringList() << Message("abc");
    QTest::newRow("empty top: left applied, the rest not")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=15\r\nFCPosition Sommet=\r\n"
                      "MontreFeries=False\r\n")
        << QStringList{"SetGauche(15)"} << Message("");
    QTest::newRow("bad Jour semaine: position applied, the rest not")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=15\r\nFCPosition Sommet=25\r\n"
                      "Jour semaine=lundi\r\n")
        << QStringList{"SetGauche(15)", "SetSommet(25)"} << Message("lundi");
    // The explicit length of 40 keeps the NUL and what follows it. The message quotes the whole
    // value, with the NUL shown as U+2400, so it is not cut at the NUL.
    QTest::newRow("NUL inside a number: the whole value quoted")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=12\0 34\r\n", 40)
        << QStringList() << Message("12\u2400 34");
    QTest::newRow("extreme positions taken as they are")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=2147483647\r\n"
                      "FCPosition Sommet=-2147483647\r\n")
        << Journal({"SetGauche(2147483647)", "SetSommet(-2147483647)"}) << QString();
    // The UTF-8 byte-order mark is skipped, so the first section header is still found.
    QTest::newRow("UTF-8 file with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Calendrier]\r\nFCPosition Gauche=15\r\n")
        << Journal({"SetGauche(15)"}) << QString();
}

void TstReglages::lecture()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QStringList, journal);
    QFETCH(QString, erreur);

    // A null contenu leaves the folder empty, so the read finds no file.
    if (!contenu.isNull())
        Ecrit(contenu);
    FenetreFactice fenetre;
    QString erreurObtenue;
    try {
        LitReglages(fenetre);
    } catch (const EConvertError &e) {
        erreurObtenue = QString::fromUtf8(e.what());
    }
    QCOMPARE(fenetre.journal, journal);
    QCOMPARE(erreurObtenue, erreur);
    QCOMPARE(fenetre.aideApplication, fenetre.aideCochee);
    // Reading leaves the file exactly as the test wrote it.
    QCOMPARE(Contenu(), contenu);
}

void TstReglages::premiereSauvegarde()
{
    FenetreFactice fenetre;
    LitReglages(fenetre);
    // Reading with no file applies the defaults and creates nothing in the folder.
    QVERIFY(QDir(dossier_->path()).isEmpty());

    SauveReglages(fenetre);

    // A new file holds one section, with every key in this fixed order and CRLF line ends.
    QCOMPARE(Contenu(), "[Calendrier]\r\n"
                        "FCPosition Gauche=0\r\n"
                        "FCPosition Sommet=0\r\n"
                        "Jour semaine=1\r\n"
                        "MontreFeries=True\r\n"
                        "Copyright=" + kCopyright + "\r\n"
                        "MontreAide=True\r\n"
                        "MontreFiche=True\r\n");
}

void TstReglages::lectureSuivieDeSauvegarde_data()
{
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QByteArray>("apres");

    // The read stops at abc before anything is applied, so the fake's layout values are written:
    // 412, 233, day 0 and holidays off. Keys already in the file are rewritten in place, and the
    // missing ones are added in the fixed order.
    QTest::newRow("bad left: the layout's state is written, missing keys added")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=abc\r\nMontreFiche=False\r\n")
        << "[Calendrier]\r\nFCPosition Gauche=412\r\nMontreFiche=True\r\n"
           "FCPosition Sommet=233\r\nJour semaine=0\r\nMontreFeries=False\r\n"
           "Copyright=" + kCopyright + "\r\nMontreAide=True\r\n";
    // -5000 is applied before the empty top fails, so top keeps the layout's 233 and Jour
    // semaine=3 is never applied.
    QTest::newRow("empty top: left from the file, top from the layout")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=-5000\r\nFCPosition Sommet=\r\n"
                      "Jour semaine=3\r\n")
        << "[Calendrier]\r\nFCPosition Gauche=-5000\r\nFCPosition Sommet=233\r\n"
           "Jour semaine=0\r\nMontreFeries=False\r\nCopyright=" + kCopyright + "\r\n"
           "MontreAide=True\r\nMontreFiche=True\r\n";
    // A file that already matches the window's state comes back identical, so a read followed by a
    // save changes nothing.
    const QByteArray relu = "[Calendrier]\r\nFCPosition Gauche=-5000\r\nFCPosition Sommet=20\r\n"
                            "Jour semaine=0\r\nMontreFeries=False\r\nCopyright=" + kCopyright
                            + "\r\nMontreAide=False\r\nMontreFiche=False\r\n";
    QTest::newRow("values read are written back as they were") << relu << relu;
    // Values are written back as read: 300 becomes 44 and lower-case true becomes False. The two
    // keys present keep their place ahead of the added ones.
    QTest::newRow("Jour semaine 300 written back as 44, lower-case true as False")
        << QByteArray("[Calendrier]\r\nJour semaine=300\r\nMontreFeries=true\r\n")
        << "[Calendrier]\r\nJour semaine=44\r\nMontreFeries=False\r\nFCPosition Gauche=0\r\n"
           "FCPosition Sommet=0\r\nCopyright=" + kCopyright + "\r\nMontreAide=True\r\n"
           "MontreFiche=True\r\n";
}

void TstReglages::lectureSuivieDeSauvegarde()
{
    QFETCH(QByteArray, avant);
    QFETCH(QByteArray, apres);

    Ecrit(avant);
    FenetreFactice fenetre;
    // A failed read is swallowed here, because the save must still write whatever state the window
    // was left in.
    try {
        LitReglages(fenetre);
    } catch (const EConvertError &) {
    }
    SauveReglages(fenetre);
    QCOMPARE(Contenu(), apres);
}

void TstReglages::sauvegardeDansUnFichierExistant()
{
    // No read happens first, so the save writes the fake's own state: day 4, holidays off and both
    // boxes checked. Comments, blank lines, the [Fenetre] key of the same name, the unknown Theme
    // key, the [Autre] section and the final line with no line end all stay as they are. The
    // lower-case "jour semaine = 3" keeps its spelling and blanks; only its value changes.
    Ecrit("; R\xE9glages de Dorvane\r\n"
          "[Fenetre]\r\n"
          "FCPosition Gauche=999\r\n"
          "\r\n"
          "[Calendrier]\r\n"
          "MontreFiche=False\r\n"
          "Copyright=ancien\r\n"
          "jour semaine = 3\r\n"
          "Theme=sombre\r\n"
          "FCPosition Sommet=5\r\n"
          "MontreAide=False\r\n"
          "MontreFeries=True\r\n"
          "FCPosition Gauche=10\r\n"
          "; fin\r\n"
          "\r\n"
          "[Autre]\r\n"
          "Cle=valeur");
    FenetreFactice fenetre;
    fenetre.gauche = 11;
    fenetre.sommet = 6;
    fenetre.startOfWeek = 4;

    SauveReglages(fenetre);

    QCOMPARE(Contenu(), "; R\xE9glages de Dorvane\r\n"
                        "[Fenetre]\r\n"
                        "FCPosition Gauche=999\r\n"
                        "\r\n"
                        "[Calendrier]\r\n"
                        "MontreFiche=True\r\n"
                        "Copyright=" + kCopyright + "\r\n"
                        "jour semaine = 4\r\n"
                        "Theme=sombre\r\n"
                        "FCPosition Sommet=6\r\n"
                        "MontreAide=True\r\n"
                        "MontreFeries=False\r\n"
                        "FCPosition Gauche=11\r\n"
                        "; fin\r\n"
                        "\r\n"
                        "[Autre]\r\n"
                        "Cle=valeur");
}

void TstReglages::sauvegardeSansDroitDEcriture()
{
    const QByteArray avant = "[Calendrier]\r\nFCPosition Gauche=7\r\n";
    Ecrit(avant);
    const QByteArray fichier = QFile::encodeName(Fichier());
    QCOMPARE(::chmod(fichier.constData(), 0444), 0);
    // Restores the mode however the test ends, including after a failed check.
    const auto retablit = qScopeGuard([&] { ::chmod(fichier.constData(), 0644); });

    FenetreFactice fenetre;
    LitReglages(fenetre);
    QCOMPARE(fenetre.gauche, 7);
    fenetre.gauche = 8;
    // Must neither throw nor change the file, and must leave no temporary file beside it, as the
    // listing below checks.
    SauveReglages(fenetre);

    QCOMPARE(Contenu(), avant);
    QCOMPARE(QDir(dossier_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dorvane.INI"});
}

void TstReglages::positionInconnue_data()
{
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QByteArray>("apres");

    // The window reports 0, 0 (sway) or -3, -30 (Weston), places it never knew.
    QTest::newRow("texts kept byte for byte, in their place")
        << QByteArray("[Calendrier]\r\nFCPosition Gauche=0300\r\nFCPosition Sommet=-045\r\n"
                      "MontreFiche=False\r\n")
        << "[Calendrier]\r\nFCPosition Gauche=0300\r\nFCPosition Sommet=-045\r\n"
           "MontreFiche=False\r\nJour semaine=1\r\nMontreFeries=True\r\nCopyright="
           + kCopyright + "\r\nMontreAide=True\r\n";
    // With no stored position, none is added, because the position the window reports is unknown.
    QTest::newRow("missing keys stay missing")
        << QByteArray("[Calendrier]\r\nJour semaine=2\r\n")
        << "[Calendrier]\r\nJour semaine=2\r\nMontreFeries=True\r\nCopyright=" + kCopyright
           + "\r\nMontreAide=True\r\nMontreFiche=True\r\n";
}

// Where the window cannot know its place, a save leaves the stored one for the next session
// that can.
void TstReglages::positionInconnue()
{
    QFETCH(QByteArray, avant);
    QFETCH(QByteArray, apres);

    Ecrit(avant);
    FenetreFactice fenetre;
    LitReglages(fenetre);
    // Set after the read, to values that would show in the file if the save used them.
    fenetre.positionConnue = false;
    fenetre.gauche = -3;
    fenetre.sommet = -30;
    SauveReglages(fenetre);
    QCOMPARE(Contenu(), apres);
}

QTEST_GUILESS_MAIN(TstReglages)
#include "tst_reglages.moc"
