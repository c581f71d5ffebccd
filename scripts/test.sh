#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test of the suite.
#
# --sanitize: builds into build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, and runs the same tests there; any
# sanitizer report (memory error, leak, undefined behaviour) fails its test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
elif [ $# -gt 0 ]; then
  echo "usage: scripts/test.sh [--sanitize]" >&2
  exit 1
fi
"$root/scripts/setup.sh"
if [ $sanitize = 1 ]; then
  export BUILD_DIR=${BUILD_DIR:-$root/build-asan}
  CMAKE_EXTRA="-DSUITE_SANITIZE=ON ${CMAKE_EXTRA:-}"
  export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:${LSAN_OPTIONS:-}"
fi
CMAKE_EXTRA="-DSUITE_WERROR=ON ${CMAKE_EXTRA:-}" "$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
