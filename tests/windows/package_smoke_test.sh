#!/usr/bin/env bash
# Unpacks the Windows ZIP into a fresh Wine prefix's world and runs what a user runs first:
# cfg2093.exe --version, --help and a build whose banks must equal the Linux build's.
#   package_smoke_test.sh WINDOWS_BUILD_DIR LINUX_CFG2093
set -euo pipefail
build=$(cd "$1" && pwd) linux=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(tessera VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip=$build/tessera-cfg2093-$version-win64.zip
[ -f "$zip" ] || { echo "no package $zip"; exit 1; }

work=$build/package-smoke
rm -rf "$work"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$work/unpacked/tessera-cfg2093-$version-win64
fail() { echo "package: $*"; exit 1; }
for f in cfg2093.exe README-Windows.txt LANGUAGE/English.lng LANGUAGE/Deutsch.lng; do
  [ -f "$top/$f" ] || fail "$f is missing"
done
[ -z "$(find "$top" -iname 'Ethernet_Update*' -o -iname 'test_*')" ] || fail "the stand-in updater or a test is shipped"
# Linked statically: nothing but Windows' own libraries is needed beside it.
objdump=x86_64-w64-mingw32-objdump
foreign=$("$objdump" -p "$top/cfg2093.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
          grep -viE '^(kernel32|msvcrt|advapi32|user32|ws2_32|iphlpapi|shell32|ole32|api-ms-win-.*)\.dll$' || true)
[ -z "$foreign" ] || fail "cfg2093.exe needs libraries that are not shipped: $foreign"

# A prefix that has never seen the build tree.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
wine=wine wineserver=wineserver
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
export WINESERVER=$wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT
exe="$top/cfg2093.exe"

got=$("$wine" "$exe" --version | tr -d '\r')
[ "$got" = "cfg2093 $version" ] || fail "--version said \"$got\""
help=$("$wine" "$exe" --help | tr -d '\r')
grep -q "Not in this build.*check-update broker-test" <<<"$help" || fail "--help does not name the commands this build lacks"

project="$work/Projekt Ä"
mkdir -p "$project" "$work/linux"
cp "$root/fuzz/corpus/fuzz_pargen_file/station_tls.xml" "$project/ParGen.xml"
cp "$root/fuzz/corpus/fuzz_topic_file/system_written.xml" "$project/MQTT_Set_Topic.xml"
cp "$project"/*.xml "$work/linux/"
"$wine" "$exe" build "Z:$(printf '%s' "$project" | tr / '\\')"
"$linux" build "$work/linux"
cmp "$project/bin/bank1.bin" "$work/linux/bin/bank1.bin"
cmp "$project/bin/bank2.bin" "$work/linux/bin/bank2.bin"
echo "package $(basename "$zip"): unpacked, started and built in a fresh Wine prefix"
