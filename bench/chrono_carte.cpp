// chrono_carte PROGRAMME [ARGUMENTS...] : starts the program and prints, once its first
// top-level window is mapped, the time since the launch in milliseconds, the program's
// resident memory at that moment in KiB and the processor time it had used by then in
// milliseconds ("12.345 31000 10.500"); the last figure suffers least from a busy machine.
// The program is stopped at once on the map, so that the memory is the one of that instant,
// then killed: nothing it does after showing its window (a settings file, a cache) is left
// behind.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Maintenant()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long MemoireResidente(pid_t pid)
{
    std::ifstream statut("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(statut, ligne))
        if (ligne.rfind("VmRSS:", 0) == 0)
            return std::strtol(ligne.c_str() + 6, nullptr, 10);
    return -1;
}

int Echec(const char *message)
{
    std::fprintf(stderr, "chrono_carte : %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Echec("usage : chrono_carte PROGRAMME [ARGUMENTS...]");
    int ecran = 0;
    xcb_connection_t *x = xcb_connect(nullptr, &ecran);
    if (xcb_connection_has_error(x))
        return Echec("pas de serveur X");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < ecran; ++i)
        xcb_screen_next(&it);
    const xcb_window_t racine = it.data->root;
    // Every window mapped on the screen, whoever maps it.
    const uint32_t masque = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *erreur =
        xcb_request_check(x, xcb_change_window_attributes_checked(x, racine, XCB_CW_EVENT_MASK, &masque));
    if (erreur)
        return Echec("la racine refuse l'écoute");

    const double debut = Maintenant();
    const pid_t pid = fork();
    if (pid < 0)
        return Echec("fork");
    if (pid == 0) {
        close(xcb_get_file_descriptor(x));
        execvp(argv[1], argv + 1);
        std::_Exit(127);
    }

    const double limite = debut + 20000;
    double carte = -1;
    while (carte < 0) {
        xcb_generic_event_t *evenement;
        while (carte < 0 && (evenement = xcb_poll_for_event(x))) {
            if ((evenement->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(evenement);
                if (!map->override_redirect)
                    carte = Maintenant();
            }
            std::free(evenement);
        }
        if (carte >= 0)
            break;
        if (xcb_connection_has_error(x))
            return Echec("connexion X perdue");
        int statut = 0;
        if (waitpid(pid, &statut, WNOHANG) == pid)
            return Echec("le programme s'est arrêté sans montrer de fenêtre");
        const double reste = limite - Maintenant();
        if (reste <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return Echec("aucune fenêtre en 20 s");
        }
        pollfd attente{xcb_get_file_descriptor(x), POLLIN, 0};
        poll(&attente, 1, static_cast<int>(reste < 50 ? reste : 50));
    }
    kill(pid, SIGSTOP);
    const long memoire = MemoireResidente(pid);
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    auto ms = [](timeval t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::printf("%.3f %ld %.3f\n", carte - debut, memoire,
                ms(usage.ru_utime) + ms(usage.ru_stime));
    xcb_disconnect(x);
    return 0;
}
