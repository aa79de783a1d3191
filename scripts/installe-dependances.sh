#!/usr/bin/env bash
# Installs from Debian's archive whatever the build, the program and its tests need and the
# machine lacks. Safe to run again: an up-to-date machine costs one dpkg query.
# With the argument "bench" it adds what the benchmarks need (make bench).
set -euo pipefail

paquets=(
  # build
  g++ make cmake pkg-config qt6-base-dev qt6-svg-dev libqt6svg6 libgl-dev
  # desktop tests: a virtual X server, a window manager, an XEmbed tray and the tools to drive them
  xvfb xauth openbox trayer xdotool x11-utils imagemagick dbus-x11 fonts-dejavu-core
  # the compact dialog font the window is laid out for (Arial metrics)
  fonts-liberation2
  # fuzzing of the parsers (make test-fuzz): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # integration tests (desktop entries, the iCalendar export, a StatusNotifierItem host) and
  # the desktop flows, which read the program's windows as a screen reader does (AT-SPI)
  desktop-file-utils python3-icalendar python3-dbus python3-gi at-spi2-core python3-pyatspi
  gir1.2-atspi-2.0
  # the tray icon's turn of the day, run across a midnight of its own
  faketime
)
# make bench: the programs Dorvane is measured against, and the tools that measure it
if [[ ${1-} == bench ]]; then
  paquets+=(gsimplecal yad python3-holidays libbenchmark-dev libxcb1-dev strace ltrace linux-perf)
fi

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
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"
