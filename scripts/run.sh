#!/usr/bin/env bash
# Sets up, builds and starts a program of the suite on the demo program folder
# (rubrica unless another is named). Uses a virtual display when there is none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-rubrica}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exe="${BUILD_DIR:-$root/build}/bin/$program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$exe"
fi
exec "$exe"
