// chrono_carte PROGRAMME [ARGUMENTS...] : starts the program and prints, once its first
// top-level window is mapped, the time since the launch in milliseconds, the program's
// resident memory at that moment in KiB and the processor time it had used by then in
// milliseconds, then its private dirty memory in KiB ("12.345 31000 10.500 4200"); the processor
// time suffers least from a busy machine.
// The program is stopped at once on the map, so that the memory is the one of that instant,
// then killed: nothing it does after showing its window (a settings file, a cache) is left
// behind.
// With CHRONO_CARTE_BIBLIOTHEQUES=FICHIER, the shared libraries the program has mapped at that
// instant are written to FICHIER, one path a line.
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

// A field of a /proc file in KiB ("VmRSS:", "Private_Dirty:"), -1 where it is missing.
long ChampKio(const std::string &chemin, const std::string &champ)
{
    std::ifstream fichier(chemin);
    std::string ligne;
    while (std::getline(fichier, ligne))
        if (ligne.rfind(champ, 0) == 0)
            return std::strtol(ligne.c_str() + champ.size(), nullptr, 10);
    return -1;
}

void EcritBibliotheques(pid_t pid, const char *chemin)
{
    std::ifstream cartes("/proc/" + std::to_string(pid) + "/maps");
    std::ofstream sortie(chemin);
    std::string ligne, derniere;
    while (std::getline(cartes, ligne)) {
        const auto debut = ligne.find('/');
        if (debut == std::string::npos || ligne.find(".so", debut) == std::string::npos)
            continue;
        const std::string fichier = ligne.substr(debut);
        if (fichier != derniere)
            sortie << fichier << '\n';
        derniere = fichier;
    }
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
    const std::string proc = "/proc/" + std::to_string(pid);
    const long memoire = ChampKio(proc + "/status", "VmRSS:");
    const long privee = ChampKio(proc + "/smaps_rollup", "Private_Dirty:");
    if (const char *bibliotheques = std::getenv("CHRONO_CARTE_BIBLIOTHEQUES"))
        EcritBibliotheques(pid, bibliotheques);
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    auto ms = [](timeval t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::printf("%.3f %ld %.3f %ld\n", carte - debut, memoire,
                ms(usage.ru_utime) + ms(usage.ru_stime), privee);
    xcb_disconnect(x);
    return 0;
}
