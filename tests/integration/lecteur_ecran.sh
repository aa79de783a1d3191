#!/usr/bin/env bash
# Runs lecteur_ecran.py on a private virtual desktop with the accessibility bus that a GNOME or
# KDE session starts for screen readers.
# Usage: lecteur_ecran.sh PROGRAMME DORVANE_FERIES PYTHON3   (exit 77 where something is missing)
set -euo pipefail
programme=$1
feries=$2
python=$3
ici=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../../scripts/bureau.sh
source "$ici/../../scripts/bureau.sh"

if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); import pyatspi' 2>/dev/null; then
    echo "python3-pyatspi absent ; test sauté"
    exit 77
fi

# Skips (77) where a desktop tool or the accessibility bus launcher is missing.
bureau_demarre --accessibilite
prepare_programme "$programme"
"$python" "$ici/lecteur_ecran.py" "$PROGRAMME" "$feries"
