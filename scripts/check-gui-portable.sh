#!/usr/bin/env bash
# Fails when the configurator's GUI code includes a POSIX-only header: the GUI is built on
# Windows too, so system calls belong in the core's platform files (*_posix.cpp beside a
# *_windows.cpp), never in a dialog.
#   check-gui-portable.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
places=()
for p in src/*/gui src/shell src/widgets; do
  [ -e "$p" ] && places+=("$p")
done
[ ${#places[@]} -gt 0 ] || { echo "no GUI sources found under $root/src"; exit 1; }
posix='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](unistd|fcntl|poll|pwd|grp|dirent|dlfcn|termios|spawn|pthread|semaphore|syslog|libgen|netdb|signal|sys/[a-z_]+|arpa/[a-z_]+|netinet/[a-z_]+)\.h[>"]'
if found=$(grep -rnIE "$posix" "${places[@]}"); then
  echo "POSIX-only headers in GUI code (move the call into a core unit with a Windows part):"
  echo "$found"
  exit 1
fi
echo "GUI code is free of POSIX-only headers (${places[*]})"
