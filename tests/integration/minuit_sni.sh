#!/usr/bin/env bash
# Runs minuit_sni.py on a private virtual desktop that has no XEmbed tray: the panel there is the
# StatusNotifierItem host of hote_sni.py.
# Usage: minuit_sni.sh PROGRAMME PYTHON3   (exit 77 where a tool or module is missing)
set -euo pipefail
programme=$1
python=$2
script=${3:-tray_sni.py}
ici=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../desktop/bureau.sh
source "$ici/../desktop/bureau.sh"

if ! "$python" -c 'from gi.repository import Gio' 2>/dev/null; then
    echo "python3-gi absent ; test sauté"
    exit 77
fi

# Skips (77) where a desktop tool is missing.
bureau_demarre --sans-barre
prepare_programme "$programme"
PYTHONPATH="$ici" "$python" "$ici/minuit_sni.py" "$PROGRAMME"
