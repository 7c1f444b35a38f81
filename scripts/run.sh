#!/usr/bin/env bash
# Sets up what is missing, builds the configurator and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release --target tessera cfg2093 Ethernet_Update
exec build/release/bin/tessera "$@"
