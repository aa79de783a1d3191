#!/usr/bin/env bash
# Builds the Debian package as a distribution does, dpkg-buildpackage in a clean copy of the
# sources, and leaves dorvane_*.deb (with its .buildinfo and .changes) in DOSSIER.
# DEB_BUILD_OPTIONS passes through: nocheck skips the build-time tests, parallel=N builds on N
# cores (all of them by default).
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

# What a build leaves: the binary packages, the source package (native: a .dsc and a tarball),
# the .buildinfo and the .changes.
resultats=('dorvane_*' 'dorvane-dbgsym_*')
for motif in "${resultats[@]}"; do
    rm -f "$dossier"/$motif
done
# Without the tests, their build dependencies are not needed either.
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* && " ${DEB_BUILD_PROFILES:-} " != *" nocheck "* ]]; then
    export DEB_BUILD_PROFILES="${DEB_BUILD_PROFILES:+$DEB_BUILD_PROFILES }nocheck"
fi
[[ ${DEB_BUILD_OPTIONS:-} == *parallel=* ]] ||
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
# dpkg-buildpackage writes its results beside the source folder.
(cd "$copie" && dpkg-buildpackage -us -uc) >"$dossier/construction.log" 2>&1 || {
    tail -n 60 "$dossier/construction.log" >&2
    echo "construit-paquet.sh : dpkg-buildpackage a échoué (journal : $dossier/construction.log)" >&2
    exit 1
}
parent=$(dirname "$copie")
if [[ $parent != "$dossier" ]]; then
    for motif in "${resultats[@]}"; do
        mv -f "$parent"/$motif "$dossier"/ 2>/dev/null || true
    done
fi
rm -rf "$copie"
ls "$dossier"/dorvane_*.deb
