#!/usr/bin/env bash
# Builds the Debian package as a distribution does, dpkg-buildpackage in a clean copy of the
# sources, and leaves dorvane_*.deb (with its .buildinfo and .changes) in DOSSIER.
# DEB_BUILD_OPTIONS passes through: nocheck skips the build-time tests.
# Usage: construit-paquet.sh DOSSIER [COPIE]   COPIE: where the clean copy goes (DOSSIER/sources
# by default); a build elsewhere must give the same bytes.
set -euo pipefail
racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mkdir -p "$1"
dossier=$(cd "$1" && pwd)
copie=${2:-$dossier/sources}

# The files the project keeps, new ones included, without any build folder or ignored file.
rm -rf "$copie"
mkdir -p "$copie"
if git -C "$racine" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$racine" ls-files -z --cached --others --exclude-standard |
        (cd "$racine" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
        tar -C "$racine" --null -T - -cf - | tar -C "$copie" -xf -
else
    tar -C "$racine" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$copie" -xf -
fi

rm -f "$dossier"/dorvane_*.deb "$dossier"/dorvane-dbgsym_* "$dossier"/dorvane_*.buildinfo \
    "$dossier"/dorvane_*.changes
# dpkg-buildpackage writes its results beside the source folder.
(cd "$copie" && dpkg-buildpackage -us -uc -b) >"$dossier/construction.log" 2>&1 || {
    tail -n 60 "$dossier/construction.log" >&2
    echo "construit-paquet.sh : dpkg-buildpackage a échoué (journal : $dossier/construction.log)" >&2
    exit 1
}
parent=$(dirname "$copie")
if [[ $parent != "$dossier" ]]; then
    mv -f "$parent"/dorvane_*.deb "$parent"/dorvane-dbgsym_* "$parent"/dorvane_*.buildinfo \
        "$parent"/dorvane_*.changes "$dossier"/ 2>/dev/null || true
fi
rm -rf "$copie"
ls "$dossier"/dorvane_*.deb
