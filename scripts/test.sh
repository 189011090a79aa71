#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test headless:
# a normal build, a build with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format"
# Every source and test file is as the repository's .clang-format lays it out.
git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
  xargs clang-format --dry-run --Werror

echo "== normal build"
bash scripts/build.sh build/release -DQUORVEL_WERROR=ON
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build"
bash scripts/build.sh build/asan -DQUORVEL_WERROR=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build/asan --output-on-failure -j "$jobs"

if ls fuzz/*_fuzzer.cpp >/dev/null 2>&1; then
  echo "== fuzzers (${FUZZ_SECONDS:-30} s each)"
  # Qt and the framework are configured for the help page fuzzer; only the fuzzers themselves are built.
  fuzzers=$(for f in fuzz/*_fuzzer.cpp; do basename "$f" .cpp; done)
  CXX=clang++ QUORVEL_TARGETS="$fuzzers" bash scripts/build.sh build/fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_APP=ON \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_WERROR=ON
  for f in fuzz/*_fuzzer.cpp; do
    name=$(basename "$f" .cpp)
    corpus=fuzz/corpus/${name%_fuzzer}
    work=build/fuzz/corpus-$name
    mkdir -p "$work"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    build/fuzz/"$name" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -timeout=5 "$work" 2>&1 | tail -n 3
  done
fi
echo "all tests passed"
