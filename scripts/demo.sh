#!/usr/bin/env bash
# Sets everything up and plays the bundled demo game headless under its
# script, printing the story's log and state dumps.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_SETUP:-0}" != "1" ]; then scripts/setup.sh; fi
cmake -S . -B build-demo -G Ninja -DTALEON_BUILD_TESTS=OFF -DTALEON_BUILD_BENCH=OFF > /dev/null
cmake --build build-demo -j "$(nproc)" --target taleon
./build-demo/taleon run examples/demo --script examples/demo/demo.script
