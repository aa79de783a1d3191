#include "profilefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Chemin(const QString &nom)
{
    return QFile::encodeName(nom).toStdString();
}

QByteArray Contenu(const QString &nom)
{
    QFile fichier(nom);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("<unreadable>");
}

void Cree(const QString &nom, const QByteArray &contenu, mode_t mode = 0644)
{
    QFile fichier(nom);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    QCOMPARE(fichier.write(contenu), contenu.size());
    fichier.close();
    QCOMPARE(::chmod(QFile::encodeName(nom).constData(), mode), 0);
}

mode_t Mode(const QString &nom)
{
    struct stat etat {};
    return ::lstat(QFile::encodeName(nom).constData(), &etat) == 0 ? etat.st_mode & 07777 : 0;
}

QStringList Entrees(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kAvant = "; hand-made\r\n[Calendrier]\r\nMontreAide=True\r\n";

} // namespace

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
    void modeConserve_data();
    void modeConserve();
    void cheminExecutable();
};

void TstProfileFile::lectureNeCreeRien()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
    const QString ailleurs = dossier.filePath("absent/dorvane.INI");

    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(fichier)), "True");
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(ailleurs)), "True");
    QCOMPARE(GetPrivateProfileString("Calendrier", "MontreAide", "True", Chemin(dossier.path())),
             "True");
    QCOMPARE(Entrees(dossier.path()), QStringList());
}

void TstProfileFile::lectureEnCp1252()
{
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString fichier = dossier.filePath("dorvane.INI");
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
    QCOMPARE(Contenu(fichier), QByteArray("[G\xE9n\xE9ral]\r\nAnn\xE9" "e=Ao\xFBt\r\n"));
    QVERIFY(WritePrivateProfileString("Général", "Année", "Décembre", Chemin(fichier)));
    QCOMPARE(Contenu(fichier), QByteArray("[G\xE9n\xE9ral]\r\nAnn\xE9" "e=D\xE9" "cembre\r\n"));
    QCOMPARE(Entrees(dossier.path()), QStringList{"dorvane.INI"});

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
        QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));
        QVERIFY(WritePrivateProfileString("Calendrier", "Jour semaine", "0", Chemin(fichier)));
        QVERIFY(!WritePrivateProfileString("Calendrier", "Jour semaine", "0", Chemin(lectureSeule)));
        // Nothing reaches the disk before the group ends.
        QCOMPARE(Contenu(fichier), kAvant);
    }
    QCOMPARE(Contenu(fichier), kAvant.left(kAvant.indexOf("True")) + "False\r\nJour semaine=0\r\n");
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
    const QStringList entreesAvant = Entrees(dossier);
    QCOMPARE(::chmod(QFile::encodeName(dossier).constData(), static_cast<mode_t>(modeDossier)), 0);
    const auto retablit = qScopeGuard([&] {
        ::chmod(QFile::encodeName(dossier).constData(), 0755);
        ::chmod(QFile::encodeName(fichier).constData(), 0644);
    });

    QVERIFY(!WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier)));

    QCOMPARE(Entrees(dossier), entreesAvant);
    if (fichierExiste) {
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

    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    QCOMPARE(::chmod(QFile::encodeName(racine.path()).constData(), 0755), 0);
    const QString fichier = racine.filePath("dorvane.INI");
    Cree(fichier, kAvant, static_cast<mode_t>(modeFichier));

    const pid_t enfant = ::fork();
    QVERIFY(enfant >= 0);
    if (enfant == 0) {
        constexpr uid_t kPersonne = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kPersonne) != 0 || ::setuid(kPersonne) != 0)
            ::_exit(2);
        ::_exit(WritePrivateProfileString("Calendrier", "MontreAide", "False", Chemin(fichier))
                    ? 1 : 0);
    }
    int etat = 0;
    QCOMPARE(::waitpid(enfant, &etat, 0), enfant);
    QVERIFY(WIFEXITED(etat));
    QCOMPARE(WEXITSTATUS(etat), 0);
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

    QTest::newRow("absolute link to another folder")
        << "app/dorvane.INI" << "@/data/reglages.ini" << "data/reglages.ini" << true << 0755;
    QTest::newRow("relative link") << "app/dorvane.INI" << "../data/reglages.ini"
                                   << "data/reglages.ini" << true << 0755;
    QTest::newRow("link to a link")
        << "app/dorvane.INI" << "../data/relais" << "data/reglages.ini" << true << 0755;
    QTest::newRow("dangling link creates its target")
        << "app/dorvane.INI" << "../data/reglages.ini" << "data/reglages.ini" << false << 0755;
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
    QVERIFY(QFile::link("reglages.ini", racine.filePath("data/relais")));
    QVERIFY(QFile::link(pointeVers, racine.filePath(lien)));
    const QByteArray dossierLien = QFile::encodeName(racine.filePath("app"));
    QCOMPARE(::chmod(dossierLien.constData(), static_cast<mode_t>(modeDossierLien)), 0);
    const auto retablit = qScopeGuard([&] { ::chmod(dossierLien.constData(), 0755); });

    QVERIFY(WritePrivateProfileString("Calendrier", "MontreAide", "False",
                                      Chemin(racine.filePath(lien))));

    QVERIFY(QFileInfo(racine.filePath(lien)).isSymLink());
    const auto pointeToujoursVers = std::filesystem::read_symlink(Chemin(racine.filePath(lien)));
    QCOMPARE(QFile::decodeName(pointeToujoursVers.c_str()), pointeVers);
    QCOMPARE(Contenu(racine.filePath(cible)),
             cibleExiste ? QByteArray("; hand-made\r\n[Calendrier]\r\nMontreAide=False\r\n")
                         : QByteArray("[Calendrier]\r\nMontreAide=False\r\n"));
    if (cibleExiste)
        QCOMPARE(Mode(racine.filePath(cible)), mode_t{0640});
    QCOMPARE(Entrees(racine.filePath("app")), QStringList{"dorvane.INI"});
}

void TstProfileFile::modeConserve_data()
{
    QTest::addColumn<int>("mode");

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
    const auto retablit = qScopeGuard([&] { ::chmod(QFile::encodeName(fichier).constData(), 0644); });

    QVERIFY(WritePrivateProfileString("Calendrier", "MontreFiche", "False", Chemin(fichier)));

    QCOMPARE(Mode(fichier), static_cast<mode_t>(mode));
    ::chmod(QFile::encodeName(fichier).constData(), 0644);
    QCOMPARE(Contenu(fichier), kAvant + "MontreFiche=False\r\n");
}

void TstProfileFile::cheminExecutable()
{
    QCOMPARE(QString::fromStdString(CheminExecutable()), QCoreApplication::applicationFilePath());
}

QTEST_GUILESS_MAIN(TstProfileFile)
#include "tst_profilefile.moc"
