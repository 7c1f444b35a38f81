#!/usr/bin/env bash
# The program installed as a desktop program: `cmake --install` into a temporary prefix, the
# installed files, the menu entry, the installed configurator creating its per-user folder,
# and a portable copy keeping its own folder.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tessera bin/cfg2093 share/applications/tessera-cfg2093.desktop \
         share/icons/hicolor/scalable/apps/tessera-cfg2093.svg \
         share/icons/hicolor/48x48/apps/tessera-cfg2093.png \
         share/icons/hicolor/256x256/apps/tessera-cfg2093.png \
         share/man/man1/cfg2093.1.gz; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -d "$prefix/share/tessera-cfg2093/LANGUAGE" ] || fail "the shared LANGUAGE folder is not installed"
for f in English.lng Deutsch.lng English.bmp Deutsch.bmp DefaultFlag.bmp; do
    [ -f "$prefix/share/tessera-cfg2093/LANGUAGE/$f" ] || fail "LANGUAGE/$f is not installed"
done
[ ! -e "$prefix/bin/Ethernet_Update" ] || fail "the stand-in updater must not be installed"
desktop-file-validate "$prefix/share/applications/tessera-cfg2093.desktop"
man -l "$prefix/share/man/man1/cfg2093.1.gz" >/dev/null 2>&1 || fail "the manual page does not format"

version=$("$prefix/bin/cfg2093" --version)
[ "$version" = "cfg2093 1.003" ] || fail "installed cfg2093 --version says '$version'"

# Waits until the file exists, for the program started in the background.
wait_for() {
    for _ in $(seq 300); do [ -e "$1" ] && return 0; sleep 0.1; done
    return 1
}

# The installed configurator, no TESSERA_HOME: a per-user folder filled with the shipped files.
home=$work/home
mkdir -p "$home"
env -u TESSERA_HOME -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$prefix/bin/tessera" &
pids+=($!)
user_folder=$home/.local/share/tessera-cfg2093
wait_for "$user_folder/PROJECTS" || fail "the installed program did not create $user_folder"
for sub in PROJECTS MASTER LANGUAGE; do [ -d "$user_folder/$sub" ] || fail "$sub missing"; done
for shipped in "$prefix"/share/tessera-cfg2093/LANGUAGE/*; do
    [ -e "$shipped" ] || continue
    name=$(basename "$shipped")
    wait_for "$user_folder/LANGUAGE/$name" || fail "$name was not copied into the per-user folder"
    cmp -s "$shipped" "$user_folder/LANGUAGE/$name" || fail "$name differs from the shipped file"
done
[ ! -e "$prefix/bin/PROJECTS" ] || fail "the installed program wrote beside its executable"

# A portable copy (no share folder beside it) keeps its own folder.
portable=$work/portable
mkdir -p "$portable" "$work/home2"
cp "$build/bin/tessera" "$portable/"
env -u TESSERA_HOME -u XDG_DATA_HOME HOME="$work/home2" QT_QPA_PLATFORM=offscreen "$portable/tessera" &
pids+=($!)
wait_for "$portable/PROJECTS" || fail "the portable copy did not create its own PROJECTS"
[ ! -e "$work/home2/.local/share/tessera-cfg2093" ] || fail "the portable copy made a per-user folder"
echo "install test passed"
