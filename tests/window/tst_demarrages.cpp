// The program as started from a shell, a menu or the session: no display, a second start of the
// same copy, a copy that was killed, another copy, and the end of the session while the
// start-up error box waits. Each case runs its own copy of the program in a folder of its own,
// on the offscreen platform, with a runtime folder of its own.

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A wait for a process or a file, never a timing window: long enough for a loaded machine
// under the sanitizers, over as soon as the awaited thing happens.
constexpr int Patience = 30000;

class Copie
{
public:
    Copie()
    {
        const QString chemin = dossier_.filePath(QStringLiteral("dorvane"));
        QFile::copy(QStringLiteral(DORVANE_PROGRAMME), chemin);
        programme_ = chemin;
        QDir().mkpath(Execution());
        QFile::setPermissions(Execution(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString Ini() const { return dossier_.filePath(QStringLiteral("dorvane.INI")); }
    QString Execution() const { return dossier_.filePath(QStringLiteral("execution")); }

    void EcritIni(const QByteArray &contenu) const
    {
        QFile fichier(Ini());
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(contenu);
    }

    QByteArray LitIni() const
    {
        QFile fichier(Ini());
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }

    // The sockets the copies keep in the runtime folder.
    QStringList Sockets() const { return QDir(Execution()).entryList(QDir::System); }
    // Whatever is left in the runtime folder (a lock forgotten, a socket).
    QStringList Restes() const
    {
        return QDir(Execution()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                           | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QProcess> Lance(const QProcessEnvironment &environnement) const
    {
        auto processus = std::make_unique<QProcess>();
        processus->setProgram(programme_);
        processus->setProcessEnvironment(environnement);
        processus->start();
        processus->waitForStarted();
        return processus;
    }

    std::unique_ptr<QProcess> Lance() const { return Lance(Environnement()); }

    QProcessEnvironment Environnement() const
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), Execution());
        return environnement;
    }

private:
    QTemporaryDir dossier_;
    QString programme_;
};

// When the socket was made, to the nanosecond: a socket made anew by a later copy may get the
// inode of the one it replaces, not its time.
qint64 Creation(const Copie &copie)
{
    const QStringList sockets = copie.Sockets();
    struct stat etat = {};
    if (sockets.isEmpty()
        || ::stat(QFile::encodeName(copie.Execution() + QLatin1Char('/') + sockets.front()),
                  &etat) != 0)
        return 0;
    return qint64(etat.st_ctim.tv_sec) * 1000000000 + etat.st_ctim.tv_nsec;
}

// True once the copy listens for the next start, the first thing it does after Qt started;
// `laisse`: the creation time of a socket left behind by a killed copy, which does not count.
bool AttendsEcoute(const Copie &copie, const QProcess &processus, qint64 laisse = 0)
{
    const QDeadlineTimer fin(Patience);
    while (!fin.hasExpired()) {
        if (processus.state() != QProcess::Running)
            return false;
        // Listening, and done with the lock that makes two starts take turns.
        if (const qint64 creation = Creation(copie); creation != 0 && creation != laisse
            && copie.Restes().filter(QStringLiteral(".lock")).isEmpty())
            return true;
        QTest::qWait(5);
    }
    return false;
}

void Termine(QProcess &processus)
{
    if (processus.state() == QProcess::Running) {
        ::kill(pid_t(processus.processId()), SIGTERM);
        processus.waitForFinished(Patience);
    }
}

} // namespace

class TestDemarrages : public QObject
{
    Q_OBJECT

private slots:
    void sansAffichage_data();
    void sansAffichage();
    void secondDemarrage();
    void premierTue();
    void autreDossier();
    void finPendantLaBoiteDeDemarrage_data();
    void finPendantLaBoiteDeDemarrage();
    void echelleAbsurde_data();
    void echelleAbsurde();
};

void TestDemarrages::sansAffichage_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("nomme");

    // An X display number that no server holds on this machine.
    int libre = 180;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(libre))
           || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(libre)))
        ++libre;
    const QString mort = QStringLiteral(":%1").arg(libre);

    QTest::newRow("no display at all") << QStringList() << QStringLiteral("DISPLAY");
    QTest::newRow("dead X server") << QStringList{QStringLiteral("DISPLAY=") + mort} << mort;
    QTest::newRow("X11 chosen, no DISPLAY")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << QStringLiteral("DISPLAY");
    QTest::newRow("missing Wayland server")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-dorvane-absent")}
        << QStringLiteral("wayland-dorvane-absent");

    // The socket a compositor that died left behind: there, but nobody listens.
    static QTemporaryDir reste;
    const QString perime = reste.filePath(QStringLiteral("wayland-perime"));
    sockaddr_un adresse {};
    adresse.sun_family = AF_UNIX;
    const QByteArray chemin = QFile::encodeName(perime);
    std::memcpy(adresse.sun_path, chemin.constData(), std::size_t(chemin.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse), 0);
    ::close(fd);
    QTest::newRow("stale Wayland socket")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=") + perime} << perime;
}

// One French line naming what is missing, status 1, and nothing written anywhere.
void TestDemarrages::sansAffichage()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, nomme);
    Copie copie;
    QProcessEnvironment environnement = copie.Environnement();
    for (const char *nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environnement.remove(QLatin1String(nom));
    for (const QString &variable : variables)
        environnement.insert(variable.section(QLatin1Char('='), 0, 0),
                             variable.section(QLatin1Char('='), 1));

    auto processus = copie.Lance(environnement);
    QVERIFY(processus->waitForFinished(Patience));
    QCOMPARE(processus->exitStatus(), QProcess::NormalExit);
    QCOMPARE(processus->exitCode(), 1);
    const QString erreur = QString::fromUtf8(processus->readAllStandardError());
    QVERIFY2(erreur.startsWith(QStringLiteral("Dorvane : ")) && erreur.count(QLatin1Char('\n')) == 1
                 && erreur.endsWith(QLatin1Char('\n')),
             qPrintable(erreur));
    QVERIFY2(erreur.contains(nomme), qPrintable(erreur));
    QVERIFY(processus->readAllStandardOutput().isEmpty());
    QCOMPARE(QDir(copie.Ini().section(QLatin1Char('/'), 0, -2)).entryList(QDir::Files),
             QStringList{QStringLiteral("dorvane")});
    QVERIFY(copie.Restes().isEmpty());
}

// Started again, the same copy asks the running one to show its window and ends at once, with
// 0, touching neither the settings file nor the runtime folder.
void TestDemarrages::secondDemarrage()
{
    Copie copie;
    // What a start that ends costs in this build, on this machine, now: up to the socket, then
    // the end on a signal (the sanitizers' leak scan included).
    QElapsedTimer chrono;
    chrono.start();
    auto essai = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *essai));
    Termine(*essai);
    const qint64 cycle = chrono.elapsed();

    const QByteArray reglages("[Calendrier]\r\nFCPosition Gauche=300\r\nMontreFiche=False\r\n");
    copie.EcritIni(reglages);
    auto premier = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *premier));
    const QStringList sockets = copie.Sockets();
    QCOMPARE(sockets.size(), 1);

    chrono.restart();
    auto second = copie.Lance();
    // A second start does less than that cycle (no window, no settings): three such cycles
    // for a loaded machine, and never less than a second.
    const qint64 borne = qMax<qint64>(1000, 3 * cycle);
    QVERIFY2(second->waitForFinished(int(borne)),
             qPrintable(QStringLiteral("not ended within %1 ms").arg(borne)));
    qInfo("one start and end took %lld ms, the second start ended after %lld ms", cycle,
          chrono.elapsed());
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(premier->state(), QProcess::Running);
    QCOMPARE(copie.LitIni(), reglages);
    QCOMPARE(copie.Restes(), sockets);

    Termine(*premier);
    QCOMPARE(premier->exitCode(), 0);
    QVERIFY(copie.Restes().isEmpty());
}

// A copy killed outright leaves its socket behind; the next start must run all the same, and
// then answer the start after it.
void TestDemarrages::premierTue()
{
    Copie copie;
    auto premier = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *premier));
    premier->kill();
    QVERIFY(premier->waitForFinished(Patience));
    QCOMPARE(copie.Sockets().size(), 1);
    const qint64 laisse = Creation(copie);

    auto suivant = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *suivant, laisse));
    auto encore = copie.Lance();
    QVERIFY(encore->waitForFinished(Patience));
    QCOMPARE(encore->exitCode(), 0);
    QCOMPARE(suivant->state(), QProcess::Running);
    Termine(*suivant);
    QCOMPARE(suivant->exitCode(), 0);
}

// Copies in two folders have two settings files: both run.
void TestDemarrages::autreDossier()
{
    Copie une;
    Copie autre;
    QProcessEnvironment environnement = une.Environnement();
    auto premier = une.Lance(environnement);
    QVERIFY(AttendsEcoute(une, *premier));
    // The same runtime folder for both, as in one session.
    auto second = autre.Lance(environnement);
    const QDeadlineTimer fin(Patience);
    while (une.Sockets().size() < 2 && second->state() == QProcess::Running && !fin.hasExpired())
        QTest::qWait(5);
    QCOMPARE(une.Sockets().size(), 2);
    QCOMPARE(second->state(), QProcess::Running);
    Termine(*second);
    Termine(*premier);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(premier->exitCode(), 0);
}

void TestDemarrages::finPendantLaBoiteDeDemarrage_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

// A bad number in the settings opens the error box during start-up. The signal is sent once
// the copy listens, before any event loop ran: the box's loop is the first to hear it. The
// program saves and ends, with 0, instead of going on to its own loop.
void TestDemarrages::finPendantLaBoiteDeDemarrage()
{
    QFETCH(int, signal);
    Copie copie;
    copie.EcritIni("[Calendrier]\r\nFCPosition Gauche=abc\r\n");
    auto processus = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *processus));
    ::kill(pid_t(processus->processId()), signal);
    QVERIFY2(processus->waitForFinished(Patience), "still running after the signal");
    QCOMPARE(processus->exitStatus(), QProcess::NormalExit);
    QCOMPARE(processus->exitCode(), 0);
    QVERIFY(copie.LitIni().contains("FCPosition Gauche=88\r\n"));
    QVERIFY(copie.Restes().isEmpty());
}

void TestDemarrages::echelleAbsurde_data()
{
    QTest::addColumn<QString>("facteur");
    for (const char *facteur : {"0", "inf", "nan", "-2", "1e9", "abc"})
        QTest::newRow(facteur) << QString::fromLatin1(facteur);
}

// A scale factor that is no sensible number falls back to the screen's own: the program runs,
// without undefined behaviour, and the next save writes the stored position back unchanged.
void TestDemarrages::echelleAbsurde()
{
    QFETCH(QString, facteur);
    Copie copie;
    const QByteArray reglages = "[Calendrier]\r\nFCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"
                                "MontreFiche=True\r\n";
    copie.EcritIni(reglages);
    QProcessEnvironment environnement = copie.Environnement();
    environnement.insert(QStringLiteral("QT_SCALE_FACTOR"), facteur);
    auto processus = copie.Lance(environnement);
    QVERIFY(AttendsEcoute(copie, *processus));
    Termine(*processus);
    QCOMPARE(processus->exitStatus(), QProcess::NormalExit);
    QCOMPARE(processus->exitCode(), 0);
    const QByteArray apres = copie.LitIni();
    QVERIFY2(apres.contains("FCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"),
             apres.constData());
    const QByteArray erreurs = processus->readAllStandardError();
    QVERIFY2(!erreurs.contains("runtime error"), erreurs.constData());
}

QTEST_GUILESS_MAIN(TestDemarrages)
#include "tst_demarrages.moc"
