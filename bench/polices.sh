# shellcheck shell=bash disable=SC2034  # POLICES_* are read by the sourcing scripts
# The two font settings Dorvane is measured in, as fontconfig sees them:
#   dejavu  a fontconfig file that names DejaVu alone, as on a minimal desktop;
#   noto    the machine's fonts with the Noto set that every Plasma desktop has (about 2,600
#           faces): fonts-noto installed (scripts/installe-dependances.sh bench), or, on a
#           machine where it must not be installed, the packages unpacked into a folder named
#           by BENCH_NOTO (for p in fonts-noto-core ...; do dpkg -x "$p.deb" "$BENCH_NOTO"; done).
#
#   source bench/polices.sh
#   polices_prepare DOSSIER     # writes the fontconfig files there
#   polices_choisit dejavu      # exports FONTCONFIG_FILE (or unsets it) for what runs next
POLICES_REGLAGES=(dejavu noto)
_POLICES_DOSSIER=""

polices_prepare()
{
    _POLICES_DOSSIER=$1
    mkdir -p "$_POLICES_DOSSIER"
    cat >"$_POLICES_DOSSIER/dejavu.conf" <<FIN
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$_POLICES_DOSSIER/cache-dejavu</cachedir>
</fontconfig>
FIN
    if [[ -n ${BENCH_NOTO-} ]]; then
        cat >"$_POLICES_DOSSIER/noto.conf" <<FIN
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$BENCH_NOTO/usr/share/fonts</dir>
  <include ignore_missing="yes">$BENCH_NOTO/etc/fonts/conf.d</include>
  <cachedir>$_POLICES_DOSSIER/cache-noto</cachedir>
</fontconfig>
FIN
    fi
}

# polices_disponibles REGLAGE : whether the setting can be measured on this machine.
polices_disponibles()
{
    case $1 in
    dejavu) [[ -d /usr/share/fonts/truetype/dejavu ]] ;;
    noto) [[ -n ${BENCH_NOTO-} ]] || dpkg-query -W -f='${db:Status-Status}' fonts-noto-core 2>/dev/null | grep -qx installed ;;
    *) return 1 ;;
    esac
}

polices_choisit()
{
    case $1 in
    dejavu) export FONTCONFIG_FILE=$_POLICES_DOSSIER/dejavu.conf ;;
    noto)
        if [[ -n ${BENCH_NOTO-} ]]; then
            export FONTCONFIG_FILE=$_POLICES_DOSSIER/noto.conf
        else
            unset FONTCONFIG_FILE
        fi ;;
    esac
}

# polices_nombre : the font faces fontconfig lists in the chosen setting.
polices_nombre()
{
    fc-list : file index | wc -l
}
