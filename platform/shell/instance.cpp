#include "instance.h"

#include "application.h"
#include "lancement.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket is plain POSIX rather than QLocalSocket: QtNetwork would bring Kerberos and
// libproxy into every start for a few bytes between two copies of the same user.

namespace {

const QString Interface = QStringLiteral("org.freedesktop.Application");
const QString ActionQuitter = QStringLiteral("quitter");
const QString CleJeton = QStringLiteral("activation-token");
const QString CleDemarrage = QStringLiteral("desktop-startup-id");

// A running copy reads at most this much of one request: enough for any token.
constexpr qsizetype TailleMaxRequete = 64 * 1024;

// How long a start waits for its turn, and a --quitter for the copy to end: only a copy that
// is stopped or hung makes either wait that long.
constexpr int Plafond = 60000;

QByteArray Empreinte(const QString &cle)
{
    return QCryptographicHash::hash(cle.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
}

bool AMoiSeul(const struct stat &etat)
{
    return S_ISDIR(etat.st_mode) && etat.st_uid == ::geteuid() && (etat.st_mode & 077) == 0
        && (etat.st_mode & S_IRWXU) == S_IRWXU;
}

bool PairEstMoi(int fd)
{
    struct ucred pair = {};
    socklen_t taille = sizeof pair;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) == 0
        && taille == sizeof pair && pair.uid == ::geteuid();
}

bool Adresse(const std::string &chemin, sockaddr_un &adresse)
{
    adresse = {};
    adresse.sun_family = AF_UNIX;
    if (chemin.size() >= sizeof adresse.sun_path)
        return false;
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    return true;
}

// A connection to the copy listening at `chemin`, -1 when none listens there or when what
// listens is not this user's.
int Connecte(const std::string &chemin)
{
    sockaddr_un adresse;
    if (!Adresse(chemin, adresse))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0
        || !PairEstMoi(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool EcritTout(int fd, const QByteArray &octets)
{
    qsizetype fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = ::send(fd, octets.constData() + fait, size_t(octets.size() - fait),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fait += n;
    }
    return true;
}

// A value goes on a line of its own: one holding a line break or a NUL is no token.
bool ValeurSure(const QString &valeur)
{
    return !valeur.isEmpty() && !valeur.contains(QLatin1Char('\n'))
        && !valeur.contains(QChar(0));
}

QByteArray Message(Requete requete, const QVariantMap &jetons)
{
    QByteArray message = requete == Requete::Quitter ? "quitter\n" : "activer\n";
    for (const QString &cle : {CleJeton, CleDemarrage}) {
        const QString valeur = jetons.value(cle).toString();
        if (ValeurSure(valeur))
            message += cle.toUtf8() + '=' + valeur.toUtf8() + '\n';
    }
    return message;
}

// Waits for the running copy to close the connection, which it does by ending.
bool AttendsLaFin(int fd)
{
    const QDeadlineTimer fin(Plafond);
    char octet;
    while (!fin.hasExpired()) {
        pollfd attente = {fd, POLLIN, 0};
        const int pret = ::poll(&attente, 1, int(qMin<qint64>(fin.remainingTime(), 1000)));
        if (pret < 0 && errno != EINTR)
            return false;
        if (pret <= 0)
            continue;
        const ssize_t n = ::recv(fd, &octet, 1, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
    return false;
}

Remise RemetAuSocket(int fd, Requete requete, const QVariantMap &jetons)
{
    const bool remise = EcritTout(fd, Message(requete, jetons)) && ::shutdown(fd, SHUT_WR) == 0
        && (requete != Requete::Quitter || AttendsLaFin(fd));
    ::close(fd);
    return remise ? Remise::Transmise : Remise::Impossible;
}

std::string CheminDuSocket(const std::string &dossier, const QString &cle)
{
    return dossier + "/dorvane-" + Empreinte(cle).toStdString();
}

// Only where the session names its bus, or keeps it where systemd does: without either, the
// D-Bus library would try to start a bus of its own from the X display.
bool BusDeSession()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray execution = qgetenv("XDG_RUNTIME_DIR");
    struct stat etat = {};
    return !execution.isEmpty() && ::lstat((execution + "/bus").constData(), &etat) == 0
        && S_ISSOCK(etat.st_mode) && etat.st_uid == ::geteuid();
}

Remise RemetSurLeBus(const QString &cle, Requete requete, const QVariantMap &jetons)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Remise::Impossible;
    const QString nom = NomSurLeBus(cle);
    QDBusMessage appel = QDBusMessage::createMethodCall(
        nom, CheminSurLeBus(cle), Interface,
        requete == Requete::Quitter ? QStringLiteral("ActivateAction") : QStringLiteral("Activate"));
    if (requete == Requete::Quitter)
        appel << ActionQuitter << QVariantList() << jetons;
    else
        appel << jetons;
    // Nothing is to be started for this name: only a running copy owns it.
    appel.setAutoStartService(false);
    const QDBusMessage reponse = bus.call(appel, QDBus::Block, Plafond);
    if (reponse.type() != QDBusMessage::ReplyMessage) {
        const QString erreur = reponse.errorName();
        return erreur == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                || erreur == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            ? Remise::PersonneNeTourne
            : Remise::Impossible;
    }
    if (requete == Requete::Quitter) {
        // The copy lets its name go once it has saved.
        const QDeadlineTimer fin(Plafond);
        while (bus.interface()->isServiceRegistered(nom) && !fin.hasExpired())
            QThread::msleep(20);
    }
    return Remise::Transmise;
}

// The interface launchers speak to a running program. Only this user's calls count: the
// session bus lets no other user in, but the check costs one question.
class TSurLeBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit TSurLeBus(TInstance *instance)
        : QObject(instance), instance_(instance)
    {
    }

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platform_data)
    {
        if (DeMoi())
            Active(platform_data);
    }

    // Dorvane opens no document: opening shows the window.
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platform_data)
    {
        Q_UNUSED(uris);
        if (DeMoi())
            Active(platform_data);
    }

    Q_SCRIPTABLE void ActivateAction(const QString &action_name, const QVariantList &parameter,
                                     const QVariantMap &platform_data)
    {
        Q_UNUSED(parameter);
        Q_UNUSED(platform_data);
        if (!DeMoi())
            return;
        if (action_name != ActionQuitter) {
            sendErrorReply(QDBusError::NotSupported, action_name);
            return;
        }
        // After the reply: the call returns before the program ends.
        QTimer::singleShot(0, instance_, [instance = instance_] {
            if (instance->OnAction)
                instance->OnAction(ActionQuitter);
        });
    }

private:
    bool DeMoi()
    {
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (uid.isValid() && uid.value() == ::geteuid())
            return true;
        sendErrorReply(QDBusError::AccessDenied, QString());
        return false;
    }

    void Active(const QVariantMap &jetons)
    {
        QTimer::singleShot(0, instance_, [instance = instance_, jetons] {
            if (instance->OnActivation)
                instance->OnActivation(jetons);
        });
    }

    TInstance *instance_;
};

} // namespace

QVariantMap JetonsDeLanceur()
{
    QVariantMap jetons;
    const std::pair<const char *, QString> variables[] = {{"XDG_ACTIVATION_TOKEN", CleJeton},
                                                          {"DESKTOP_STARTUP_ID", CleDemarrage}};
    for (const auto &[variable, cle] : variables) {
        const QString valeur = qEnvironmentVariable(variable);
        if (ValeurSure(valeur))
            jetons.insert(cle, valeur);
    }
    return jetons;
}

QString NomSurLeBus(const QString &cle)
{
    // An element of a bus name may not begin with a digit: the digest follows a letter.
    return QStringLiteral("fr.dorvane.dorvane.Reglages_") + QString::fromLatin1(Empreinte(cle));
}

QString CheminSurLeBus(const QString &cle)
{
    return QLatin1Char('/') + NomSurLeBus(cle).replace(QLatin1Char('.'), QLatin1Char('/'));
}

std::string DossierPrive(std::string &motif)
{
    struct stat etat = {};
    // The session's own folder, if it is what it should be.
    if (const char *execution = std::getenv("XDG_RUNTIME_DIR");
        execution != nullptr && execution[0] == '/' && ::lstat(execution, &etat) == 0
        && AMoiSeul(etat))
        return execution;
    // Else one of Dorvane's own, whose name anyone can guess: made here with no access for
    // others, and refused if someone else made it first or opened it.
    const std::string dossier = "/tmp/dorvane-" + std::to_string(::geteuid());
    if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) {
        motif = "impossible de créer le dossier " + dossier + " (" + std::strerror(errno) + ")";
        return {};
    }
    if (::lstat(dossier.c_str(), &etat) != 0 || !AMoiSeul(etat)) {
        motif = "le dossier " + dossier + " n'est pas un dossier à vous seul";
        return {};
    }
    return dossier;
}

namespace {

void Refuse(const std::string &motif)
{
    std::fprintf(stderr, "Dorvane : %s ; Dorvane démarre sans savoir s'il tourne déjà.\n",
                 motif.c_str());
}

} // namespace

std::string PrepareDossierDExecution()
{
    // A folder the session gives stays Qt's, even one the socket does not take: a Wayland
    // display is found in it.
    if (const char *session = std::getenv("XDG_RUNTIME_DIR"); session != nullptr && session[0] == '/')
        return {};
    std::string motif;
    const std::string dossier = DossierPrive(motif);
    if (!dossier.empty()) {
        ::setenv("XDG_RUNTIME_DIR", dossier.c_str(), 1);
        return {};
    }
    Refuse(motif);
    // Qt still needs a folder: one nobody can guess, for this run alone.
    std::string unique = "/tmp/dorvane-" + std::to_string(::geteuid()) + "-XXXXXX";
    if (::mkdtemp(unique.data()) == nullptr)
        return {};
    ::setenv("XDG_RUNTIME_DIR", unique.c_str(), 1);
    return unique;
}

TInstance::TInstance(const QString &cle, QObject *parent)
    : QObject(parent), cle_(cle)
{
}

TInstance::~TInstance()
{
    Ferme();
    for (const int fd : attendentLaFin_)
        ::close(fd);
}

Remise TInstance::Demande(const QString &cle, Requete requete, const QVariantMap &jetons)
{
    if (BusDeSession()) {
        const Remise remise = RemetSurLeBus(cle, requete, jetons);
        if (remise == Remise::Transmise)
            return remise;
    }
    std::string motif;
    const std::string dossier = DossierPrive(motif);
    if (dossier.empty())
        return Remise::Impossible;
    const int fd = Connecte(CheminDuSocket(dossier, cle));
    if (fd < 0)
        return Remise::PersonneNeTourne;
    return RemetAuSocket(fd, requete, jetons);
}

namespace {

// The tokens went to the running copy: this start raises no window of its own.
bool Transmis()
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    return false;
}

} // namespace

bool TInstance::Demarre(const QVariantMap &jetons)
{
    // The bus first: where a copy owns the name, the launcher's token goes the desktop's way.
    const bool bus = BusDeSession();
    if (bus && RemetSurLeBus(cle_, Requete::Activer, jetons) == Remise::Transmise)
        return Transmis();

    std::string motif;
    const std::string dossier = DossierPrive(motif);
    if (!dossier.empty()) {
        socket_ = CheminDuSocket(dossier, cle_);
        sockaddr_un adresse;
        if (!Adresse(socket_, adresse))
            motif = "le chemin " + socket_ + " est trop long pour un socket";
    }
    if (!motif.empty()) {
        socket_.clear();
        Refuse(motif);
    } else {
        // Two starts at once (the session's autostart and a click) take turns on the folder
        // itself: nothing is left behind, and a copy that is killed lets go.
        const int tour = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const QDeadlineTimer fin(Plafond);
        while (tour >= 0 && ::flock(tour, LOCK_EX | LOCK_NB) != 0 && !fin.hasExpired())
            QThread::msleep(10);
        if (const int fd = Connecte(socket_); fd >= 0) {
            if (tour >= 0)
                ::close(tour);
            if (RemetAuSocket(fd, Requete::Activer, jetons) == Remise::Transmise)
                return Transmis();
            // The copy went away as we spoke: this one runs without the socket.
            socket_.clear();
        } else {
            // Nobody answered: a socket still there was left by a copy that was killed.
            ::unlink(socket_.c_str());
            sockaddr_un adresse;
            Adresse(socket_, adresse);
            ecoute_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (ecoute_ < 0
                || ::bind(ecoute_, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0
                || ::listen(ecoute_, 16) != 0) {
                if (ecoute_ >= 0)
                    ::close(ecoute_);
                ecoute_ = -1;
                socket_.clear();
            }
            if (tour >= 0)
                ::close(tour);
        }
        if (ecoute_ >= 0) {
            notifieur_ = new QSocketNotifier(ecoute_, QSocketNotifier::Read, this);
            connect(notifieur_, &QSocketNotifier::activated, this, &TInstance::Accepte);
        }
    }

    if (bus) {
        PrendNomSurLeBus();
        // Without a folder of its own, the bus alone tells whether a copy runs.
        if (!nomPris_ && ecoute_ < 0
            && RemetSurLeBus(cle_, Requete::Activer, jetons) == Remise::Transmise)
            return Transmis();
    }
    return true;
}

void TInstance::PrendNomSurLeBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The object before the name: whoever sees the name can call it at once.
    auto *objet = new TSurLeBus(this);
    const QString chemin = CheminSurLeBus(cle_);
    if (!bus.registerObject(chemin, objet, QDBusConnection::ExportScriptableSlots)) {
        delete objet;
        return;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reponse =
        bus.interface()->registerService(NomSurLeBus(cle_),
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    nomPris_ = reponse.isValid() && reponse.value() == QDBusConnectionInterface::ServiceRegistered;
    if (nomPris_) {
        objetSurLeBus_ = objet;
    } else {
        bus.unregisterObject(chemin);
        delete objet;
    }
}

void TInstance::Ferme()
{
    if (nomPris_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(NomSurLeBus(cle_));
        bus.unregisterObject(CheminSurLeBus(cle_));
        nomPris_ = false;
    }
    delete objetSurLeBus_;
    objetSurLeBus_ = nullptr;
    if (ecoute_ >= 0) {
        // The name goes before the socket: a start in between finds nothing and listens in
        // its turn, rather than have its socket taken away.
        ::unlink(socket_.c_str());
        delete notifieur_;
        notifieur_ = nullptr;
        ::close(ecoute_);
        ecoute_ = -1;
    }
    for (Connexion &connexion : connexions_) {
        delete connexion.notifieur;
        ::close(connexion.fd);
    }
    connexions_.clear();
}

void TInstance::Accepte()
{
    for (;;) {
        const int fd = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Another user who reached the socket is not heard.
        if (!PairEstMoi(fd)) {
            ::close(fd);
            continue;
        }
        auto *notifieur = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifieur, &QSocketNotifier::activated, this, [this, fd] { Lit(fd); });
        connexions_.push_back({fd, notifieur, {}});
    }
}

void TInstance::Lit(int fd)
{
    const auto connexion = std::find_if(connexions_.begin(), connexions_.end(),
                                        [fd](const Connexion &c) { return c.fd == fd; });
    if (connexion == connexions_.end())
        return;
    char tampon[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
        if (n > 0) {
            connexion->recu.append(tampon, n);
            if (connexion->recu.size() <= TailleMaxRequete)
                continue;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        // The end of the request (or of a peer that sent too much or failed).
        const QByteArray message = n == 0 ? connexion->recu : QByteArray("?");
        connexion->notifieur->setEnabled(false);
        connexion->notifieur->deleteLater();
        connexions_.erase(connexion);
        Execute(message, fd);
        return;
    }
}

void TInstance::Execute(const QByteArray &message, int fd)
{
    const QList<QByteArray> lignes = message.split('\n');
    const QByteArray commande = lignes.value(0);
    if (commande == "quitter") {
        attendentLaFin_.push_back(fd);
        QTimer::singleShot(0, this, [this] {
            if (OnAction)
                OnAction(ActionQuitter);
        });
        return;
    }
    ::close(fd);
    // An empty request is a start that only connects.
    if (commande != "activer" && !commande.isEmpty())
        return;
    QVariantMap jetons;
    for (const QByteArray &ligne : lignes.mid(1)) {
        const qsizetype egal = ligne.indexOf('=');
        const QString cle = QString::fromUtf8(ligne.left(egal));
        if (egal > 0 && (cle == CleJeton || cle == CleDemarrage))
            jetons.insert(cle, QString::fromUtf8(ligne.mid(egal + 1)));
    }
    QTimer::singleShot(0, this, [this, jetons] {
        if (OnActivation)
            OnActivation(jetons);
    });
}

bool TApplication::PremierDemarrage(const QString &cle, const QVariantMap &jetons)
{
    auto *instance = new TInstance(cle, this);
    if (!instance->Demarre(jetons)) {
        delete instance;
        return false;
    }
    instance_ = instance;
    instance_->OnActivation = [this](const QVariantMap &recus) { AutreDemarrage(recus); };
    instance_->OnAction = [this](const QString &action) {
        if (OnAction)
            OnAction(action);
    };
    return true;
}

void TApplication::AutreDemarrage(const QVariantMap &jetons)
{
    // Qt's Wayland platform hands the compositor the token it finds in the environment when
    // the window asks to be activated, and then takes it out again.
    const QString jeton = jetons.value(CleJeton).toString();
    if (!jeton.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", jeton.toUtf8());
    if (OnAutreDemarrage)
        OnAutreDemarrage();
    TermineLancementX11(mainForm_, jetons.value(CleDemarrage).toString().toUtf8());
}

#include "instance.moc"
