#!/usr/bin/env bash
# Checks the desktop harness against a stand-in tray program: the desktop comes up, every
# helper reaches the program, and nothing the harness started survives it.
# Usage: autotest_bureau.sh TEMOIN   (exit 77 where the desktop tools are missing)
set -euo pipefail
temoin=$1
ici=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=SCRIPTDIR/bureau.sh
source "$ici/bureau.sh"

outils_ou_saut Xvfb xauth xdpyinfo xdotool xwininfo xprop import convert dbus-daemon openbox trayer

nom=$(basename "$temoin")

verifie()
{
    local message=$1
    shift
    "$@" || echec "$message"
}

journal_contient()
{
    grep -qx "$2" "$1"
}

# Ends the desktop and checks that it left nothing behind.
arrete_et_verifie_menage()
{
    local pids=("${BUREAU_PIDS[@]}") dossier=$BUREAU_DOSSIER numero=${BUREAU_AFFICHAGE#:} pid
    ((${#pids[@]} > 0)) || echec "le bureau n'a enregistré aucun processus"
    bureau_arrete
    for pid in "${pids[@]}"; do
        ! processus_vivant "$pid" || echec "le processus $pid a survécu au bureau"
    done
    [[ ! -e $dossier ]] || echec "le dossier privé $dossier reste"
    [[ ! -e /tmp/.X$numero-lock ]] || echec "le verrou de l'affichage :$numero reste"
}

echo "== bureau complet"
bureau_demarre
ecran=$(xdpyinfo) || echec "Xvfb ne répond pas"
[[ $ecran =~ dimensions:\ *1024x768\ pixels ]] || echec "l'écran n'a pas 1024x768 pixels"
verifie "trayer ne tourne pas" processus_vivant "$BUREAU_PID_BARRE"
verifie "openbox ne gère pas l'écran" gestionnaire_pret
verifie "le bus privé ne répond pas" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetId

prepare_programme "$temoin"
[[ $PROGRAMME != "$temoin" && -x $PROGRAMME ]] || echec "prepare_programme n'a pas copié $temoin"
bureau_lance "$PROGRAMME"
pid=$BUREAU_DERNIER_PID
journal=$BUREAU_DERNIER_JOURNAL

attends_icone "$nom"
attends_fenetre "$nom"
attends_etat_carte "$FENETRE" IsViewable
read -r x y l h < <(geometrie "$FENETRE")
read -r g d ha b < <(cadre "$FENETRE")
((g > 0 && ha > 0)) || echec "openbox ne dessine pas de cadre ($g $d $ha $b)"
[[ $(geometrie_exterieure "$FENETRE") == "$((x - g)) $((y - ha)) $((l + g + d)) $((h + ha + b))" ]] ||
    echec "géométrie extérieure incohérente : $(geometrie_exterieure "$FENETRE") pour $x $y $l $h et le cadre $g $d $ha $b"

survole "$ICONE"
attends_que 5 "le survol de l'icône n'atteint pas le programme" journal_contient "$journal" survol

touche "$FENETRE" Escape
attends_etat_carte "$FENETRE" IsUnMapped
double_clic "$ICONE"
attends_etat_carte "$FENETRE" IsViewable

capture=$BUREAU_DOSSIER/capture.png
capture_ecran "$capture"
[[ $(head -c 8 "$capture" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || echec "la capture n'est pas un PNG"

ancienne=$ICONE
redemarre_barre
attends_icone "$nom"
[[ $ICONE != "$ancienne" ]] || echec "l'icône garde son identifiant après le redémarrage de la barre"

clic_droit "$ICONE"
clic_menu "$nom" 2
attends_fin "$pid"
((BUREAU_CODE_SORTIE == 0)) || echec "le programme témoin finit avec le code $BUREAU_CODE_SORTIE"
journal_contient "$journal" ferme || echec "l'entrée Fermer n'a pas été choisie"
arrete_et_verifie_menage

echo "== bureau sans gestionnaire de fenêtres ni bus"
bureau_demarre --sans-gestionnaire --sans-bus
[[ $DBUS_SESSION_BUS_ADDRESS == disabled: ]] || echec "le bus devrait être coupé"
bureau_lance "$temoin"
pid=$BUREAU_DERNIER_PID
attends_icone "$nom"
attends_fenetre "$nom"
attends_etat_carte "$FENETRE" IsViewable
[[ $(cadre "$FENETRE") == "0 0 0 0" ]] || echec "un cadre sans gestionnaire : $(cadre "$FENETRE")"
clic_droit "$ICONE"
clic_menu "$nom" 2
attends_fin "$pid"
arrete_et_verifie_menage

echo "bureau : tout va bien"
