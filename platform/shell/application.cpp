#include "application.h"

#include "form.h"
#include "localedates.h"
#include "messagebox.h"
#include "trayicon.h"

#include <QSessionManager>
#include <QSocketNotifier>
#include <QToolTip>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace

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
    if (showMainForm_ && mainForm_)
        mainForm_->SetVisible(true);
    return exec();
}

void TApplication::Terminate()
{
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
    // The session or the service manager ends the program: save as on any close request.
    if (mainForm_)
        mainForm_->CloseQuery();
    Terminate();
}
