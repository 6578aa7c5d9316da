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
  python3 python3-pil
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
  # apt's and dpkg's progress (hundreds of lines) goes to a log that is shown only on failure.
  export DEBIAN_FRONTEND=noninteractive
  log="$(mktemp "${TMPDIR:-/tmp}/morvane-setup.XXXXXX")"
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  if ! { "${sudo_cmd[@]}" apt-get update -qq && \
         "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "setup: the package installation failed (whole log: $log)" >&2
    exit 1
  fi
  rm -f "$log"
fi
echo "setup: all packages present"
