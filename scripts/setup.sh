#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Run as root (or with sudo) on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "scripts/setup.sh: run it as root (or install sudo): it installs Debian packages with apt-get" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config git ca-certificates \
  nlohmann-json3-dev libfmt-dev libcli11-dev libsqlite3-dev libsimdjson-dev libxxhash-dev \
  libsndfile1-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
  libfreetype-dev libharfbuzz-dev libunibreak-dev libpng-dev \
  libncurses-dev libchafa-dev libglib2.0-dev libespeak-ng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  sox fonts-dejavu-core fonts-noto-cjk \
  xvfb xauth xdotool x11-apps tmux imagemagick
# Node and npm for the editor grammar's test (its tokenizer comes from npm);
# a machine that has them from elsewhere keeps its own.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
