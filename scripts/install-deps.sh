#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test.
# Idempotent: does nothing when all packages are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libxml2-dev libmuparser-dev libdxflib-dev libcollada-dom-dev
  libbullet-dev libboost-graph-dev libcminpack-dev libglut-dev libgl-dev libglu1-mesa-dev
  libemf-dev libcurl4-openssl-dev qhull-bin nlohmann-json3-dev libfmt-dev
  libpng-dev libjpeg-dev libcairo2-dev
  libwxgtk3.2-dev wx3.2-i18n xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  libx11-dev libxtst-dev libgtk-3-dev
  clang libclang-rt-14-dev
  man-db desktop-file-utils appstream shared-mime-info
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
