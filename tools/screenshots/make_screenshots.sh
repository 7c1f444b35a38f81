#!/usr/bin/env bash
# Takes the user guide's screenshots of the real configurator under a virtual X server.
# Each part of the guide has its own script here, shoot_<area>.sh; this driver starts Xvfb
# once, gives every script a fresh program folder, and runs them in name order.
#
#   tools/screenshots/make_screenshots.sh [build-folder]      (default build/release)
#
# The scripts write PNG files into docs/images/. They never reach a real device: every
# address they type is on loopback.
set -euo pipefail
cd "$(dirname "$0")/../.."
export TESSERA_BUILD=${1:-build/release}
export TESSERA_SHOTS_OUT=$PWD/docs/images
mkdir -p "$TESSERA_SHOTS_OUT"

display=:93
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

for script in tools/screenshots/shoot_*.sh; do
    [ -e "$script" ] || continue
    home=$(mktemp -d)
    echo "== $script"
    TESSERA_HOME=$home bash "$script"
    rm -rf "$home"
done
