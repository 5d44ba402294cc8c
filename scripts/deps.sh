#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest
  libcli11-dev libblkid-dev libssl-dev
  qt6-base-dev fonts-dejavu-core
  libfftw3-dev libpng-dev libfreetype-dev qt6-multimedia-dev
  dosfstools mtools
  python3 sox libxml2-utils
  xvfb xauth
)
"$(dirname "$0")/install-packages.sh" "${packages[@]}"
