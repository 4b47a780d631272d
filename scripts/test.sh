#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test:
#   1. the full build (core, UI, application, and the picture sheets, built but not run) and all
#      tests, UI tests under Xvfb;
#   2. the threaded core tests (transport, simulated device, protocol, the picture decode's
#      thread) with ThreadSanitizer;
#   3. the core and its tests built with Clang, AddressSanitizer and UndefinedBehaviorSanitizer,
#      and every fuzz target replaying its seed corpus.
# The tests of a build run while the next build compiles (see below); each stage's test output
# is shown once all have ended, and the command fails if any stage failed.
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

echo "== configuring the three builds"
# The test programs' own files at -O0: they compile in about two thirds of the time, and the code
# they test keeps the release build's optimisation.
cmake -S . -B build "${config[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVISTA_TEST_OPTIMIZE=-O0
# The sanitizer builds are configured beside the full build's first compiles (configuring is
# mostly one process waiting on files); their output is shown before each is built.
configure_logs=$(mktemp -d)
# The sanitizer builds split the core tests into 16 entries: a few of their tests run a minute or
# more under the sanitizers, and smaller entries keep the others from queueing behind them.
# The model maths at -O1: at -O0 the tests that run a model took two fifths of the stage's tests.
CC=clang CXX=clang++ cmake -S . -B build-asan "${config[@]}" -DCMAKE_BUILD_TYPE=Debug -DMAROVISTA_CORE_ONLY=ON \
      -DMAROVISTA_SANITIZE=address,undefined -DMAROVISTA_BUILD_BENCH=OFF -DMAROVISTA_TEST_SHARDS=16 \
      -DMAROVISTA_MATHS_OPTIMIZE=-O1 > "$configure_logs/asan.log" 2>&1 &
configure_asan=$!
# Only the files of these suites are built, and the core test entries run only them. -O1, the
# usual level for ThreadSanitizer, compiles the framework in two thirds of the time -O2 takes;
# the tests' own files, which mostly wait on the code they test, at -O0 as in the full build.
tsan_flags="-O1 -g -DNDEBUG"
cmake -S . -B build-tsan "${config[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVISTA_CORE_ONLY=ON \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$tsan_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$tsan_flags" \
      -DMAROVISTA_TEST_OPTIMIZE=-O0 \
      -DMAROVISTA_SANITIZE=thread -DMAROVISTA_BUILD_BENCH=OFF -DMAROVISTA_TEST_SHARDS=16 \
      "-DMAROVISTA_TEST_FILTER=${MAROVISTA_TSAN_FILTER:-Bus*:Engine*:Transport*:SimDevice*:Protocol*:Startup*:ModelLoading*:ExportFunctions*:Tvb550*:BackgroundJob*}" \
      > "$configure_logs/tsan.log" 2>&1 &
configure_tsan=$!

# configured NAME PID: shows a background configuration's output; stops if it failed.
configured()
{
    local status=0
    wait "$2" || status=$?
    cat "$configure_logs/$1.log"
    if [ "$status" -ne 0 ]; then
        echo "== configuring build-$1 failed"
        exit 1
    fi
}

# Each stage's tests start as soon as its build is done and run in the background while the next
# build compiles at a lower priority: the tests leave most of the processor idle while they wait,
# and the compiler takes what they leave. Their output goes to a log, shown at the end.
logs=$(mktemp -d)
stage_pids=()
stop_stages()
{
    for pid in "${stage_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
}
trap stop_stages EXIT
trap 'exit 130' INT TERM

# run_stage NAME COMMAND...: runs the command in its own process group, its output in the log,
# once the tests of the stage before have ended: only builds overlap tests, never two stages'
# tests (with a warm compiler cache the builds end at once, and all stages' tests together
# overload the machine).
run_stage()
{
    local name=$1 previous=
    shift
    [ ${#stage_pids[@]} -eq 0 ] || previous=${stage_pids[-1]}
    setsid -w bash -c 'while [ -n "$0" ] && kill -0 "$0" 2>/dev/null; do sleep 1; done; exec "$@"' \
        "$previous" "$@" > "$logs/$name.log" 2>&1 &
    stage_pids+=("$!")
    eval "pid_$name=$!"
}

echo "== full build"
cmake --build build -j "$jobs"
run_stage full ctest --test-dir build -j "$test_jobs"

# The ThreadSanitizer stage comes before the AddressSanitizer one: its tests wait on timers
# and leave half the processor to the build beside them, while the AddressSanitizer tests keep
# both cores busy when they run last.
echo "== ThreadSanitizer build of the threaded core tests"
configured tsan "$configure_tsan"
nice -n 10 cmake --build build-tsan -j "$jobs" --target marovista_core_tests
run_stage tsan env "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$test_jobs" -R '^core_tests'

echo "== sanitizer build: the core with Clang, AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets"
configured asan "$configure_asan"
nice -n 10 cmake --build build-asan -j "$jobs"
run_stage asan env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$test_jobs"
rm -rf "$configure_logs"

failed=()
for stage in full tsan asan; do
    case $stage in
        full) echo "== full build's tests" ;;
        asan) echo "== core tests and fuzz targets' corpus with AddressSanitizer and UndefinedBehaviorSanitizer" ;;
        tsan) echo "== threaded core tests with ThreadSanitizer" ;;
    esac
    pid_var=pid_$stage
    status=0
    wait "${!pid_var}" || status=$?
    cat "$logs/$stage.log"
    [ "$status" -eq 0 ] || failed+=("$stage")
done
stage_pids=()
rm -rf "$logs"

if [ ${#failed[@]} -gt 0 ]; then
    echo "== tests failed in: ${failed[*]}"
    exit 1
fi
echo "== all tests passed"
