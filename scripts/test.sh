#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the full suite, the Windows
# lane (cross build under Wine), the core suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of each fuzzer.
# Every tree is built with warnings as errors: the release tree with GCC, the sanitizer tree
# (everything: core, tools, tests and dialogs) and the fuzz tree with Clang.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
jobs=$(nproc)

echo "== release build: all tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSERA_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== Windows lane: the core and cfg2093 cross-built with MinGW-w64, tested under Wine"
scripts/test-windows.sh

echo "== core, tools and offscreen dialog tests under AddressSanitizer + UndefinedBehaviorSanitizer"
# The dialog tests run on Qt's offscreen platform (set per test). Qt itself is not instrumented
# and keeps memory until the process ends, so leaks are checked in the core and tools tests
# only; memory errors and undefined behaviour everywhere. The install and package tests are
# the release tree's.
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSERA_GUI=ON \
      -DTESSERA_BENCH=OFF -DTESSERA_SANITIZE=ON -DTESSERA_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -E '^(gui_|e2e_|install$|deb_package$)'
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -R '^(gui_|e2e_)'

echo "== fuzz targets (libFuzzer, short runs over the seed corpora)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTESSERA_GUI=OFF -DTESSERA_BENCH=OFF -DTESSERA_TESTS=OFF -DTESSERA_TOOLS=OFF -DTESSERA_FUZZ=ON \
      -DTESSERA_WERROR=ON
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"

echo "== all tests passed"
