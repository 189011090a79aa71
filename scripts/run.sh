#!/usr/bin/env bash
# Sets up the machine, builds the program (not its tests or benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
QUORVEL_TARGETS=quorvel bash scripts/build.sh build/release
exec build/release/quorvel "$@"
