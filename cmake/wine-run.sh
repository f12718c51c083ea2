#!/bin/sh
# Runs a program of the Windows build under wine: wine-run.sh PREFIX PROGRAM [ARGUMENTS...].
# The wine prefix (wine's C: drive and registry) is PREFIX, inside the build folder; it is made
# on the first run, once even when several tests start together. Wine stays quiet: no debug
# channels, no window or dialog (no display), no offer to install Mono or Gecko.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
ready="$prefix/.terravex-ready"
if [ ! -f "$ready" ]; then
  mkdir -p "$prefix"
  flock "$prefix/.terravex-prepare" sh -c \
    '[ -f "$1" ] || { wineboot --init >/dev/null 2>&1 && touch "$1"; }' sh "$ready"
fi
exec wine "$@"
