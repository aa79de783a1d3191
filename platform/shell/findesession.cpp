#include "application.h"

#include "form.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

// SIGTERM, SIGHUP and SIGINT (the session, the service manager, the terminal) reach the loop
// as any event does, and end the program as the session manager's quit does.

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
