#!/usr/bin/env bash
# Installs the Debian packages one build of the project needs to build and test, and nothing more.
#
#   scripts/install-deps.sh            the full build: the program with its windows, tested under a
#                                      virtual display (make test)
#   scripts/install-deps.sh headless   the headless build (-DTOVRA_BUILD_GUI=OFF): the unattended
#                                      program for servers and clusters, no window library
#   scripts/install-deps.sh fuzz       the fuzzing build (make fuzz): the headless build with clang
#
# Idempotent: does nothing when all packages are present.
set -euo pipefail

BUILD="${1:-full}"

# Every build: the tools (lld links the test programs), the libraries of the unattended program, its tests and benchmarks, and
# what the tests of an installed copy read it with (the manual page rendered by man).
COMMON=(
  build-essential cmake ninja-build pkg-config python3 ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libxml2-dev libmuparser-dev libdxflib-dev libcollada-dom-dev
  libbullet-dev libboost-graph-dev libcminpack-dev
  libemf-dev libcurl4-openssl-dev qhull-bin nlohmann-json3-dev libfmt-dev
  libpng-dev libjpeg-dev libcairo2-dev libxlsxwriter-dev
  man-db
)
# The window layer and its tests under a virtual display; the validators of the desktop's files
# that the installation adds (menu entry, software catalogue, file type).
WINDOWS=(
  libwxgtk3.2-dev wx3.2-i18n libglut-dev libgl-dev libglu1-mesa-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  libx11-dev libxtst-dev libgtk-3-dev
  desktop-file-utils appstream shared-mime-info
)
# libFuzzer and the sanitizers come with clang.
FUZZ=(clang libclang-rt-14-dev)

case "$BUILD" in
  full) PACKAGES=("${COMMON[@]}" "${WINDOWS[@]}") ;;
  headless) PACKAGES=("${COMMON[@]}") ;;
  fuzz) PACKAGES=("${COMMON[@]}" "${FUZZ[@]}") ;;
  *)
    echo "install-deps: unknown build \"$BUILD\" (full, headless or fuzz)" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages of the $BUILD build present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "install-deps: installing for the $BUILD build: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
