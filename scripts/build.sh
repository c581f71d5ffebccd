#!/usr/bin/env bash
# Configures and builds the suite into build/ (build/bin is the program folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
gen=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" -o -f "$build/build.ninja" ] && gen=(-G Ninja)
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA:-}
cmake --build "$build" -j "$(nproc)"
