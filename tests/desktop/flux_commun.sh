# shellcheck shell=bash disable=SC2034  # variables set here are read by the sourcing scripts
# What the flows through Dorvane's window share: the start of a fresh copy on the private
# desktop, the places of its controls, picture comparisons of parts of the window, and a
# screenshot of the screen when a flow fails.
#
#   source tests/desktop/flux_commun.sh
#   flux_outils_ou_saut                          # exit 77 without the desktop tools
#   flux_demarre BINAIRE CAPTURES "MontreAide=False" ...   # -> FENETRE, PID_DORVANE
#   clic_controle btntoday
#   attends_autre_image "$avant" "$ZONE_TITRE" "le titre ne change pas" apres

[[ -n ${_FLUX_CHARGE-} ]] && return 0
_FLUX_CHARGE=1

# shellcheck source=SCRIPTDIR/bureau.sh
source "$(dirname "${BASH_SOURCE[0]}")/bureau.sh"

FLUX_DELAI=${FLUX_DELAI:-5}
FLUX_CAPTURES=""
FLUX_NOM=""
FENETRE=""
PID_DORVANE=""

# Controls of the window: "left top width height" in the client area.
declare -A CONTROLES=(
    [CpR]="8 3 18 18"
    [PanelMnth]="48 1 145 22"
    [BtAggr]="214 2 20 20"
    [ButtonPrevYr]="8 24 28 23"
    [BitBtnPrevMnth]="43 24 14 23"
    [btntoday]="65 24 113 23"
    [BitBtnNextMnth]="185 24 14 23"
    [ButtonNextYr]="206 24 28 23"
    [Calendar1]="8 48 225 113"
    [BitBtnChgStrtDay]="8 168 225 23"
    [ChVisibleDem]="8 200 129 17"
    [ChAide]="145 200 89 17"
)
# Parts of the client area that the flows compare.
ZONE_TITRE=${CONTROLES[PanelMnth]}
ZONE_GRILLE=${CONTROLES[Calendar1]}
ZONE_ENTETE="8 48 225 16"
ZONE_FERIES="248 0 250 215"
# The month grid: 7 x 7 cells of 32 x 16, row 0 the weekday header.
CELLULE_L=32
CELLULE_H=16

flux_outils_ou_saut()
{
    outils_ou_saut Xvfb xauth mcookie xdpyinfo xdotool xwininfo xprop import convert dbus-daemon openbox trayer sha1sum
}

_flux_fin()
{
    local code=$?
    # errexit would end the handler at the first failing step, before the desktop is ended.
    set +e
    if ((code != 0)) && [[ -n $BUREAU_AFFICHAGE && -n $FLUX_CAPTURES ]]; then
        import -window root "$FLUX_CAPTURES/$FLUX_NOM-echec.png" 2>/dev/null &&
            echo "capture de l'échec : $FLUX_CAPTURES/$FLUX_NOM-echec.png" >&2
    fi
    (exit "$code")
    bureau_arrete
}

# flux_demarre BINAIRE CAPTURES [LIGNE_INI...] : a private desktop, a fresh copy of BINAIRE whose
# settings file holds the section [Calendrier] with the given "key=value" lines, started and
# shown. Sets FENETRE and PID_DORVANE; screenshots go to CAPTURES, named after the script.
flux_demarre()
{
    local binaire=$1 ligne
    FLUX_CAPTURES=$2
    shift 2
    FLUX_NOM=${FLUX_NOM:-$(basename "$0" .sh)}
    mkdir -p "$FLUX_CAPTURES" || echec "dossier des captures $FLUX_CAPTURES impossible"
    bureau_demarre
    trap '_flux_fin' EXIT
    prepare_programme "$binaire"
    {
        printf '[Calendrier]\r\n'
        for ligne in "$@"; do printf '%s\r\n' "$ligne"; done
    } >"$PROGRAMME.INI"
    bureau_lance "$PROGRAMME"
    PID_DORVANE=$BUREAU_DERNIER_PID
    attends_icone "$(basename "$PROGRAMME")"
    attends_fenetre "$(basename "$PROGRAMME")"
    attends_etat_carte "$FENETRE" IsViewable
}

capture_flux()
{
    capture_ecran "$FLUX_CAPTURES/$1"
    echo "capture : $FLUX_CAPTURES/$1"
}

# centre_controle NOM : "x y" of the middle of the control NOM in the client area.
centre_controle()
{
    local g s l h
    read -r g s l h <<<"${CONTROLES[$1]}"
    echo "$((g + l / 2)) $((s + h / 2))"
}

clic_controle()
{
    local x y
    read -r x y < <(centre_controle "$1")
    clic_client "$FENETRE" "$x" "$y"
}

# Pointer off the window: hover effects and hints go with it.
pointeur_ailleurs()
{
    xdotool mousemove 1000 10 || echec "xdotool mousemove"
}

# --- Pictures of parts of the window ---------------------------------------------------------

# image VARIABLE ZONE : stores in VARIABLE the digest of a part ("left top width height") of the
# window, once the screen has stopped changing there (two equal digests in a row).
image()
{
    local _zone=$2 _avant="" _apres _fin=$((SECONDS + FLUX_DELAI))
    # shellcheck disable=SC2086  # ZONE is four numbers
    _apres=$(empreinte_zone "$FENETRE" $_zone) || echec "la zone $_zone de la fenêtre est illisible"
    while [[ $_apres != "$_avant" ]]; do
        ((SECONDS < _fin)) || echec "la zone $_zone de la fenêtre ne cesse de changer"
        sleep 0.05
        _avant=$_apres
        # shellcheck disable=SC2086
        _apres=$(empreinte_zone "$FENETRE" $_zone) || echec "la zone $_zone de la fenêtre est illisible"
    done
    printf -v "$1" '%s' "$_apres"
}

_image_autre()
{
    local avant=$1 zone=$2 apres
    # shellcheck disable=SC2086
    apres=$(empreinte_zone "$FENETRE" $zone) || return 1
    [[ $apres != "$avant" ]]
}

_image_egale()
{
    local attendue=$1 zone=$2
    # shellcheck disable=SC2086
    [[ $(empreinte_zone "$FENETRE" $zone) == "$attendue" ]]
}

_garde_zone()
{
    # shellcheck disable=SC2086
    capture_zone "$FENETRE" $2 "$FLUX_CAPTURES/$FLUX_NOM-$1.png"
}

# attends_autre_image AVANT ZONE MESSAGE VARIABLE : waits until the part ZONE differs from the
# digest AVANT, then stores its settled digest in VARIABLE.
attends_autre_image()
{
    local _avant=$1 _zone=$2 _message=$3
    if ! (attends_que "$FLUX_DELAI" "$_message" _image_autre "$_avant" "$_zone") 2>/dev/null; then
        _garde_zone zone-inchangee "$_zone"
        echec "$_message : la zone $_zone reste la même après ${FLUX_DELAI} s (elle est dans $FLUX_NOM-zone-inchangee.png)"
    fi
    image "$4" "$_zone"
}

# attends_meme_image ATTENDUE ZONE MESSAGE : waits until the part ZONE has the digest ATTENDUE.
attends_meme_image()
{
    if ! (attends_que "$FLUX_DELAI" "$3" _image_egale "$1" "$2") 2>/dev/null; then
        _garde_zone zone-differente "$2"
        echec "$3 : la zone $2 ne revient pas à l'image attendue en ${FLUX_DELAI} s (elle est dans $FLUX_NOM-zone-differente.png)"
    fi
}
