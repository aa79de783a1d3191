#!/usr/bin/env bash
# Builds the Debian package twice, from two copies of the sources at paths of different
# lengths, and checks that the two dorvane_*.deb are the same bytes.
# Usage: reproductible.sh DOSSIER
set -euo pipefail
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mkdir -p "$1"
dossier=$(cd "$1" && pwd)
# The tests say nothing of the bytes; the second build may run on another day.
export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
bash "$racine/scripts/construit-paquet.sh" "$dossier/un" "$dossier/un/s/dorvane"
bash "$racine/scripts/construit-paquet.sh" "$dossier/deux" "$dossier/deux/une-copie-plus-loin/dorvane-1"
for deb in "$dossier"/un/*.deb; do
    autre="$dossier/deux/$(basename "$deb")"
    if ! cmp "$deb" "$autre"; then
        command -v diffoscope >/dev/null && diffoscope "$deb" "$autre" | head -n 80 >&2
        echo "reproductible.sh : $(basename "$deb") diffère d'une construction à l'autre" >&2
        exit 1
    fi
    echo "identiques : $(basename "$deb") ($(sha256sum <"$deb" | cut -c1-16))"
done
