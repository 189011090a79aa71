#!/usr/bin/env bash
# Sets up the machine, builds Quorvel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build/release
exec build/release/quorvel "$@"
