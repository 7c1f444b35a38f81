#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and this machine lacks.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libgl-dev
  libpugixml-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2
  dpkg-dev desktop-file-utils file man-db python3 lintian
  libmosquitto-dev mosquitto libssl-dev openssl
  g++-mingw-w64-x86-64-posix wine64 googletest
)

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows build takes pugixml from Debian's source package: apt needs a deb-src entry for
# the Debian archive this machine installs from. One is added beside each deb entry of it
# (one-line or deb822 form) when apt cannot fetch sources yet.
if ! apt-get source --print-uris -qq pugixml >/dev/null 2>&1; then
  entries=$(
    { grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
      { grep -E 'debian\.org|/debian' || true; } | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /'
  )
  stanzas=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*(^|[ ])deb([ ]|\n|$)/ && /(^|\n)URIs:[^\n]*debian/ {
             gsub(/(^|\n)#[^\n]*/, "");
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
  )
  echo "Adding deb-src entries for Debian's archive (the Windows build fetches pugixml's sources)"
  [ -n "$entries" ] && printf '%s\n' "$entries" | "${as_root[@]}" tee /etc/apt/sources.list.d/tessera-deb-src.list >/dev/null
  [ -n "$stanzas" ] && printf '%s\n' "$stanzas" | "${as_root[@]}" tee /etc/apt/sources.list.d/tessera-deb-src.sources >/dev/null
  "${as_root[@]}" apt-get update -qq
fi
