#!/usr/bin/env bash
# Dorvane's life in the tray, driven as a user would on a private desktop (Xvfb, openbox,
# trayer): the icon and its tip, showing and hiding the window, the tray menu, ending the
# program, and a tray host that restarts. Each flow runs its own copy of the program.
# Usage: flux_cycle_de_vie.sh DORVANE CAPTURES   (exit 77 where the desktop tools are missing)
set -euo pipefail
# shellcheck source=SCRIPTDIR/cycle_commun.sh
source "$(dirname "${BASH_SOURCE[0]}")/cycle_commun.sh"

cycle_prepare "$1" "$2"

# Today's date as a French session writes it in full ("mardi 15 décembre 2026").
date_longue()
{
    local jours=(dimanche lundi mardi mercredi jeudi vendredi samedi)
    local mois=(janvier février mars avril mai juin juillet août septembre octobre novembre décembre)
    local semaine jour m annee
    read -r semaine jour m annee < <(date '+%w %-d %-m %Y')
    echo "${jours[semaine]} $jour ${mois[m - 1]} $annee"
}

flux "l'icône, sa bulle, et la fenêtre montrée et cachée"
nouveau_dossier
lance_dorvane
attends_fenetre_principale
[[ -z $(infobulle) ]] || echec "une bulle est affichée avant tout survol de l'icône"

veille=$(date_longue)
survole "$ICONE"
attends_valeur BULLE 5 "le survol de l'icône n'affiche aucune bulle" infobulle
lendemain=$(date_longue)
capture icone-bulle
statut=0
lu=$(texte_lu "$BULLE" "$veille") || statut=$?
if ((statut == 1)) && [[ $lendemain != "$veille" ]]; then
    statut=0
    lu=$(texte_lu "$BULLE" "$lendemain") || statut=$?
fi
case $statut in
0) echo "la bulle de l'icône donne la date du jour" ;;
2) echo "lecture de la bulle sautée : tesseract ou sa langue fra manque" ;;
*) echec "la bulle de l'icône ne donne pas la date du jour « $veille » ; lu : $lu" ;;
esac

touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
vivant_ou_echec "Échap"
attends_ini "Échap"

clic_icone
reste_cachee "un simple clic sur l'icône montre la fenêtre"
vivant_ou_echec "simple clic"

double_clic_icone
attends_etat_carte "$FENETRE" IsViewable
attends_active "$FENETRE"
capture double-clic
double_clic_icone
reste_ainsi "un second double clic cache la fenêtre" _etat_principale_est IsViewable
attends_active "$FENETRE"

rm -f "$INI"
touche "$FENETRE" alt+F4
attends_etat_carte "$FENETRE" IsUnMapped
attends_ini "Alt+F4"
vivant_ou_echec "Alt+F4"

flux "le menu de l'icône, fenêtre cachée puis montrée"
ouvre_menu
ferme_menu_ailleurs
reste_cachee "le menu refermé par un clic ailleurs montre la fenêtre"
vivant_ou_echec "menu refermé"

double_clic_icone
attends_etat_carte "$FENETRE" IsViewable
ouvre_menu
capture menu
ferme_menu_ailleurs
reste_ainsi "le menu refermé par un clic ailleurs cache la fenêtre" _etat_principale_est IsViewable

flux "Fermer, fenêtre montrée"
rm -f "$INI"
ferme_par_le_menu
attends_ini "Fermer"
verifie_ini 0 0 1 True True True

flux "la barre redémarre"
nouveau_dossier
lance_dorvane
attends_fenetre_principale
touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
ancienne=$ICONE
redemarre_barre
attends_icone "$NOM"
[[ $ICONE != "$ancienne" ]] || echec "l'icône ne s'est pas ancrée de nouveau dans la nouvelle barre"
vivant_ou_echec "redémarrage de la barre"
double_clic_icone
attends_etat_carte "$FENETRE" IsViewable
attends_active "$FENETRE"
capture barre-redemarree
ferme_par_le_menu

flux "Fermer, fenêtre cachée, garde sa dernière place"
nouveau_dossier
lance_dorvane
attends_fenetre_principale
deplace_cadre "$FENETRE" 321 234
capture fermer-cachee
touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
attends_ini "Échap"
rm -f "$INI"
ferme_par_le_menu
verifie_ini 321 234 1 True True True

echo "cycle de vie : tout va bien"
