#!/usr/bin/env bash
# Fuzzes every reader for a while (not part of the test command, which only replays the seeds):
#   scripts/fuzz.sh [seconds per target, default 240] [target name ...]
# Builds the core with Clang, AddressSanitizer, UndefinedBehaviorSanitizer and coverage
# instrumentation in build-fuzz, writes the seed corpus, then runs each target on a copy of
# it. New crashes land in build-fuzz/crashes/<target>/; keep a reproducer as a test.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-240}
shift || true

scripts/deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVISTA_CORE_ONLY=ON \
      -DMAROVISTA_SANITIZE=address,undefined -DMAROVISTA_FUZZ_COVERAGE=ON -DMAROVISTA_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)"
ctest --test-dir build-fuzz -R fuzz_seeds

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*Fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

for target in "${targets[@]}"; do
  echo "== $target for ${seconds} s"
  mkdir -p "build-fuzz/work/$target" "build-fuzz/crashes/$target"
  cp -n build-fuzz/fuzz-corpus/"$target"/* "build-fuzz/work/$target/" 2>/dev/null || true
  "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="build-fuzz/crashes/$target/" "build-fuzz/work/$target"
done
