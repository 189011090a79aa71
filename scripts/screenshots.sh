#!/usr/bin/env bash
# Makes pictures of the windows for people to look at: builds the window tests, runs them
# headless with QUORVEL_SCREENSHOTS naming the folder, and leaves the pictures (PNG, and the
# printed pages as PDF) there.   screenshots.sh [folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
targets=""
for d in tests/app/*/; do
  targets+="app_$(basename "$d")_tests "
done
QUORVEL_TARGETS="$targets" bash scripts/build.sh build/release
mkdir -p "$out"
export QUORVEL_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts/truetype
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"
for t in $targets; do
  build/release/tests/"$t" --gtest_brief=1 >/dev/null || echo "$t: some tests failed"
done
echo "pictures in $out"
