# shellcheck shell=bash disable=SC2034  # variables set here are read by the sourcing scripts
# What the flows through Dorvane's life in the tray and its settings file share: a fresh copy
# started in French, its main window told apart from its dialogs, waits on what the program
# writes and shows, reading of shown text, and a screenshot of each flow.
#
#   source tests/desktop/cycle_commun.sh
#   cycle_prepare BINAIRE CAPTURES      # exit 77 without the desktop tools; starts the desktop
#   nouveau_dossier                     # -> PROGRAMME, INI (absent)
#   lance_dorvane                       # -> PID, ICONE
#   attends_fenetre_principale          # -> FENETRE, mapped
#   ferme_par_le_menu                   # "Fermer" in the tray menu; the program ends with 0

[[ -n ${_CYCLE_CHARGE-} ]] && return 0
_CYCLE_CHARGE=1

# shellcheck source=SCRIPTDIR/bureau.sh
source "$(dirname "${BASH_SOURCE[0]}")/bureau.sh"

NOM=dorvane
CAPTURES=""
CYCLE_NOM=""
ETAPE=""
PID=""
INI=""
FENETRE=""
ICONE=""
# How long a flow watches for something that must not happen (a click that must do nothing),
# in milliseconds.
OBSERVATION_MS=${OBSERVATION_MS:-1000}

# cycle_prepare BINAIRE CAPTURES : checks the tools (exit 77 without them), starts the private
# desktop and makes CAPTURES, where each flow leaves its screenshot.
cycle_prepare()
{
    outils_ou_saut Xvfb xauth mcookie xdpyinfo xdotool xwininfo xprop import convert dbus-daemon openbox trayer cmp od
    [[ -x $1 ]] || echec "programme introuvable : $1"
    BINAIRE=$1
    CAPTURES=$2
    CYCLE_NOM=$(basename "$0" .sh)
    mkdir -p "$CAPTURES" || echec "dossier des captures $CAPTURES impossible"
    rm -f "$CAPTURES/$CYCLE_NOM-echec.png"
    bureau_demarre
    trap _cycle_fin EXIT
}

_cycle_fin()
{
    local code=$?
    if ((code != 0)) && [[ -n $BUREAU_AFFICHAGE ]]; then
        import -window root "$CAPTURES/$CYCLE_NOM-echec.png" 2>/dev/null &&
            echo "étape en échec : ${ETAPE:-?} ; capture : $CAPTURES/$CYCLE_NOM-echec.png" >&2
    fi
    # The desktop's own clean-up reads the failure from $?; set -e must not stop it halfway.
    set +e
    (exit "$code")
    bureau_arrete
}

# flux NOM : names the flow that starts, for the messages.
flux()
{
    ETAPE=$1
    echo "== $1"
}

# capture NOM : a screenshot of the flow, CAPTURES/<script>-NOM.png.
capture()
{
    capture_ecran "$CAPTURES/$CYCLE_NOM-$1.png"
}

# nouveau_dossier : a fresh copy of the program in a folder of its own; INI is its settings
# file, absent so far.
nouveau_dossier()
{
    prepare_programme "$BINAIRE"
    INI="$DOSSIER_PROGRAMME/$NOM.INI"
}

# ecrit_ini LIGNE... : the settings file holds the section and these "key=value" lines, as the
# program itself writes them (CR LF).
ecrit_ini()
{
    local ligne
    {
        printf '[Calendrier]\r\n'
        for ligne in "$@"; do printf '%s\r\n' "$ligne"; done
    } >"$INI"
}

# lance_dorvane : starts the copy in a French session and waits for its tray icon. Sets PID
# and ICONE.
lance_dorvane()
{
    bureau_lance env LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 "$PROGRAMME"
    PID=$BUREAU_DERNIER_PID
    attends_icone "$NOM"
}

vivant_ou_echec()
{
    processus_vivant "$PID" || echec "$1 : le programme s'est arrêté"
}

# --- Windows of the program, told apart by their type ---------------------------------------

# type_fenetre WID : the first window type WID asks for, without its prefix (NORMAL, DIALOG,
# TOOLTIP...).
type_fenetre()
{
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null |
        sed -n 's/^_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_\([A-Z_]*\).*/\1/p' | grep .
}

# fenetres_du_type TYPE [TITRE] : the mapped windows of the program of that type (and whose
# title matches TITRE), one per line; none is not a failure.
fenetres_du_type()
{
    local type=$1 titre=${2-} w
    local -A du_titre=()
    if [[ -n $titre ]]; then
        for w in $(xdotool search --onlyvisible --name "$titre" 2>/dev/null); do du_titre[$w]=1; done
    fi
    for w in $(xdotool search --onlyvisible --class "^$NOM\$" 2>/dev/null); do
        [[ -z $titre || -n ${du_titre[$w]-} ]] || continue
        [[ $(type_fenetre "$w") == "$type" ]] && echo "$w"
    done
    return 0
}

infobulle()
{
    fenetres_du_type TOOLTIP | grep .
}

# fenetre_principale : the window titled Dorvane of the normal type, mapped or not (message
# boxes bear the same title but are dialogs).
fenetre_principale()
{
    local w
    for w in $(xdotool search --class "^$NOM\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == Dorvane ]] || continue
        if [[ $(type_fenetre "$w") == NORMAL ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# etat_principale : the map state of the main window, "absente" before it was ever shown.
etat_principale()
{
    local w
    w=$(fenetre_principale) || {
        echo absente
        return 0
    }
    etat_carte "$w" || echo absente
}

_principale_montree()
{
    local w
    w=$(fenetre_principale) && [[ $(etat_carte "$w") == IsViewable ]] && echo "$w"
}

# attends_fenetre_principale : waits until the main window is mapped; sets FENETRE.
attends_fenetre_principale()
{
    attends_valeur FENETRE "$BUREAU_DELAI" "la fenêtre Dorvane ne s'affiche pas" _principale_montree
}

# fenetre_active : the window that the window manager calls active, in decimal.
fenetre_active()
{
    local id
    id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [[ -n $id ]] && echo "$((id))"
}

_est_active()
{
    [[ $(fenetre_active) == "$1" ]]
}

attends_active()
{
    attends_que "$BUREAU_DELAI" "la fenêtre $1 ne devient pas la fenêtre active (active : $(fenetre_active))" \
        _est_active "$1"
}

# reste_ainsi MESSAGE COMMANDE... : COMMANDE holds, and keeps holding for OBSERVATION_MS
# (checked every tenth of a second): for what must not happen.
reste_ainsi()
{
    local message=$1
    shift
    local fin
    fin=$(($(date +%s%N) + OBSERVATION_MS * 1000000))
    while :; do
        "$@" >/dev/null || echec "$message"
        (($(date +%s%N) < fin)) || return 0
        sleep 0.1
    done
}

_etat_principale_est()
{
    [[ $(etat_principale) == "$1" ]]
}

# reste_cachee MESSAGE : the main window is not shown, and stays so.
reste_cachee()
{
    reste_ainsi "$1 (la fenêtre est $(etat_principale))" _pas_montree
}

_pas_montree()
{
    [[ $(etat_principale) != IsViewable ]]
}

# --- Acting -------------------------------------------------------------------------------

# clic_icone / double_clic_icone / clic_droit_icone : the pointer onto the tray icon, then the
# click, after the moment a hand takes between reaching the icon and pressing: a press in the
# very instant the pointer arrives is now and then lost (no menu opens), which no hand does.
_vers_icone()
{
    local x y
    _bureau_centre_ou_echec "$ICONE"
    xdotool mousemove "$x" "$y" || echec "xdotool mousemove vers l'icône"
    sleep 0.15
}

clic_icone()
{
    _vers_icone
    xdotool click 1 || echec "clic sur l'icône"
}

double_clic_icone()
{
    _vers_icone
    xdotool click --repeat 2 --delay 80 1 || echec "double clic sur l'icône"
}

clic_droit_icone()
{
    _vers_icone
    xdotool click 3 || echec "clic droit sur l'icône"
}

# clic_en WID X Y : a left click at X,Y of WID's client area.
clic_en()
{
    xdotool mousemove --window "$1" "$2" "$3" click 1 || echec "clic en $2,$3 de la fenêtre $1"
}

# survol_en WID X Y : the pointer onto X,Y of WID's client area (give or take a pixel), from
# elsewhere; never twice on the same pixel in a row, as Qt drops a motion back to the very last
# position it saw.
survol_en()
{
    _CYCLE_SURVOLS=$(((${_CYCLE_SURVOLS:-0} + 1) % 4))
    xdotool mousemove 600 400 || echec "xdotool mousemove"
    sleep 0.05
    xdotool mousemove --window "$1" $(($2 - 1 + _CYCLE_SURVOLS % 2)) $(($3 - 1 + _CYCLE_SURVOLS / 2)) ||
        echec "survol en $2,$3 de la fenêtre $1"
}

# position_exterieure WID : "x y" of the window's frame.
position_exterieure()
{
    local x y l h
    read -r x y l h < <(geometrie_exterieure "$1") || return 1
    echo "$x $y"
}

_geometrie_exterieure_est()
{
    [[ $(geometrie_exterieure "$1") == "$2" ]]
}

# attends_geometrie WID "X Y L H" : waits until the window with its frame lies there.
attends_geometrie()
{
    attends_que "$BUREAU_DELAI" "la fenêtre $1 n'arrive pas en $2 (elle est en $(geometrie_exterieure "$1"))" \
        _geometrie_exterieure_est "$1" "$2"
}

# deplace_cadre WID X Y : moves the window so that its frame's corner is at X,Y, as a drag of
# its title bar would, and waits until it is there.
deplace_cadre()
{
    local g d ha b x y l h
    read -r g d ha b < <(cadre "$1")
    read -r x y l h < <(geometrie_exterieure "$1") || echec "la fenêtre $1 n'existe plus"
    xdotool windowmove "$1" $(($2 + g)) $(($3 + ha)) || echec "déplacement de $1"
    attends_geometrie "$1" "$2 $3 $l $h"
}

# ouvre_menu : a right click on the tray icon; waits for the menu and checks that
# the menu stands at the pointer (a corner or an edge of it under the pointer, as it is
# shifted to stay on the screen).
ouvre_menu()
{
    local px py x y l h
    clic_droit_icone
    local MENU
    attends_valeur MENU "$BUREAU_DELAI" "le menu de l'icône ne s'ouvre pas" menu_ouvert "$NOM"
    eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | sed 's/^X=/px=/; s/^Y=/py=/')"
    read -r x y l h < <(geometrie "$MENU") || echec "le menu s'est refermé aussitôt"
    local marge=3
    if ! ((px >= x - marge && px <= x + l + marge && py >= y - marge && py <= y + h + marge)) ||
        ! ((px - x <= marge || x + l - px <= marge || py - y <= marge || y + h - py <= marge)); then
        echec "le menu ($l x $h en $x,$y) ne s'ouvre pas au pointeur ($px,$py)"
    fi
}

_menu_ferme()
{
    ! menu_ouvert "$NOM"
}

# ferme_menu_ailleurs : a click on the bare desktop, away from the window and the tray; the
# menu closes.
ferme_menu_ailleurs()
{
    xdotool mousemove 760 300 click 1 || echec "clic sur le bureau"
    attends_que "$BUREAU_DELAI" "le menu reste ouvert après un clic ailleurs" _menu_ferme
}

_icone_partie()
{
    ! icone_barre "$NOM"
}

# ferme_par_le_menu : "Fermer" in the tray menu: the icon goes, the program ends with 0.
ferme_par_le_menu()
{
    ouvre_menu
    clic_menu "$NOM" 2
    attends_que "$BUREAU_DELAI" "l'icône reste dans la barre après Fermer" _icone_partie
    attends_fin "$PID"
    ((BUREAU_CODE_SORTIE == 0)) || echec "après Fermer, le programme finit avec le code $BUREAU_CODE_SORTIE"
}

# --- The settings file ----------------------------------------------------------------------

attends_ini()
{
    attends_que "$BUREAU_DELAI" "$1 : le fichier de réglages n'est pas écrit" test -s "$INI"
}

# valeur_ini CLE : the value of CLE in the settings file.
valeur_ini()
{
    sed -n "s/^$1=\\(.*\\)\\r\$/\\1/p" "$INI" | grep -m1 ''
}

# verifie_ini GAUCHE SOMMET JOUR FERIES AIDE FICHE : the settings file holds exactly the section
# and the seven keys in the order the program writes them, CR LF each, with these values and
# a copyright line on one line.
verifie_ini()
{
    local copyright attendu
    [[ -f $INI ]] || echec "le fichier de réglages $INI manque"
    copyright=$(sed -n '6s/^Copyright=\(..*\)\r$/\1/p' "$INI")
    [[ -n $copyright && $copyright != *$'\r'* ]] ||
        echec "la ligne 6 du fichier de réglages n'est pas une ligne Copyright= non vide : $(sed -n 6p "$INI" | od -c | head -3)"
    attendu=$(mktemp "$BUREAU_DOSSIER/ini.XXXXXX")
    printf '[Calendrier]\r\nFCPosition Gauche=%s\r\nFCPosition Sommet=%s\r\nJour semaine=%s\r\nMontreFeries=%s\r\nCopyright=%s\r\nMontreAide=%s\r\nMontreFiche=%s\r\n' \
        "$1" "$2" "$3" "$4" "$copyright" "$5" "$6" >"$attendu"
    cmp -s "$attendu" "$INI" || {
        echo "attendu :" >&2
        cat -A "$attendu" >&2
        echo "écrit :" >&2
        cat -A "$INI" >&2
        echec "le fichier de réglages n'a pas le contenu attendu"
    }
}

# --- Reading what a window shows ------------------------------------------------------------

ocr_disponible()
{
    command -v tesseract >/dev/null && tesseract --list-langs 2>/dev/null | grep -qx fra
}

# texte_lu WID TEXTE [--contient] : succeeds when OCR (tesseract, French) reads TEXTE in the
# window WID: all the text it shows, or with --contient a run of whole words of it; prints
# what it read otherwise. Returns 2 without OCR. The window is read at three enlargements, as
# one of them may misread a digit.
texte_lu()
{
    ocr_disponible || return 2
    local w=$1 attendu=$2 contient=${3-} image lu lectures=() echelle
    image=$(mktemp "$BUREAU_DOSSIER/ocr.XXXXXX")
    import -window "$w" "png:$image" 2>>"$BUREAU_DOSSIER/import.log" || return 1
    for echelle in 400 300 500; do
        lu=$(convert "png:$image" -colorspace Gray -resize "$echelle%" png:- |
            OMP_THREAD_LIMIT=1 tesseract - - -l fra --psm 6 2>/dev/null |
            sed "s/[‘’]/'/g" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
        if [[ -n $contient ]]; then
            [[ " $lu " == *" $attendu "* ]] && return 0
        else
            [[ $lu == "$attendu" ]] && return 0
        fi
        lectures+=("$lu")
    done
    printf '« %s » ' "${lectures[@]}"
    echo
    return 1
}
