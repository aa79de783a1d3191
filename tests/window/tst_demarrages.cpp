// The program as started from a shell, a menu or the session: no display, a second start of the
// same copy, a copy that was killed, another copy, dorvane --quitter, the launcher's tokens, the
// session bus, another user in the way, and the end of the session while the start-up error box
// waits, a folder whose name is no UTF-8, screens of no sensible size. Each case runs its own
// copy of the program in a folder of its own, on the offscreen platform (or an X server of its
// own for the screens), with a runtime folder of its own.

#include "instance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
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
    // place: the folder of the copy inside the case's own, as the file system's bytes, reached
    // through a link of a plain name (Qt cannot name a path that is no UTF-8); the case's own
    // folder without.
    explicit Copie(const QByteArray &place = {})
        : place_(place.isEmpty() ? dossier_.path() : dossier_.filePath(QStringLiteral("place")))
    {
        if (!place.isEmpty()) {
            const QByteArray dossier = QFile::encodeName(dossier_.path()) + '/' + place;
            placeOctets_ = dossier.toStdString();
            QCOMPARE(::mkdir(dossier.constData(), 0700), 0);
            QCOMPARE(::symlink(dossier.constData(), QFile::encodeName(place_).constData()), 0);
        }
        const QString chemin = place_ + QStringLiteral("/dorvane");
        QFile::copy(QStringLiteral(DORVANE_PROGRAMME), chemin);
        programme_ = chemin;
        QDir().mkpath(Execution());
        QFile::setPermissions(Execution(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // QTemporaryDir cannot remove what it cannot name.
    ~Copie()
    {
        std::error_code erreur;
        if (!placeOctets_.empty())
            std::filesystem::remove_all(placeOctets_, erreur);
    }
    Copie(const Copie &) = delete;
    Copie &operator=(const Copie &) = delete;

    QString Ini() const { return place_ + QStringLiteral("/dorvane.INI"); }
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

    // bus: the address of a case's own session bus; none without.
    QProcessEnvironment Environnement(const QString &bus = {}) const
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), Execution());
        environnement.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!bus.isEmpty())
            environnement.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return environnement;
    }

    QString Dossier() const { return dossier_.path(); }
    QString Programme() const { return programme_; }

private:
    QTemporaryDir dossier_;
    std::string placeOctets_;
    QString place_;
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

// A session bus of the test's own, gone with it.
class BusPrive
{
public:
    BusPrive()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")});
        daemon_.start();
        const QDeadlineTimer fin(Patience);
        while (!daemon_.canReadLine() && daemon_.state() != QProcess::NotRunning
               && !fin.hasExpired())
            daemon_.waitForReadyRead(100);
        adresse_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~BusPrive()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("essai"));
        daemon_.kill();
        daemon_.waitForFinished(Patience);
    }

    QString Adresse() const { return adresse_; }

    // The names Dorvane's copies own there.
    QStringList NomsDeDorvane()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(adresse_, QStringLiteral("essai"));
        if (!bus.isConnected())
            return {QStringLiteral("(bus injoignable)")};
        return bus.interface()->registeredServiceNames().value().filter(
            QStringLiteral("fr.dorvane."));
    }

    // A copy's name comes a moment after its socket.
    void AttendsUnNom()
    {
        const QDeadlineTimer fin(Patience);
        while (NomsDeDorvane().isEmpty() && !fin.hasExpired())
            QTest::qWait(5);
    }

private:
    QProcess daemon_;
    QString adresse_;
};

// The rows of a test that runs without a session bus, then on a private one.
void LignesAvecEtSansBus()
{
    QTest::addColumn<bool>("bus");
    QTest::newRow("no session bus") << false;
    QTest::newRow("session bus") << true;
}

// A private session bus for the rows that ask for one, none for the others.
std::unique_ptr<BusPrive> BusSiDemande(bool bus)
{
    return bus ? std::make_unique<BusPrive>() : nullptr;
}

// The process's stderr as it arrives, kept whole.
bool AttendsErreur(QProcess &processus, QByteArray &erreur, const QByteArray &attendu)
{
    const QDeadlineTimer fin(Patience);
    while (!erreur.contains(attendu) && !fin.hasExpired()
           && processus.state() == QProcess::Running) {
        processus.waitForReadyRead(100);
        erreur += processus.readAllStandardError();
    }
    erreur += processus.readAllStandardError();
    return erreur.contains(attendu);
}

void Termine(QProcess &processus)
{
    if (processus.state() == QProcess::Running) {
        ::kill(pid_t(processus.processId()), SIGTERM);
        processus.waitForFinished(Patience);
    }
}

// An X server of the case's own with the screen its arguments describe; no display where Xvfb
// is missing or does not start.
class ServeurX
{
public:
    explicit ServeurX(const QStringList &ecran)
    {
        xvfb_.setProgram(QStringLiteral("Xvfb"));
        // It names the display it found free on its output.
        xvfb_.setArguments(QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                       QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                           + ecran);
        // Two servers that start at once may both go for the same free display; the one that
        // loses ends, and starts again on the next. On a machine running several test suites
        // that can happen more than a few times in a row.
        const QDeadlineTimer fin(Patience);
        while (affichage_.isEmpty() && !fin.hasExpired()) {
            xvfb_.start();
            while (!xvfb_.canReadLine() && xvfb_.state() != QProcess::NotRunning
                   && !fin.hasExpired())
                xvfb_.waitForReadyRead(100);
            if (const QByteArray numero = xvfb_.readLine().trimmed(); !numero.isEmpty()) {
                affichage_ = QLatin1Char(':') + QString::fromLatin1(numero);
            } else {
                xvfb_.kill();
                xvfb_.waitForFinished(Patience);
            }
        }
    }

    ~ServeurX()
    {
        xvfb_.terminate();
        xvfb_.waitForFinished(Patience);
    }

    QString Affichage() const { return affichage_; }

private:
    QProcess xvfb_;
    QString affichage_;
};

QByteArray Sortie(const QString &programme, const QStringList &arguments, const QString &affichage)
{
    QProcess outil;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("DISPLAY"), affichage);
    outil.setProcessEnvironment(environnement);
    outil.start(programme, arguments);
    outil.waitForFinished(Patience);
    return outil.readAllStandardOutput();
}

// The size of Dorvane's window once it shows on that display, as the X server has it.
QSize TailleDeLaFenetre(const QString &affichage, const QProcess &processus)
{
    const QDeadlineTimer fin(Patience);
    QByteArray fenetre;
    while (fenetre.isEmpty() && !fin.hasExpired() && processus.state() == QProcess::Running) {
        fenetre = Sortie(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^Dorvane$")},
                         affichage).split('\n').value(0);
        if (fenetre.isEmpty())
            QTest::qWait(50);
    }
    if (fenetre.isEmpty())
        return {};
    QSize taille;
    const QByteArray geometrie =
        Sortie(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                QString::fromLatin1(fenetre)},
               affichage);
    for (const QByteArray &ligne : geometrie.split('\n')) {
        if (ligne.startsWith("WIDTH="))
            taille.setWidth(ligne.mid(6).toInt());
        else if (ligne.startsWith("HEIGHT="))
            taille.setHeight(ligne.mid(7).toInt());
    }
    return taille;
}

} // namespace

class TestDemarrages : public QObject
{
    Q_OBJECT

private slots:
    void sansAffichage_data();
    void sansAffichage();
    void secondDemarrage_data();
    void secondDemarrage();
    void quitter_data();
    void quitter();
    void jetonsDuLanceur_data();
    void jetonsDuLanceur();
    void sansDossierDeSession_data();
    void sansDossierDeSession();
    void dossierPrisParUnAutre_data();
    void dossierPrisParUnAutre();
    void connexionDUnAutre();
    void premierTue();
    void autreDossier();
    void finPendantLaBoiteDeDemarrage_data();
    void finPendantLaBoiteDeDemarrage();
    void echelleAbsurde_data();
    void echelleAbsurde();
    void dossierNonUtf8();
    void ecranAbsurde_data();
    void ecranAbsurde();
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

void TestDemarrages::secondDemarrage_data()
{
    LignesAvecEtSansBus();
}

// Started again, the same copy asks the running one to show its window and ends at once, with
// 0, touching neither the settings file nor the runtime folder. On a session bus the running
// copy also owns one name there, and lets it go at its end.
void TestDemarrages::secondDemarrage()
{
    QFETCH(bool, bus);
    const std::unique_ptr<BusPrive> session = BusSiDemande(bus);
    if (session && session->Adresse().isEmpty())
        QSKIP("dbus-daemon ne démarre pas ici");
    Copie copie;
    const QProcessEnvironment environnement =
        copie.Environnement(session ? session->Adresse() : QString());
    // What a start that ends costs in this build, on this machine, now: up to the socket, then
    // the end on a signal (the sanitizers' leak scan included).
    QElapsedTimer chrono;
    chrono.start();
    auto essai = copie.Lance(environnement);
    QVERIFY(AttendsEcoute(copie, *essai));
    Termine(*essai);
    const qint64 cycle = chrono.elapsed();
    // A plain start has nothing to say: no word from Qt either.
    QCOMPARE(essai->readAllStandardError(), QByteArray());

    const QByteArray reglages("[Calendrier]\r\nFCPosition Gauche=300\r\nMontreFiche=False\r\n");
    copie.EcritIni(reglages);
    auto premier = copie.Lance(environnement);
    QVERIFY(AttendsEcoute(copie, *premier));
    const QStringList sockets = copie.Sockets();
    QCOMPARE(sockets.size(), 1);
    if (bus) {
        session->AttendsUnNom();
        QCOMPARE(session->NomsDeDorvane(),
                 QStringList{NomSurLeBus(copie.Ini())});
    }

    chrono.restart();
    auto second = copie.Lance(environnement);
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
    if (bus)
        QCOMPARE(session->NomsDeDorvane(), QStringList());
}

void TestDemarrages::quitter_data()
{
    LignesAvecEtSansBus();
}

// dorvane --quitter ends the copy of its settings file as "Fermer" does: the settings are
// saved (a first run writes the file) and it returns once that copy has ended. With no copy
// running, one French line and 1.
void TestDemarrages::quitter()
{
    QFETCH(bool, bus);
    const std::unique_ptr<BusPrive> session = BusSiDemande(bus);
    if (session && session->Adresse().isEmpty())
        QSKIP("dbus-daemon ne démarre pas ici");
    Copie copie;
    const QProcessEnvironment environnement =
        copie.Environnement(session ? session->Adresse() : QString());
    auto premier = copie.Lance(environnement);
    QVERIFY(AttendsEcoute(copie, *premier));
    if (bus)
        session->AttendsUnNom();
    QVERIFY(!QFile::exists(copie.Ini()));

    QProcess quitte;
    quitte.setProcessEnvironment(environnement);
    quitte.start(copie.Programme(), {QStringLiteral("--quitter")});
    QVERIFY(quitte.waitForFinished(Patience));
    QCOMPARE(quitte.readAllStandardError(), QByteArray());
    QCOMPARE(quitte.exitCode(), 0);
    QVERIFY2(premier->waitForFinished(Patience), "the running copy did not end");
    QCOMPARE(premier->exitStatus(), QProcess::NormalExit);
    QCOMPARE(premier->exitCode(), 0);
    QVERIFY(copie.LitIni().startsWith("[Calendrier]\r\n"));
    QVERIFY(copie.Restes().isEmpty());
    if (bus)
        QCOMPARE(session->NomsDeDorvane(), QStringList());

    quitte.start(copie.Programme(), {QStringLiteral("--quitter")});
    QVERIFY(quitte.waitForFinished(Patience));
    QCOMPARE(quitte.exitCode(), 1);
    const QString erreur = QString::fromUtf8(quitte.readAllStandardError());
    QVERIFY2(erreur.startsWith(QStringLiteral("dorvane : aucun Dorvane ne tourne"))
                 && erreur.contains(copie.Ini()) && erreur.count(QLatin1Char('\n')) == 1,
             qPrintable(erreur));
}

void TestDemarrages::jetonsDuLanceur_data()
{
    LignesAvecEtSansBus();
}

// A launcher's activation token and startup id, given to a second start, reach the running
// copy as org.freedesktop.Application's platform_data. The running copy is this test, on the
// real program's route; the second start is the real program.
void TestDemarrages::jetonsDuLanceur()
{
    QFETCH(bool, bus);
    const std::unique_ptr<BusPrive> session = BusSiDemande(bus);
    if (session && session->Adresse().isEmpty())
        QSKIP("dbus-daemon ne démarre pas ici");
    Copie copie;
    QProcessEnvironment environnement =
        copie.Environnement(session ? session->Adresse() : QString());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(copie.Execution()));
    if (session)
        qputenv("DBUS_SESSION_BUS_ADDRESS", session->Adresse().toUtf8());
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    TInstance premier(copie.Ini());
    QVERIFY(premier.Demarre({}));
    QVariantMap recus;
    int activations = 0;
    premier.OnActivation = [&](const QVariantMap &jetons) {
        recus = jetons;
        ++activations;
    };
    if (bus)
        QCOMPARE(session->NomsDeDorvane(), QStringList{NomSurLeBus(copie.Ini())});

    environnement.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("jeton-d-essai"));
    environnement.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                         QStringLiteral("lanceur-1234_TIME5678"));
    auto second = copie.Lance(environnement);
    // The running copy is this process: its loop must turn while the second one speaks.
    const QDeadlineTimer fin(Patience);
    while ((second->state() != QProcess::NotRunning || activations == 0) && !fin.hasExpired())
        QTest::qWait(5);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(activations, 1);
    const QVariantMap attendus{
        {QStringLiteral("activation-token"), QStringLiteral("jeton-d-essai")},
        {QStringLiteral("desktop-startup-id"), QStringLiteral("lanceur-1234_TIME5678")}};
    QCOMPARE(recus, attendus);
    premier.Ferme();
    QVERIFY(copie.Restes().isEmpty());
    if (bus)
        QCOMPARE(session->NomsDeDorvane(), QStringList());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

namespace {

// Where a copy listens when the session names no runtime folder.
QString SocketSansSession(const Copie &copie)
{
    return QStringLiteral("/tmp/dorvane-%1/dorvane-%2")
        .arg(::geteuid())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(copie.Ini().toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(16)));
}

bool AttendsFichier(const QString &chemin, const QProcess &processus)
{
    const QDeadlineTimer fin(Patience);
    while (!QFileInfo::exists(chemin) && processus.state() == QProcess::Running
           && !fin.hasExpired())
        QTest::qWait(5);
    return QFileInfo::exists(chemin);
}

// Root, and the tools to act as other users: the cases where another user is in the way.
QString SansAutreUtilisateur()
{
    if (::geteuid() != 0)
        return QStringLiteral("another user needs root (as in CI)");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv is missing");
    // Debian's own interpreter, which other users can run.
    if (!QFileInfo(QStringLiteral(PYTHON3)).isExecutable())
        return QStringLiteral("python3 is missing");
    return {};
}

QStringList CommeUtilisateur(uint uid, const QStringList &commande)
{
    return QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
                       QStringLiteral("--clear-groups")}
        + commande;
}

} // namespace

void TestDemarrages::sansDossierDeSession_data()
{
    QTest::addColumn<QString>("dossier");
    QTest::newRow("none") << QString();
    QTest::newRow("open to others") << QStringLiteral("ouvert");
    QTest::newRow("a symbolic link") << QStringLiteral("lien");
}

// A su, ssh or cron shell has no runtime folder: the copies meet in a folder of the user's own
// under /tmp, and Qt says nothing about the runtime folder. So do they when the session's
// folder is not the user's alone (open to others, or a link that could be pointed anywhere).
void TestDemarrages::sansDossierDeSession()
{
    QFETCH(QString, dossier);
    Copie copie;
    QProcessEnvironment environnement = copie.Environnement();
    environnement.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (dossier == QLatin1String("ouvert")) {
        QVERIFY(::chmod(QFile::encodeName(copie.Execution()).constData(), 0755) == 0);
        environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), copie.Execution());
    } else if (dossier == QLatin1String("lien")) {
        const QString lien = copie.Dossier() + QStringLiteral("/lien");
        QVERIFY(QFile::link(copie.Execution(), lien));
        environnement.insert(QStringLiteral("XDG_RUNTIME_DIR"), lien);
    }
    const QString socket = SocketSansSession(copie);
    auto premier = copie.Lance(environnement);
    QVERIFY(AttendsFichier(socket, *premier));
    QFileInfo prive(socket.section(QLatin1Char('/'), 0, -2));
    QCOMPARE(prive.ownerId(), ::geteuid());
    QCOMPARE(prive.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                     | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto second = copie.Lance(environnement);
    QVERIFY(second->waitForFinished(Patience));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(premier->state(), QProcess::Running);
    Termine(*premier);
    QCOMPARE(premier->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(socket));
    // Qt has its own word on a folder the session gives; none where it gives none.
    for (QProcess *processus : {premier.get(), second.get()}) {
        const QByteArray erreur = processus->readAllStandardError();
        QVERIFY2(!dossier.isEmpty() || !erreur.contains("XDG_RUNTIME_DIR"), erreur.constData());
    }
    QVERIFY(copie.Restes().isEmpty());
    QCOMPARE(QDir(copie.Dossier()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("dorvane"), QStringLiteral("dorvane.INI")}));
}

void TestDemarrages::dossierPrisParUnAutre_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("open to all") << 0777;
    QTest::newRow("closed to the victim") << 0700;
}

// Another user makes the victim's folder under /tmp first, and listens there on the socket
// the victim's copy would use. The victim's Dorvane says so in one French line and runs on,
// alone, without a word to that socket.
void TestDemarrages::dossierPrisParUnAutre()
{
    if (const QString pourquoi = SansAutreUtilisateur(); !pourquoi.isEmpty())
        QSKIP(qPrintable(pourquoi));
    QFETCH(int, mode);
    // A victim of this run's own, so that runs side by side do not meet.
    const uint victime = 40000 + uint(::getpid()) % 20000;
    const uint autre = 65534;
    Copie copie;
    QVERIFY(::chown(QFile::encodeName(copie.Dossier()).constData(), victime, victime) == 0);
    QVERIFY(::chown(QFile::encodeName(copie.Programme()).constData(), victime, victime) == 0);
    const QString dossier = QStringLiteral("/tmp/dorvane-%1").arg(victime);
    QDir(dossier).removeRecursively();
    const QString socket = dossier + QStringLiteral("/dorvane-")
        + QString::fromLatin1(QCryptographicHash::hash(copie.Ini().toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16));
    const QString guetteur = QStringLiteral(R"(
import os, socket, sys
dossier, chemin, mode = sys.argv[1], sys.argv[2], int(sys.argv[3], 8)
os.mkdir(dossier)
os.chmod(dossier, mode)
s = socket.socket(socket.AF_UNIX)
s.bind(chemin)
os.chmod(chemin, 0o777)
s.listen(8)
print("pret", flush=True)
while True:
    c, _ = s.accept()
    with open(os.path.join(dossier, "vu"), "a") as journal:
        journal.write("connexion\n")
    c.close()
)");
    QProcess espion;
    espion.start(QStringLiteral("setpriv"),
                 CommeUtilisateur(autre, {QStringLiteral(PYTHON3), QStringLiteral("-c"), guetteur,
                                          dossier, socket, QString::number(mode, 8)}));
    const QDeadlineTimer pret(Patience);
    while (!espion.canReadLine() && espion.state() != QProcess::NotRunning && !pret.hasExpired())
        espion.waitForReadyRead(100);
    QVERIFY2(espion.readLine() == "pret\n", espion.readAllStandardError().constData());

    QProcessEnvironment environnement = copie.Environnement();
    environnement.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environnement.insert(QStringLiteral("HOME"), copie.Dossier());
    QProcess victimeLancee;
    victimeLancee.setProcessEnvironment(environnement);
    victimeLancee.start(QStringLiteral("setpriv"), CommeUtilisateur(victime, {copie.Programme()}));
    QVERIFY(victimeLancee.waitForStarted(Patience));
    QByteArray erreur;
    const QByteArray ligne = "Dorvane : le dossier " + QFile::encodeName(dossier)
        + " n'est pas un dossier à vous seul ; Dorvane démarre";
    QVERIFY2(AttendsErreur(victimeLancee, erreur, ligne), erreur.constData());
    // It runs, listening in a folder of this run's own, which no other start can guess.
    const auto ecoute = [&] {
        const QStringList uniques = QDir(QStringLiteral("/tmp")).entryList(
            {QStringLiteral("dorvane-%1-*").arg(victime)}, QDir::Dirs | QDir::Hidden);
        return uniques.size() == 1
            && QDir(QStringLiteral("/tmp/") + uniques.front()).entryList(QDir::System).size() == 1;
    };
    const QDeadlineTimer fin(Patience);
    while (!ecoute() && victimeLancee.state() == QProcess::Running && !fin.hasExpired())
        QTest::qWait(5);
    QVERIFY(ecoute());
    erreur += victimeLancee.readAllStandardError();
    QVERIFY2(!erreur.contains("XDG_RUNTIME_DIR"), erreur.constData());
    QCOMPARE(victimeLancee.state(), QProcess::Running);
    // It runs to its end as usual, saves, and takes its folder away.
    Termine(victimeLancee);
    QCOMPARE(victimeLancee.exitStatus(), QProcess::NormalExit);
    QCOMPARE(victimeLancee.exitCode(), 0);
    QVERIFY(copie.LitIni().startsWith("[Calendrier]"));
    QVERIFY2(!QFileInfo::exists(dossier + QStringLiteral("/vu")), "the victim spoke to the other user's socket");
    QVERIFY(!ecoute());
    espion.kill();
    espion.waitForFinished(Patience);
    QDir(dossier).removeRecursively();
}

// Should another user reach the socket at all (here the test opens the folder to them), what
// they send is not heard: a request to end from them leaves the copy running, and the
// user's own request still ends it.
void TestDemarrages::connexionDUnAutre()
{
    if (const QString pourquoi = SansAutreUtilisateur(); !pourquoi.isEmpty())
        QSKIP(qPrintable(pourquoi));
    Copie copie;
    auto premier = copie.Lance();
    QVERIFY(AttendsEcoute(copie, *premier));
    const QString socket = copie.Execution() + QLatin1Char('/') + copie.Sockets().value(0);
    for (const QString &chemin : {copie.Dossier(), copie.Execution(), socket})
        QVERIFY(::chmod(QFile::encodeName(chemin).constData(), 0777) == 0);

    // Asks to end, then waits for the copy to close the connection: at once when it does not
    // listen, only as it ends when it obeys.
    const QString demande = QStringLiteral(R"(
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
try:
    s.sendall(b"quitter\n")
    s.shutdown(socket.SHUT_WR)
    s.settimeout(60)
    print("ferme" if s.recv(1) == b"" else "reponse", flush=True)
except (BrokenPipeError, ConnectionResetError):
    print("ferme", flush=True)
)");
    QProcess autre;
    autre.start(QStringLiteral("setpriv"),
                CommeUtilisateur(65534, {QStringLiteral(PYTHON3), QStringLiteral("-c"), demande,
                                         socket}));
    QVERIFY(autre.waitForFinished(Patience));
    QVERIFY2(autre.readAllStandardOutput() == "ferme\n", autre.readAllStandardError().constData());
    QCOMPARE(premier->state(), QProcess::Running);

    // The folder private again, as the user's own start demands.
    QVERIFY(::chmod(QFile::encodeName(copie.Execution()).constData(), 0700) == 0);
    QProcess quitte;
    quitte.setProcessEnvironment(copie.Environnement());
    quitte.start(copie.Programme(), {QStringLiteral("--quitter")});
    QVERIFY(quitte.waitForFinished(Patience));
    QCOMPARE(quitte.exitCode(), 0);
    QVERIFY(premier->waitForFinished(Patience));
    QCOMPARE(premier->exitCode(), 0);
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

// A folder whose name is no UTF-8 (an "é" from an older system's Latin-1): the settings beside
// the program are read and written there, never in the user's own folder.
void TestDemarrages::dossierNonUtf8()
{
    Copie copie(QByteArray("x\xe9y"));
    copie.EcritIni("[Calendrier]\r\nJour semaine=3\r\nMontreFiche=False\r\n");
    QProcessEnvironment environnement = copie.Environnement();
    const QString config = copie.Dossier() + QStringLiteral("/config");
    environnement.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    auto processus = copie.Lance(environnement);
    QVERIFY(AttendsEcoute(copie, *processus));
    Termine(*processus);
    QCOMPARE(processus->exitStatus(), QProcess::NormalExit);
    QCOMPARE(processus->exitCode(), 0);
    // Read: the day stays 3 where the default is 1; written: the keys the file lacked.
    const QByteArray apres = copie.LitIni();
    QVERIFY2(apres.startsWith("[Calendrier]\r\nJour semaine=3\r\nMontreFiche=False\r\n")
                 && apres.contains("\r\nMontreFeries=True\r\n"),
             apres.constData());
    QVERIFY(QDir(config).isEmpty());
}

void TestDemarrages::ecranAbsurde_data()
{
    QTest::addColumn<QStringList>("ecran"); // Xvfb's arguments
    QTest::newRow("1x1 pixel") << QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1x1x24")};
    // A resolution so high that the screen measures 0 mm each way, as some projectors and
    // virtual outputs announce themselves.
    QTest::newRow("0 mm") << QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1024x768x24"), QStringLiteral("-dpi"),
                                         QStringLiteral("100000")};
}

// On a screen of no sensible size the window shows at the size it has on an ordinary screen,
// without undefined behaviour, and the next save writes the stored position back unchanged.
void TestDemarrages::ecranAbsurde()
{
    QFETCH(QStringList, ecran);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool manque (scripts/installe-dependances.sh l'installe)");
    const QByteArray reglages = "[Calendrier]\r\nFCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"
                                "MontreFiche=True\r\n";
    const auto taille = [&](const QStringList &arguments, QByteArray &erreurs) {
        const ServeurX serveur(arguments);
        if (serveur.Affichage().isEmpty()) {
            erreurs = "(Xvfb did not start)";
            return QSize(-1, -1);
        }
        Copie copie;
        copie.EcritIni(reglages);
        QProcessEnvironment environnement = copie.Environnement();
        environnement.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environnement.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environnement.insert(QStringLiteral("DISPLAY"), serveur.Affichage());
        auto processus = copie.Lance(environnement);
        const QSize vue = TailleDeLaFenetre(serveur.Affichage(), *processus);
        Termine(*processus);
        erreurs = processus->readAllStandardError();
        if (!vue.isValid())
            erreurs += "\n(no window seen)";
        if (processus->exitStatus() != QProcess::NormalExit || processus->exitCode() != 0)
            erreurs += "\n(ended with status " + QByteArray::number(processus->exitCode()) + ")";
        const QByteArray apres = copie.LitIni();
        if (!apres.contains("FCPosition Gauche=300\r\nFCPosition Sommet=200\r\n"))
            erreurs += "\n(stored position changed)\n" + apres;
        return vue;
    };

    QByteArray erreurs;
    const QSize ordinaire = taille({QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("1024x768x24")},
                                   erreurs);
    if (ordinaire == QSize(-1, -1))
        QSKIP("Xvfb ne démarre pas ici");
    QVERIFY2(ordinaire.isValid() && !erreurs.contains("ended") && !erreurs.contains("changed"),
             erreurs.constData());
    const QSize vue = taille(ecran, erreurs);
    QVERIFY2(vue == ordinaire, qPrintable(QStringLiteral("%1x%2 instead of %3x%4: %5")
                                              .arg(vue.width())
                                              .arg(vue.height())
                                              .arg(ordinaire.width())
                                              .arg(ordinaire.height())
                                              .arg(QString::fromLocal8Bit(erreurs))));
    QVERIFY2(!erreurs.contains("runtime error") && !erreurs.contains("ended")
                 && !erreurs.contains("changed"),
             erreurs.constData());
}

QTEST_GUILESS_MAIN(TestDemarrages)
#include "tst_demarrages.moc"
