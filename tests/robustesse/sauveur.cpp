// Saves the settings of a stand-in window over and over, alternating between two sets of
// values, until it is killed: the victim of the crash-safety test.
//   sauveur DOSSIER [A|B]   saves into DOSSIER/dorvane.INI, the given set first; says "prêt"
//                           on its standard output once the loop starts.
//   sauveur DOSSIER mesure  saves a few dozen times and prints the mean duration of one save
//                           in microseconds, so that a test can time its kills on this build
//                           and this machine as they are right now.
#include "reglages.h"
#include "unitini.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

class FenetreFixe final : public FenetreReglable
{
public:
    bool variante = false;

    int Gauche() const override { return variante ? -2147483647 - 1 : 0; }
    void SetGauche(int) override {}
    int Sommet() const override { return variante ? 2147483647 : 0; }
    void SetSommet(int) override {}
    std::uint8_t StartOfWeek() const override { return variante ? 6 : 1; }
    void SetStartOfWeek(std::uint8_t) override {}
    bool MontreFeries() const override { return !variante; }
    void SetMontreFeries(bool) override {}
    void AppliqueMontreFeries() override {}
    // The longest value a write keeps, so that the two files differ in length too.
    std::string LigneCopyright() const override
    {
        return variante ? std::string(253, 'x') + "é" + "zz" : "Dorvane © Zoé";
    }
    bool AideCochee() const override { return !variante; }
    void SetAideCochee(bool) override {}
    void SetAideApplication(bool) override {}
    bool VisibleDemCochee() const override { return !variante; }
    void SetVisibleDemCochee(bool) override {}
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage : sauveur DOSSIER [A|B]\n");
        return 2;
    }
    DefinitCheminExecutablePourTests(std::string(argv[1]) + "/dorvane");
    FenetreFixe fenetre;
    if (argc == 3 && std::strcmp(argv[2], "mesure") == 0) {
        constexpr int kSauvegardes = 40;
        const auto debut = std::chrono::steady_clock::now();
        for (int i = 0; i < kSauvegardes; ++i) {
            SauveReglages(fenetre);
            fenetre.variante = !fenetre.variante;
        }
        const auto duree = std::chrono::steady_clock::now() - debut;
        std::printf("%lld\n", static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::microseconds>(duree).count()
                                  / kSauvegardes));
        return 0;
    }
    fenetre.variante = argc == 3 && std::strcmp(argv[2], "B") == 0;
    std::puts("prêt");
    std::fflush(stdout);
    for (;;) {
        SauveReglages(fenetre);
        fenetre.variante = !fenetre.variante;
    }
}
