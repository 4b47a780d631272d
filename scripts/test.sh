#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test:
#   1. the full build (core, UI, application, and the picture sheets, built but not run) and all
#      tests, UI tests under Xvfb;
#   2. the core and its tests built with Clang, AddressSanitizer and UndefinedBehaviorSanitizer,
#      and every fuzz target replaying its seed corpus;
#   3. the threaded core tests (transport, simulated device, protocol) with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)
# The test programs run as shards side by side; they spend most of their time waiting for
# the simulated devices' replies and time-outs (about a third of a core each), so twice as many
# run as there are cores.
test_jobs=$((jobs * 2))
export CTEST_OUTPUT_ON_FAILURE=1
# Line tables are all the debug information the stack traces of a failure need.
config=(-G Ninja -DMAROVISTA_LINE_TABLES_ONLY=ON)

echo "== full build and tests"
cmake -S . -B build "${config[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$test_jobs"

echo "== core with Clang, AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets' corpus"
CC=clang CXX=clang++ cmake -S . -B build-asan "${config[@]}" -DCMAKE_BUILD_TYPE=Debug -DMAROVISTA_CORE_ONLY=ON \
      -DMAROVISTA_SANITIZE=address,undefined -DMAROVISTA_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$test_jobs"

echo "== threaded core tests with ThreadSanitizer"
# Only the files of these suites are built, and the core test entries run only them.
cmake -S . -B build-tsan "${config[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVISTA_CORE_ONLY=ON \
      -DMAROVISTA_SANITIZE=thread -DMAROVISTA_BUILD_BENCH=OFF \
      "-DMAROVISTA_TEST_FILTER=${MAROVISTA_TSAN_FILTER:-Bus*:Engine*:Transport*:SimDevice*:Protocol*:Startup*:ModelLoading*:ExportFunctions*:Tvb550*}"
cmake --build build-tsan -j "$jobs" --target marovista_core_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$test_jobs" -R '^core_tests'

echo "== all tests passed"
