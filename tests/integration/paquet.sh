#!/usr/bin/env bash
# The Debian package as a user gets it: built by dpkg-buildpackage from a clean copy of the
# sources, checked by lintian, hardening-check and appstreamcli, installed (by apt as root on
# a machine without Dorvane, otherwise unpacked into a throwaway root), its programs run,
# Dorvane's settings kept across restarts by an unprivileged user on a virtual desktop, then
# removed, leaving nothing but that user's own settings.
# Under autopkgtest (CONSTRUCTION: --installe) the package is the one installed on the
# system: it is checked and used as installed, and stays.
# Usage: paquet.sh SOURCE CONSTRUCTION|--installe CAPTURES PYTHON3   (exit 77 where a tool is missing)
set -euo pipefail
source_projet=$1
construction=$2
python=$4
INSTALLE=0
[[ $construction != --installe ]] || INSTALLE=1
# shellcheck source=SCRIPTDIR/../../scripts/bureau.sh
source "$source_projet/scripts/bureau.sh"

# Every check runs or the test is skipped, naming the tool: a missing one never passes quietly.
if ((INSTALLE)); then
    outils_ou_saut dpkg-query file setpriv readelf appstreamcli hardening-check \
        desktop-file-validate "${BUREAU_OUTILS[@]}"
    dpkg-query -W -f='${db:Status-Status}' dorvane 2>/dev/null | grep -qx installed ||
        echec "dorvane n'est pas installé"
else
    outils_ou_saut dpkg-buildpackage dh dpkg-deb dpkg-shlibdeps file setpriv readelf appstreamcli \
        hardening-check desktop-file-validate lintian "${BUREAU_OUTILS[@]}"
fi
"$python" -c 'from gi.repository import Gio' 2>/dev/null ||
    { echo "module Python absent : gi (python3-gi) ; test sauté"; exit 77; }

temporaire=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-paquet.XXXXXX")
chmod 755 "$temporaire"
PAR_APT=0
# Another apt-get on the machine (an upgrade, a second build) holds dpkg's lock for a while:
# wait for it as long as a slow install takes, rather than fail on a busy machine.
attente_dpkg=(-o DPkg::Lock::Timeout=600)
RACINE=""

retire_paquet()
{
    if ((PAR_APT)) && dpkg-query -W -f='${db:Status-Status}' dorvane 2>/dev/null | grep -qx installed; then
        apt-get remove "${attente_dpkg[@]}" -y -qq dorvane >/dev/null 2>&1 || dpkg -r dorvane >/dev/null 2>&1 || true
    fi
    [[ -z $RACINE ]] || chmod -R u+w "$RACINE" 2>/dev/null || true
    rm -rf "$temporaire"
}
trap retire_paquet EXIT

# The release, as the change log's newest entry names it.
version=$(sed -n '1s/^dorvane (\([^)]*\)).*/\1/p' "$source_projet/debian/changelog")
[[ -n $version ]] || echec "pas de version dans debian/changelog"

if ((INSTALLE)); then
    champ()
    {
        dpkg-query -W -f="\${$1}" dorvane
    }
    contenu=$(dpkg-query -L dorvane | while read -r f; do [[ -d $f ]] || echo "${f#/}"; done | LC_ALL=C sort)
else
    echo "== construction du paquet"
    # The build-time tests ran with the build folder's: here, only the package is wanted.
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
        bash "$source_projet/scripts/construit-paquet.sh" "$temporaire/paquet" >/dev/null ||
        echec "dpkg-buildpackage a échoué"
    paquets=("$temporaire"/paquet/dorvane_*.deb)
    [[ ${#paquets[@]} -eq 1 && -f ${paquets[0]} ]] || echec "pas un seul dorvane_*.deb construit"
    deb=${paquets[0]}
    echo "paquet : $(basename "$deb")"
    champ()
    {
        dpkg-deb -f "$deb" "$1"
    }
    contenu=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
fi
[[ $(champ Package) == dorvane && $(champ Section) == utils ]] || echec "nom ou section du paquet : $(champ Package) / $(champ Section)"
[[ $(champ Architecture) == "$(dpkg --print-architecture)" ]] || echec "architecture : $(champ Architecture)"
[[ $(champ Maintainer) == "Les auteurs de Dorvane <"* ]] || echec "responsable : $(champ Maintainer)"
[[ $(champ Depends) == *libqt6widgets6* ]] || echec "les dépendances ne viennent pas des binaires : $(champ Depends)"
[[ $(champ Depends) == *libqt6svg6* ]] || echec "le paquet ne dépend pas du module SVG de Qt, qui dessine les icônes : $(champ Depends)"
[[ $(grep -o 'libqt6svg6' <<<"$(champ Depends)" | wc -l) -eq 1 ]] || echec "libqt6svg6 plus d'une fois dans Depends : $(champ Depends)"
[[ $(champ Version) == "$version" ]] || echec "version du paquet $(champ Version), celle du journal des changements $version"
[[ $(champ Description) == *French*holidays* ]] || echec "la description ne nomme pas les jours fériés français"

attendu="usr/bin/dorvane
usr/bin/dorvane-feries
usr/share/applications/dorvane.desktop
usr/share/doc/dorvane/changelog.gz
usr/share/doc/dorvane/copyright
usr/share/icons/hicolor/scalable/apps/dorvane.svg
usr/share/man/fr/man1/dorvane-feries.1.gz
usr/share/man/fr/man1/dorvane.1.gz
usr/share/man/man1/dorvane-feries.1.gz
usr/share/man/man1/dorvane.1.gz
usr/share/metainfo/fr.dorvane.dorvane.metainfo.xml"
[[ $contenu == "$attendu" ]] || echec "contenu du paquet :"$'\n'"$contenu"$'\n'"attendu :"$'\n'"$attendu"

deballe=""
if ((!INSTALLE)); then
    deballe="$temporaire/deballe"
    dpkg-deb -x "$deb" "$deballe"
fi
for binaire in dorvane dorvane-feries; do
    ! readelf -d "$deballe/usr/bin/$binaire" | grep -E 'RPATH|RUNPATH' || echec "$binaire garde un chemin de recherche de bibliothèques"
    ! readelf -S "$deballe/usr/bin/$binaire" | grep -q '\.symtab' || echec "$binaire n'est pas dépouillé de ses symboles"
    # PIE, stack protector, fortified functions, read-only relocations bound at start. Control
    # flow protection aside: Dorvane's own code is built with it (endbr64), but Debian 12's C
    # start files (crt1.o, crti.o) lack the IBT/SHSTK note, so the linker marks no program of
    # that release as protected.
    hardening-check --nocfprotection "$deballe/usr/bin/$binaire" || echec "hardening-check refuse $binaire"
done
desktop-file-validate "$deballe/usr/share/applications/dorvane.desktop" ||
    echec "desktop-file-validate refuse l'entrée du menu installée"
grep -qx 'Exec=/usr/bin/dorvane' "$deballe/usr/share/applications/dorvane.desktop" ||
    echec "l'entrée du menu ne lance pas /usr/bin/dorvane"
grep -qx 'Exec=/usr/bin/dorvane --quitter' "$deballe/usr/share/applications/dorvane.desktop" ||
    echec "l'entrée du menu n'offre pas « Fermer Dorvane » (/usr/bin/dorvane --quitter)"
# The package's copyright file carries the project's own licence, word for word.
diff <(sed -n '/^Permission/,$p' "$source_projet/LICENSE") \
    <(sed -n '/^ Permission/,$p' "$deballe/usr/share/doc/dorvane/copyright" | sed 's/^ //; s/^\.$//') ||
    echec "la licence du fichier copyright diffère de LICENSE"
grep -qx 'Copyright: .*Les auteurs de Dorvane' "$deballe/usr/share/doc/dorvane/copyright" ||
    echec "le fichier copyright ne nomme pas les auteurs de Dorvane"
appstreamcli validate --pedantic --no-net "$deballe/usr/share/metainfo/fr.dorvane.dorvane.metainfo.xml" ||
    echec "appstreamcli refuse la description AppStream"
grep -qF "<release version=\"$version\"" "$deballe/usr/share/metainfo/fr.dorvane.dorvane.metainfo.xml" ||
    echec "la description AppStream ne nomme pas la version $version"
if ! ((INSTALLE)); then
    # The binary and the source package together, through the .changes file. Pedantic and
    # informational tags are shown; errors and warnings fail.
    changes=("$temporaire"/paquet/dorvane_*.changes)
    statut=0
    verdict=$(lintian --pedantic --display-info --fail-on error,warning "${changes[0]}" 2>&1) || statut=$?
    # lintian also says that it runs as root, which CI does.
    echo "lintian : $(grep -v '^running with root privileges' <<<"$verdict" | grep . || echo 'rien à signaler')"
    ((statut == 0)) || echec "lintian trouve des erreurs ou des avertissements"
fi

echo "== installation"
if ((INSTALLE)); then
    echo "installé par autopkgtest dans /usr"
# Two runs of this test on one machine (two clones, CI beside a developer) must not install and
# remove the same system package under each other's feet: the one that holds the lock installs,
# any other unpacks, as on a machine where Dorvane is installed already.
elif (($(id -u) == 0)) && [[ -w /run/lock ]] && exec {verrou_apt}>/run/lock/dorvane-paquet && flock -n "$verrou_apt" &&
    ! dpkg-query -W -f='${db:Status-Status}' dorvane 2>/dev/null | grep -qx installed; then
    PAR_APT=1
    DEBIAN_FRONTEND=noninteractive apt-get install "${attente_dpkg[@]}" -y -qq --no-install-recommends "$deb" >"$temporaire/apt.log" 2>&1 ||
        { cat "$temporaire/apt.log" >&2; echec "apt-get install du paquet a échoué"; }
    echo "installé par apt-get dans /usr"
else
    # A user's machine, or one where Dorvane is installed already: a root of our own whose
    # folders, like a package's, the user may not write.
    RACINE="$temporaire/racine"
    dpkg-deb -x "$deb" "$RACINE"
    chmod -R a-w "$RACINE/usr"
    echo "déballé dans $RACINE"
fi
BINAIRES="$RACINE/usr/bin"

lignes=$(LANG=C LC_ALL='' "$BINAIRES/dorvane-feries" 2026) || echec "dorvane-feries 2026 échoue"
[[ $(wc -l <<<"$lignes") -eq 13 && $lignes == 2026-04-05$'\t'"Pâques : Dimanche, 05 Avril 2026"* ]] ||
    echec "dorvane-feries 2026 écrit : $lignes"
echo "dorvane-feries 2026 : 13 lignes, de « $(head -1 <<<"$lignes") » à « $(tail -1 <<<"$lignes") »"

# --- The unprivileged user: a user of the system's own (nobody) when this runs as root, the
# one running it otherwise, with a home folder of its own.
maison="$temporaire/maison"
mkdir -m 700 "$maison" "$maison/run"
en_utilisateur=()
if (($(id -u) == 0)); then
    chown -R 65534:65534 "$maison"
    en_utilisateur=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
en_utilisateur+=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$maison"
    XDG_RUNTIME_DIR="$maison/run" DBUS_SESSION_BUS_ADDRESS=disabled: LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8)
INI="$maison/.config/dorvane/dorvane.INI"

aide=$("${en_utilisateur[@]}" "$BINAIRES/dorvane" --help) || echec "dorvane --help échoue"
grep -qxF "Réglages : $INI" <<<"$aide" || echec "dorvane --help ne donne pas le fichier de réglages $INI : $aide"
! grep -qF "$BINAIRES/dorvane.INI" <<<"$aide" || echec "dorvane --help annonce un fichier de réglages à côté du programme installé : $aide"
for programme in dorvane dorvane-feries; do
    [[ $("${en_utilisateur[@]}" "$BINAIRES/$programme" --version) == "$programme $version" ]] ||
        echec "$programme --version ne donne pas $version"
done

pas_de_fichier_a_cote()
{
    [[ ! -e $BINAIRES/dorvane.INI ]] || echec "un fichier de réglages est apparu à côté du programme installé"
}

# The installed program on a private desktop, as that user, then as root where apt installed
# it: settings written, kept across restarts, never beside the program.
par_root=$PAR_APT
((!INSTALLE || $(id -u) != 0)) || par_root=1
"$python" "$source_projet/tests/integration/paquet_bureau.py" "$BINAIRES" "$maison" "$3" "$par_root" || exit $?

echo "== retrait du paquet"
if ((INSTALLE)); then
    echo "installé par autopkgtest : il reste en place"
    pas_de_fichier_a_cote
elif ((PAR_APT)); then
    DEBIAN_FRONTEND=noninteractive apt-get remove "${attente_dpkg[@]}" -y -qq dorvane >"$temporaire/apt.log" 2>&1 ||
        { cat "$temporaire/apt.log" >&2; echec "apt-get remove dorvane a échoué"; }
    ! dpkg-query -W -f='${db:Status-Status}\n' dorvane 2>/dev/null | grep -qvx not-installed ||
        echec "dpkg garde une trace de dorvane : $(dpkg-query -W -f='${db:Status-Status}' dorvane)"
    while read -r fichier; do
        [[ ! -e /$fichier ]] || echec "/$fichier reste après le retrait"
    done <<<"$contenu"
    [[ ! -e /usr/share/doc/dorvane ]] || echec "/usr/share/doc/dorvane reste après le retrait"
    pas_de_fichier_a_cote
else
    chmod -R u+w "$RACINE"
    dans_racine=$(cd "$RACINE" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    [[ $dans_racine == "$contenu" ]] || echec "la racine déballée contient d'autres fichiers que le paquet : $dans_racine"
    rm -rf "$RACINE"
fi
# What Dorvane leaves in the user's home: its settings folder and nothing else of it.
siens=$(cd "$maison" && find . -ipath '*dorvane*' | sed 's|^\./||' | LC_ALL=C sort)
[[ $siens == ".config/dorvane"$'\n'".config/dorvane/dorvane.INI" ]] ||
    echec "Dorvane laisse dans le dossier personnel : $siens"
echo "reste à l'utilisateur : ~/.config/dorvane/dorvane.INI"
echo "paquet : tout va bien"
