// Settings files of a large size, read as a start-up reads them (six keys) and saved as a
// close saves them (seven keys, one replacement): the time of each and the program's peak
// memory, for contents that once took minutes.
//   profil_gros [MEGAOCTETS]   50 by default
#include "profilefile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Secondes(std::chrono::steady_clock::duration duree)
{
    return std::chrono::duration<double>(duree).count();
}

// Peak resident memory of this process so far, in MiB.
double MemoireMaximale()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One case in a child process of its own, so that its peak memory is its own.
void Mesure(const char *nom, const std::string &motif, std::size_t octets, const std::string &chemin)
{
    {
        std::ofstream fichier(chemin, std::ios::binary | std::ios::trunc);
        fichier << "[Autre]\r\n";
        for (std::size_t n = 0; n < octets / motif.size(); ++n)
            fichier << motif;
        fichier << "\r\n";
    }
    std::fflush(stdout);
    const pid_t enfant = ::fork();
    if (enfant == 0) {
        const double avant = MemoireMaximale();
        const auto debut = std::chrono::steady_clock::now();
        for (const char *cle : {"FCPosition Gauche", "FCPosition Sommet", "Jour semaine",
                                "MontreFeries", "MontreAide", "MontreFiche"})
            GetPrivateProfileString("Calendrier", cle, "", chemin);
        const auto lu = std::chrono::steady_clock::now();
        {
            const EcrituresGroupees unSeulRemplacement;
            for (const char *cle : {"FCPosition Gauche", "FCPosition Sommet", "Jour semaine",
                                    "MontreFeries", "Copyright", "MontreAide", "MontreFiche"})
                WritePrivateProfileString("Calendrier", cle, "1", chemin);
        }
        const auto sauve = std::chrono::steady_clock::now();
        std::printf("   %-22s lecture (6 clés) %6.2f s   sauvegarde (7 clés) %6.2f s   "
                    "mémoire maximale %6.0f Mio (%.1f fois le fichier)\n",
                    nom, Secondes(lu - debut), Secondes(sauve - lu), MemoireMaximale(),
                    (MemoireMaximale() - avant) / (static_cast<double>(octets) / (1 << 20)));
        std::fflush(stdout);
        ::_exit(0);
    }
    int etat = 0;
    ::waitpid(enfant, &etat, 0);
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t megaoctets = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const std::size_t octets = megaoctets * 1000 * 1000;
    char modele[] = "/tmp/profil_gros.XXXXXX";
    if (!::mkdtemp(modele))
        return 1;
    const std::string chemin = std::string(modele) + "/dorvane.INI";
    std::printf("   fichiers de %zu Mo :\n", megaoctets);
    Mesure("lignes vides", "\r\n", octets, chemin);
    Mesure("une seule ligne", "x", octets, chemin);
    Mesure("des clés", "Cle=valeur\r\n", octets, chemin);
    ::unlink(chemin.c_str());
    ::rmdir(modele);
    return 0;
}
