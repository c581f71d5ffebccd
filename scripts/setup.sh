#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests use.
# Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-webengine-dev qt6-webengine-dev-tools
  qt6-multimedia-dev
  libgl-dev libxkbcommon-dev
  libmpg123-dev libzip-dev libpugixml-dev libsodium-dev
  fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth
  # Qt's own Russian texts: standard dialogs, buttons, context menus
  qt6-translations-l10n
  # scripts/fuzz.sh: clang, libFuzzer with the sanitizer runtimes, llvm-symbolizer
  clang libclang-rt-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
