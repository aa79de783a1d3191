/*
 * Tests the settings-file layer: how the settings file's name is derived from the executable's
 * path, how values are read and written, and which files take part once the program's folder is
 * not the user's own. Each test first fixes the executable path through
 * DefinitCheminExecutablePourTests, and cleanup clears that path again after every test.
 * Emplacements builds a fresh temporary tree and points XDG_CONFIG_HOME and XDG_CONFIG_DIRS into
 * it, so the tests below can create or lock the file beside the program, the user's file and two
 * site files. The write mode of the program's folder is what the tests change to choose between
 * the file beside the program and the user's file, and the comparisons check the exact CRLF bytes
 * written.
 */
#include "unitini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened yields an empty array, so a file that was never created compares
// equal to an expected empty QByteArray, as the site-file checks in reglagesDuSite rely on.
QByteArray Contenu(const QString &nom)
{
    QFile fichier(nom);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; WriteOnly truncates any content already
// there.
bool Ecrit(const QString &nom, const QByteArray &contenu)
{
    QFile fichier(nom);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(contenu) == contenu.size();
}

// The local 8-bit file-name encoding gives the bytes that the environment variables and the
// std::string interface under test take as paths.
QByteArray Chemin(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

// Sets an environment variable while it lives, then puts it back as it was.
class Variable
{
public:
    // The old value and whether the variable existed are both kept, because a variable set to an
    // empty string is not the same as an unset one and must come back as it was.
    Variable(const char *nom, const QByteArray &valeur)
        : nom_(nom)
        , ancienne_(qgetenv(nom))
        , avaitAncienne_(qEnvironmentVariableIsSet(nom))
    {
        qputenv(nom, valeur);
    }
    // Runs after any change made by the test itself, so a test that resets the same variable on
    // its own still leaves the process environment as it found it.
    ~Variable()
    {
        if (avaitAncienne_)
            qputenv(nom_, ancienne_);
        else
            qunsetenv(nom_);
    }
    Variable(const Variable &) = delete;
    Variable &operator=(const Variable &) = delete;

private:
    // Only the pointer is stored; every caller passes a string literal, which outlives the object.
    const char *nom_;
    QByteArray ancienne_;
    bool avaitAncienne_;
};

// A folder of the program, a settings folder of the user's and two of the site's, all fresh;
// XDG_CONFIG_HOME and XDG_CONFIG_DIRS point to them while it lives, so that no file of the
// machine's own /etc/xdg is read.
class Emplacements
{
public:
    // Only the program's folder is created here; the config and site folders stay absent until a
    // test or a save makes them. The executable path becomes programme/dorvane, so NomFichierIni()
    // matches aCote().
    Emplacements()
        : home_("XDG_CONFIG_HOME", Chemin(config()))
        , dirs_("XDG_CONFIG_DIRS", Chemin(site(1) + ':' + site(2)))
    {
        QDir(racine_.path()).mkdir(QStringLiteral("programme"));
        DefinitCheminExecutablePourTests(Chemin(programme() + "/dorvane").toStdString());
    }
    // The body runs before the members are destroyed, so the owner's write bit comes back before
    // QTemporaryDir removes the tree; a folder left read-only would stop that removal.
    ~Emplacements()
    {
        QFile::setPermissions(programme(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner);
    }
    Emplacements(const Emplacements &) = delete;
    Emplacements &operator=(const Emplacements &) = delete;

    bool valide() const { return racine_.isValid(); }
    QString programme() const { return racine_.filePath(QStringLiteral("programme")); }
    QString config() const { return racine_.filePath(QStringLiteral("config")); }
    QString aCote() const { return programme() + "/dorvane.INI"; }
    QString utilisateur() const { return config() + "/dorvane/dorvane.INI"; }
    QString site(int rang) const { return racine_.filePath(QStringLiteral("site%1").arg(rang)); }
    QString fichierSite(int rang) const { return site(rang) + "/dorvane/dorvane.INI"; }
    // Takes every write bit off the program's folder: not the user's, root included.
    bool programmeEnLectureSeule() const
    {
        // With 0550 the folder can still be listed and entered, so the file beside the program
        // stays readable while its folder becomes one the user may not write. Callers check the
        // result because everything after depends on this change.
        return QFile::setPermissions(programme(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup);
    }

private:
    // Declared before home_ and dirs_ so that it exists when their initializers call config() and
    // site(), because members are built in declaration order.
    QTemporaryDir racine_;
    Variable home_;
    Variable dirs_;
};

} // namespace

class TstUnitini : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nomFichierIni_data();
    void nomFichierIni();
    void nomFichierIniRecalculeAChaqueAppel();
    void nomFichierIniDeLExecutable();
    void lectureSansFichier();
    void longueursEnCaracteresCp1252();
    void dossierDeLUtilisateurGardeLeFichierACote();
    void dossierEnLectureSeuleEcritChezLUtilisateur();
    void fichierDeLUtilisateurEnLectureSeule();
    void programmeDuSysteme_data();
    void programmeDuSysteme();
    void dossierConfigUtilisateur_data();
    void dossierConfigUtilisateur();
    void fichiersSite_data();
    void fichiersSite();
    void reglagesDuSite_data();
    void reglagesDuSite();
};

// An empty path clears the override, so tests such as nomFichierIniDeLExecutable see the real
// executable path whatever the test before them set.
void TstUnitini::cleanup()
{
    DefinitCheminExecutablePourTests({});
}

// Only the text after the last dot of the file name is replaced: "agenda.tar.gz" gives
// "agenda.tar.INI", a dot in a folder name is left alone, and ".agenda" counts as all extension,
// which gives ".INI".
void TstUnitini::nomFichierIni_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("attendu");

    QTest::newRow("extension replaced") << QByteArray("/opt/outils/agenda.exe")
                                        << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("no extension") << QByteArray("/opt/outils/agenda")
                                  << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("dot in a folder name only") << QByteArray("/opt/outils.d/agenda")
                                               << QByteArray("/opt/outils.d/agenda.INI");
    QTest::newRow("only the last dot counts") << QByteArray("/opt/outils/agenda.tar.gz")
                                              << QByteArray("/opt/outils/agenda.tar.INI");
    QTest::newRow("trailing dot") << QByteArray("/opt/outils/agenda.")
                                  << QByteArray("/opt/outils/agenda.INI");
    QTest::newRow("name starting with its only dot") << QByteArray("/opt/outils/.agenda")
                                                     << QByteArray("/opt/outils/.INI");
    QTest::newRow("accented name") << QByteArray("/home/zoé/Agenda Fériés.bin")
                                   << QByteArray("/home/zoé/Agenda Fériés.INI");
}

void TstUnitini::nomFichierIni()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, attendu);

    // The bytes pass through unchanged, so the accented row also checks that UTF-8 paths come back
    // byte for byte.
    DefinitCheminExecutablePourTests(executable.toStdString());
    QCOMPARE(QByteArray::fromStdString(NomFichierIni()), attendu);
}

void TstUnitini::nomFichierIniRecalculeAChaqueAppel()
{
    // Two different paths in a row give two different names, so no earlier result is kept.
    DefinitCheminExecutablePourTests("/un/dorvane");
    QCOMPARE(NomFichierIni(), "/un/dorvane.INI");
    DefinitCheminExecutablePourTests("/deux/dorvane.exe");
    QCOMPARE(NomFichierIni(), "/deux/dorvane.INI");
}

void TstUnitini::nomFichierIniDeLExecutable()
{
    const QString executable = QCoreApplication::applicationFilePath();
    // Precondition: the test binary's name has no dot, so the expected name is the whole path plus
    // ".INI" and no extension is replaced.
    QVERIFY(!QFileInfo(executable).fileName().contains('.'));
    QCOMPARE(QString::fromStdString(NomFichierIni()), executable + ".INI");
}

void TstUnitini::lectureSansFichier()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    DefinitCheminExecutablePourTests(QFile::encodeName(dossier.filePath("dorvane")).toStdString());

    // A read with no file returns the default and creates nothing in the folder.
    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "1");
    QVERIFY(QDir(dossier.path()).isEmpty());

    // An empty value still writes the section and a "key=" line with CRLF endings, and reading it
    // back gives "" rather than the default, so an empty key is not treated as a missing one.
    QVERIFY(EcritIni("Calendrier", "MontreAide", ""));
    QCOMPARE(LitIni("Calendrier", "MontreAide", "True"), "");
    QCOMPARE(Contenu(dossier.filePath("dorvane.INI")), QByteArray("[Calendrier]\r\nMontreAide=\r\n"));
}

// The limits count the file's single-byte characters, not the UTF-8 bytes of the program.
void TstUnitini::longueursEnCaracteresCp1252()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    DefinitCheminExecutablePourTests(QFile::encodeName(dossier.filePath("dorvane")).toStdString());
    const QString fichier = dossier.filePath("dorvane.INI");

    // 300 "é" make 600 UTF-8 bytes but 300 CP1252 characters; the file receives 255 bytes of 0xE9,
    // and a read returns 254 characters, which are the first 508 UTF-8 bytes.
    std::string trois_cents;
    for (int i = 0; i < 300; ++i)
        trois_cents += "é";
    QVERIFY(EcritIni("Calendrier", "Copyright", trois_cents));
    QCOMPARE(Contenu(fichier),
             "[Calendrier]\r\nCopyright=" + QByteArray(255, '\xE9') + "\r\n");
    QCOMPARE(LitIni("Calendrier", "Copyright", ""), trois_cents.substr(0, 2 * 254));

    // A value longer than the limit, written straight into the file, is cut the same way when
    // read: 300 'T' come back as 254.
    QFile ecrit(fichier);
    QVERIFY(ecrit.open(QIODevice::WriteOnly));
    ecrit.write("[Calendrier]\r\nMontreFiche=" + QByteArray(300, 'T') + "\r\n");
    ecrit.close();
    QCOMPARE(LitIni("Calendrier", "MontreFiche", "True"), std::string(254, 'T'));
}

// A folder the user may write keeps the file beside the program, byte for byte as always, even
// where a file of the user's own exists from a system install.
void TstUnitini::dossierDeLUtilisateurGardeLeFichierACote()
{
    // The program's folder is writable here, so the file being written is the one beside the
    // program.
    const Emplacements lieux;
    QVERIFY(lieux.valide());
    QCOMPARE(FichierIniEcriture(), NomFichierIni());

    QVERIFY(EcritIni("Calendrier", "Jour semaine", "3"));
    QCOMPARE(Contenu(lieux.aCote()), QByteArray("[Calendrier]\r\nJour semaine=3\r\n"));
    // Saving beside the program creates no user config folder.
    QVERIFY(!QFileInfo::exists(lieux.config()));

    // A user file with a different value is neither read (3, not 5, comes back) nor changed by the
    // save that follows.
    QVERIFY(QDir().mkpath(lieux.config() + "/dorvane"));
    const QByteArray sien("[Calendrier]\r\nJour semaine=5\r\n");
    QVERIFY(Ecrit(lieux.utilisateur(), sien));
    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "3");
    QVERIFY(EcritIni("Calendrier", "Jour semaine", "4"));
    QCOMPARE(Contenu(lieux.aCote()), QByteArray("[Calendrier]\r\nJour semaine=4\r\n"));
    QCOMPARE(Contenu(lieux.utilisateur()), sien);
}

// A program folder that is not the user's: a default file beside the program is read until the
// first save, which creates the user's folder with the user's umask and writes there alone.
void TstUnitini::dossierEnLectureSeuleEcritChezLUtilisateur()
{
    const Emplacements lieux;
    QVERIFY(lieux.valide());
    const QByteArray parDefaut("[Calendrier]\r\nJour semaine=0\r\nMontreAide=False\r\n");
    // The default file is written before the folder is locked; afterwards the write could not
    // create it.
    QVERIFY(Ecrit(lieux.aCote(), parDefaut));
    QVERIFY(lieux.programmeEnLectureSeule());

    // The write target moves to the user's file, while reads still use the file beside the program
    // until the first save.
    QCOMPARE(FichierIniEcriture(), Chemin(lieux.utilisateur()).toStdString());
    QCOMPARE(FichierIniLecture(), NomFichierIni());
    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "0");
    QCOMPARE(LitIni("Calendrier", "MontreAide", "True"), "False");
    QVERIFY(!QFileInfo::exists(lieux.config()));

    // Mask 027 turns the requested 0777 for new folders into 0750. The old mask comes back before
    // QVERIFY, because a failed QVERIFY returns at once and would leave the mask changed for later
    // tests.
    const mode_t ancienMasque = umask(027);
    const bool ecrit = EcritIni("Calendrier", "Jour semaine", "6");
    umask(ancienMasque);
    QVERIFY(ecrit);
    QCOMPARE(Contenu(lieux.utilisateur()), QByteArray("[Calendrier]\r\nJour semaine=6\r\n"));
    QCOMPARE(Contenu(lieux.aCote()), parDefaut);
    // Gives the permission bits, or 0 when stat fails, so a missing folder can never match 0750.
    const auto droits = [](const QString &dossier) {
        struct stat etat{};
        return ::stat(QFile::encodeName(dossier).constData(), &etat) == 0 ? etat.st_mode & 07777
                                                                          : 0u;
    };
    QCOMPARE(droits(lieux.config()), 0750u);
    QCOMPARE(droits(lieux.config() + "/dorvane"), 0750u);

    // From the first save on, the user's file is the only one read.
    QCOMPARE(FichierIniLecture(), FichierIniEcriture());
    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "6");
    // MontreAide falls back to its default because the user's file lacks it and the file beside
    // the program is no longer read.
    QCOMPARE(LitIni("Calendrier", "MontreAide", "True"), "True");
}

// The user's file follows the same read-only rule as the file beside the program.
void TstUnitini::fichierDeLUtilisateurEnLectureSeule()
{
    const Emplacements lieux;
    QVERIFY(lieux.valide());
    QVERIFY(lieux.programmeEnLectureSeule());
    QVERIFY(QDir().mkpath(lieux.config() + "/dorvane"));
    const QByteArray garde("[Calendrier]\r\nJour semaine=2\r\n");
    QVERIFY(Ecrit(lieux.utilisateur(), garde));
    // The user's file is made 0444, while its folder stays writable.
    QVERIFY(QFile::setPermissions(lieux.utilisateur(), QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                           | QFileDevice::ReadOther));

    // The save fails and leaves the file untouched; it does not fall back to writing beside the
    // program.
    QVERIFY(!EcritIni("Calendrier", "Jour semaine", "4"));
    QCOMPARE(Contenu(lieux.utilisateur()), garde);
    QCOMPARE(LitIni("Calendrier", "Jour semaine", "1"), "2");
    QVERIFY(!QFileInfo::exists(lieux.aCote()));
}

// The package manager's trees are nobody's own, not even root's, who may write there.
void TstUnitini::programmeDuSysteme_data()
{
    // Paths in these rows are taken as system installs by their location alone: the last row's
    // folder does not even exist.
    QTest::addColumn<QByteArray>("executable");

    QTest::newRow("/usr/bin") << QByteArray("/usr/bin/dorvane");
    QTest::newRow("/usr/local/bin") << QByteArray("/usr/local/bin/dorvane");
    QTest::newRow("/bin, a link to /usr/bin") << QByteArray("/bin/dorvane");
    QTest::newRow("/opt") << QByteArray("/opt/dorvane");
    QTest::newRow("missing folder") << QByteArray("/nulle/part/dorvane");
}

void TstUnitini::programmeDuSysteme()
{
    QFETCH(QByteArray, executable);

    const Emplacements lieux;
    QVERIFY(lieux.valide());
    // Replaces the path set by Emplacements; the XDG variables still point into the temporary
    // tree.
    DefinitCheminExecutablePourTests(executable.toStdString());
    // The file beside the program is still the one read, even though saves go to the user's file.
    QCOMPARE(FichierIniEcriture(), Chemin(lieux.utilisateur()).toStdString());
    QCOMPARE(FichierIniLecture(), NomFichierIni());
}

void TstUnitini::dossierConfigUtilisateur_data()
{
    QTest::addColumn<bool>("defini");
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QByteArray>("attendu");

    // Expected whenever XDG_CONFIG_HOME is unset, empty or relative.
    const QByteArray maison = Chemin(QDir::homePath()) + "/.config/dorvane/dorvane.INI";
    QTest::newRow("absolute") << true << QByteArray("/srv/réglages")
                              << QByteArray("/srv/réglages/dorvane/dorvane.INI");
    QTest::newRow("unset") << false << QByteArray() << maison;
    QTest::newRow("empty") << true << QByteArray() << maison;
    QTest::newRow("relative, ignored") << true << QByteArray("reglages") << maison;
}

void TstUnitini::dossierConfigUtilisateur()
{
    QFETCH(bool, defini);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, attendu);

    // Built before the variable is changed, so its Variable member puts XDG_CONFIG_HOME back as it
    // was before the test.
    const Emplacements lieux;
    if (defini)
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(QByteArray::fromStdString(NomFichierIniUtilisateur()), attendu);
}

// The site's folders as the base directory rules list them: absolute paths only, in order,
// /etc/xdg where none is given.
void TstUnitini::fichiersSite_data()
{
    QTest::addColumn<bool>("defini");
    QTest::addColumn<QByteArray>("xdgConfigDirs");
    QTest::addColumn<QStringList>("attendus");

    const QStringList etc{"/etc/xdg/dorvane/dorvane.INI"};
    QTest::newRow("unset") << false << QByteArray() << etc;
    QTest::newRow("empty") << true << QByteArray() << etc;
    QTest::newRow("relative entries alone") << true << QByteArray("xdg:./etc") << etc;
    // Entries are joined as given, so "/etc/xdg/" plus "/dorvane" keeps a double slash; the
    // comparison is on the strings, not on normalized paths.
    QTest::newRow("two, in order, relative and empty entries skipped")
        << true << QByteArray("/srv/site::relatif:/etc/xdg/") << QStringList{
               "/srv/site/dorvane/dorvane.INI", "/etc/xdg//dorvane/dorvane.INI"};
}

void TstUnitini::fichiersSite()
{
    QFETCH(bool, defini);
    QFETCH(QByteArray, xdgConfigDirs);
    QFETCH(QStringList, attendus);

    // Same order as in dossierConfigUtilisateur: the environment is restored when lieux goes out
    // of scope.
    const Emplacements lieux;
    if (defini)
        qputenv("XDG_CONFIG_DIRS", xdgConfigDirs);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    QStringList fichiers;
    for (const std::string &fichier : FichiersIniSite())
        fichiers << QString::fromStdString(fichier);
    QCOMPARE(fichiers, attendus);
}

// The site's defaults fill in the keys that the user's own file (or, before the first save of a
// system install, the file beside the program) lacks, the first site folder before the second;
// a save writes the user's file alone.
void TstUnitini::reglagesDuSite_data()
{
    QTest::addColumn<bool>("systeme");
    QTest::addColumn<QByteArray>("sien");
    QTest::addColumn<QByteArray>("site1");
    QTest::addColumn<QByteArray>("site2");
    QTest::addColumn<QStringList>("attendus"); // Jour semaine, MontreAide, Copyright

    // Gives all three keys, so any value that differs from it in a row comes from a file read
    // earlier.
    const QByteArray complet("[Calendrier]\r\nJour semaine=0\r\nMontreAide=False\r\nCopyright=Site\r\n");
    QTest::newRow("no file at all") << true << QByteArray() << QByteArray() << QByteArray()
                                    << QStringList{"1", "True", "défaut"};
    QTest::newRow("site alone") << true << QByteArray() << complet << QByteArray()
                                << QStringList{"0", "False", "Site"};
    QTest::newRow("the user's keys first, even empty")
        << true << QByteArray("[Calendrier]\r\nJour semaine=4\r\nMontreAide=\r\n") << complet
        << QByteArray() << QStringList{"4", "", "Site"};
    QTest::newRow("first site folder before the second")
        << true << QByteArray() << QByteArray("[Calendrier]\r\nJour semaine=5\r\n") << complet
        << QStringList{"5", "False", "Site"};
    // Keys of the same name in another section do not fill in this section's defaults.
    QTest::newRow("another section of the site's is no default")
        << true << QByteArray() << QByteArray("[Autre]\r\nJour semaine=5\r\n") << QByteArray()
        << QStringList{"1", "True", "défaut"};
    QTest::newRow("file beside a program of the user's first")
        << false << QByteArray("[Calendrier]\r\nJour semaine=3\r\n") << complet << QByteArray()
        << QStringList{"3", "False", "Site"};
}

void TstUnitini::reglagesDuSite()
{
    QFETCH(bool, systeme);
    QFETCH(QByteArray, sien);
    QFETCH(QByteArray, site1);
    QFETCH(QByteArray, site2);
    QFETCH(QStringList, attendus);

    const Emplacements lieux;
    QVERIFY(lieux.valide());
    // In a system install the test's own file is the user's; otherwise it is the file beside the
    // program, whose folder already exists.
    const QString fichierSien = systeme ? lieux.utilisateur() : lieux.aCote();
    if (!sien.isEmpty())
        QVERIFY(QDir().mkpath(QFileInfo(fichierSien).path()) && Ecrit(fichierSien, sien));
    const QByteArray sites[] = {site1, site2};
    for (int rang : {1, 2}) {
        if (!sites[rang - 1].isEmpty())
            QVERIFY(QDir().mkpath(lieux.site(rang) + "/dorvane")
                    && Ecrit(lieux.fichierSite(rang), sites[rang - 1]));
    }
    // The folder is locked only after every file is written.
    if (systeme)
        QVERIFY(lieux.programmeEnLectureSeule());

    const QStringList lus{QString::fromStdString(LitIni("Calendrier", "Jour semaine", "1")),
                          QString::fromStdString(LitIni("Calendrier", "MontreAide", "True")),
                          QString::fromStdString(LitIni("Calendrier", "Copyright", "défaut"))};
    QCOMPARE(lus, attendus);

    QVERIFY(EcritIni("Calendrier", "Jour semaine", "6"));
    QByteArray apres = sien;
    // The expected file is the test's own file with just the old value of Jour semaine changed to
    // 6. For example, "Jour semaine=4" becomes "Jour semaine=6" and "MontreAide=" stays, so no
    // site key is copied in. With no own file, the save writes just the one key.
    apres.replace("Jour semaine=" + attendus.at(0).toLatin1(), "Jour semaine=6");
    if (sien.isEmpty())
        apres = "[Calendrier]\r\nJour semaine=6\r\n";
    QCOMPARE(Contenu(fichierSien), apres);
    // Site files keep their bytes; those never written still read as empty through Contenu.
    for (int rang : {1, 2})
        QCOMPARE(Contenu(lieux.fichierSite(rang)), sites[rang - 1]);
    // The site folder exists only when the test created it, so a save creates no site folder.
    QCOMPARE(QDir(lieux.site(1)).exists(), !site1.isEmpty());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstUnitini)
#include "tst_unitini.moc"
