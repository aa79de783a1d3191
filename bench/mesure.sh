#!/usr/bin/env bash
# make bench: Dorvane measured against its references in the same run, on this machine.
# Each figure is a median of repeated runs; what matters is the ratio, not the absolute time.
# Usage: mesure.sh CONSTRUCTION [demarrage] [version] [feries] [repos] [survols] [infobulles] [profil]
#   CONSTRUCTION  the build folder of bench/ (build-bench)
#   BENCH_NOTO    the Noto fonts unpacked in a folder, where fonts-noto is not installed
#                 (bench/polices.sh)
#   BENCH_TOURS   runs of each program for the start-up (30)
#   BENCH_REPOS   seconds of each idle watch (60)
set -euo pipefail

construction=${1:?usage : mesure.sh CONSTRUCTION [demarrage] [version] [feries] [repos] [survols] [infobulles] [profil]}
shift
parties=("$@")
((${#parties[@]})) || parties=(demarrage version feries repos survols infobulles profil)
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construction=$(cd "$construction" && pwd)
dorvane=$construction/dorvane/window/dorvane
feries=$construction/dorvane/cli/dorvane-feries
TOURS=${BENCH_TOURS:-30}
REPOS=${BENCH_REPOS:-60}

# shellcheck source=SCRIPTDIR/../scripts/bureau.sh
source "$racine/scripts/bureau.sh"
# shellcheck source=SCRIPTDIR/polices.sh
source "$racine/bench/polices.sh"

# mediane COLONNE FICHIER : the median of a column of numbers.
mediane()
{
    awk -v c="$1" '{print $c}' "$2" | sort -g |
        awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# rapport A B : A / B with two decimals.
rapport()
{
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'
}

# verdict RAPPORT SENS CIBLE : "atteinte" or "manquée" for a target "<= CIBLE" or ">= CIBLE".
verdict()
{
    awk -v r="$1" -v s="$2" -v c="$3" 'BEGIN {
        ok = (s == "<=") ? (r <= c) : (r >= c)
        printf "cible %s %s : %s", s, c, ok ? "atteinte" : "manquée"
    }'
}

# chrono COMMANDE... : one start-up measured; what the programs say goes to a log, shown when
# the measure fails.
chrono()
{
    "$construction/chrono_carte" "$@" 2>>"$mesures/journal" ||
        { tail -n 5 "$mesures/journal" >&2; echec "mesure du démarrage de $* impossible"; }
}

partie_demarrage()
{
    local outil mesures reglage
    for outil in gsimplecal yad; do
        command -v "$outil" >/dev/null || { echo "outil absent : $outil (bash scripts/installe-dependances.sh bench)"; exit 1; }
    done
    bureau_demarre --sans-gestionnaire
    # A copy of its own: no settings file beside it, so its window shows at start-up. It is
    # killed before any close request, so none is ever written.
    prepare_programme "$dorvane"
    polices_prepare "$BUREAU_DOSSIER/polices"
    local -A commandes=(
        [dorvane]="$PROGRAMME"
        [plancher]="$construction/plancher"
        [gsimplecal]="gsimplecal"
        [yad]="yad --calendar"
    )
    local ordre=(dorvane plancher gsimplecal yad) p tour
    for reglage in "${POLICES_REGLAGES[@]}"; do
        if ! polices_disponibles "$reglage"; then
            echo "== Démarrage, polices « $reglage » : absentes (bench/polices.sh le dit)"
            continue
        fi
        polices_choisit "$reglage"
        echo "== Démarrage, polices « $reglage » ($(polices_nombre) faces) : du lancement à la fenêtre affichée,"
        echo "   et la mémoire à cet instant (Xvfb et trayer, sans gestionnaire de fenêtres, bus de session"
        echo "   privé ; médianes de $TOURS départs entrelacés)"
        mesures=$(mktemp -d)
        # One run each first: caches (fonts, libraries) warm, as on a desktop in use.
        for p in "${ordre[@]}"; do
            # shellcheck disable=SC2086  # the command holds its arguments
            chrono ${commandes[$p]} >/dev/null
        done
        # Interleaved, so that whatever else the machine does weighs on all alike.
        for ((tour = 0; tour < TOURS; tour++)); do
            for p in "${ordre[@]}"; do
                # shellcheck disable=SC2086
                chrono ${commandes[$p]} >>"$mesures/$p"
            done
        done

        local -A temps memoire processeur privee
        printf '   %-16s %10s %15s %14s %16s\n' programme "temps (ms)" "processeur (ms)" "résidente (Mio)" "privée sale (Mio)"
        for p in "${ordre[@]}"; do
            temps[$p]=$(mediane 1 "$mesures/$p")
            memoire[$p]=$(mediane 2 "$mesures/$p")
            processeur[$p]=$(mediane 3 "$mesures/$p")
            privee[$p]=$(mediane 4 "$mesures/$p")
            printf '   %-16s %10.1f %15.1f %14.1f %16.1f\n' "${commandes[$p]##*/}" "${temps[$p]}" \
                "${processeur[$p]}" "$(awk -v k="${memoire[$p]}" 'BEGIN {print k / 1024}')" \
                "$(awk -v k="${privee[$p]}" 'BEGIN {print k / 1024}')"
        done
        local r
        r=$(rapport "${temps[dorvane]}" "${temps[plancher]}")
        echo "   Dorvane / plancher, temps jusqu'à la carte : $r ($(verdict "$r" "<=" 1.10))"
        echo "   Dorvane / plancher, processeur           : $(rapport "${processeur[dorvane]}" "${processeur[plancher]}")"
        r=$(rapport "${memoire[dorvane]}" "${memoire[plancher]}")
        echo "   Dorvane / plancher, mémoire résidente    : $r ($(verdict "$r" "<=" 1.10))"
        echo "   Dorvane / plancher, mémoire privée sale  : $(rapport "${privee[dorvane]}" "${privee[plancher]}")"
        r=$(rapport "${temps[dorvane]}" "${temps[gsimplecal]}")
        if [[ $reglage == dejavu ]]; then
            echo "   Dorvane / gsimplecal, temps              : $r ($(verdict "$r" "<=" 0.95))"
        else
            echo "   Dorvane / gsimplecal, temps              : $r (le but : moins de 1)"
        fi
        echo "   Dorvane / gsimplecal, processeur         : $(rapport "${processeur[dorvane]}" "${processeur[gsimplecal]}")"
        echo "   Dorvane / gsimplecal, mémoire résidente  : $(rapport "${memoire[dorvane]}" "${memoire[gsimplecal]}")"
        echo "   Dorvane / yad --calendar, temps : $(rapport "${temps[dorvane]}" "${temps[yad]}"), mémoire : $(rapport "${memoire[dorvane]}" "${memoire[yad]}")"
        rm -rf "$mesures"
    done
    bureau_arrete
}

# duree COMMANDE... : wall-clock seconds of one run, output thrown away.
duree()
{
    local debut=$EPOCHREALTIME
    "$@" >/dev/null
    awk -v a="$debut" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.6f\n", b - a}'
}

partie_feries()
{
    local python=/usr/bin/python3 tours_python=5 n mesures
    echo "== Table des fériés : les années 1800 à 9998, Dorvane contre python3-holidays"
    "$python" -c 'import holidays' 2>/dev/null ||
        { echo "python3-holidays absent (bash scripts/installe-dependances.sh bench)"; exit 1; }
    mesures=$(mktemp -d)
    duree "$feries" 1800 9998 >/dev/null
    duree "$python" "$racine/bench/feries_python.py" 1800 9998 >/dev/null
    for ((n = 0; n < tours_python; n++)); do
        duree "$python" "$racine/bench/feries_python.py" 1800 9998 >>"$mesures/python"
        for _ in 1 2 3 4; do duree "$feries" 1800 9998 >>"$mesures/dorvane"; done
    done
    local d p r
    d=$(mediane 1 "$mesures/dorvane")
    p=$(mediane 1 "$mesures/python")
    echo "   dorvane-feries 1800 9998 : $(awk -v s="$d" 'BEGIN {printf "%.1f", s * 1000}') ms" \
        "($(wc -l < <("$feries" 1800 9998)) lignes ; médiane de $((tours_python * 4)))"
    echo "   python3-holidays, mêmes années : $(awk -v s="$p" 'BEGIN {printf "%.1f", s * 1000}') ms" \
        "($(wc -l < <("$python" "$racine/bench/feries_python.py" 1800 9998)) lignes ; médiane de $tours_python)"
    r=$(rapport "$p" "$d")
    echo "   python3-holidays / Dorvane : $r ($(verdict "$r" ">=" 100))"
    rm -rf "$mesures"
    echo "== ListeFeries, une année"
    "$construction/bench_feries" --benchmark_min_time=0.5 2>&1 | sed 's/^/   /'
}

partie_version()
{
    local mesures n
    echo "== dorvane --version contre dorvane-feries --version (médianes de 40 paires entrelacées)"
    mesures=$(mktemp -d)
    duree "$dorvane" --version >/dev/null
    duree "$feries" --version >/dev/null
    for ((n = 0; n < 40; n++)); do
        duree "$dorvane" --version >>"$mesures/dorvane"
        duree "$feries" --version >>"$mesures/feries"
    done
    local d f r
    d=$(mediane 1 "$mesures/dorvane")
    f=$(mediane 1 "$mesures/feries")
    r=$(rapport "$d" "$f")
    echo "   dorvane --version : $(awk -v s="$d" 'BEGIN {printf "%.1f", s * 1000}') ms ;" \
        "dorvane-feries --version : $(awk -v s="$f" 'BEGIN {printf "%.1f", s * 1000}') ms ;" \
        "rapport : $r ($(verdict "$r" "<=" 1.5))"
    rm -rf "$mesures"
}

# reveils PID : context switches of all the threads of PID so far; each wake-up is one.
reveils()
{
    local total=0 v
    for v in $(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {print $2}'); do
        total=$((total + v))
    done
    echo "$total"
}

# privee_sale PID : the private dirty memory of a process, in KiB.
privee_sale()
{
    awk '/^Private_Dirty:/ {print $2}' /proc/"$1"/smaps_rollup
}

partie_repos()
{
    local reglage
    bureau_demarre
    polices_prepare "$BUREAU_DOSSIER/polices"
    for reglage in "${POLICES_REGLAGES[@]}"; do
        polices_disponibles "$reglage" || continue
        polices_choisit "$reglage"
        repos_dans "$reglage"
    done
    bureau_arrete
}

repos_dans()
{
    echo "== Au repos dans la barre XEmbed, polices « $1 » : réveils pendant $REPOS s où rien ne se passe"
    prepare_programme "$dorvane"
    printf '[Calendrier]\r\nMontreFiche=False\r\n' >"$PROGRAMME.INI"
    bureau_lance "$PROGRAMME"
    local pid=$BUREAU_DERNIER_PID avant apres trace nue d q r
    attends_icone "$(basename "$PROGRAMME")"
    # The bare tray icon idles beside it, to compare their private memory.
    bureau_lance "$construction/icone_nue"
    nue=$BUREAU_DERNIER_PID
    attends_icone icone_nue
    xdotool mousemove 10 10
    # Qt wakes once by itself about 30 s after start-up (a bare Qt tray icon does the same),
    # then never again: the watch starts after that.
    sleep 35
    avant=$(reveils "$pid")
    sleep "$REPOS"
    apres=$(reveils "$pid")
    echo "   changements de contexte de tous les fils : $((apres - avant)) en $REPOS s (cible : 0)"
    d=$(privee_sale "$pid")
    q=$(privee_sale "$nue")
    r=$(rapport "$d" "$q")
    echo "   mémoire privée sale au repos : Dorvane $(awk -v k="$d" 'BEGIN {printf "%.1f", k / 1024}') Mio," \
        "icône Qt nue $(awk -v k="$q" 'BEGIN {printf "%.1f", k / 1024}') Mio ;" \
        "rapport : $r ($(verdict "$r" "<=" 1.2))"
    arrete_processus "$nue"
    trace=$(mktemp)
    timeout -s INT "$REPOS" strace -f -c -o "$trace" \
        -e trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,nanosleep,clock_nanosleep,futex \
        -p "$pid" 2>/dev/null || true
    echo "   strace -f -c pendant $REPOS s (attente et minuteries ; l'attache du traceur relance une fois chaque attente en cours) :"
    if grep -q '^% time' "$trace"; then
        sed -n '/^% time/,$p' "$trace" | sed 's/^/     /'
    else
        echo "     aucun appel"
    fi
    rm -f "$trace"
    arrete_processus "$pid"
}

# requetes_x_survols PROGRAMME : X requests (writev on its connection) that the program sends
# while its docked icon is hovered 200 times, moving by a pixel each time.
requetes_x_survols()
{
    local programme=$1 nom pid trace traceur n x y
    nom=$(basename "$programme")
    bureau_lance "$programme"
    pid=$BUREAU_DERNIER_PID
    attends_icone "$nom"
    read -r x y < <(centre "$ICONE")
    xdotool mousemove 10 10
    sleep 1
    trace=$(mktemp)
    strace -f -c -o "$trace" -e trace=writev -p "$pid" 2>/dev/null &
    traceur=$!
    sleep 1
    for ((n = 0; n < 200; n++)); do
        xdotool mousemove $((x - 2 + n % 4)) $((y - 1 + n % 3))
    done
    xdotool mousemove 10 10
    sleep 1
    kill -INT "$traceur"
    wait "$traceur" 2>/dev/null || true
    awk '$NF == "writev" {print $4}' "$trace" | grep . || echo 0
    rm -f "$trace"
    arrete_processus "$pid"
}

partie_survols()
{
    echo "== Survols de l'icône dans la barre XEmbed : requêtes X pendant 200 survols"
    bureau_demarre
    prepare_programme "$dorvane"
    printf '[Calendrier]\r\nMontreFiche=False\r\n' >"$PROGRAMME.INI"
    local d q
    d=$(requetes_x_survols "$PROGRAMME")
    q=$(requetes_x_survols "$construction/icone_nue")
    echo "   Dorvane : $d requêtes ; icône Qt nue : $q requêtes ; rapport : $(rapport "$d" "$q")"
    bureau_arrete
}

partie_infobulles()
{
    echo "== 1000 survols dans la même journée : changements de l'infobulle montrée par le bureau"
    local pendant total texte
    read -r pendant total texte < <("$construction/infobulles" 1000 2>/dev/null)
    echo "   pendant les survols : $pendant, depuis le démarrage : $total (« $texte ») ($(verdict "$pendant" "<=" 1))"
}

partie_profil()
{
    echo "== Fichiers de réglages de 50 Mo : lecture du démarrage, sauvegarde de la fermeture"
    "$construction/profil_gros" 50
}

for partie in "${parties[@]}"; do
    case $partie in
    demarrage | version | feries | repos | survols | infobulles | profil) "partie_$partie" ;;
    *) echo "partie inconnue : $partie" >&2; exit 2 ;;
    esac
done
