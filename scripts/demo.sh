#!/usr/bin/env bash
# Sets everything up and plays the bundled demo game: in a window when there
# is a display, else in this terminal, else (no terminal either, as in CI)
# it renders the demo's scenes to PNG pictures and says where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SKIP_SETUP:-0}" != "1" ]; then scripts/setup.sh; fi
cmake -S . -B build-demo -G Ninja -DTALEON_BUILD_TESTS=OFF -DTALEON_BUILD_BENCH=OFF > /dev/null
cmake --build build-demo -j "$(nproc)" --target taleon
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./build-demo/taleon play --window examples/demo
elif [ -t 0 ] && [ -t 1 ]; then
    exec ./build-demo/taleon play --terminal examples/demo
else
    out="${TMPDIR:-/tmp}/taleon-demo-shots"
    ./build-demo/taleon render examples/demo --script examples/demo/dawn.script --out "$out" \
        --store "$out/store.sqlite" > "$out.log"
    echo "No display and no terminal here: the demo's scenes are rendered as PNG pictures in $out:"
    ls "$out"/*.png
fi
