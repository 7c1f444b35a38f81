#!/usr/bin/env bash
# The Windows lane: cross-builds the core, cfg2093.exe, Ethernet_Update.exe and the core tests
# with Debian's MinGW-w64 compilers, runs the tests under Wine, compares cfg2093.exe's device
# images with the Linux build's byte for byte, and builds and smoke-tests the ZIP package in a
# fresh Wine prefix. Called by scripts/test.sh after the Linux release build (whose cfg2093 is
# the reference); scripts/setup-deps.sh has installed the compilers, Wine and a deb-src entry.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
root=$PWD
linux_cfg2093=$root/build/release/bin/cfg2093
[ -x "$linux_cfg2093" ] || { echo "build the Linux release tree first (build/release/bin/cfg2093)"; exit 1; }

echo "== Windows: pugixml from Debian's source package"
deps=$root/build/deps
if ! ls "$deps"/pugixml-*/src/pugixml.cpp >/dev/null 2>&1; then
  mkdir -p "$deps"
  (cd "$deps" && apt-get source -qq pugixml)
fi
pugixml=$(dirname "$(dirname "$(ls "$deps"/pugixml-*/src/pugixml.cpp | head -n 1)")")

echo "== Windows: cross build (MinGW-w64, warnings as errors)"
cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DTESSERA_WERROR=ON -DTESSERA_GUI=OFF -DTESSERA_BENCH=OFF \
      -DTESSERA_PUGIXML_SOURCE_DIR="$pugixml" -DTESSERA_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build/windows -j "$jobs"

# build/windows/wine-run runs a program in the build tree's prefix; the same settings here
# keep one Wine server up for the whole lane and make the prefix before tests start side by side.
wine_run=$root/build/windows/wine-run
export WINEPREFIX=$root/build/windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
wineserver=wineserver
[ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64
"$wine_run" cmd /c exit >/dev/null 2>&1 || true
"$wineserver" -p || true  # already up after the first start: that is what is wanted
trap '"$wineserver" -k 2>/dev/null || true' EXIT

echo "== Windows: core and tool tests under Wine"
ctest --test-dir build/windows --output-on-failure -j "$jobs"

echo "== Windows: cfg2093.exe build against the Linux build, byte for byte"
tests/windows/compare_builds.sh "$linux_cfg2093" "$wine_run" "$root/build/windows/bin/cfg2093.exe" \
  "$root/build/windows/compare"

echo "== Windows: the ZIP package in a fresh Wine prefix"
(cd build/windows && cpack -G ZIP >/dev/null)
tests/windows/package_smoke_test.sh "$root/build/windows" "$linux_cfg2093"

echo "== Windows lane passed"
