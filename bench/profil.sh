#!/usr/bin/env bash
# Where the start-up goes, Dorvane beside the floor of any Qt tray calendar (bench/plancher: a
# window with one line of text and a tray icon), in each font setting (bench/polices.sh):
#  - the dynamic loader's own statistics (LD_DEBUG=statistics) and the libraries mapped when the
#    window shows, those the floor does not map named;
#  - callgrind's count of instructions from the launch to the first picture sent to the screen,
#    the window's or the tray icon's, whichever comes first (the profile is written when
#    QBackingStore::flush first returns): the window is mapped by then. Broken down by the
#    functions that stand for each stage. Instructions, not milliseconds: on a machine that
#    others share, they are the same from one run to the next. Stages nest (the font list is
#    read inside whatever first lays out text), so shares do not add up.
# Usage: profil.sh CONSTRUCTION [dejavu] [noto]
#   CONSTRUCTION  the build folder of bench/ (build-bench)
#   BENCH_NOTO    see bench/polices.sh
#   PROFIL_GARDE  a folder to keep the callgrind files in (callgrind_annotate, kcachegrind)
set -euo pipefail

construction=${1:?usage : profil.sh CONSTRUCTION [dejavu] [noto]}
shift
reglages=("$@")
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construction=$(cd "$construction" && pwd)

# shellcheck source=SCRIPTDIR/../scripts/bureau.sh
source "$racine/scripts/bureau.sh"
# shellcheck source=SCRIPTDIR/polices.sh
source "$racine/bench/polices.sh"
((${#reglages[@]})) || reglages=("${POLICES_REGLAGES[@]}")
outils_ou_saut valgrind callgrind_annotate

# Label, then the function whose inclusive count stands for the stage (the end of its name).
ETAPES=(
    "chargement des bibliothèques (avant main)|_dl_start"
    "bibliothèques ouvertes ensuite (greffons)|dl_open_worker"
    "mise en place de Qt (QApplication)|QApplication::QApplication(int&, char**, int)"
    "liste des polices (Qt)|QFontconfigDatabase::populateFontDatabase()"
    "  dont fontconfig : configuration et cache|FcInitLoadConfigAndFonts"
    "polices de secours (fontconfig)|QFontconfigDatabase::fallbacksForFamily(QString const&, QFont::Style, QFont::StyleHint, QChar::Script) const"
    "Dorvane : une seule copie (socket, D-Bus)|TInstance::Demarre(QMap<QString, QVariant> const&)"
    "Dorvane : fenêtre construite|TFVorlin::TFVorlin()"
    "Dorvane :   contrôles et leurs textes|TFVorlin::CreeControles()"
    "Dorvane :   couleurs du thème|TFVorlin::AppliqueCouleurs()"
    "Dorvane :   icône du jour|TFVorlin::AfficheJour(QDate)"
    "Dorvane : réglages lus, région, jours|TFVorlin::FormCreate(QObject*)"
    "Dorvane :   images des boutons (SVG lus)|ImageAuxCouleurs(QString const&, CouleursFenetre const&)"
    "icône de la fenêtre, toutes ses tailles|QXcbWindow::setWindowIcon(QIcon const&)"
    "icône de la barre montrée|QSystemTrayIcon::setVisible(bool)"
    "fenêtre montrée (mise en page comprise)|QWidget::setVisible(bool)"
    "premier affichage (dessin et envoi)|QWidgetRepaintManager::paintAndFlush()"
)

# inclusif FICHIER FONCTION : the largest inclusive count of a function whose name ends so.
inclusif()
{
    awk -v f="$2" '
        {
            ligne = $0
            sub(/^ *[0-9,]+ \([^)]*\) +/, "", ligne)
            sub(/ \[[^]]*\]$/, "", ligne)
            sub(/^[^:]*:/, "", ligne)
            if (substr(ligne, length(ligne) - length(f) + 1) == f) {
                n = $1; gsub(",", "", n)
                if (n + 0 > max) max = n + 0
            }
        }
        END { print max + 0 }' "$1"
}

total()
{
    awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}' "$1"
}

# profil PROGRAMME SORTIE : callgrind from the launch to the first flush, annotated.
profil()
{
    local programme=$1 sortie=$2 pid
    rm -f "$sortie".cg*
    valgrind --tool=callgrind --dump-after='QBackingStore::flush*' \
        --callgrind-out-file="$sortie.cg" "$programme" 2>>"$sortie.journal" &
    pid=$!
    attends_que 300 "pas de premier affichage de $programme sous callgrind" test -s "$sortie.cg.1"
    # The dump is written in one go once the file shows; a moment lets it end.
    attends_que 60 "profil de $programme inachevé" grep -q '^totals:' "$sortie.cg.1"
    arrete_processus "$pid"
    callgrind_annotate --inclusive=yes --threshold=100 "$sortie.cg.1" >"$sortie.txt" 2>/dev/null
}

# chargeur PROGRAMME SORTIE : the dynamic loader's start-up statistics and the libraries mapped
# when the window shows.
chargeur()
{
    local programme=$1 sortie=$2
    rm -f "$sortie".ld.*
    CHRONO_CARTE_BIBLIOTHEQUES=$sortie.bibliotheques "$construction/chrono_carte" \
        env LD_DEBUG=statistics LD_DEBUG_OUTPUT="$sortie.ld" "$programme" >/dev/null 2>>"$sortie.journal"
    sort -o "$sortie.bibliotheques" "$sortie.bibliotheques"
}

ld_champ()
{
    # "total startup time in dynamic loader: 1234567 cycles", "number of relocations: 123"
    awk -v c="$2" 'index($0, c ":") {sub(/.*: */, ""); print $1 + 0; exit}' "$1".ld.*
}

bureau_demarre --sans-gestionnaire
prepare_programme "$construction/dorvane/window/dorvane"
dossier=$BUREAU_DOSSIER/profil
polices_prepare "$dossier/polices"
declare -A programmes=([plancher]="$construction/plancher" [dorvane]="$PROGRAMME")

for reglage in "${reglages[@]}"; do
    if ! polices_disponibles "$reglage"; then
        echo "== Polices « $reglage » : absentes de cette machine (voir bench/polices.sh)"
        continue
    fi
    polices_choisit "$reglage"
    echo "== Polices « $reglage » : $(polices_nombre) faces"
    for p in plancher dorvane; do
        # Caches warm (fontconfig's, the disk's), as on a desktop in use.
        "$construction/chrono_carte" "${programmes[$p]}" >/dev/null 2>>"$dossier/journal"
        chargeur "${programmes[$p]}" "$dossier/$reglage-$p"
        profil "${programmes[$p]}" "$dossier/$reglage-$p"
    done
    printf '   %-44s %16s %16s %8s\n' "chargeur dynamique" plancher dorvane rapport
    for champ in "total startup time in dynamic loader" "time needed to load objects" "number of relocations" "number of relative relocations"; do
        a=$(ld_champ "$dossier/$reglage-plancher" "$champ")
        b=$(ld_champ "$dossier/$reglage-dorvane" "$champ")
        printf '   %-44s %16s %16s %8s\n' "$champ" \
            "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {if (a > 0) printf "%.2f", b / a}')"
    done
    printf '   %-44s %16s %16s\n' "bibliothèques à la fenêtre montrée" \
        "$(wc -l <"$dossier/$reglage-plancher.bibliotheques")" "$(wc -l <"$dossier/$reglage-dorvane.bibliotheques")"
    echo "   que Dorvane est seul à charger : $(comm -13 "$dossier/$reglage-plancher.bibliotheques" \
        "$dossier/$reglage-dorvane.bibliotheques" | xargs -r -n1 basename | tr '\n' ' ')"
    echo "   que le plancher est seul à charger : $(comm -23 "$dossier/$reglage-plancher.bibliotheques" \
        "$dossier/$reglage-dorvane.bibliotheques" | xargs -r -n1 basename | tr '\n' ' ')"
    tp=$(total "$dossier/$reglage-plancher.txt")
    td=$(total "$dossier/$reglage-dorvane.txt")
    printf '   %-44s %16s %16s\n' "instructions jusqu'au premier affichage (M)" \
        "$(awk -v n="$tp" 'BEGIN {printf "%.1f", n / 1e6}')" "$(awk -v n="$td" 'BEGIN {printf "%.1f", n / 1e6}')"
    for etape in "${ETAPES[@]}"; do
        nom=${etape%%|*}
        fonction=${etape#*|}
        a=$(inclusif "$dossier/$reglage-plancher.txt" "$fonction")
        b=$(inclusif "$dossier/$reglage-dorvane.txt" "$fonction")
        awk -v nom="$nom" -v a="$a" -v b="$b" -v ta="$tp" -v tb="$td" 'BEGIN {
            f = "%.1f (%2.0f %%)"
            printf "   %-44s %16s %16s\n", nom, a ? sprintf(f, a / 1e6, 100 * a / ta) : "-", b ? sprintf(f, b / 1e6, 100 * b / tb) : "-"
        }'
    done
    echo "   Dorvane / plancher, instructions : $(awk -v a="$tp" -v b="$td" 'BEGIN {printf "%.2f", b / a}')"
    if [[ -n ${PROFIL_GARDE-} ]]; then
        mkdir -p "$PROFIL_GARDE"
        cp "$dossier/$reglage"-*.cg.1 "$dossier/$reglage"-*.txt "$dossier/$reglage"-*.bibliotheques "$PROFIL_GARDE/"
    fi
done
