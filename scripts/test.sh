#!/usr/bin/env bash
# Sets everything up and passes the tests: installs the packages, builds,
# runs the test suite, then builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the suite again.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-$(nproc)}"
if [ "${SKIP_SETUP:-0}" != "1" ]; then scripts/setup.sh; fi

echo "== build"
cmake -S . -B build -G Ninja -DTALEON_BUILD_TESTS=ON -DTALEON_BUILD_BENCH=ON > /dev/null
cmake --build build -j "$JOBS"
echo "== tests"
(cd build && ctest -j "$JOBS" --output-on-failure)

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALEON_SANITIZE=ON -DTALEON_BUILD_TESTS=ON -DTALEON_BUILD_BENCH=OFF > /dev/null
cmake --build build-asan -j "$JOBS"
echo "== tests under the sanitizers"
# intercept_tls_get_addr=0: the leak checker's walk of dynamically loaded
# libraries' thread-local blocks can take a wrong range for one on this glibc
# and crash at exit (a known fault of the sanitizer runtime, not of a test);
# their blocks go unscanned, every other root is scanned as before.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$JOBS" --output-on-failure)
