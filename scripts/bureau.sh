# shellcheck shell=bash disable=SC2034  # variables set here are read by the sourcing scripts
# A private virtual desktop for driving Dorvane from outside: an X server, its own D-Bus session,
# a window manager, an XEmbed tray host (or KDE Plasma's panel) and, if asked, the accessibility
# bus, all started by PID and ended by PID. The desktop tests drive it from Python
# (tests/desktop/harnais.py, through bureau_service); make run and make bench source it for the
# few helpers below.
#
#   source scripts/bureau.sh
#   bureau_demarre                  # ends everything by itself when the script exits
#   prepare_programme build/window/dorvane
#   bureau_lance "$PROGRAMME"; pid=$BUREAU_DERNIER_PID
#   attends_icone dorvane           # -> $ICONE
#   attends_fenetre dorvane         # -> $FENETRE
#
# Functions that wait or act end the script through `echec` with a message saying which step
# failed; plain look-ups print their answer and return non-zero when there is none.
# Bounds of waits are seconds; BUREAU_DELAI (default 60) is the default bound: a ceiling that
# only a broken program reaches, costing nothing when things work, as every wait is a poll.

[[ -n ${_BUREAU_CHARGE-} ]] && return 0
_BUREAU_CHARGE=1

BUREAU_DELAI=${BUREAU_DELAI:-60}
_BUREAU_ICI=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Every tool the desktop tests use, the ones they run themselves included; without one of them
# bureau_demarre ends the test as skipped (77). scripts/installe-dependances.sh installs them.
BUREAU_OUTILS=(Xvfb xauth mcookie xdpyinfo xdotool xwininfo xprop import convert dbus-daemon openbox trayer python3)
BUREAU_LANCEUR_ACCESSIBILITE=/usr/libexec/at-spi-bus-launcher
BUREAU_ACTIVITES=/usr/lib/$(uname -m)-linux-gnu/libexec/kactivitymanagerd
BUREAU_DOSSIER=""           # private folder: X authority, bus socket, logs, program copies
BUREAU_AFFICHAGE=""         # ":N"
BUREAU_PIDS=()              # every process started here, in start order
BUREAU_PID_XVFB=""
BUREAU_PID_BUS=""
BUREAU_PID_GESTIONNAIRE=""
BUREAU_PID_BARRE=""
BUREAU_DERNIER_PID=""
BUREAU_DERNIER_JOURNAL=""
BUREAU_CODE_SORTIE=""
_BUREAU_LANCEMENTS=0
_BUREAU_AVEC_GESTIONNAIRE=1
_BUREAU_SERVI=0
BUREAU_GESTIONNAIRE=(openbox)
_BUREAU_BUS_SYSTEME=0       # GNOME Shell will not start without a system bus
BUREAU_ADRESSE_BUS_SYSTEME=""
BUREAU_TABLEAU=trayer       # the tray host: trayer, plasma (plasmashell's panel), lxqt, mate
BUREAU_PID_KDED=""
BUREAU_APPLET_MATE=/usr/lib/mate-panel/notification-area-applet
BUREAU_PID_APPLET=""        # MATE's notification area, a process of its own beside the panel
# A desktop's own panel and services keep their files in a home of the desktop's.
_BUREAU_ENV_PANNEAU=()

# outils_ou_saut OUTIL... : ends the test as skipped (status 77) where a tool is missing.
outils_ou_saut()
{
    local outil
    for outil in "$@"; do
        if ! command -v "$outil" >/dev/null; then
            echo "outil absent : $outil ; test sauté (scripts/installe-dependances.sh l'installe)" >&2
            # Served: the harness hears the tool's name, to give it as the skip's reason.
            ((_BUREAU_SERVI)) && echo "saute $outil" >&3
            exit 77
        fi
    done
}

echec()
{
    printf 'ÉCHEC : %s\n' "$*" >&2
    exit 1
}

_bureau_note()
{
    printf 'bureau : %s\n' "$*" >&2
}

# attends_que DELAI MESSAGE COMMANDE... : polls COMMANDE (its standard output discarded) until
# it succeeds.
attends_que()
{
    local delai=$1 message=$2
    shift 2
    local fin=$((SECONDS + delai))
    until "$@" >/dev/null; do
        ((SECONDS < fin)) || echec "$message (après ${delai} s)"
        sleep 0.1
    done
}

# attends_valeur VARIABLE DELAI MESSAGE COMMANDE... : polls COMMANDE until it succeeds with a
# non-empty output, and stores that output in VARIABLE.
attends_valeur()
{
    local _variable=$1 _delai=$2 _message=$3
    shift 3
    local _fin=$((SECONDS + _delai)) _sortie
    while :; do
        if _sortie=$("$@" 2>/dev/null) && [[ -n $_sortie ]]; then
            printf -v "$_variable" '%s' "$_sortie"
            return 0
        fi
        ((SECONDS < _fin)) || echec "$_message (après ${_delai} s)"
        sleep 0.1
    done
}

processus_vivant()
{
    kill -0 "$1" 2>/dev/null
}

_bureau_oublie_pid()
{
    local pid=$1 reste=() p
    for p in "${BUREAU_PIDS[@]}"; do
        [[ $p == "$pid" ]] || reste+=("$p")
    done
    BUREAU_PIDS=("${reste[@]}")
}

# arrete_processus PID : TERM, then KILL if it is still there after BUREAU_DELAI s.
arrete_processus()
{
    local pid=$1 fin
    if processus_vivant "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        fin=$((SECONDS + BUREAU_DELAI))
        while processus_vivant "$pid" && ((SECONDS < fin)); do sleep 0.05; done
        if processus_vivant "$pid"; then
            _bureau_note "le processus $pid ne s'arrête pas : KILL"
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    wait "$pid" 2>/dev/null || true
    _bureau_oublie_pid "$pid"
}

# _bureau_demarre_processus NOM COMMANDE... : starts COMMANDE in the background with its output
# in NOM.log, records its PID.
_bureau_demarre_processus()
{
    local nom=$1
    shift
    "$@" >>"$BUREAU_DOSSIER/$nom.log" 2>&1 </dev/null &
    BUREAU_DERNIER_PID=$!
    BUREAU_PIDS+=("$BUREAU_DERNIER_PID")
}

# bureau_lance COMMANDE... : starts a program on the virtual desktop; its PID is left in
# BUREAU_DERNIER_PID, the file that collects its output in BUREAU_DERNIER_JOURNAL. It is ended
# with the desktop if it is still running.
bureau_lance()
{
    [[ -n $BUREAU_AFFICHAGE ]] || echec "bureau_lance avant bureau_demarre"
    local nom
    nom="$(basename "$1")-$((++_BUREAU_LANCEMENTS))"
    _bureau_demarre_processus "$nom" "$@"
    BUREAU_DERNIER_JOURNAL="$BUREAU_DOSSIER/$nom.log"
}

# attends_fin PID [DELAI] : waits until PID has exited; its exit code goes to BUREAU_CODE_SORTIE.
attends_fin()
{
    local pid=$1 delai=${2:-$BUREAU_DELAI}
    attends_que "$delai" "le processus $pid ne se termine pas" _bureau_termine "$pid"
    BUREAU_CODE_SORTIE=0
    wait "$pid" 2>/dev/null || BUREAU_CODE_SORTIE=$?
    _bureau_oublie_pid "$pid"
}

_bureau_termine()
{
    ! processus_vivant "$1"
}

# _bureau_pret PID NOM CONDITION... : CONDITION holds; a dead PID ends the wait at once.
_bureau_pret()
{
    local pid=$1 nom=$2
    shift 2
    "$@" && return 0
    processus_vivant "$pid" || echec "$nom s'est arrêté (journal : $(tail -n 3 "$BUREAU_DOSSIER/$nom.log" 2>/dev/null))"
    return 1
}

_bureau_xvfb()
{
    local essai n auth="$BUREAU_DOSSIER/Xauthority"
    : >"$auth"
    # -noreset: by default the server resets when its last client leaves, and a client that
    # connects meanwhile is refused. Random start spreads parallel test runs; the lock-file check and Xvfb's own refusal of a
    # display in use settle any remaining clash.
    n=$((100 + RANDOM % 400))
    for ((essai = 0; essai < 20; essai++, n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        xauth -q -f "$auth" add ":$n" . "$(mcookie)" || echec "xauth ne crée pas le cookie de :$n"
        _bureau_demarre_processus xvfb Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$auth"
        BUREAU_PID_XVFB=$BUREAU_DERNIER_PID
        export DISPLAY=":$n" XAUTHORITY="$auth"
        local fin=$((SECONDS + BUREAU_DELAI))
        while processus_vivant "$BUREAU_PID_XVFB" && ((SECONDS < fin)); do
            if xdpyinfo >/dev/null 2>&1; then
                BUREAU_AFFICHAGE=":$n"
                return 0
            fi
            sleep 0.05
        done
        arrete_processus "$BUREAU_PID_XVFB"
        BUREAU_PID_XVFB=""
    done
    echec "Xvfb ne démarre sur aucun affichage libre (journal : $(tail -n 3 "$BUREAU_DOSSIER/xvfb.log" 2>/dev/null))"
}

# Writes into FICHIER the configuration of a bus of ours of TYPE (session or system) listening
# on ADRESSE: no service directories, so nothing gets activated behind our back (an
# accessibility bus, for one) and outlives the desktop.
_bureau_conf_bus()
{
    cat >"$3" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# The desktop's session bus.
_bureau_bus()
{
    local conf="$BUREAU_DOSSIER/bus.conf" sortie
    _bureau_conf_bus session "unix:dir=$BUREAU_DOSSIER" "$conf"
    sortie=$(dbus-daemon --config-file="$conf" --fork --print-address=1 --print-pid=1 \
        2>>"$BUREAU_DOSSIER/bus.log") || echec "dbus-daemon ne démarre pas"
    BUREAU_PID_BUS=$(sed -n 2p <<<"$sortie")
    [[ $BUREAU_PID_BUS =~ ^[0-9]+$ ]] || echec "dbus-daemon n'a pas donné son PID : $sortie"
    BUREAU_PIDS+=("$BUREAU_PID_BUS")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$sortie")
}

# A system bus of our own, for the window manager alone: BUREAU_ADRESSE_BUS_SYSTEME.
_bureau_bus_systeme()
{
    local conf="$BUREAU_DOSSIER/bus-systeme.conf" sortie
    _bureau_conf_bus system "unix:path=$BUREAU_DOSSIER/bus-systeme" "$conf"
    sortie=$(dbus-daemon --config-file="$conf" --fork --print-address=1 --print-pid=1 \
        2>>"$BUREAU_DOSSIER/bus.log") || echec "le bus système privé ne démarre pas"
    BUREAU_PIDS+=("$(sed -n 2p <<<"$sortie")")
    BUREAU_ADRESSE_BUS_SYSTEME=$(sed -n 1p <<<"$sortie")
}

# GNOME Shell opens its overview as it starts, which takes the keys meant for the windows: it
# serves once the overview is closed.
_bureau_gnome_pret()
{
    local shell=(dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell)
    gestionnaire_pret || return 1
    "${shell[@]}" org.freedesktop.DBus.Properties.Set string:org.gnome.Shell \
        string:OverviewActive variant:boolean:false >/dev/null 2>&1 || return 1
    "${shell[@]}" org.freedesktop.DBus.Properties.Get string:org.gnome.Shell \
        string:OverviewActive 2>/dev/null | grep -q 'boolean false'
}

_bureau_kwin()
{
    # No GPU here: KWin's Qt Quick parts (its outline, its OSD) draw in software.
    export QT_QUICK_BACKEND=software
    BUREAU_GESTIONNAIRE=(kwin_x11 --replace)
}

gestionnaire_pret()
{
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]
}

# trayer keeps its window unmapped while no icon is docked, and creates it before it claims the
# tray selection: it serves once both are there.
barre_prete()
{
    xdotool search --classname '^trayer$' >/dev/null 2>&1 && python3 "$_BUREAU_ICI/fenetres.py" barre
}

_bureau_barre()
{
    case $BUREAU_TABLEAU in
    plasma) _bureau_panneau_plasma; return ;;
    lxqt) _bureau_panneau_lxqt; return ;;
    mate) _bureau_panneau_mate; return ;;
    esac
    local options=(--edge bottom --align right --widthtype request --height 24)
    ((_BUREAU_AVEC_GESTIONNAIRE)) || options+=(--SetDockType false)
    _bureau_demarre_processus trayer trayer "${options[@]}"
    BUREAU_PID_BARRE=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "trayer ne crée pas sa barre" _bureau_pret "$BUREAU_PID_BARRE" trayer barre_prete
}

# The services a Plasma session has from its start on, before the panel and whatever it starts:
# kded5 serves org.kde.StatusNotifierWatcher; plasmashell refuses to load its shell without the
# activity manager (which the bus would activate in a real session; ours activates nothing).
_bureau_services_plasma()
{
    _bureau_demarre_processus kded5 env "${_BUREAU_ENV_PANNEAU[@]}" kded5
    BUREAU_PID_KDED=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "kded5 ne sert pas org.kde.StatusNotifierWatcher" \
        _bureau_pret "$BUREAU_PID_KDED" kded5 nom_sur_le_bus org.kde.StatusNotifierWatcher
    _bureau_demarre_processus kactivitymanagerd env "${_BUREAU_ENV_PANNEAU[@]}" "$BUREAU_ACTIVITES"
    attends_que "$BUREAU_DELAI" "kactivitymanagerd ne sert pas org.kde.ActivityManager" \
        _bureau_pret "$BUREAU_DERNIER_PID" kactivitymanagerd nom_sur_le_bus org.kde.ActivityManager
}

# nom_sur_le_bus NOM : NOM has an owner on the session bus.
nom_sur_le_bus()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Plasma's panel serves once its system tray has registered as the watcher's host (under the
# name org.kde.StatusNotifierHost-PID) and the panel is on the screen.
_bureau_panneau_pret()
{
    nom_sur_le_bus "org.kde.StatusNotifierHost-$1" && python3 "$_BUREAU_ICI/fenetres.py" panneau plasmashell
}

# plasmashell from a fresh profile: the desktop layout of plasma-desktop's shell package gives
# it a panel along the bottom with the system tray.
_bureau_panneau_plasma()
{
    _bureau_demarre_processus plasmashell env "${_BUREAU_ENV_PANNEAU[@]}" plasmashell --no-respawn
    BUREAU_PID_BARRE=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "plasmashell ne montre pas son panneau avec sa zone de notification" \
        _bureau_pret "$BUREAU_PID_BARRE" plasmashell _bureau_panneau_pret "$BUREAU_PID_BARRE"
}

# LXQt's panel with one plugin, its notification area for StatusNotifierItems, which is at once
# the session's StatusNotifierWatcher and its host: no other service stands behind it. The
# profile is written afresh at each start, as lxqt-panel rewrites it when it ends.
_bureau_panneau_lxqt()
{
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'EOF'
[General]
__userfile__=true
panels=panel1

[panel1]
plugins=statusnotifier
position=Bottom
desktop=0

[statusnotifier]
alignment=Right
type=statusnotifier
EOF
    _bureau_demarre_processus lxqt-panel env "${_BUREAU_ENV_PANNEAU[@]}" lxqt-panel
    BUREAU_PID_BARRE=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "lxqt-panel ne montre pas son panneau avec sa zone de notification" \
        _bureau_pret "$BUREAU_PID_BARRE" lxqt-panel _bureau_panneau_lxqt_pret
}

_bureau_panneau_lxqt_pret()
{
    nom_sur_le_bus org.kde.StatusNotifierWatcher && python3 "$_BUREAU_ICI/fenetres.py" panneau lxqt-panel
}

# MATE's panel takes its layout from GSettings and runs each applet in a process of its own, which
# a session's bus starts on the panel's first call to the applet's factory. Ours activates
# nothing (and no dconf): the settings go to a key file the panel and the applet share, holding a
# panel along the bottom with the notification area alone, and the factory is started here, as
# the bus would. Without it the panel waits for an applet that never comes.
_bureau_panneau_mate()
{
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'EOF'
[org/mate/panel/general]
toplevel-id-list=['bas']
object-id-list=['zone']

[org/mate/panel/toplevels/bas]
orientation='bottom'
expand=true
size=24

[org/mate/panel/objects/zone]
object-type='applet'
applet-iid='NotificationAreaAppletFactory::NotificationArea'
toplevel-id='bas'
position=0
relative-to-edge='end'
locked=true
EOF
    _bureau_demarre_processus notification-area-applet env "${_BUREAU_ENV_PANNEAU[@]}" "$BUREAU_APPLET_MATE"
    BUREAU_PID_APPLET=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "la zone de notification de MATE ne sert pas sa fabrique sur le bus" \
        _bureau_pret "$BUREAU_PID_APPLET" notification-area-applet \
        nom_sur_le_bus org.mate.panel.applet.NotificationAreaAppletFactory
    _bureau_demarre_processus mate-panel env "${_BUREAU_ENV_PANNEAU[@]}" mate-panel
    BUREAU_PID_BARRE=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "mate-panel ne montre pas son panneau avec sa zone de notification" \
        _bureau_pret "$BUREAU_PID_BARRE" mate-panel _bureau_panneau_mate_pret
}

# The applet serves once it holds the tray selection, inside the panel on the screen.
_bureau_panneau_mate_pret()
{
    python3 "$_BUREAU_ICI/fenetres.py" barre && python3 "$_BUREAU_ICI/fenetres.py" panneau mate-panel
}

# arrete_barre : the tray host ends (MATE's panel with its notification area).
arrete_barre()
{
    [[ -z $BUREAU_PID_BARRE ]] || arrete_processus "$BUREAU_PID_BARRE"
    BUREAU_PID_BARRE=""
    [[ -z $BUREAU_PID_APPLET ]] || arrete_processus "$BUREAU_PID_APPLET"
    BUREAU_PID_APPLET=""
}

# bureau_demarre [--sans-bus] [--sans-gestionnaire] [--sans-barre] [--accessibilite]
#   --sans-bus            DBUS_SESSION_BUS_ADDRESS=disabled: instead of a private session bus
#   --sans-gestionnaire   no openbox (no frames; trayer then docks without a window type)
#   --sans-barre          no tray host
#   --gestionnaire=marco  MATE's window manager (a taller frame) instead of openbox
#   --gestionnaire=kwin   KDE's KWin (a title bar of 41 pixels, no side edges)
#   --gestionnaire=gnome  GNOME Shell's mutter (a title bar of 37 pixels), with a private system
#                         bus of its own
#   --tableau=plasma      KDE Plasma's panel (plasmashell, with kded5's StatusNotifierWatcher)
#                         as the tray host instead of trayer, under KWin unless told otherwise
#   --tableau=lxqt        LXQt's panel (lxqt-panel with its statusnotifier plugin, the watcher
#                         and host of StatusNotifierItems) instead of trayer, under openbox
#   --tableau=mate        MATE's panel with its notification area (an XEmbed tray) instead of
#                         trayer, under marco unless told otherwise
#   --accessibilite       the accessibility bus that a GNOME or KDE session starts for screen
#                         readers (AT-SPI), on the private session bus
# Sets DISPLAY, XAUTHORITY, the bus address, private XDG folders and QT_QPA_PLATFORM=xcb, and
# installs an EXIT trap that ends everything (a script with its own EXIT trap calls
# bureau_arrete itself).
# shellcheck disable=SC2120  # every option is optional
bureau_demarre()
{
    local bus=1 barre=1 accessibilite=0 option gestionnaire_choisi=0
    _BUREAU_AVEC_GESTIONNAIRE=1
    for option in "$@"; do
        [[ $option == --gestionnaire=* ]] && gestionnaire_choisi=1
        case $option in
        --sans-bus) bus=0 ;;
        --accessibilite) accessibilite=1 ;;
        --sans-gestionnaire) _BUREAU_AVEC_GESTIONNAIRE=0 ;;
        --sans-barre) barre=0 ;;
        --gestionnaire=openbox) BUREAU_GESTIONNAIRE=(openbox) ;;
        --gestionnaire=marco) BUREAU_GESTIONNAIRE=(marco --no-composite --replace) ;;
        --gestionnaire=kwin) _bureau_kwin ;;
        --gestionnaire=gnome)
            _BUREAU_BUS_SYSTEME=1
            BUREAU_GESTIONNAIRE=(gnome-shell --x11 --replace) ;;
        --tableau=plasma) BUREAU_TABLEAU=plasma ;;
        --tableau=lxqt) BUREAU_TABLEAU=lxqt ;;
        --tableau=mate) BUREAU_TABLEAU=mate ;;
        *) echec "bureau_demarre : option inconnue $option" ;;
        esac
    done
    [[ -z $BUREAU_DOSSIER ]] || echec "bureau_demarre : un bureau tourne déjà ($BUREAU_AFFICHAGE)"
    if [[ $BUREAU_TABLEAU == plasma ]]; then
        # Plasma runs under KWin; its panel needs the session bus for everything it shows.
        ((gestionnaire_choisi)) || _bureau_kwin
        ((bus)) || echec "bureau_demarre : --tableau=plasma demande le bus de session"
        outils_ou_saut kded5 plasmashell "$BUREAU_ACTIVITES"
    fi
    if [[ $BUREAU_TABLEAU == lxqt ]]; then
        ((bus)) || echec "bureau_demarre : --tableau=lxqt demande le bus de session"
        outils_ou_saut lxqt-panel
    fi
    if [[ $BUREAU_TABLEAU == mate ]]; then
        ((gestionnaire_choisi)) || BUREAU_GESTIONNAIRE=(marco --no-composite --replace)
        ((bus)) || echec "bureau_demarre : --tableau=mate demande le bus de session"
        outils_ou_saut mate-panel "$BUREAU_APPLET_MATE"
    fi
    outils_ou_saut "${BUREAU_OUTILS[@]}"
    ((!accessibilite)) || outils_ou_saut "$BUREAU_LANCEUR_ACCESSIBILITE"
    outils_ou_saut "${BUREAU_GESTIONNAIRE[0]}"

    BUREAU_DOSSIER=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-bureau.XXXXXX") || echec "mktemp"
    trap 'bureau_arrete' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM

    # Nothing of the caller's session may leak in: another display, a session manager, a
    # settings folder, a Wayland compositor.
    unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORMTHEME DESKTOP_SESSION XDG_CURRENT_DESKTOP \
        KDE_FULL_SESSION KDE_SESSION_VERSION
    mkdir -m 700 "$BUREAU_DOSSIER/run" "$BUREAU_DOSSIER/config" "$BUREAU_DOSSIER/cache" "$BUREAU_DOSSIER/data"
    export XDG_RUNTIME_DIR="$BUREAU_DOSSIER/run" XDG_CONFIG_HOME="$BUREAU_DOSSIER/config"
    export XDG_CACHE_HOME="$BUREAU_DOSSIER/cache" XDG_DATA_HOME="$BUREAU_DOSSIER/data"
    export QT_QPA_PLATFORM=xcb

    if [[ $BUREAU_TABLEAU != trayer ]]; then
        mkdir -m 700 "$BUREAU_DOSSIER/home"
        _BUREAU_ENV_PANNEAU=(HOME="$BUREAU_DOSSIER/home")
    fi
    [[ $BUREAU_TABLEAU == mate ]] && _BUREAU_ENV_PANNEAU+=(GSETTINGS_BACKEND=keyfile)
    if [[ $BUREAU_TABLEAU == plasma ]]; then
        # What a Plasma session tells every program it starts: kded5 loads its session modules,
        # the StatusNotifierWatcher among them, only then, and Qt takes KDE's settings.
        export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE
    fi

    _bureau_xvfb
    if ((bus)); then
        _bureau_bus
    else
        export DBUS_SESSION_BUS_ADDRESS=disabled:
    fi
    if ((_BUREAU_AVEC_GESTIONNAIRE)); then
        local devant=()
        if ((_BUREAU_BUS_SYSTEME)); then
            _bureau_bus_systeme
            # The shell's settings in memory: the private session bus activates no dconf.
            devant=(env "DBUS_SYSTEM_BUS_ADDRESS=$BUREAU_ADRESSE_BUS_SYSTEME" GSETTINGS_BACKEND=memory)
        fi
        _bureau_demarre_processus "${BUREAU_GESTIONNAIRE[0]}" "${devant[@]}" "${BUREAU_GESTIONNAIRE[@]}"
        BUREAU_PID_GESTIONNAIRE=$BUREAU_DERNIER_PID
        local pret=gestionnaire_pret
        ((_BUREAU_BUS_SYSTEME)) && pret=_bureau_gnome_pret
        attends_que "$BUREAU_DELAI" "${BUREAU_GESTIONNAIRE[0]} ne prend pas l'écran $BUREAU_AFFICHAGE" \
            _bureau_pret "$BUREAU_PID_GESTIONNAIRE" "${BUREAU_GESTIONNAIRE[0]}" "$pret"
    fi
    if ((accessibilite)); then
        ((bus)) || echec "bureau_demarre : --accessibilite demande le bus de session"
        _bureau_accessibilite
        # Qt Quick builds its accessible tree only for a reader known at its start: the panel's
        # buttons are then read as a screen reader reads them.
        _BUREAU_ENV_PANNEAU+=(QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
    fi
    [[ $BUREAU_TABLEAU == plasma ]] && _bureau_services_plasma
    ((barre)) && _bureau_barre
    _bureau_note "bureau prêt sur $BUREAU_AFFICHAGE ($BUREAU_DOSSIER)"
}

_bureau_bus_accessibilite_pret()
{
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null
}

# The launcher answers org.a11y.Bus on the session bus and runs the accessibility bus and its
# registry; they end with it. It keeps the screen reader switch in GSettings: in memory here,
# as the private session has no dconf.
_bureau_accessibilite()
{
    _bureau_demarre_processus at-spi env GSETTINGS_BACKEND=memory "$BUREAU_LANCEUR_ACCESSIBILITE" --launch-immediately
    attends_que "$BUREAU_DELAI" "le bus d'accessibilité ne démarre pas" \
        _bureau_pret "$BUREAU_DERNIER_PID" at-spi _bureau_bus_accessibilite_pret
}

# bureau_arrete : ends every process started here, last started first, and removes the private
# folder. On a failing exit it first shows the end of each log.
bureau_arrete()
{
    local code=$? i
    [[ -n $BUREAU_DOSSIER ]] || return 0
    if ((code != 0)); then
        local journal
        for journal in "$BUREAU_DOSSIER"/*.log; do
            [[ -s $journal ]] || continue
            printf -- '--- %s (fin)\n' "$(basename "$journal")" >&2
            tail -n 15 "$journal" >&2
        done
    fi
    for ((i = ${#BUREAU_PIDS[@]} - 1; i >= 0; i--)); do
        arrete_processus "${BUREAU_PIDS[i]}"
    done
    rm -rf "$BUREAU_DOSSIER"
    BUREAU_DOSSIER="" BUREAU_AFFICHAGE=""
    BUREAU_PID_XVFB="" BUREAU_PID_BUS="" BUREAU_PID_GESTIONNAIRE="" BUREAU_PID_BARRE=""
    BUREAU_PID_KDED="" BUREAU_PID_APPLET=""
    return 0
}

# redemarre_barre : ends the tray host and starts a new one. Docked icons get new window ids:
# look them up again afterwards.
redemarre_barre()
{
    [[ -n $BUREAU_PID_BARRE ]] || echec "redemarre_barre : pas de barre en marche"
    arrete_barre
    attends_que "$BUREAU_DELAI" "l'ancienne barre reste affichée" _bureau_sans_barre
    _bureau_barre
}

_bureau_sans_barre()
{
    case $BUREAU_TABLEAU in
    plasma | lxqt | mate)
        ! python3 "$_BUREAU_ICI/fenetres.py" panneau "$(_bureau_classe_panneau)"
        return
        ;;
    esac
    ! xdotool search --classname '^trayer$' >/dev/null 2>&1 && ! python3 "$_BUREAU_ICI/fenetres.py" barre
}

_bureau_classe_panneau()
{
    case $BUREAU_TABLEAU in
    plasma) echo plasmashell ;;
    lxqt) echo lxqt-panel ;;
    mate) echo mate-panel ;;
    esac
}

# prepare_programme BINAIRE : copies BINAIRE into a fresh folder of its own, so that the settings
# file it keeps beside itself starts absent; sets PROGRAMME (the copy) and DOSSIER_PROGRAMME.
# The folder goes with the desktop: read what the program wrote there before bureau_arrete.
prepare_programme()
{
    local binaire=$1
    [[ -x $binaire ]] || echec "programme introuvable ou non exécutable : $binaire"
    [[ -n $BUREAU_DOSSIER ]] || echec "prepare_programme avant bureau_demarre"
    DOSSIER_PROGRAMME=$(mktemp -d "$BUREAU_DOSSIER/programme.XXXXXX") || echec "mktemp"
    PROGRAMME="$DOSSIER_PROGRAMME/$(basename "$binaire")"
    cp "$binaire" "$PROGRAMME" || echec "copie de $binaire impossible"
}

# --- Look-ups: print the answer, return non-zero when there is none -------------------------

# geometrie WID : "x y largeur hauteur" of the window itself, frame left out. (xdotool's own
# getwindowgeometry counts a window manager's frame twice.)
geometrie()
{
    local infos x y l h
    infos=$(xwininfo -id "$1" 2>/dev/null) || return 1
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$infos")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$infos")
    l=$(sed -n 's/^ *Width: *//p' <<<"$infos")
    h=$(sed -n 's/^ *Height: *//p' <<<"$infos")
    [[ -n $x && -n $y && -n $l && -n $h ]] || return 1
    echo "$x $y $l $h"
}

# icone_barre NOM : the docked tray icon of the program NOM (its window class), as the desktop
# tests find it: one look-up of the icon, in fenetres.py.
icone_barre()
{
    python3 "$_BUREAU_ICI/fenetres.py" icone "$1" 2>/dev/null
}

# fenetre_programme NOM [TITRE] : the top-level window of class NOM whose title matches the
# regular expression TITRE (default ^Dorvane$), mapped or not.
fenetre_programme()
{
    local nom=$1 titre=${2:-^Dorvane\$} w c
    local -A de_la_classe=()
    for c in $(xdotool search --class "^$nom\$" 2>/dev/null); do de_la_classe[$c]=1; done
    for w in $(xdotool search --name "$titre" 2>/dev/null); do
        if [[ -n ${de_la_classe[$w]-} ]]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# menu_ouvert NOM : the open popup menu of program NOM (fenetres.py).
menu_ouvert()
{
    python3 "$_BUREAU_ICI/fenetres.py" menu "$1" 2>/dev/null
}

# etat_carte WID : IsViewable, IsUnMapped or IsUnviewable.
etat_carte()
{
    xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: *//p' | grep .
}

# --- Waits: set a variable or end the script with a message ---------------------------------

# attends_icone NOM [DELAI] : waits for the tray icon of NOM to dock; sets ICONE.
attends_icone()
{
    attends_valeur ICONE "${2:-$BUREAU_DELAI}" "l'icône de $1 n'apparaît pas dans la barre" icone_barre "$1"
}

# attends_fenetre NOM [DELAI] [TITRE] : waits for the window of NOM to exist; sets FENETRE.
attends_fenetre()
{
    attends_valeur FENETRE "${2:-$BUREAU_DELAI}" "la fenêtre ${3:-Dorvane} de $1 n'existe pas" \
        fenetre_programme "$1" "${3:-^Dorvane\$}"
}

# attends_etat_carte WID ETAT [DELAI] : waits until the map state of WID is ETAT.
attends_etat_carte()
{
    attends_que "${3:-$BUREAU_DELAI}" "la fenêtre $1 n'atteint pas l'état $2 (elle est $(etat_carte "$1" || echo détruite))" \
        _bureau_etat_est "$1" "$2"
}

_bureau_etat_est()
{
    [[ $(etat_carte "$1") == "$2" ]]
}

# --- Mouse and keyboard ---------------------------------------------------------------------

# centre WID : "x y" of the middle of the window.
centre()
{
    local x y l h
    read -r x y l h < <(geometrie "$1") || return 1
    echo "$((x + l / 2)) $((y + h / 2))"
}

_bureau_centre_ou_echec()
{
    local position
    position=$(centre "$1") || echec "la fenêtre $1 n'existe plus"
    read -r x y <<<"$position"
}

# clic_droit WID : a right click in the middle of WID, after the moment a hand takes between
# reaching it and pressing (a press in the very instant the pointer arrives is now and then lost).
clic_droit()
{
    local x y
    _bureau_centre_ou_echec "$1"
    xdotool mousemove "$x" "$y" || echec "xdotool mousemove vers $1"
    sleep 0.15
    xdotool click 3 || echec "clic droit sur $1"
}

# capture_ecran FICHIER : the whole screen as a picture (PNG by the file's extension).
capture_ecran()
{
    import -window root "$1" 2>>"$BUREAU_DOSSIER/import.log" || echec "capture d'écran vers $1 impossible"
}

# --- Serving another program ----------------------------------------------------------------
# bash bureau.sh --service [OPTION...] brings the desktop up (options of bureau_demarre), writes
# its environment to DOSSIER/environnement (NUL-separated, as env -0 does) and answers
# "pret DOSSIER" on its standard output; then it runs one command per line of its standard input
# and answers each with "ok PID_XVFB PID_BUS PID_GESTIONNAIRE PID_BARRE" ("-" for none). A failed
# command ends the service with its message on standard error; the end of standard input ends the
# desktop. tests/desktop/harnais.py drives it so.
#   pids                      the answer alone
#   tous                      "ok" then every PID started here
#   redemarre_barre           a new tray host in place of the old one
#   arrete_barre / lance_barre
#   arrete_gestionnaire       openbox ends
#   lance_gestionnaire        a new openbox
#   remplace_gestionnaire     a new openbox --replace, the old one gone
#   tue_serveur               the X server killed (SIGKILL)

_bureau_reponse()
{
    echo "ok ${BUREAU_PID_XVFB:--} ${BUREAU_PID_BUS:--} ${BUREAU_PID_GESTIONNAIRE:--} ${BUREAU_PID_BARRE:--}"
}

_bureau_lance_gestionnaire()
{
    _bureau_demarre_processus openbox openbox "$@"
    BUREAU_PID_GESTIONNAIRE=$BUREAU_DERNIER_PID
}

bureau_service()
{
    exec 3>&1 1>&2
    _BUREAU_SERVI=1
    bureau_demarre "$@"
    env -0 >"$BUREAU_DOSSIER/environnement"
    echo "pret $BUREAU_DOSSIER" >&3
    local commande ancien
    while read -r commande; do
        case $commande in
        pids) ;;
        tous)
            echo "ok ${BUREAU_PIDS[*]}" >&3
            continue
            ;;
        redemarre_barre) redemarre_barre ;;
        arrete_barre) arrete_barre ;;
        lance_barre) _bureau_barre ;;
        arrete_gestionnaire)
            arrete_processus "$BUREAU_PID_GESTIONNAIRE"
            BUREAU_PID_GESTIONNAIRE=""
            ;;
        lance_gestionnaire) _bureau_lance_gestionnaire ;;
        remplace_gestionnaire)
            ancien=$BUREAU_PID_GESTIONNAIRE
            _bureau_lance_gestionnaire --replace
            attends_que "$BUREAU_DELAI" "l'ancien gestionnaire ne cède pas la place" _bureau_termine "$ancien"
            arrete_processus "$ancien"
            ;;
        tue_serveur)
            # Forgotten as a job first, or the shell reports the kill on the test's output.
            disown "$BUREAU_PID_XVFB" 2>/dev/null || true
            kill -KILL "$BUREAU_PID_XVFB" 2>/dev/null || true
            attends_que "$BUREAU_DELAI" "le serveur X survit à SIGKILL" _bureau_termine "$BUREAU_PID_XVFB"
            arrete_processus "$BUREAU_PID_XVFB"
            BUREAU_PID_XVFB=""
            ;;
        *) echec "bureau_service : commande inconnue $commande" ;;
        esac
        _bureau_reponse >&3
    done
}

if [[ ${BASH_SOURCE[0]} == "$0" && ${1-} == --service ]]; then
    shift
    bureau_service "$@"
fi
