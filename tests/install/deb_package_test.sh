#!/usr/bin/env bash
# The Debian package: built with cpack from the build folder, its contents and its fields.
#
#   deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(ls "$work"/*.deb)
echo "built $(basename "$deb")"
dpkg-deb -c "$deb" | tee "$work/contents"
for f in ./usr/bin/tessera ./usr/bin/cfg2093 ./usr/share/applications/tessera-cfg2093.desktop \
         ./usr/share/icons/hicolor/scalable/apps/tessera-cfg2093.svg ./usr/share/man/man1/cfg2093.1.gz \
         ./usr/share/doc/tessera-cfg2093/copyright ./usr/share/doc/tessera-cfg2093/changelog.gz \
         ./usr/share/tessera-cfg2093/LANGUAGE/ ./usr/share/tessera-cfg2093/LANGUAGE/English.lng \
         ./usr/share/tessera-cfg2093/LANGUAGE/Deutsch.lng ./usr/share/tessera-cfg2093/LANGUAGE/DefaultFlag.bmp; do
    grep -q " $f\$" "$work/contents" || fail "$f is not in the package"
done
grep -q "Ethernet_Update" "$work/contents" && fail "the stand-in updater is in the package"
[ "$(dpkg-deb -f "$deb" Version)" = "1.003" ] || fail "version is $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case $depends in *libqt6widgets6*) ;; *) fail "the dependencies do not name Qt's widgets library" ;; esac
# The packaged command-line tool runs from the unpacked package and names its version.
dpkg-deb -x "$deb" "$work/root"
version=$(TESSERA_HOME="$work/home" "$work/root/usr/bin/cfg2093" --version) || fail "the packaged cfg2093 does not run"
case $version in *1.003*) ;; *) fail "the packaged cfg2093 says '$version'" ;; esac
# Programs ship without debug information; the manual page is compressed.
for f in usr/bin/tessera usr/bin/cfg2093; do
    file -L "$work/root/$f" | grep -q ", stripped" || fail "$f is not stripped: $(file -L "$work/root/$f")"
done
grep -q " ./usr/share/man/man1/cfg2093.1\$" "$work/contents" && fail "the manual page is not compressed"
gzip -t "$work/root/usr/share/man/man1/cfg2093.1.gz" || fail "the manual page is not a gzip file"
# lintian, when this machine has it, finds no error in the package.
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1 || true
    cat "$work/lintian"
    grep -q "^E: " "$work/lintian" && fail "lintian reports errors"
else
    echo "lintian is not installed: its check is left out"
fi
echo "package test passed"
