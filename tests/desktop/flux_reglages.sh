#!/usr/bin/env bash
# Dorvane's settings file seen from outside, on a private desktop (Xvfb, openbox, trayer): what
# a first run writes, what the next run restores, a position that must not creep, a bad
# number, the end of the session, and a file the user made read-only. Each flow runs its own
# copy of the program, whose settings file lies beside it.
# Usage: flux_reglages.sh DORVANE CAPTURES   (exit 77 where the desktop tools are missing)
set -euo pipefail
# shellcheck source=SCRIPTDIR/cycle_commun.sh
source "$(dirname "${BASH_SOURCE[0]}")/cycle_commun.sh"

cycle_prepare "$1" "$2"

# "x y" of the middle of a control, in the client area.
declare -A CENTRES=(
    [BtAggr]="224 12"
    [BitBtnChgStrtDay]="120 179"
    [ChVisibleDem]="72 208"
    [ChAide]="189 208"
)

clic_controle()
{
    local x y
    read -r x y <<<"${CENTRES[$1]}"
    clic_en "$FENETRE" "$x" "$y"
}

survol_controle()
{
    local x y
    read -r x y <<<"${CENTRES[$1]}"
    survol_en "$FENETRE" "$x" "$y"
}

pas_de_bulle()
{
    [[ -z $(infobulle) ]]
}

boites_erreur()
{
    fenetres_du_type DIALOG '^Dorvane$'
}

une_seule_boite()
{
    (($(boites_erreur | wc -l) == 1))
}

aucune_boite()
{
    [[ -z $(boites_erreur) ]]
}

flux "premier lancement, sans fichier"
nouveau_dossier
lance_dorvane
attends_fenetre_principale
attends_geometrie "$FENETRE" "0 0 500 250"
reste_ainsi "un fichier de réglages apparaît avant la première fermeture" test ! -e "$INI"
survol_controle BtAggr
attends_valeur BULLE 5 "l'aide est active par défaut, mais le bouton de pliage ne montre pas son aide" infobulle
capture premier-lancement
touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
attends_ini "première fermeture"
verifie_ini 0 0 1 True True True
ferme_par_le_menu

flux "réglages changés, retrouvés au lancement suivant"
nouveau_dossier
lance_dorvane
attends_fenetre_principale
deplace_cadre "$FENETRE" 137 91
clic_controle BitBtnChgStrtDay
# The two boxes lie outside the folded window: cleared first.
clic_controle ChVisibleDem
clic_controle ChAide
clic_controle BtAggr
attends_geometrie "$FENETRE" "137 91 250 220"
capture reglages-changes
ferme_par_le_menu
verifie_ini 137 91 2 False False False
sauve=$(mktemp "$BUREAU_DOSSIER/sauve.XXXXXX")
cp "$INI" "$sauve"

lance_dorvane
reste_cachee "la fenêtre s'affiche au lancement alors que « Visible au démarrage » était décoché"
double_clic_icone
attends_fenetre_principale
attends_geometrie "$FENETRE" "137 91 250 220"
survol_controle BtAggr
OBSERVATION_MS=1500 reste_ainsi "l'aide était désactivée, mais le bouton de pliage montre son aide" pas_de_bulle
capture reglages-retrouves
ferme_par_le_menu
cmp -s "$sauve" "$INI" ||
    echec "le fichier réécrit sans changement diffère : $(diff <(cat -A "$sauve") <(cat -A "$INI"))"

flux "cinq lancements, la place ne bouge pas"
nouveau_dossier
ecrit_ini "FCPosition Gauche=200" "FCPosition Sommet=150" "Jour semaine=1" "MontreFeries=True" \
    "Copyright=ancienne ligne" "MontreAide=True" "MontreFiche=True"
for tour in 1 2 3 4 5; do
    lance_dorvane
    attends_fenetre_principale
    attends_geometrie "$FENETRE" "200 150 500 250"
    ((tour < 5)) || capture sans-derive
    ferme_par_le_menu
    place="$(valeur_ini "FCPosition Gauche") $(valeur_ini "FCPosition Sommet")"
    [[ $place == "200 150" ]] || echec "au tour $tour, la place enregistrée dérive : $place"
done
verifie_ini 200 150 1 True True True

flux "un nombre invalide dans le fichier"
nouveau_dossier
ecrit_ini "FCPosition Gauche=abc" "FCPosition Sommet=40" "Jour semaine=3" "MontreFeries=True" \
    "Copyright=ancienne ligne" "MontreAide=False" "MontreFiche=True"
lance_dorvane
attends_valeur BOITE "$BUREAU_DELAI" "aucune boîte d'erreur ne s'affiche" boites_erreur
reste_ainsi "plus d'une boîte d'erreur s'affiche" une_seule_boite
statut=0
lu=$(texte_lu "$BOITE" "'abc' n'est pas une valeur entière correcte." --contient) || statut=$?
case $statut in
0) echo "la boîte d'erreur donne le message attendu" ;;
2) echo "lecture de la boîte sautée : tesseract ou sa langue fra manque" ;;
*) echec "la boîte d'erreur ne dit pas que 'abc' n'est pas un entier ; lu : $lu" ;;
esac
capture nombre-invalide
touche "$BOITE" Return
attends_que "$BUREAU_DELAI" "la boîte d'erreur ne se ferme pas avec Entrée" aucune_boite
reste_cachee "la fenêtre s'affiche après une erreur de lecture des réglages"
reste_ainsi "une seconde boîte d'erreur s'affiche" aucune_boite
vivant_ou_echec "après la boîte d'erreur"
ouvre_menu
clic_menu "$NOM" 1
attends_fenetre_principale
# The place of the window's own layout, as the position could not be read.
attends_geometrie "$FENETRE" "88 133 $(geometrie_exterieure "$FENETRE" | cut -d' ' -f3-)"
touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
attends_ini "Échap"
verifie_ini 88 133 0 False True True
ferme_par_le_menu

flux "fin de session : TERM, HUP, INT"
gauche=40
for signal in TERM HUP INT; do
    nouveau_dossier
    lance_dorvane
    attends_fenetre_principale
    deplace_cadre "$FENETRE" "$gauche" 60
    kill -s "$signal" "$PID"
    attends_fin "$PID"
    # The program saves and ends as after "Fermer", not killed by the signal.
    ((BUREAU_CODE_SORTIE == 0)) || echec "après SIG$signal, le programme finit avec le code $BUREAU_CODE_SORTIE"
    verifie_ini "$gauche" 60 1 True True True
    gauche=$((gauche + 30))
done

flux "un fichier de réglages en lecture seule"
nouveau_dossier
ecrit_ini "FCPosition Gauche=40" "FCPosition Sommet=30" "Jour semaine=3" "MontreFeries=True" \
    "Copyright=ancienne ligne" "MontreAide=True" "MontreFiche=True"
chmod a-w "$INI"
sauve=$(mktemp "$BUREAU_DOSSIER/sauve.XXXXXX")
cp -p "$INI" "$sauve"
lance_dorvane
attends_fenetre_principale
attends_geometrie "$FENETRE" "40 30 500 250"
clic_controle BitBtnChgStrtDay
deplace_cadre "$FENETRE" 70 60
touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
vivant_ou_echec "Échap sur un fichier en lecture seule"
double_clic_icone
attends_etat_carte "$FENETRE" IsViewable
capture lecture-seule
ferme_par_le_menu
cmp -s "$sauve" "$INI" || echec "le fichier en lecture seule a changé : $(diff <(cat -A "$sauve") <(cat -A "$INI"))"
[[ $(stat -c %a "$INI") == "$(stat -c %a "$sauve")" ]] ||
    echec "le fichier en lecture seule a changé de droits : $(stat -c %a "$INI")"

echo "réglages : tout va bien"
