/*
 * Tests settings files on disk through GetPrivateProfileString and WritePrivateProfileString,
 * inside temporary folders. A write rewrites the whole file. Inside an EcrituresGroupees object,
 * writes are held and reach the disk only when the outermost group ends. The tests check the
 * encoding on disk, what is left in the folder after success and after failure, that modes, links
 * and other users' files are kept, when a write is refused and why, and that the time taken grows
 * with the file's size. Cases that act as another user run as root and drop to that user in a
 * forked child.
 */
#include "emplacements.h"
#include "profilefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns a QString path into the bytes QFile uses for file names, which is the form the functions
// under test take.
std::string Chemin(const QString &nom)
{
    return QFile::encodeName(nom).toStdString();
}

QByteArray Contenu(const QString &nom)
{
    QFile fichier(nom);
    // An unreadable file gives a marker that matches no expected content.
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("<unreadable>");
}

void Cree(const QString &nom, const QByteArray &contenu, mode_t mode = 0644)
{
    QFile fichier(nom);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    QCOMPARE(fichier.write(contenu), contenu.size());
    fichier.close();
    // The mode is set after writing, so it does not depend on the umask.
    QCOMPARE(::chmod(QFile::encodeName(nom).constData(), mode), 0);
}

mode_t Mode(const QString &nom)
{
    struct stat etat {};
    // lstat reports a link's own mode. The permission, setuid, setgid and sticky bits are kept,
    // and 0 is returned when the path is absent.
    return ::lstat(QFile::encodeName(nom).constData(), &etat) == 0 ? etat.st_mode & 07777 : 0;
}

QStringList Entrees(const QString &dossier)
{
    // Hidden and System include dot files, sockets, FIFOs and dangling links, and name order makes
    // the lists comparable, so any temporary file left behind shows up here.
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot, QDir::Name);
}

// A file with a comment line before its one section, so tests can see hand-made lines survive a
// write.
const QByteArray kAvant = "; hand-made\r\n[Calendrier]\r\nMontreAide=True\r\n";

// Runs the function in a child process and gives its exit status, or -1 when it did not end
// by itself.
template<typename Fonction>
int DansUnEnfant(Fonction fonction)
{
    // The child leaves through _exit, so no exit handlers or destructors of the parent's objects
    // run in it.
    const pid_t enfant = ::fork();
    if (enfant == 0)
        ::_exit(fonction());
    int etat = 0;
    // Gives -1 when fork or waitpid fails or when the child ended by a signal.
    if (enfant < 0 || ::waitpid(enfant, &etat, 0) != enfant || !WIFEXITED(etat))
        return -1;
    // Only the low eight bits of the status come back, so fonction should return 0 to 255.
    return WEXITSTATUS(etat);
}

// A save of several keys, as the settings make one.
bool SauveDeuxCles(const std::string &chemin)
{
    // The group is built before the writes, so both are held and go to disk together when it is
    // destroyed on return. The && stops at the first refused write.
    const EcrituresGroupees groupe;
    return WritePrivateProfileString("Calendrier", "MontreAide", "False", chemin)
           && WritePrivateProfileString("Calendrier", "Copyright", std::string(200, 'x'), chemin);
}

} // namespace

// Each slot works in its own QTemporaryDir, which is removed with its content when the test ends.
class TstProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void lectureNeCreeRien();
    void lectureEnCp1252();
    void ecritureRemplaceLeFichier();
    void ecrituresGroupeesEnUnRemplacement();
    void fichierOuDossierEnLectureSeule_data();
    void fichierOuDossierEnLectureSeule();
    void sansDroitPourCetUtilisateur_data();
    void sansDroitPourCetUtilisateur();
    void lienSuiviJusquALaCible_data();
    void lienSuiviJusquALaCible();
    void lienDansUnDossierPartage_data();
    void lienDansUnDossierPartage();
    void raisonDuRefus_data();
    void raisonDuRefus();
    void dossierConfig_data();
    void dossierConfig();
    void modeConserve_data();
    void modeConserve();
    void cheminExecutable();
    void disquePlein_data();
    void disquePlein();
    void pasUnFichierOrdinaire_data();
    void pasUnFichierOrdinaire();
    void fichierUtf8AvecBom();
    void ecrituresGroupeesImbriquees();
    void restesDeSauvegardesTuees();
    void tempsProportionnelALaTaille_data();
    void tempsProportionnelALaTaille();
};

void TstProfileFile::lectureNeCreeRien()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QString ailleurs = dossier.filePath("absent/dorvane.INI");

    // A missing file, a file in a missing folder and a folder in the file's place all read as the
    // default.
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(fichier)), "True");
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(ailleurs)), "True");
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(dossier.path())),
             "True");
    // Reading created nothing, not even the missing folder.
    QCOMPARE(Entrees(dossier.path()), QStringList());
}

void TstProfileFile::lectureEnCp1252()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    // The file's bytes are code page 1252, while the names and values passed in are UTF-8; reads
    // convert between them.
    Cree(fichier, "[G\xE9n\xE9ral]\r\nAnn\xE9" "e=Ao\xFBt \xA9\r\n");

    QCOMPARE(GetPrivateProfileString("Général", "Année", "", Chemin(fichier)), "Août ©");
    QCOMPARE(GetPrivateProfileString("Général", "Mois", "Décembre", Chemin(fichier)), "Décembre");
}

void TstProfileFile::ecritureRemplaceLeFichier()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");

    QVERIFY(WritePrivateProfileString("Général", "Année", "Août", Chemin(fichier)));
    // The write encodes in code page 1252 and ends its lines in CR LF.
    QCOMPARE(Contenu(fichier), QByteArray("[G\xE9n\xE9ral]\r\nAnn\xE9" "e=Ao\xFBt\r\n"));
    QVERIFY(WritePrivateProfileString("Général", "Année", "Décembre", Chemin(fichier)));
    QCOMPARE(Contenu(fichier), QByteArray("[G\xE9n\xE9ral]\r\nAnn\xE9" "e=D\xE9" "cembre\r\n"));
    // Only the settings file is left, so nothing temporary stays after a success.
    QCOMPARE(Entrees(dossier.path()), QStringList{"dorvane.INI"});

    // A folder in the file's place and a missing folder make the write fail instead of creating
    // anything.
    QVERIFY(!WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(dossier.path())));
    QVERIFY(!WritePrivateProfileString("Calendrier", "MontreAide", "False",
                                       Chemin(dossier.filePath("absent/dorvane.INI"))));
}

void TstProfileFile::ecrituresGroupeesEnUnRemplacement()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QString lectureSeule = dossier.filePath("ro.INI");
    Cree(fichier, kAvant);
    Cree(lectureSeule, kAvant, 0444);
    {
        const EcrituresGroupees groupe;
        // Inside the group, writes report success at once while the file stays unchanged.
        QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));
        QVERIFY(WritePrivateProfileString("Calendrier", "Jour semaine", "0", Chemin(fichier)));
        // A read-only file is refused at the call itself, before the group ends.
        QVERIFY(!WritePrivateProfileString("Calendrier", "Jour semaine", "0", Chemin(lectureSeule)));
        // Nothing reaches the disk before the group ends.
        QCOMPARE(Contenu(fichier), kAvant);
    }
    // After the group the two writes land together: kAvant up to the old value, then False and the
    // appended key, with the comment line kept.
    QCOMPARE(Contenu(fichier), kAvant.left(kAvant.indexOf("True")) + "False\r\nJour semaine=0\r\n");
    // The refused file is untouched, and no other entry appeared.
    QCOMPARE(Contenu(lectureSeule), kAvant);
    QCOMPARE(Entrees(dossier.path()), QStringList({"dorvane.INI", "ro.INI"}));

    // Outside a group each write replaces the file at once again.
    QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "True", Chemin(fichier)));
    QVERIFY(Contenu(fichier).contains("MontreAide=True\r\n"));
}

void TstProfileFile::fichierOuDossierEnLectureSeule_data()
{
    QTest::addColumn<bool>("fichierExiste");
    QTest::addColumn<int>("modeFichier");
    QTest::addColumn<int>("modeDossier");

    // Write bits alone decide here, so these hold when the tests run as root.
    QTest::newRow("file without write bits") << true << 0444 << 0755;
    // A user other than root cannot even read a file with no bits at all; the write must still
    // fail.
    QTest::newRow("file without any bits") << true << 0000 << 0755;
    QTest::newRow("folder without write bits") << true << 0644 << 0555;
    QTest::newRow("folder without write bits, no file yet") << false << 0 << 0555;
}

void TstProfileFile::fichierOuDossierEnLectureSeule()
{
    QFETCH(bool, fichierExiste);
    QFETCH(int, modeFichier);
    QFETCH(int, modeDossier);

    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    const QString dossier = racine.filePath("app");
    const QString fichier = dossier + "/dorvane.INI";
    QVERIFY(QDir().mkdir(dossier));
    if (fichierExiste)
        Cree(fichier, kAvant, static_cast<mode_t>(modeFichier));
    // Entries are listed while the folder can still be written, for comparison after the failed
    // write.
    const QStringList entreesAvant = Entrees(dossier);
    QCOMPARE(::chmod(QFile::encodeName(dossier).constData(), static_cast<mode_t>(modeDossier)), 0);
    // Restores the modes on any exit, even an early return from a failed check, so QTemporaryDir
    // can remove the folder.
    const auto retablit = qScopeGuard([&] {
        ::chmod(QFile::encodeName(dossier).constData(), 0755);
        ::chmod(QFile::encodeName(fichier).constData(), 0644);
    });

    QVERIFY(!WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));

    // The failed write left no temporary file behind.
    QCOMPARE(Entrees(dossier), entreesAvant);
    if (fichierExiste) {
        // The file kept its mode. It is then opened up so its content can be read back, even by a
        // user other than root.
        QCOMPARE(Mode(fichier), static_cast<mode_t>(modeFichier));
        ::chmod(QFile::encodeName(fichier).constData(), 0644);
        QCOMPARE(Contenu(fichier), kAvant);
        QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "", Chemin(fichier)), "True");
    }
}

void TstProfileFile::sansDroitPourCetUtilisateur_data()
{
    QTest::addColumn<int>("modeFichier");

    QTest::newRow("file and folder of another user") << 0644;
    QTest::newRow("file open to all, folder of another user") << 0666;
}

// Permission bits are there but belong to someone else: the ordinary case of a program
// installed in a system folder. Needs a user switch, so it runs the write in a child process
// that gives up root.
void TstProfileFile::sansDroitPourCetUtilisateur()
{
    QFETCH(int, modeFichier);

    // Only root can switch to another user.
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    // The folder stays root's and cannot be written by others, but others can enter it.
    QCOMPARE(::chmod(QFile::encodeName(racine.path()).constData(), 0755), 0);
    const QString fichier = racine.filePath("dorvane.INI");
    Cree(fichier, kAvant, static_cast<mode_t>(modeFichier));

    // The test forks itself here, since the child's exit code has to tell three results apart.
    const pid_t enfant = ::fork();
    QVERIFY(enfant >= 0);
    if (enfant == 0) {
        constexpr uid_t kPersonne = 65534;
        // Drops the groups, then the gid, then the uid, in this order because after setuid the
        // process can no longer change the others. Exit 2 means the switch failed, 1 that the
        // write succeeded, and 0 that it was refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPersonne) != 0 || ::setuid(kPersonne) != 0)
            ::_exit(2);
        ::_exit(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier))
                    ? 1 : 0);
    }
    int etat = 0;
    QCOMPARE(::waitpid(enfant, &etat, 0), enfant);
    QVERIFY(WIFEXITED(etat));
    QCOMPARE(WEXITSTATUS(etat), 0);
    // Neither the file nor the folder changed.
    QCOMPARE(Contenu(fichier), kAvant);
    QCOMPARE(Entrees(racine.path()), QStringList{"dorvane.INI"});
}

void TstProfileFile::lienSuiviJusquALaCible_data()
{
    QTest::addColumn<QString>("lien");
    QTest::addColumn<QString>("pointeVers");
    QTest::addColumn<QString>("cible");
    QTest::addColumn<bool>("cibleExiste");
    QTest::addColumn<int>("modeDossierLien");

    // An @ in pointeVers is replaced by the temporary root, which makes the link absolute.
    QTest::newRow("absolute link to another folder")
        << "app/dorvane.INI" << "@/data/reglages.ini" << "data/reglages.ini" << true << 0755;
    QTest::newRow("relative link") << "app/dorvane.INI" << "../data/reglages.ini"
                                   << "data/reglages.ini" << true << 0755;
    // data/relais is itself a link to reglages.ini, made for every row, so here the link reaches
    // the target in two steps.
    QTest::newRow("link to a link")
        << "app/dorvane.INI" << "../data/relais" << "data/reglages.ini" << true << 0755;
    QTest::newRow("dangling link creates its target")
        << "app/dorvane.INI" << "../data/reglages.ini" << "data/reglages.ini" << false << 0755;
    // The link's folder cannot be written, yet the write works: it acts where the target is, not
    // where the link is.
    QTest::newRow("link in a folder without write bits")
        << "app/dorvane.INI" << "../data/reglages.ini" << "data/reglages.ini" << true << 0555;
}

void TstProfileFile::lienSuiviJusquALaCible()
{
    QFETCH(QString, lien);
    QFETCH(QString, pointeVers);
    QFETCH(QString, cible);
    QFETCH(bool, cibleExiste);
    QFETCH(int, modeDossierLien);

    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    QVERIFY(QDir(racine.path()).mkpath("app"));
    QVERIFY(QDir(racine.path()).mkpath("data"));
    pointeVers.replace("@", racine.path());
    if (cibleExiste)
        Cree(racine.filePath(cible), kAvant, 0640);
    // A relative link target resolves from the link's own folder, so relais points at
    // data/reglages.ini.
    QVERIFY(QFile::link("reglages.ini", racine.filePath("data/relais")));
    QVERIFY(QFile::link(pointeVers, racine.filePath(lien)));
    const QByteArray dossierLien = QFile::encodeName(racine.filePath("app"));
    QCOMPARE(::chmod(dossierLien.constData(), static_cast<mode_t>(modeDossierLien)), 0);
    const auto retablit = qScopeGuard([&] { ::chmod(dossierLien.constData(), 0755); });

    QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False",
                                      Chemin(racine.filePath(lien))));

    // The link is still a link with the same target text, so the new content went to the target.
    QVERIFY(QFileInfo(racine.filePath(lien)).isSymLink());
    const auto pointeToujoursVers = std::filesystem::read_symlink(Chemin(racine.filePath(lien)));
    QCOMPARE(QFile::decodeName(pointeToujoursVers.c_str()), pointeVers);
    // A missing target is created holding only the written section.
    QCOMPARE(Contenu(racine.filePath(cible)),
             cibleExiste ? QByteArray("; hand-made\r\n[Calendrier]\r\nMontreAide=False\r\n")
                         : QByteArray("[Calendrier]\r\nMontreAide=False\r\n"));
    // The target keeps its 0640 mode.
    if (cibleExiste)
        QCOMPARE(Mode(racine.filePath(cible)), mode_t{0640});
    // Nothing was created beside the link.
    QCOMPARE(Entrees(racine.filePath("app")), QStringList{"dorvane.INI"});
}

void TstProfileFile::lienDansUnDossierPartage_data()
{
    QTest::addColumn<int>("modeDossier");
    QTest::addColumn<bool>("dossierAPersonne"); // the folder belongs to the other user
    QTest::addColumn<bool>("lienAPersonne"); // the link was planted by the other user
    QTest::addColumn<bool>("suivi");

    // Only this first row is refused: a sticky folder, and a link that belongs neither to the user
    // nor to the folder's owner; each of the other rows drops one of these.
    QTest::newRow("another user's link in /tmp's kind of folder") << 01777 << false << true << false;
    QTest::newRow("own link there") << 01777 << false << false << true;
    QTest::newRow("link of the sticky folder's owner") << 01777 << true << true << true;
    QTest::newRow("another user's link, folder not sticky") << 0777 << false << true << true;
}

// Another user plants dorvane.INI as a link to a file of ours in a sticky folder open to all:
// the kernel's protected_symlinks would refuse to follow it, and so does Dorvane, reading as
// writing; the links it would follow keep being written through.
void TstProfileFile::lienDansUnDossierPartage()
{
    QFETCH(int, modeDossier);
    QFETCH(bool, dossierAPersonne);
    QFETCH(bool, lienAPersonne);
    QFETCH(bool, suivi);

    if (::geteuid() != 0)
        QSKIP("needs root to plant a link as another user");
    constexpr uid_t kPersonne = 65534;
    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    // The root folder is opened for traversal, so the other user can reach partage when making the
    // link.
    QCOMPARE(::chmod(QFile::encodeName(racine.path()).constData(), 0755), 0);
    QVERIFY(QDir(racine.path()).mkpath("partage"));
    QVERIFY(QDir(racine.path()).mkpath("mien"));
    const QByteArray partage = QFile::encodeName(racine.filePath("partage"));
    QCOMPARE(::chmod(partage.constData(), static_cast<mode_t>(modeDossier)), 0);
    // Only in this row is the shared folder handed to the other user.
    if (dossierAPersonne)
        QCOMPARE(::chown(partage.constData(), kPersonne, kPersonne), 0);
    const QString cible = racine.filePath("mien/reglages.ini");
    Cree(cible, kAvant, 0640);
    const QString lien = racine.filePath("partage/dorvane.INI");
    if (lienAPersonne) {
        // setpriv runs ln as the other user and group with no extra groups, so the link is owned
        // by that user.
        QCOMPARE(QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                               "ln", "-s", cible, lien}),
                 0);
    } else {
        QVERIFY(QFile::link(cible, lien));
    }

    // Reading applies the same rule, so a refused link reads as the default.
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "defaut", Chemin(lien)),
             std::string(suivi ? "True" : "defaut"));
    QCOMPARE(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(lien)), suivi);
    QCOMPARE(Contenu(cible), suivi ? QByteArray("; hand-made\r\n[Calendrier]\r\nMontreAide=False\r\n")
                                   : kAvant);
    // The link stays in place whether or not it was followed, and no file appears in either
    // folder.
    QVERIFY(QFileInfo(lien).isSymLink());
    QCOMPARE(Entrees(racine.filePath("partage")), QStringList{"dorvane.INI"});
    QCOMPARE(Entrees(racine.filePath("mien")), QStringList{"reglages.ini"});
}

void TstProfileFile::raisonDuRefus_data()
{
    QTest::addColumn<QString>("sorte");
    QTest::addColumn<int>("raison");

    // RaisonRefus is asked as the other user, and its enum values are compared as ints through the
    // child's exit status.
    QTest::newRow("own file") << "propre" << int(RefusEcriture::Aucun);
    QTest::newRow("own file without write bits, kept on purpose")
        << "lecture seule" << int(RefusEcriture::Aucun);
    QTest::newRow("file left root's by a run as root") << "a root" << int(RefusEcriture::SansDroit);
    QTest::newRow("missing, in a folder left root's") << "dossier a root"
                                                      << int(RefusEcriture::SansDroit);
    QTest::newRow("missing, below a folder left root's")
        << "sous un dossier a root" << int(RefusEcriture::SansDroit);
    QTest::newRow("another user's link in a shared folder")
        << "lien etranger" << int(RefusEcriture::LienEtranger);
}

// What the user is told when a save fails: only what the user can mend is a refusal; a file
// whose write bits are all off is read-only on purpose and stays silent.
void TstProfileFile::raisonDuRefus()
{
    QFETCH(QString, sorte);
    QFETCH(int, raison);

    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    constexpr uid_t kPersonne = 65534;
    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    const QByteArray dossier = QFile::encodeName(racine.path());
    // A root-owned folder open to all with the sticky bit, as /tmp is.
    QCOMPARE(::chmod(dossier.constData(), 01777), 0);
    QString fichier = racine.filePath("dorvane.INI");
    if (sorte == "propre" || sorte == "lecture seule") {
        Cree(fichier, kAvant, sorte == "propre" ? 0644 : 0444);
        // These files are handed to the other user, so they are the child's own.
        QCOMPARE(::chown(QFile::encodeName(fichier).constData(), kPersonne, kPersonne), 0);
    } else if (sorte == "a root") {
        // Owned by root at 0644, so the other user may read it but not write it.
        Cree(fichier, kAvant, 0644);
    } else if (sorte.startsWith("dossier a root") || sorte.startsWith("sous un dossier")) {
        // Created by root, so config/dorvane is root's. The file, or one level down its missing
        // folder neuf, would have to be made inside it.
        QVERIFY(QDir(racine.path()).mkpath("config/dorvane"));
        fichier = racine.filePath(sorte.startsWith("dossier") ? "config/dorvane/dorvane.INI"
                                                               : "config/dorvane/neuf/dorvane.INI");
    } else if (sorte == "lien etranger") {
        // The target can be written by all, so only who owns the link can lead to a refusal.
        Cree(racine.filePath("cible"), kAvant, 0666);
        QVERIFY(QFile::link(racine.filePath("cible"), fichier));
        // Neither the user's nor the folder owner's.
        QCOMPARE(::chown(dossier.constData(), kPersonne, kPersonne), 0);
    }
    // The child drops to the other user and returns the reason as its exit status. 99 means the
    // switch failed, and -1 that the child did not end on its own.
    const int vue = DansUnEnfant([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPersonne) != 0 || ::setuid(kPersonne) != 0)
            return 99;
        return int(RaisonRefus(Chemin(fichier)));
    });
    QCOMPARE(vue, raison);
}

void TstProfileFile::dossierConfig_data()
{
    QTest::addColumn<QByteArray>("home"); // "-" for unset
    QTest::addColumn<QByteArray>("xdg");  // "-" for unset
    QTest::addColumn<QByteArray>("attendu"); // "@" stands for the password database's home

    QTest::newRow("home") << QByteArray("/home/ana") << QByteArray("-")
                          << QByteArray("/home/ana/.config");
    QTest::newRow("home unset") << QByteArray("-") << QByteArray("-") << QByteArray("@/.config");
    QTest::newRow("home empty") << QByteArray("") << QByteArray("-") << QByteArray("@/.config");
    QTest::newRow("home relative") << QByteArray("ana") << QByteArray("-")
                                   << QByteArray("@/.config");
    QTest::newRow("home is the root") << QByteArray("/") << QByteArray("-")
                                      << QByteArray("/.config");
    // The trailing slash of XDG_CONFIG_HOME is dropped.
    QTest::newRow("xdg wins") << QByteArray("-") << QByteArray("/srv/conf/")
                              << QByteArray("/srv/conf");
    // A relative XDG_CONFIG_HOME is ignored.
    QTest::newRow("xdg relative ignored") << QByteArray("/home/ana") << QByteArray("conf")
                                          << QByteArray("/home/ana/.config");
    // An empty XDG_CONFIG_HOME is ignored too, and bytes that are not UTF-8 pass through
    // unchanged.
    QTest::newRow("not UTF-8, byte for byte") << QByteArray("/home/\xe9t\xe9") << QByteArray("")
                                              << QByteArray("/home/\xe9t\xe9/.config");
}

void TstProfileFile::dossierConfig()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, attendu);

    const QByteArray avantHome = qgetenv("HOME");
    const QByteArray avantXdg = qgetenv("XDG_CONFIG_HOME");
    const bool avaitHome = qEnvironmentVariableIsSet("HOME");
    const bool avaitXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Restores both variables to their earlier state, set or unset, on any exit.
    const auto retablit = qScopeGuard([&] {
        avaitHome ? qputenv("HOME", avantHome) : qunsetenv("HOME");
        avaitXdg ? qputenv("XDG_CONFIG_HOME", avantXdg) : qunsetenv("XDG_CONFIG_HOME");
    });
    home == "-" ? qunsetenv("HOME") : qputenv("HOME", home);
    xdg == "-" ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", xdg);

    // The password database gives the home expected when HOME is unset, empty or relative.
    const passwd *entree = ::getpwuid(::geteuid());
    QVERIFY(entree);
    attendu.replace("@", entree->pw_dir);
    QCOMPARE(QByteArray::fromStdString(DossierConfigUtilisateur()), attendu);
}

void TstProfileFile::modeConserve_data()
{
    QTest::addColumn<int>("mode");

    // Modes that differ in their group and other bits, each of which must be kept across a write.
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0664") << 0664;
    QTest::newRow("0604") << 0604;
}

void TstProfileFile::modeConserve()
{
    QFETCH(int, mode);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    Cree(fichier, kAvant, static_cast<mode_t>(mode));
    // Resets the mode on any exit.
    const auto retablit = qScopeGuard([&] { ::chmod(QFile::encodeName(fichier).constData(), 0644); });

    QVERIFY(WritePrivateProfileString("Calendrier", "MontreFiche", "False", Chemin(fichier)));

    // The new file carries the old one's mode rather than a default.
    QCOMPARE(Mode(fichier), static_cast<mode_t>(mode));
    ::chmod(QFile::encodeName(fichier).constData(), 0644);
    // The missing key is appended at the end of the one section.
    QCOMPARE(Contenu(fichier), kAvant + "MontreFiche=False\r\n");
}

void TstProfileFile::cheminExecutable()
{
    // CheminExecutable must match Qt's path for the running test program.
    QCOMPARE(QString::fromStdString(CheminExecutable()), QCoreApplication::applicationFilePath());
}

void TstProfileFile::disquePlein_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::addColumn<bool>("groupe");

    QTest::newRow("tmpfs plein, une clé") << true << false;
    QTest::newRow("tmpfs plein, un groupe") << true << true;
    QTest::newRow("limite de taille de fichier, une clé") << false << false;
    QTest::newRow("limite de taille de fichier, un groupe") << false << true;
}

// The new file cannot be written whole: the old one stays, byte for byte, and nothing else is
// left in the folder. A small tmpfs filled up where the tests may mount one (as root), and
// everywhere a file size limit, which fails the same writes with EFBIG.
void TstProfileFile::disquePlein()
{
    QFETCH(bool, tmpfs);
    QFETCH(bool, groupe);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QByteArray point = QFile::encodeName(dossier.path());
    // The 64 KiB tmpfs is mounted over the temporary folder, and only when running as root.
    if (tmpfs && (::geteuid() != 0 || ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0))
        QSKIP("un petit tmpfs demande de pouvoir monter (root)");
    // A lazy unmount, done on any exit, then lets QTemporaryDir remove the folder underneath.
    const auto demonte = qScopeGuard([&] {
        if (tmpfs)
            ::umount2(point.constData(), MNT_DETACH);
    });
    const QString fichier = dossier.filePath("dorvane.INI");
    // Created after mounting, so the file lives on the tmpfs.
    Cree(fichier, kAvant);
    if (tmpfs) {
        QFile remplissage(dossier.filePath("remplissage"));
        QVERIFY(remplissage.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray bloc(4096, 'r');
        // Writes blocks until one falls short, which leaves the filesystem without room.
        // Unbuffered makes each write reach it at once.
        while (remplissage.write(bloc) == bloc.size()) {
        }
    }
    // The entries include the filler file and are compared after the failed save.
    const QStringList entreesAvant = Entrees(dossier.path());

    const int ecrit = DansUnEnfant([&] {
        if (!tmpfs) {
            // Past the limit a write fails with EFBIG instead of killing the program.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit equals kAvant's size, so the old file fits but a new one with 200 more
            // bytes cannot. It is set in the child only, so the parent can go on writing.
            const rlimit limite{static_cast<rlim_t>(kAvant.size()), static_cast<rlim_t>(kAvant.size())};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        }
        return groupe ? SauveDeuxCles(Chemin(fichier))
                      : WritePrivateProfileString("Calendrier", "Copyright",
                                                  std::string(200, 'x'), Chemin(fichier));
    });

    // A group answers for its writes before the disk is asked: only a lone write can tell.
    QCOMPARE(ecrit, groupe ? 1 : 0);
    // The old file is unchanged, and no temporary file remained.
    QCOMPARE(Contenu(fichier), kAvant);
    QCOMPARE(Entrees(dossier.path()), entreesAvant);
}

void TstProfileFile::pasUnFichierOrdinaire_data()
{
    QTest::addColumn<QString>("sorte");

    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("lien vers une FIFO") << "lien fifo";
    QTest::newRow("lien vers /dev/zero") << "lien zero";
    QTest::newRow("dossier") << "dossier";
    QTest::newRow("socket") << "socket";
}

// Something else than a file in the settings file's place reads as no file, at once (a FIFO
// without writer would block the open, /dev/zero would never end), and is left as it is.
void TstProfileFile::pasUnFichierOrdinaire()
{
    QFETCH(QString, sorte);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QByteArray nom = QFile::encodeName(fichier);
    const QByteArray fifo = QFile::encodeName(dossier.filePath("fifo"));
    if (sorte == "fifo") {
        // A FIFO right in the file's place.
        QCOMPARE(::mkfifo(nom.constData(), 0644), 0);
    } else if (sorte == "lien fifo") {
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        // A relative link to the FIFO in the same folder.
        QVERIFY(QFile::link("fifo", fichier));
    } else if (sorte == "lien zero") {
        QVERIFY(QFile::link("/dev/zero", fichier));
    } else if (sorte == "dossier") {
        QVERIFY(QDir().mkdir(fichier));
    } else {
        const int prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(prise >= 0);
        const auto ferme = qScopeGuard([&] { ::close(prise); });
        // Zeroed, so the copied name ends with a NUL; the size check below keeps room for it.
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        QVERIFY(static_cast<std::size_t>(nom.size()) < sizeof adresse.sun_path);
        std::copy(nom.begin(), nom.end(), adresse.sun_path);
        // bind creates the socket file at the path. The descriptor is closed on exit, while the
        // file stays.
        QCOMPARE(::bind(prise, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse), 0);
    }
    struct stat avant {};
    // lstat is used so a link is compared as a link, not as its target.
    QCOMPARE(::lstat(nom.constData(), &avant), 0);
    const QStringList entreesAvant = Entrees(dossier.path());

    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(fichier)), "True");
    // A single write and a group of writes are both refused.
    QVERIFY(!WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));
    QCOMPARE(SauveDeuxCles(Chemin(fichier)), false);

    struct stat apres {};
    QCOMPARE(::lstat(nom.constData(), &apres), 0);
    // Same type and inode, so the entry was not replaced.
    QCOMPARE(apres.st_mode, avant.st_mode);
    QCOMPARE(apres.st_ino, avant.st_ino);
    QCOMPARE(Entrees(dossier.path()), entreesAvant);
}

// A file saved as "UTF-8 with BOM" by an editor: read as UTF-8, written as UTF-8 with its mark
// kept, every other byte as it was; the limits count characters, not bytes.
void TstProfileFile::fichierUtf8AvecBom()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QByteArray bom = "\xEF\xBB\xBF";
    // A UTF-8 file with a byte order mark and LF line ends, holding non-ASCII text in a comment
    // and in a value.
    const QByteArray avant = bom + "; édité à la main\n[Calendrier]\nCopyright=Zoé ©\nMontreAide=True\n";
    Cree(fichier, avant);

    QCOMPARE(GetPrivateProfileString("Calendrier", "Copyright", "", Chemin(fichier)), "Zoé ©");
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "", Chemin(fichier)), "True");

    QVERIFY(WritePrivateProfileString("Calendrier", "Copyright", "Août €", Chemin(fichier)));
    QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "True", Chemin(fichier)));
    QVERIFY(WritePrivateProfileString("Général", "Année", "Noël", Chemin(fichier)));
    // The mark stays, the existing lines keep LF, the added section uses CR LF, and all text stays
    // UTF-8.
    const QByteArray apres = bom + "; édité à la main\n[Calendrier]\nCopyright=Août €\nMontreAide=True\n"
                             "[Général]\r\nAnnée=Noël\r\n";
    QCOMPARE(Contenu(fichier), apres);
    QCOMPARE(GetPrivateProfileString("Général", "Année", "", Chemin(fichier)), "Noël");

    std::string longue;
    // 300 two-byte characters make 600 bytes. The write keeps 255 characters, 510 bytes, and the
    // read returns 254, 508 bytes.
    for (int i = 0; i < 300; ++i)
        longue += "é";
    QVERIFY(WritePrivateProfileString("Général", "Année", longue, Chemin(fichier)));
    QCOMPARE(Contenu(fichier), bom + "; édité à la main\n[Calendrier]\nCopyright=Août €\nMontreAide=True\n"
                                  "[Général]\r\nAnnée=" + QByteArray::fromStdString(longue.substr(0, 2 * 255))
                                  + "\r\n");
    QCOMPARE(GetPrivateProfileString("Général", "Année", "", Chemin(fichier)), longue.substr(0, 2 * 254));

    // The mark alone is an empty UTF-8 file.
    Cree(fichier, bom);
    QVERIFY(WritePrivateProfileString("Calendrier", "Copyright", "Zoé", Chemin(fichier)));
    // The added section follows the mark directly.
    QCOMPARE(Contenu(fichier), bom + "[Calendrier]\r\nCopyright=Zoé\r\n");
}

void TstProfileFile::ecrituresGroupeesImbriquees()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QString autre = dossier.filePath("autre.INI");
    Cree(fichier, kAvant);
    {
        const EcrituresGroupees exterieur;
        QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));
        {
            const EcrituresGroupees interieur;
            QVERIFY(WritePrivateProfileString("Calendrier", "Jour semaine", "0", Chemin(fichier)));
            // autre.INI does not exist yet, and this write is held with the rest.
            QVERIFY(WritePrivateProfileString("Calendrier", "Jour semaine", "3", Chemin(autre)));
        }
        // The inner group's end writes nothing: the outer one is still under way.
        QCOMPARE(Contenu(fichier), kAvant);
        // autre.INI has not been created yet.
        QCOMPARE(Entrees(dossier.path()), QStringList{"dorvane.INI"});
        QVERIFY(WritePrivateProfileString("Calendrier", "MontreFiche", "True", Chemin(fichier)));
    }
    // The writes of both groups land together, in call order, when the outer group ends.
    QCOMPARE(Contenu(fichier), kAvant.left(kAvant.indexOf("True"))
                                   + "False\r\nJour semaine=0\r\nMontreFiche=True\r\n");
    // The held write to the other file creates it.
    QCOMPARE(Contenu(autre), QByteArray("[Calendrier]\r\nJour semaine=3\r\n"));
}

// What killed saves leave behind goes at the next save, and only that: the settings file's
// name, a dot and six ASCII letters, a regular file of this user, older than the save.
void TstProfileFile::restesDeSauvegardesTuees()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    Cree(fichier, kAvant);
    // Leftovers are the settings file's name, a dot and six ASCII letters. Each kept name breaks
    // one rule: five or seven letters, other signs, digits, a hyphen, another name or another
    // case. Futurs gets a future date below.
    const QStringList restes{"dorvane.INI.aBcxYz", "dorvane.INI.QwErTy"};
    const QStringList gardes{"dorvane.INI.aBcxY", "dorvane.INI.aBcxYzw", "dorvane.INI.bak~~~",
                             "dorvane.INI.2024ab", "dorvane.INI-aBcxYz", "autre.INI.aBcxYz",
                             "dorvane.ini.aBcxYz", "dorvane.INI.Futurs"};
    for (const QString &nom : restes + gardes)
        Cree(dossier.filePath(nom), "[Calendrier]\r\n");
    // Not a file, or not older than the save: another copy's save may be under way.
    QVERIFY(QDir(dossier.path()).mkdir("dorvane.INI.Dossie"));
    // A link named like a leftover is kept, though the leftover it points to is removed.
    QVERIFY(QFile::link("dorvane.INI.aBcxYz", dossier.filePath("dorvane.INI.LienAb")));
    const QByteArray futur = QFile::encodeName(dossier.filePath("dorvane.INI.Futurs"));
    // The access and modification times are set an hour ahead, so the file is not older than the
    // save.
    const timespec dansUneHeure[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, futur.constData(), dansUneHeure, 0), 0);
    QStringList autres;
    // As root, a leftover-named file owned by another user is kept too.
    if (::geteuid() == 0) {
        Cree(dossier.filePath("dorvane.INI.Autrui"), "[Calendrier]\r\n");
        QCOMPARE(::chown(QFile::encodeName(dossier.filePath("dorvane.INI.Autrui")).constData(), 65534, 65534), 0);
        autres << "dorvane.INI.Autrui";
    }

    QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));

    // Everything but the two leftovers, sorted as Entrees sorts.
    QStringList attendues = gardes + autres;
    attendues << "dorvane.INI" << "dorvane.INI.Dossie" << "dorvane.INI.LienAb";
    attendues.sort();
    QCOMPARE(Entrees(dossier.path()), attendues);
}

void TstProfileFile::tempsProportionnelALaTaille_data()
{
    QTest::addColumn<QByteArray>("motif");

    QTest::newRow("lignes vides") << QByteArray("\r\n");
    QTest::newRow("une seule ligne") << QByteArray("x");
    QTest::newRow("des clés") << QByteArray("Cle=valeur\r\n");
}

// Start-up reads six keys and a close writes seven, each over the whole file: 5 MB of any
// content take about a hundred times what 50 KB take, never ten thousand times.
void TstProfileFile::tempsProportionnelALaTaille()
{
    QFETCH(QByteArray, motif);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const auto duree = [&](qsizetype taille) {
        // The content is whole copies of the motif, about the given size, under a section other
        // than Calendrier. No read finds its key, and the first write appends the section.
        QByteArray contenu = "[Autre]\r\n" + motif.repeated(taille / motif.size()) + "\r\n";
        Cree(fichier, contenu);
        QElapsedTimer chrono;
        chrono.start();
        // Six reads, then seven writes held in one group, all timed together.
        for (const char *cle : {"A", "B", "C", "D", "E", "F"})
            GetPrivateProfileString("Calendrier", cle, "", Chemin(fichier));
        {
            const EcrituresGroupees groupe;
            for (const char *cle : {"A", "B", "C", "D", "E", "F", "G"})
                WritePrivateProfileString("Calendrier", cle, "1", Chemin(fichier));
        }
        return chrono.nsecsElapsed();
    };
    // The shortest of a few small runs: the least disturbed by the machine's other work.
    qint64 petite = std::numeric_limits<qint64>::max();
    // Five runs at 50 KB, keeping the shortest.
    for (int essai = 0; essai < 5; ++essai)
        petite = std::min(petite, duree(50 * 1000));
    // One run at 5 MB, 100 times the size.
    const qint64 grande = duree(5 * 1000 * 1000);
    qInfo("50 Ko : %.2f ms ; 5 Mo : %.2f ms ; rapport %.0f", petite / 1e6, grande / 1e6,
          double(grande) / double(petite));
    // Linear is 100; quadratic would be 10,000. A tenfold margin for a busy machine.
    QVERIFY2(grande < 1000 * petite, "le temps croît plus vite que la taille du fichier");
    // The last held write was saved, at the end of the appended section.
    QVERIFY(Contenu(fichier).endsWith("G=1\r\n"));
}

// QTEST_GUILESS_MAIN makes a QCoreApplication, which applicationFilePath in cheminExecutable
// needs.
QTEST_GUILESS_MAIN(TstProfileFile)
#include "tst_profilefile.moc"
