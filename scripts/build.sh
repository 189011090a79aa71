#!/usr/bin/env bash
# Configures and builds one flavour of Quorvel: build.sh <folder> [extra cmake options...]
# QUORVEL_TARGETS (names separated by blanks) builds only those targets instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${QUORVEL_TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
