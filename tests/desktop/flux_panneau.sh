#!/usr/bin/env bash
# shellcheck disable=SC2034  # some picture digests are only waited for, never read again
# The holiday panel, the help switch and the about box as the user meets them on a real
# desktop, one flow per run:
#   pliage   the fold button shrinks the framed window to 250 x 220 and back to 500 x 250
#            without moving its top-left corner; folded, the check boxes and the holiday lines
#            are out of view, and the lines follow the year meanwhile;
#   aide     "Aide activée", by mouse or by Alt+D, decides whether resting on a button brings
#            a tooltip;
#   apropos  "©" opens a modal box titled "Dorvane" in the middle of the screen; Return and
#            Escape close it, and Escape never reaches the main window.
# Usage: flux_panneau.sh DORVANE DOSSIER_CAPTURES pliage|aide|apropos
#        (exit 77 where the desktop tools are missing)
set -euo pipefail
# shellcheck source=SCRIPTDIR/flux_commun.sh
source "$(dirname "${BASH_SOURCE[0]}")/flux_commun.sh"
flux_outils_ou_saut

binaire=$1 captures=$2 flux=$3
FLUX_NOM=flux_$flux
GAUCHE=100
SOMMET=80

# taille_exterieure_est L H : the framed window measures L x H.
_taille_exterieure_est()
{
    local x y l h
    read -r x y l h < <(geometrie_exterieure "$FENETRE") || return 1
    ((l == $1 && h == $2))
}

# attends_taille L H ETAPE : waits for the framed size L x H and checks that the corner stayed.
attends_taille()
{
    local x y l h
    attends_que "$FLUX_DELAI" "$3 : la fenêtre ne mesure pas $1x$2 avec son cadre (elle mesure $(geometrie_exterieure "$FENETRE" | cut -d' ' -f3- | tr ' ' x))" \
        _taille_exterieure_est "$1" "$2"
    read -r x y l h < <(geometrie_exterieure "$FENETRE")
    ((x == GAUCHE && y == SOMMET)) ||
        echec "$3 : le coin haut gauche de la fenêtre passe de $GAUCHE,$SOMMET à $x,$y"
    echo "$3 : taille extérieure ${l}x$h, coin $x,$y, cadre $(cadre "$FENETRE") (gauche droite haut bas), zone client $(geometrie "$FENETRE" | cut -d' ' -f3- | tr ' ' x)"
}

flux_pliage()
{
    flux_demarre "$binaire" "$captures" "FCPosition Gauche=$GAUCHE" "FCPosition Sommet=$SOMMET" \
        "MontreAide=False"
    local feries0 feries cases0 bouton0 bouton_plie x y l h

    attends_taille 500 250 "au départ"
    pointeur_ailleurs
    image feries0 "$ZONE_FERIES"
    image cases0 "8 200 226 17"
    image bouton0 "${CONTROLES[BtAggr]}"

    clic_controle BtAggr
    attends_taille 250 220 "après un clic sur le bouton de pliage"
    read -r x y l h < <(geometrie "$FENETRE")
    # The left column ends at 234,191; the holiday lines begin at x 248, the check boxes at y 200.
    ((l >= 234 && h >= 191)) || echec "pliée, la zone client ${l}x$h coupe la colonne de gauche"
    ((l <= 248)) || echec "pliée, la zone client ${l}x$h montre encore les jours fériés"
    ((h <= 200)) || echec "pliée, la zone client ${l}x$h montre encore les cases à cocher"
    capture_flux fenetre-pliee.png

    # Folded, the holiday lines go on following the year.
    clic_controle ButtonNextYr
    pointeur_ailleurs
    attends_autre_image "$bouton0" "${CONTROLES[BtAggr]}" "le bouton de pliage garde son image une fois la fenêtre pliée" bouton_plie

    clic_controle BtAggr
    attends_taille 500 250 "après un second clic"
    attends_autre_image "$feries0" "$ZONE_FERIES" "dépliée après l'année suivante, la fenêtre montre les fériés de l'an passé" feries
    attends_meme_image "$cases0" "8 200 226 17" "dépliée, les cases à cocher ne reviennent pas telles quelles"
    capture_flux fenetre-depliee.png
    clic_controle ButtonPrevYr
    pointeur_ailleurs
    attends_meme_image "$feries0" "$ZONE_FERIES" "revenue à l'année du départ, la fenêtre ne montre pas les mêmes fériés"
    attends_meme_image "$bouton0" "${CONTROLES[BtAggr]}" "dépliée, le bouton de pliage ne reprend pas son image"
}

# --- aide ----------------------------------------------------------------------------------

ZONE_CASE_AIDE="145 200 15 17"

# bulle_sur CONTROLE ETAPE : resting on CONTROLE brings a tooltip near the pointer.
bulle_sur()
{
    local x y debut bulle bx by bl bh px py
    attends_que "$FLUX_DELAI" "$2 : une bulle d'aide reste affichée" _sans_bulle
    read -r x y < <(centre_controle "$1")
    survole_client "$FENETRE" "$x" "$y"
    debut=$(date +%s%N)
    attends_valeur bulle 3 "$2 : aucune bulle d'aide sur $1" bulle_visible dorvane
    read -r bx by bl bh < <(geometrie "$bulle")
    read -r px py < <(point_client "$FENETRE" "$x" "$y")
    ((bx >= px - 40 && bx <= px + 40 && by >= py && by <= py + 40)) ||
        echec "$2 : la bulle ($bx,$by ${bl}x$bh) n'est pas sous le pointeur ($px,$py)"
    echo "$2 : bulle sur $1 après $((($(date +%s%N) - debut) / 1000000)) ms"
}

_sans_bulle()
{
    ! bulle_visible dorvane
}

# aucune_bulle_sur CONTROLE ETAPE : resting on CONTROLE for 2 s brings no tooltip.
aucune_bulle_sur()
{
    local x y fin
    attends_que "$FLUX_DELAI" "$2 : une bulle d'aide reste affichée" _sans_bulle
    read -r x y < <(centre_controle "$1")
    survole_client "$FENETRE" "$x" "$y"
    fin=$((SECONDS + 2))
    while ((SECONDS <= fin)); do
        ! bulle_visible dorvane >/dev/null || echec "$2 : une bulle d'aide s'affiche sur $1"
        sleep 0.1
    done
    echo "$2 : pas de bulle sur $1 en 2 s"
}

flux_aide()
{
    flux_demarre "$binaire" "$captures" "FCPosition Gauche=$GAUCHE" "FCPosition Sommet=$SOMMET"
    local cochee decochee

    pointeur_ailleurs
    image cochee "$ZONE_CASE_AIDE"
    bulle_sur btntoday "aide cochée au départ"
    capture_flux bulle-aide.png

    clic_controle ChAide
    pointeur_ailleurs
    attends_autre_image "$cochee" "$ZONE_CASE_AIDE" "un clic ne décoche pas « Aide activée »" decochee
    aucune_bulle_sur btntoday "aide décochée à la souris"
    aucune_bulle_sur CpR "aide décochée à la souris"

    clic_controle ChAide
    pointeur_ailleurs
    attends_meme_image "$cochee" "$ZONE_CASE_AIDE" "un second clic ne recoche pas « Aide activée »"
    bulle_sur btntoday "aide recochée à la souris"

    touche "$FENETRE" alt+d
    pointeur_ailleurs
    attends_meme_image "$decochee" "$ZONE_CASE_AIDE" "Alt+D ne décoche pas « Aide activée »"
    aucune_bulle_sur btntoday "aide décochée par Alt+D"

    touche "$FENETRE" alt+d
    pointeur_ailleurs
    attends_meme_image "$cochee" "$ZONE_CASE_AIDE" "Alt+D ne recoche pas « Aide activée »"
    bulle_sur btntoday "aide recochée par Alt+D"
}

# --- apropos -------------------------------------------------------------------------------

# moitie N : N / 2 written with its half, "-29.5" for -59.
moitie()
{
    local n=$1 signe=""
    ((n >= 0)) || { signe=-; n=$((-n)); }
    if ((n % 2)); then echo "$signe$((n / 2)).5"; else echo "$signe$((n / 2))"; fi
}

_sans_boite()
{
    ! autre_fenetre dorvane "$FENETRE"
}

ouvre_boite()
{
    clic_controle CpR
    attends_valeur BOITE "$FLUX_DELAI" "« © » n'ouvre pas de boîte titrée « Dorvane »" autre_fenetre dorvane "$FENETRE"
}

flux_apropos()
{
    flux_demarre "$binaire" "$captures" "FCPosition Gauche=$GAUCHE" "FCPosition Sommet=$SOMMET" \
        "MontreAide=False"
    local reglages titre0 titre x y l h g d ha b zx zy zl zh ecran_l ecran_h dx dy centrage
    reglages=$(cat "$PROGRAMME.INI")
    image titre0 "$ZONE_TITRE"

    ouvre_boite
    attends_etat_carte "$BOITE" IsViewable
    # Centred on the screen less the tray host's dock, within the frame that the box wears.
    read -r x y l h < <(geometrie_exterieure "$BOITE")
    read -r g d ha b < <(cadre "$BOITE")
    read -r zx zy zl zh < <(zone_de_travail)
    read -r ecran_l ecran_h < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
    dx=$((2 * x + l - (2 * zx + zl)))
    dy=$((2 * y + h - (2 * zy + zh)))
    echo "boîte « Dorvane » : ${l}x$h avec son cadre, en $x,$y ; son centre en $(moitie $((2 * x + l))),$(moitie $((2 * y + h)))"
    echo "écran ${ecran_l}x$ecran_h, zone de travail ${zl}x$zh en $zx,$zy ; écart au centre de la zone de travail $(moitie "$dx"),$(moitie "$dy") px, au centre de l'écran $(moitie $((2 * x + l - ecran_l))),$(moitie $((2 * y + h - ecran_h))) px"
    # Checked at the end, so that the rest of the flow runs whatever the placement.
    centrage=""
    ((dx >= -2 * (g + d + 1) && dx <= 2 * (g + d + 1))) ||
        centrage="la boîte n'est pas centrée en largeur : son centre est à $(moitie "$dx") px du milieu, plus que son cadre gauche et droit ($g + $d px)"
    ((dy >= -2 * (ha + b + 1) && dy <= 2 * (ha + b + 1))) ||
        centrage="la boîte n'est pas centrée en hauteur : son centre est à $(moitie "$dy") px du milieu, plus que son cadre haut et bas ($ha + $b px)"
    capture_flux boite-apropos.png

    # Modal: a click on the window's next-month button meanwhile is lost, so that after the box
    # has gone, previous month leads away from the month of the start.
    clic_controle BitBtnNextMnth
    touche "$BOITE" Return
    attends_que "$FLUX_DELAI" "Entrée ne ferme pas la boîte" _sans_boite
    attends_etat_carte "$FENETRE" IsViewable
    clic_controle BitBtnPrevMnth
    attends_autre_image "$titre0" "$ZONE_TITRE" "la fenêtre a pris un clic pendant que la boîte était ouverte" titre
    clic_controle BitBtnNextMnth
    attends_meme_image "$titre0" "$ZONE_TITRE" "mois précédent puis suivant ne reviennent pas au mois du départ"

    ouvre_boite
    attends_etat_carte "$BOITE" IsViewable
    touche "$BOITE" Escape
    attends_que "$FLUX_DELAI" "Échap ne ferme pas la boîte" _sans_boite
    # The window takes a click after the Escape, so had it seen that Escape it would be hidden by now.
    clic_controle BitBtnNextMnth
    attends_autre_image "$titre0" "$ZONE_TITRE" "la fenêtre ne répond plus après la boîte fermée par Échap" titre
    [[ $(etat_carte "$FENETRE") == IsViewable ]] ||
        echec "Échap dans la boîte a caché la fenêtre ($(etat_carte "$FENETRE"))"
    [[ $(cat "$PROGRAMME.INI") == "$reglages" ]] ||
        echec "Échap dans la boîte a fait enregistrer les réglages : la fenêtre l'a reçu"
    [[ -z $centrage ]] || echec "$centrage"
}

case $flux in
pliage | aide | apropos) "flux_$flux" ;;
*) echec "flux inconnu : $flux (pliage, aide ou apropos)" ;;
esac
echo "flux $flux : fin du parcours"
