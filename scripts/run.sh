#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on the bundled sample mod.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
build="${BUILD_DIR:-$root/build/run}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target tarvel
export BUNDLE_DIR="${BUNDLE_DIR:-$root/bundle}"
exec "$build/app/tarvel" "$@"
