#!/usr/bin/env bash
# Installs a build the ways a user and a packager do, into temporary folders, and checks every
# file that lands there, the desktop entries' command lines, and that the installed program
# runs.
# Usage: installation.sh DOSSIER_DE_CONSTRUCTION AUTOSTART_PAR_DEFAUT(ON|OFF)
set -euo pipefail
construction=$1
autostart_par_defaut=$2

echec()
{
    printf 'ÉCHEC : %s\n' "$*" >&2
    exit 1
}

# Every check runs or the test is skipped, naming the tool: a missing one never passes quietly.
for outil in desktop-file-validate readelf appstreamcli gzip groff; do
    if ! command -v "$outil" >/dev/null; then
        echo "outil absent : $outil ; test sauté (scripts/installe-dependances.sh l'installe)"
        exit 77
    fi
done

temporaire=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-installation.XXXXXX")
# cmake --install records what it installed in the build folder, the list a user uninstalls
# with: the user's own list comes back afterwards.
mkdir "$temporaire/listes"
cp -p "$construction"/install_manifest*.txt "$temporaire/listes/" 2>/dev/null || true
remet_listes()
{
    rm -f "$construction"/install_manifest*.txt
    cp -p "$temporaire"/listes/* "$construction/" 2>/dev/null || true
    rm -rf "$temporaire"
}
trap remet_listes EXIT

# installe RACINE [VARIABLE=VALEUR...] -- ARGUMENTS... : cmake --install with the given
# environment; the log is shown only on failure.
installe()
{
    local environnement=()
    while [[ $1 != -- ]]; do
        environnement+=("$1")
        shift
    done
    shift
    env "${environnement[@]}" cmake --install "$construction" "$@" >"$temporaire/journal" 2>&1 ||
        { cat "$temporaire/journal" >&2; echec "cmake --install $* a échoué"; }
}

# liste RACINE : every file and link under RACINE, relative, sorted.
liste()
{
    (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

compare_liste()
{
    local racine=$1 attendu=$2 obtenu
    obtenu=$(liste "$racine")
    [[ $obtenu == "$attendu" ]] ||
        echec "fichiers installés sous $racine :"$'\n'"$obtenu"$'\n'"attendus :"$'\n'"$attendu"
}

# verifie_entree FICHIER EXEC : a valid desktop entry that starts EXEC.
verifie_entree()
{
    local fichier=$1 exec=$2 ligne
    desktop-file-validate "$fichier" || echec "desktop-file-validate refuse $fichier"
    ligne=$(grep -m1 '^Exec=' "$fichier")
    [[ $ligne == "Exec=$exec" ]] || echec "$fichier : « $ligne » au lieu de « Exec=$exec »"
    # Any other Exec= line is a desktop action of the same program.
    while IFS= read -r ligne; do
        [[ $ligne == "Exec=$exec "* ]] || echec "$fichier : action « $ligne » hors de $exec"
    done < <(grep '^Exec=' "$fichier" | tail -n +2)
}

# contenu PREFIXE : what an install puts under PREFIXE, sorted.
contenu()
{
    local prefixe=${1:+$1/}
    printf '%s\n' bin/dorvane bin/dorvane-feries share/applications/dorvane.desktop \
        share/doc/dorvane/changelog.gz share/doc/dorvane/copyright \
        share/icons/hicolor/scalable/apps/dorvane.svg share/man/fr/man1/dorvane-feries.1.gz \
        share/man/fr/man1/dorvane.1.gz share/man/man1/dorvane-feries.1.gz \
        share/man/man1/dorvane.1.gz share/metainfo/fr.dorvane.dorvane.metainfo.xml |
        sed "s|^|$prefixe|"
}

echo "== installation d'un utilisateur, dans son dossier personnel"
maison="$temporaire/maison"
mkdir "$maison"
installe HOME="$maison" XDG_CONFIG_HOME= -- --prefix "$maison/.local"
attendu=$(contenu .local)
if [[ $autostart_par_defaut == ON ]]; then
    attendu=".config/autostart/dorvane.desktop"$'\n'"$attendu"
fi
compare_liste "$maison" "$attendu"

installe HOME="$maison" XDG_CONFIG_HOME= -- --prefix "$maison/.local" --component autostart
compare_liste "$maison" ".config/autostart/dorvane.desktop
$(contenu .local)"

programme="$maison/.local/bin/dorvane"
[[ -x $programme && -x $maison/.local/bin/dorvane-feries ]] || echec "les programmes installés ne sont pas exécutables"
verifie_entree "$maison/.local/share/applications/dorvane.desktop" "$programme"
verifie_entree "$maison/.config/autostart/dorvane.desktop" "$programme"
# One main category, so that no menu lists Dorvane twice.
grep -qx 'Categories=Office;Calendar;' "$maison/.local/share/applications/dorvane.desktop" ||
    echec "l'entrée du menu n'a pas les catégories Office, Calendar"
grep -qx 'Icon=dorvane' "$maison/.local/share/applications/dorvane.desktop" || echec "l'entrée du menu n'a pas l'icône dorvane"
grep -qxF "Exec=$programme --quitter" "$maison/.local/share/applications/dorvane.desktop" ||
    echec "l'entrée du menu n'offre pas « Fermer Dorvane » ($programme --quitter)"
cmp -s "$maison/.local/share/icons/hicolor/scalable/apps/dorvane.svg" \
    "$(dirname "${BASH_SOURCE[0]}")/../../resources/dorvane.svg" || echec "l'icône installée diffère de resources/dorvane.svg"

lignes=$(LANG=C LC_ALL='' "$maison/.local/bin/dorvane-feries" 2026) || echec "dorvane-feries installé ne tourne pas"
[[ $(wc -l <<<"$lignes") -eq 13 && $lignes == 2026-04-05$'\t'Pâques* ]] ||
    echec "dorvane-feries installé écrit : $lignes"

# Dorvane installs no library of its own: an installed program searches none beside itself.
for binaire in dorvane dorvane-feries; do
    ! readelf -d "$maison/.local/bin/$binaire" | grep -E 'RPATH|RUNPATH' ||
        echec "$binaire installé garde un chemin de recherche de bibliothèques"
done
appstreamcli validate --no-net "$maison/.local/share/metainfo/fr.dorvane.dorvane.metainfo.xml" ||
    echec "appstreamcli refuse la description AppStream installée"
# Every page formats without a warning, in its own language's encoding.
for page in man1/dorvane man1/dorvane-feries fr/man1/dorvane fr/man1/dorvane-feries; do
    fichier="$maison/.local/share/man/$page.1.gz"
    gzip -t "$fichier" || echec "la page de manuel $page n'est pas un gzip valide"
    avertissements=$(zcat "$fichier" | LC_ALL=C.UTF-8 groff -K utf-8 -man -Tutf8 -ww -z 2>&1) ||
        echec "groff ne met pas en page $page"
    [[ -z $avertissements ]] || echec "groff, pour $page : $avertissements"
done

echo "== make uninstall ôte ce que la dernière installation a mis en place"
source_projet=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
make --no-print-directory -C "$source_projet" uninstall BUILD="$construction" >"$temporaire/journal" 2>&1 ||
    { cat "$temporaire/journal" >&2; echec "make uninstall a échoué"; }
compare_liste "$maison" ""
[[ ! -e $maison/.local/share/doc/dorvane ]] || echec "make uninstall laisse le dossier share/doc/dorvane"

echo "== l'entrée de démarrage suit XDG_CONFIG_HOME"
maison2="$temporaire/maison2"
mkdir "$maison2"
installe HOME="$maison2" XDG_CONFIG_HOME="$maison2/réglages" -- --prefix "$maison2/.local" --component autostart
compare_liste "$maison2" "réglages/autostart/dorvane.desktop"

echo "== paquet : DESTDIR et préfixe /usr"
paquet="$temporaire/paquet"
installe DESTDIR="$paquet" -- --prefix /usr
installe DESTDIR="$paquet" -- --prefix /usr --component autostart
compare_liste "$paquet" "etc/xdg/autostart/dorvane.desktop
$(contenu usr)"
verifie_entree "$paquet/usr/share/applications/dorvane.desktop" /usr/bin/dorvane
verifie_entree "$paquet/etc/xdg/autostart/dorvane.desktop" /usr/bin/dorvane

echo "== préfixe avec blanc, dollar, guillemet et pour-cent"
bizarre="$temporaire/mes programmes \$HOME \"1\" 100%"
installe -- --prefix "$bizarre"
# Exec's own quoting inside the desktop file's string escapes: \" and \$ become \\" and \\$.
exec_attendu="\"$temporaire/mes programmes \\\\\$HOME \\\\\"1\\\\\" 100%%/bin/dorvane\""
verifie_entree "$bizarre/share/applications/dorvane.desktop" "$exec_attendu"

echo "Installation vérifiée."
