#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test of the suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
CMAKE_EXTRA="-DSUITE_WERROR=ON ${CMAKE_EXTRA:-}" "$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
