// The thirteen holidays of one year: ListeFeries over every year of its range in turn, and
// for a single year, with the French date names.
#include "feries.h"

#include <benchmark/benchmark.h>

namespace {

void ListeFeriesToutesAnnees(benchmark::State &etat)
{
    const DonneesDates donnees = DonneesDates::francaises();
    int annee = AnneeFeriesMin;
    for (auto _ : etat) {
        benchmark::DoNotOptimize(ListeFeries(annee, donnees));
        annee = annee == AnneeFeriesMax ? AnneeFeriesMin : annee + 1;
    }
    etat.SetItemsProcessed(etat.iterations());
    etat.SetLabel("une année par itération");
}
BENCHMARK(ListeFeriesToutesAnnees);

void ListeFeriesUneAnnee(benchmark::State &etat)
{
    const DonneesDates donnees = DonneesDates::francaises();
    const int annee = static_cast<int>(etat.range(0));
    for (auto _ : etat)
        benchmark::DoNotOptimize(ListeFeries(annee, donnees));
    etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(ListeFeriesUneAnnee)->Arg(1800)->Arg(2026)->Arg(9998);

} // namespace

BENCHMARK_MAIN();
