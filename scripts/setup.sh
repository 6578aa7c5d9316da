#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Morvane need.
# Safe to run more than once; needs root (or sudo) on Debian 12.
#   bash scripts/setup.sh            the packages above (what CI installs)
#   bash scripts/setup.sh --peers    also the peer programs the side-by-side benchmarks run
#                                    (bench/opencv-side-by-side.sh)
set -euo pipefail

peers=0
for arg in "$@"; do
  case "$arg" in
    --peers) peers=1 ;;
    *) echo "usage: bash scripts/setup.sh [--peers]" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang llvm libclang-rt-14-dev lld
  juce-modules-source
  libtiff-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libsqlite3-dev libpugixml-dev
  libfreetype-dev libfontconfig1-dev
  libx11-dev libxtst-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev
  libasound2-dev libgl-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox fonts-dejavu-core time
)

if [ "$peers" -eq 1 ]; then
  packages+=(python3 python3-opencv)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
echo "setup: all packages present"
