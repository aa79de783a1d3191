#include "application.h"

#include "form.h"
#include "localedates.h"
#include "messagebox.h"
#include "trayicon.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QToolTip>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

TApplication *Application = nullptr;

namespace {

// Written to by the signal handler: a signal handler may only write to a descriptor, so the
// loop learns of the signal through the other end of this pair.
int tubeSignaux[2] = {-1, -1};

extern "C" void SurSignalDeFin(int)
{
    const char octet = 1;
    [[maybe_unused]] auto n = ::write(tubeSignaux[0], &octet, 1);
}

// The place where the copy that runs for `cle` listens: in the user's runtime folder (private
// to the user, emptied at log-out), named after a digest of the key, which may be any path.
QString NomDuPremier(const QString &cle)
{
    const QByteArray empreinte =
        QCryptographicHash::hash(cle.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString nom = QStringLiteral("dorvane-") + QString::fromLatin1(empreinte);
    // Qt makes a private runtime folder of its own where the session gives none; should even
    // that fail, QLocalServer takes a bare name to the temporary folder.
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dossier.isEmpty() ? nom : dossier + QLatin1Char('/') + nom;
}

QString ServeurWaylandManquant()
{
    QString nom = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!nom.startsWith(QLatin1Char('/'))) {
        const QString dossier = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (dossier.isEmpty())
            return QStringLiteral("Dorvane : XDG_RUNTIME_DIR n'est pas défini, le serveur Wayland "
                                  "« %1 » est introuvable.").arg(nom);
        nom = dossier + QLatin1Char('/') + nom;
    }
    if (!QFileInfo(nom).exists())
        return QStringLiteral("Dorvane : le serveur Wayland « %1 » (WAYLAND_DISPLAY) est "
                              "introuvable.").arg(nom);
    return {};
}

QString ServeurXManquant()
{
    const QString nom = qEnvironmentVariable("DISPLAY");
    if (nom.isEmpty())
        return QStringLiteral("Dorvane : aucun serveur X, DISPLAY n'est pas défini.");
    // libxcb reads the display name and the authority file exactly as Qt's platform will.
    xcb_connection_t *connexion = xcb_connect(nullptr, nullptr);
    const bool joint = xcb_connection_has_error(connexion) == 0;
    xcb_disconnect(connexion);
    if (!joint)
        return QStringLiteral("Dorvane : le serveur X de l'affichage « %1 » (DISPLAY) ne "
                              "répond pas.").arg(nom);
    return {};
}

} // namespace

QString AffichageManquant()
{
    const QString plateforme = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Any other platform (offscreen, vnc, eglfs) was chosen by hand and reports for itself.
    if (plateforme.startsWith(QLatin1String("xcb")))
        return ServeurXManquant();
    if (plateforme.startsWith(QLatin1String("wayland")))
        return ServeurWaylandManquant();
    if (!plateforme.isEmpty())
        return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return ServeurXManquant();
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return ServeurWaylandManquant();
    return QStringLiteral("Dorvane : aucun affichage graphique, ni DISPLAY ni WAYLAND_DISPLAY "
                          "n'est défini.");
}

QString TexteErreur(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    Application = this;
    // The program lives in the tray: hiding its only window must not end it.
    setQuitOnLastWindowClosed(false);
    ChargeDonneesLocales();

    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        if (mainForm_)
            mainForm_->CloseQuery();
    }, Qt::DirectConnection);
    EcouteSignauxDeFin();
}

TApplication::~TApplication()
{
    // The main form is a top-level widget with no parent: the application owns it.
    delete mainForm_.data();
    Application = nullptr;
}

QString TApplication::Title() const
{
    return applicationDisplayName();
}

void TApplication::SetTitle(const QString &titre)
{
    setApplicationDisplayName(titre);
    // Desktops name the tray item (StatusNotifierItem) and the window class after it.
    setApplicationName(titre);
}

void TApplication::SetShowHint(bool montre)
{
    showHint_ = montre;
    if (!montre)
        QToolTip::hideText();
}

void TApplication::Adopte(TForm *form)
{
    if (!mainForm_)
        mainForm_ = form;
    if (!form->OnCreate)
        return;
    try {
        form->OnCreate(form);
    } catch (const std::exception &erreur) {
        ShowException(erreur);
    }
}

int TApplication::Run()
{
    if (terminated_)
        return 0;
    if (showMainForm_ && mainForm_)
        mainForm_->SetVisible(true);
    return exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // A start from now on finds no copy to ask and runs on its own.
    if (demarrages_)
        demarrages_->close();
    // exit() rather than quit(): quit() first asks every window to close, and the main form
    // refuses when it only hides itself.
    exit(0);
}

void TApplication::ShowException(const std::exception &erreur)
{
    MessageBoxOk(Title(), TexteErreur(QString::fromUtf8(erreur.what())), QMessageBox::Critical);
}

bool TApplication::notify(QObject *destinataire, QEvent *evenement)
{
    // The tray tip is not a hint: it shows whatever the hint switch says.
    if (evenement->type() == QEvent::ToolTip && !showHint_
        && !EstWidgetIconeTray(destinataire))
        return true;
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (const std::exception &erreur) {
        ShowException(erreur);
    }
    return false;
}

bool TApplication::event(QEvent *evenement)
{
    // New regional settings: the separator and the long date pattern follow them, the names
    // keep those read at start-up.
    if (evenement->type() == QEvent::LocaleChange)
        RelitFormatsLocaux();
    // The session manager's quit: Qt would ask every window to close, which the main form
    // refuses by hiding itself. The session ends, and so does the program.
    if (evenement->type() == QEvent::Quit) {
        FinDeSession();
        return true;
    }
    return QApplication::event(evenement);
}

void TApplication::EcouteSignauxDeFin()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tubeSignaux) != 0)
        return;
    auto *notifieur = new QSocketNotifier(tubeSignaux[1], QSocketNotifier::Read, this);
    connect(notifieur, &QSocketNotifier::activated, this, &TApplication::SignalDeFinRecu);

    struct sigaction action = {};
    action.sa_handler = SurSignalDeFin;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void TApplication::SignalDeFinRecu()
{
    char octet;
    [[maybe_unused]] auto n = ::read(tubeSignaux[1], &octet, 1);
    FinDeSession();
}

void TApplication::FinDeSession()
{
    // The session, the service manager or the terminal ends the program, whatever loop runs
    // (a message box's, a menu's): save as on any close request, then end.
    if (mainForm_)
        mainForm_->CloseQuery();
    Terminate();
}

bool TApplication::PremierDemarrage(const QString &cle)
{
    const QString nom = NomDuPremier(cle);
    // Two copies started together (the session's autostart and a click) take turns; a lock
    // left behind by a killed copy is known to be stale by its process id.
    QLockFile tour(nom + QStringLiteral(".lock"));
    if (!tour.tryLock(5000))
        return true;

    QLocalSocket premier;
    premier.connectToServer(nom);
    if (premier.waitForConnected(1000)) {
        // Connecting is the whole request.
        premier.disconnectFromServer();
        return false;
    }

    // Nobody answered: a socket still there was left by a copy that was killed.
    QLocalServer::removeServer(nom);
    demarrages_ = new QLocalServer(this);
    demarrages_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!demarrages_->listen(nom)) {
        delete demarrages_;
        demarrages_ = nullptr;
        return true;
    }
    connect(demarrages_, &QLocalServer::newConnection, this, &TApplication::AutreDemarrage);
    return true;
}

void TApplication::AutreDemarrage()
{
    while (QLocalSocket *autre = demarrages_->nextPendingConnection())
        delete autre;
    if (OnAutreDemarrage)
        OnAutreDemarrage();
}
