#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (no window manager), with Qt on X:
#   run_on_x.sh <command> [arguments...]
# Exits 77 (a skipped test) when there is no Xvfb.
set -uo pipefail
command -v Xvfb >/dev/null || { echo "run_on_x: no Xvfb, skipped" >&2; exit 77; }
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
server=$!
cleanup() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "run_on_x: the X server did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$scratch/display")
export QT_QPA_PLATFORM=xcb
"$@"
