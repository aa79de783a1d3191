#!/usr/bin/env bash
# Runs Dorvane from a build folder (make run). On a desktop it simply starts. On a machine with
# no display it runs on a private virtual desktop just long enough to show that it works: its
# window is photographed, then it is ended through its tray menu like a user would.
# Usage: lance.sh DOSSIER_DE_CONSTRUCTION
set -euo pipefail

construction=${1:?usage : lance.sh DOSSIER_DE_CONSTRUCTION}
programme="$construction/window/dorvane"
if [[ ! -x $programme ]]; then
    echo "lance.sh : $programme introuvable ; construisez d'abord (make build)" >&2
    exit 1
fi

if [[ -n ${DISPLAY-} || -n ${WAYLAND_DISPLAY-} ]]; then
    exec "$programme"
fi

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=SCRIPTDIR/bureau.sh
source "$racine/scripts/bureau.sh"

echo "Pas d'affichage : Dorvane tourne sur un bureau virtuel."
bureau_demarre
# A copy of its own starts without a settings file, so the window shows at start-up.
prepare_programme "$programme"
nom=$(basename "$programme")
bureau_lance "$PROGRAMME"
pid=$BUREAU_DERNIER_PID

attends_fenetre "$nom"
attends_etat_carte "$FENETRE" IsViewable
attends_icone "$nom"
# Mapped is not yet painted: give the first paint a moment before the picture.
sleep 0.5

capture="$(cd "$construction" && pwd)/dorvane-capture.png"
capture_ecran "$capture"
echo "Capture d'écran : $capture"

# The tray menu reads "A&fficher Dorvane", a separator, "Fe&rmer": Up goes to the last entry.
clic_droit "$ICONE"
attends_que "$BUREAU_DELAI" "le menu de Dorvane ne s'ouvre pas" menu_ouvert "$nom"
xdotool key --clearmodifiers Up Return
attends_fin "$pid"
if ((BUREAU_CODE_SORTIE != 0)); then
    echo "lance.sh : Dorvane s'est terminé avec le code $BUREAU_CODE_SORTIE" >&2
    exit "$BUREAU_CODE_SORTIE"
fi
echo "Dorvane s'est fermé par son menu."
