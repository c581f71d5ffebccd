#!/usr/bin/env bash
# Builds the Debian package build-package/ruzuzavidev_<version>_amd64.deb: a
# Release build of the programs and the demo data (not the tests), packed by
# CPack with the dependencies computed from the binaries, then checked by
# lintian when it is installed.
#
#   scripts/package.sh          build the package
#   scripts/package.sh --test   build it, then install it into a scratch
#                               folder and start every program from there
#
# Install it with:  sudo apt install ./build-package/ruzuzavidev_*_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
test=0
if [ "${1:-}" = --test ]; then test=1; shift; fi
build=${PACKAGE_BUILD_DIR:-$root/build-package}

"$root/scripts/setup.sh"

gen=()
command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" -o -f "$build/build.ninja" ] && gen=(-G Ninja)
# A fresh folder gets a Release build. PACKAGE_BUILD_DIR=build packs the
# build the tests use (optimised too, with its debugging symbols stripped
# from the package), which saves a second compile, as in CI.
type=()
[ -f "$build/CMakeCache.txt" ] || type=(-DCMAKE_BUILD_TYPE=Release)
cmake -S "$root" -B "$build" "${gen[@]}" "${type[@]}" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON ${CMAKE_EXTRA:-}
programs=$(sed -n 's/^set(SUITE_PROGRAMS \(.*\))$/\1/p' "$root/packaging/CMakeLists.txt")
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $programs demo_data package_changelog
rm -f "$build"/ruzuzavidev_*.deb
# CPack makes the folders of the package with the umask: a strict one would
# leave /usr/share and the rest private to root.
(umask 022 && cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ruzuzavidev_*_amd64.deb)
echo "package: $deb"

if command -v lintian >/dev/null; then
  # Errors fail the build; warnings are listed.
  lintian --tag-display-limit 0 "$deb" || { echo "lintian found errors" >&2; exit 1; }
else
  echo "lintian is not installed: the package was not checked"
fi

if [ $test = 1 ]; then
  "$root/tests/package/test_package.sh" "$deb"
fi
