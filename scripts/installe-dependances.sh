#!/usr/bin/env bash
# Installs from Debian's archive whatever the machine lacks of the groups asked for. Safe to run
# again: an up-to-date machine costs one dpkg query.
# Usage: installe-dependances.sh [GROUPE...]
#   construction  building the programs (make install)
#   paquet        building and checking their Debian package (make package, make reproductible)
#   execution     running them on a machine without a display (make run)
#   tests         every test (make test)
#   bench         the benchmarks (make bench)
#   kwin          KDE's window manager with its Breeze frame (make test-kwin)
#   plasma        KDE Plasma's panel and its system tray under KWin, on X11 and Wayland
#                 (make test-plasma)
#   panneaux      LXQt's and MATE's panels with their notification areas (make test-panneaux)
#   gnome         GNOME Shell with the AppIndicator extension (make test-gnome)
#   agenda        GNOME Calendar, which imports the exported holidays (make test-agenda)
# Without a group: construction, paquet, execution and tests.
set -euo pipefail

declare -A groupes=(
    [construction]="g++ make cmake pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
        libxcb1-dev dpkg-dev file"
    # dpkg-buildpackage and the package's build-time tests (debian/control's Build-Depends).
    [paquet]="build-essential debhelper desktop-file-utils python3 python3-icalendar appstream"
    # A virtual X server, a window manager and an XEmbed tray to show the window on, the tools
    # to drive and photograph it, and the compact dialog font the window is laid out for
    # (Arial metrics).
    [execution]="xvfb xauth openbox trayer xdotool x11-utils imagemagick dbus-x11
        fonts-dejavu-core fonts-liberation2"
    # Fuzzing of the parsers with clang's libFuzzer; desktop entries, the iCalendar export, a
    # StatusNotifierItem host and a screen reader's view (AT-SPI) on a private bus, which the
    # single-instance route's own bus tests need too; the Debian package's checks (lintian,
    # hardening-check from devscripts, autopkgtest); faketime, for the tray icon's turn of the
    # day across a midnight of its own; real dark and high-contrast desktop themes (a Qt
    # platform theme and a dark style), and through that platform theme a desktop font of the
    # user's choosing; the world's time zones, for the days of 23 and 25 hours and the zones
    # whose clocks change at midnight; MATE's window manager (a tall frame) and a Wayland
    # compositor with Qt's Wayland platform; sway with waybar, a Wayland desktop with a tray; the
    # Orca screen reader with its speech server and a French voice (espeak-ng), whose speech the
    # tests read from Orca's log; gdb, for where a program that hangs stands when a test fails.
    [tests]="clang libclang-rt-14-dev desktop-file-utils gdb
        python3-icalendar python3-dbus python3-gi at-spi2-core python3-pyatspi gir1.2-atspi-2.0
        dbus-daemon lintian appstream faketime tzdata devscripts autopkgtest
        qt6ct adwaita-qt6
        marco mate-settings-daemon-common weston qt6-wayland
        orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng python3-speechd
        gir1.2-wnck-3.0 gir1.2-gtk-3.0
        sway waybar"
    # KWin and its Breeze frame: some 140 packages of KDE, kept out of make test.
    [kwin]="kwin-x11 kwin-style-breeze"
    # KDE Plasma's own panel as the tray host, under KWin: plasmashell with its system tray and
    # kded5, which serves the StatusNotifierWatcher (plasma-workspace), and the desktop shell
    # whose layout gives a fresh profile a panel (plasma-desktop-data: the shell without
    # plasma-desktop's settings modules); the same Plasma on Wayland: KWin as the compositor
    # (with XWayland) and Qt 5's Wayland platform, which plasmashell runs on there. Some 360
    # packages, kept out of make test.
    [plasma]="kwin-x11 kwin-style-breeze plasma-workspace kded5 plasma-desktop-data
        kwin-wayland qtwayland5"
    # LXQt's panel (its statusnotifier plugin is a StatusNotifierWatcher and host of its own) and
    # MATE's panel, whose notification area is an applet of its own process, under marco; kept
    # out of make test.
    [panneaux]="lxqt-panel mate-panel marco mate-settings-daemon-common"
    # GNOME Shell (mutter) and the extension that gives it a StatusNotifierItem host; a few
    # hundred packages, kept out of make test.
    [gnome]="gnome-shell gnome-shell-extension-appindicator xwayland"
    # GNOME Calendar, the text/calendar application that xdg-open hands the export to, and
    # evolution-data-server, whose local calendar it imports into (only recommended by it).
    [agenda]="gnome-calendar evolution-data-server xdg-utils"
    # The programs Dorvane is measured against, and the tools that measure it.
    [bench]="gsimplecal yad python3-holidays libbenchmark-dev strace ltrace linux-perf valgrind
        fonts-noto"
)

demandes=("$@")
[ ${#demandes[@]} -gt 0 ] || demandes=(construction paquet execution tests)
paquets=()
for groupe in "${demandes[@]}"; do
    if [[ -z ${groupes[$groupe]+present} ]]; then
        echo "installe-dependances.sh : groupe inconnu « $groupe » (construction, paquet, execution, tests, bench, kwin, plasma, panneaux, gnome, agenda)" >&2
        exit 2
    fi
    read -r -d '' -a liste <<<"${groupes[$groupe]}" || true
    paquets+=("${liste[@]}")
done

manquants=()
for p in "${paquets[@]}"; do
    if ! dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed; then
        manquants+=("$p")
    fi
done
[ ${#manquants[@]} -eq 0 ] && exit 0

echo "Installation depuis l'archive Debian : ${manquants[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# Another apt-get at work on the machine holds the lock for a while: wait rather than fail.
"${sudo[@]}" apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${manquants[@]}"
