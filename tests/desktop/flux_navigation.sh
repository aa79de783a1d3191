#!/usr/bin/env bash
# shellcheck disable=SC2154  # the picture digests are set through printf -v (image, attends_autre_image)
# The month view as the user drives it on a real desktop: the step buttons and "Aujourd'hui"
# change what the window draws and come back to the very same pixels, the first-weekday button
# turns the header round in seven presses, the mouse and the arrow keys move the selected day,
# and a month with holidays shows them marked.
# Usage: flux_navigation.sh DORVANE DOSSIER_CAPTURES   (exit 77 where the desktop tools are missing)
set -euo pipefail
# shellcheck source=SCRIPTDIR/flux_commun.sh
source "$(dirname "${BASH_SOURCE[0]}")/flux_commun.sh"
flux_outils_ou_saut

# Hints off: a tooltip over the grid would spoil its pictures. Weeks begin on Monday.
PREMIER_JOUR=1
flux_demarre "$1" "$2" "FCPosition Gauche=100" "FCPosition Sommet=80" "MontreAide=False" \
    "Jour semaine=$PREMIER_JOUR"

read -r an mois jour < <(date '+%Y %-m %-d')

# cellule AN MOIS JOUR : "x y", top left in the client area of the cell of that day of the
# month on show.
cellule()
{
    local w k
    w=$(date -d "$(printf '%04d-%02d-01' "$1" "$2")" +%w)
    k=$(((w - PREMIER_JOUR + 7) % 7))
    echo "$((8 + CELLULE_L * ((k + $3 - 1) % 7))) $((48 + CELLULE_H * (1 + (k + $3 - 1) / 7)))"
}

colonne()
{
    local x y
    read -r x y < <(cellule "$@")
    echo $(((x - 8) / CELLULE_L))
}

# Inside a cell, clear of its text, its today frame and its focus frame.
_couleur_de_cellule()
{
    local x y
    read -r x y < <(cellule "$@")
    couleur_point "$FENETRE" $((x + 4)) $((y + 4))
}

_est_choisi()
{
    [[ $(_couleur_de_cellule "$@") == "$SURLIGNE" ]]
}

_n_est_pas_choisi()
{
    ! _est_choisi "$@"
}

# The dotted focus frame of the selected cell, two pixels inside its edge.
_focus_sur()
{
    local x y
    read -r x y < <(cellule "$@")
    (($(pixels_de_couleur "$FENETRE" $((x + 3)) $((y + 2)) 24 1 "#ffffff" 10) > 0))
}

_sans_focus_sur()
{
    ! _focus_sur "$@"
}

# attends_choix AN MOIS JOUR [ANCIEN] : the grid draws JOUR selected (and no longer ANCIEN).
attends_choix()
{
    attends_que "$FLUX_DELAI" "le jour $3/$2/$1 n'est pas dessiné choisi (sa case est $(_couleur_de_cellule "$1" "$2" "$3"))" \
        _est_choisi "$1" "$2" "$3"
    if [[ -n ${4-} ]]; then
        attends_que "$FLUX_DELAI" "le jour $4/$2/$1 reste dessiné choisi" _n_est_pas_choisi "$1" "$2" "$4"
    fi
}

echo "== départ : le $jour/$mois/$an choisi, la grille a le focus"
read -r x y < <(cellule "$an" "$mois" "$jour")
SURLIGNE=$(couleur_point "$FENETRE" $((x + 4)) $((y + 4)))
[[ $SURLIGNE != "#00ffff" ]] || echec "la case du jour ($x,$y) n'est pas surlignée : $SURLIGNE"
attends_que "$FLUX_DELAI" "la grille n'a pas le focus à l'ouverture" _focus_sur "$an" "$mois" "$jour"
# From here on the grid's pictures are taken without its focus frame, which a button takes
# away when it is clicked.
touche "$FENETRE" Tab
attends_que "$FLUX_DELAI" "Tab ne fait pas quitter la grille au focus" _sans_focus_sur "$an" "$mois" "$jour"
image grille0 "$ZONE_GRILLE"
image titre0 "$ZONE_TITRE"

echo "== mois suivant, puis « Aujourd'hui »"
clic_controle BitBtnNextMnth
attends_autre_image "$titre0" "$ZONE_TITRE" "le mois suivant ne change pas le titre" titre
attends_autre_image "$grille0" "$ZONE_GRILLE" "le mois suivant ne change pas la grille" grille
clic_controle btntoday
attends_meme_image "$grille0" "$ZONE_GRILLE" "« Aujourd'hui » ne redonne pas la grille du départ"
attends_meme_image "$titre0" "$ZONE_TITRE" "« Aujourd'hui » ne redonne pas le titre du départ"

echo "== année suivante, puis « Aujourd'hui »"
clic_controle ButtonNextYr
attends_autre_image "$titre0" "$ZONE_TITRE" "l'année suivante ne change pas le titre" titre
attends_autre_image "$grille0" "$ZONE_GRILLE" "l'année suivante ne change pas la grille" grille
clic_controle btntoday
attends_meme_image "$grille0" "$ZONE_GRILLE" "« Aujourd'hui » ne redonne pas la grille du départ"

echo "== un jour choisi à la souris, puis aux flèches"
# A day of the first column: Left is refused there, and the rows above and below exist.
choisi=8
while (($(colonne "$an" "$mois" "$choisi") != 0)); do choisi=$((choisi + 1)); done
((choisi != jour)) || choisi=$((choisi + 7))
read -r x y < <(cellule "$an" "$mois" "$choisi")
clic_client "$FENETRE" $((x + CELLULE_L / 2)) $((y + CELLULE_H / 2))
attends_choix "$an" "$mois" "$choisi" "$jour"
attends_autre_image "$titre0" "$ZONE_TITRE" "le jour choisi à la souris ne change pas le titre" titre
attends_que "$FLUX_DELAI" "la grille cliquée ne prend pas le focus" _focus_sur "$an" "$mois" "$choisi"
# Left from the first column goes nowhere, so Right then lands on the next day.
touche "$FENETRE" Left Right
attends_choix "$an" "$mois" $((choisi + 1)) "$choisi"
attends_autre_image "$titre" "$ZONE_TITRE" "les flèches ne changent pas le titre" titre
touche "$FENETRE" Up
attends_choix "$an" "$mois" $((choisi - 6)) $((choisi + 1))
touche "$FENETRE" Down
attends_choix "$an" "$mois" $((choisi + 1)) $((choisi - 6))
choisi=$((choisi + 1))

echo "== aller et retour d'un mois et d'un an"
touche "$FENETRE" Tab
attends_que "$FLUX_DELAI" "Tab ne fait pas quitter la grille au focus" _sans_focus_sur "$an" "$mois" "$choisi"
image grille1 "$ZONE_GRILLE"
image titre1 "$ZONE_TITRE"
for aller_retour in "BitBtnNextMnth BitBtnPrevMnth" "BitBtnPrevMnth BitBtnNextMnth" \
    "ButtonNextYr ButtonPrevYr" "ButtonPrevYr ButtonNextYr"; do
    read -r aller retour <<<"$aller_retour"
    clic_controle "$aller"
    attends_autre_image "$grille1" "$ZONE_GRILLE" "$aller ne change pas la grille" grille
    attends_autre_image "$titre1" "$ZONE_TITRE" "$aller ne change pas le titre" titre
    clic_controle "$retour"
    attends_meme_image "$grille1" "$ZONE_GRILLE" "$aller puis $retour ne redonnent pas la même grille"
    attends_meme_image "$titre1" "$ZONE_TITRE" "$aller puis $retour ne redonnent pas le même titre"
done

echo "== premier jour de la semaine : sept pressions font le tour"
image entete "$ZONE_ENTETE"
entete0=$entete
declare -A entetes=([$entete0]=0)
for ((pression = 1; pression <= 7; pression++)); do
    clic_controle BitBtnChgStrtDay
    if ((pression < 7)); then
        attends_autre_image "$entete" "$ZONE_ENTETE" "la pression $pression ne décale pas l'en-tête" entete
        [[ -z ${entetes[$entete]-} ]] ||
            echec "après $pression pressions l'en-tête est celui de la pression ${entetes[$entete]}"
        entetes[$entete]=$pression
    fi
done
attends_meme_image "$entete0" "$ZONE_ENTETE" "sept pressions ne redonnent pas l'en-tête du départ"
attends_meme_image "$grille1" "$ZONE_GRILLE" "sept pressions ne redonnent pas la grille du départ"
attends_meme_image "$titre1" "$ZONE_TITRE" "le premier jour de la semaine change le titre"

echo "== jusqu'en mai : fêtes du Travail et de la Victoire marquées"
pressions=$(((5 - mois + 12) % 12))
an_mai=$an
((mois <= 5)) || an_mai=$((an + 1))
for ((p = 0; p < pressions; p++)); do
    clic_controle BitBtnNextMnth
    attends_autre_image "$titre" "$ZONE_TITRE" "le mois suivant ne change pas le titre (pression $((p + 1)))" titre
done
attends_choix "$an_mai" 5 "$choisi"
image grille "$ZONE_GRILLE"
vert="#008000"
for ferie in 1 8; do
    ((ferie != choisi)) || continue
    read -r x y < <(cellule "$an_mai" 5 "$ferie")
    n=$(pixels_de_couleur "$FENETRE" "$x" "$y" "$CELLULE_L" "$CELLULE_H" "$vert")
    ((n > 0)) || echec "le $ferie mai $an_mai n'est pas marqué en vert ($vert)"
done
read -r x y < <(cellule "$an_mai" 5 2)
n=$(pixels_de_couleur "$FENETRE" "$x" "$y" "$CELLULE_L" "$CELLULE_H" "$vert")
((n == 0)) || echec "le 2 mai $an_mai, jour ouvrable, a $n pixels verts"
capture_flux mois-feries.png
echo "mai $an_mai affiché, le $choisi choisi : fin du parcours"
