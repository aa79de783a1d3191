#!/usr/bin/env bash
# Runs lecteur_ecran.py on a private virtual desktop with the accessibility bus that a GNOME or
# KDE session starts for screen readers.
# Usage: lecteur_ecran.sh PROGRAMME DORVANE_FERIES PYTHON3   (exit 77 where something is missing)
set -euo pipefail
programme=$1
feries=$2
python=$3
ici=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../desktop/bureau.sh
source "$ici/../desktop/bureau.sh"

lanceur=/usr/libexec/at-spi-bus-launcher
outils_ou_saut Xvfb xauth xdpyinfo xdotool xwininfo xprop dbus-daemon openbox trayer "$lanceur"
if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); import pyatspi' 2>/dev/null; then
    echo "python3-pyatspi absent ; test sauté"
    exit 77
fi

bus_accessibilite_pret()
{
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null
}

bureau_demarre
# The launcher answers org.a11y.Bus on the session bus and runs the accessibility bus and its
# registry; they end with it. It keeps the screen reader switch in GSettings: in memory here,
# as the private session has no dconf.
GSETTINGS_BACKEND=memory bureau_lance "$lanceur" --launch-immediately
attends_que "$BUREAU_DELAI" "le bus d'accessibilité ne démarre pas" bus_accessibilite_pret
prepare_programme "$programme"
"$python" "$ici/lecteur_ecran.py" "$PROGRAMME" "$feries"
