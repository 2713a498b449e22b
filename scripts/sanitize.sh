#!/usr/bin/env bash
# Runs the tests under sanitizers, in build folders of their own; any report fails the run.
#   scripts/sanitize.sh          unit and end-to-end tests, Debug, AddressSanitizer and
#                                UndefinedBehaviorSanitizer (build-asan/)
#   scripts/sanitize.sh thread   the unit tests that work on one processor or editor from two
#                                threads, ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

case "${1:-address}" in
    address)
        cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DK407_SANITIZE=address,undefined > /dev/null
        cmake --build build-asan -j "$jobs" --target k407_unit_tests k407_e2e_tests
        export UBSAN_OPTIONS="print_stacktrace=1"
        export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt"
        ctest --test-dir build-asan --output-on-failure -j "$jobs"
        ;;
    thread)
        cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK407_SANITIZE=thread > /dev/null
        cmake --build build-tsan -j "$jobs" --target k407_unit_tests
        TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/k407_unit_tests \
            --gtest_filter='LatencyReport.*:EngineReset.*:PeakHolder.*:RandomSource.*:AtomicRandom.*:EditorWindowTest.*:MainPanelTest.*'
        ;;
    *)
        echo "usage: scripts/sanitize.sh [address|thread]" >&2
        exit 2
        ;;
esac
