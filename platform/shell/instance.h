#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;

// One Dorvane per settings file. The first copy for a file listens on a Unix socket in a folder
// only its user can enter, and, where the session has a bus, owns a name of its own there with
// the org.freedesktop.Application interface, which launchers speak. A later start hands the
// running copy its request (show yourself, with the launcher's activation token; or end) and
// ends.

// What a later start asks of the running copy.
enum class Requete { Activer, Quitter };

// How a request was handed over: to the running copy, to nobody (none runs for that file), or
// not at all (no private folder and no bus: nothing can tell).
enum class Remise { Transmise, PersonneNeTourne, Impossible };

// The launcher's tokens of this start (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID) in the form
// org.freedesktop.Application's platform_data gives them. Read before Qt starts, which takes
// the startup id out of the environment; a start that hands them on removes both.
QVariantMap JetonsDeLanceur();

// The bus name and object path of the copy that runs for `cle`, valid D-Bus syntax whatever
// the path holds.
QString NomSurLeBus(const QString &cle);
QString CheminSurLeBus(const QString &cle);

// The folder only this user can enter where the copies listen, created if needed; empty, with
// `motif` set to a French sentence, when the one found is not the user's alone.
std::string DossierPrive(std::string &motif);

// Before Qt starts, where the session gives no runtime folder: the private folder becomes the
// one Qt is given, so that it has nothing to warn about. Where the private folder is refused,
// says so on stderr and gives Qt a folder of this run's own instead, whose path it returns for
// removal at the end (empty otherwise).
std::string PrepareDossierDExecution();

class TInstance : public QObject
{
    Q_OBJECT

public:
    explicit TInstance(const QString &cle, QObject *parent = nullptr);
    ~TInstance() override;

    // A later start's request reaches the copy that runs for the key, if one does. Needs a
    // QCoreApplication for the bus; blocks at most until the copy has ended for Quitter.
    static Remise Demande(const QString &cle, Requete requete, const QVariantMap &jetons);

    // True when this process becomes the copy for the key (or nothing can tell), false when
    // the request was handed to the one that runs.
    bool Demarre(const QVariantMap &jetons);

    // No more listening: a start from now on runs on its own.
    void Ferme();

    std::function<void(const QVariantMap &jetons)> OnActivation;
    std::function<void(const QString &action)> OnAction;

private:
    struct Connexion
    {
        int fd;
        QSocketNotifier *notifieur;
        QByteArray recu;
    };

    void Accepte();
    void Lit(int fd);
    void Execute(const QByteArray &message, int fd);
    void PrendNomSurLeBus();

    QString cle_;
    std::string socket_;
    int ecoute_ = -1;
    QSocketNotifier *notifieur_ = nullptr;
    std::vector<Connexion> connexions_;
    // Connections kept open until the end, so that the start that asked for it sees it.
    std::vector<int> attendentLaFin_;
    QObject *objetSurLeBus_ = nullptr;
    bool nomPris_ = false;
};
