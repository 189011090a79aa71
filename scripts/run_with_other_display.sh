#!/usr/bin/env bash
# Runs a Qt program on the X server that $DISPLAY names, given to it with -display, while $DISPLAY names a
# second X server of its own, as for a user who starts the program on another display than the default:
#   run_on_x.sh run_with_other_display.sh <program> [arguments...]
set -uo pipefail
shown=${DISPLAY:?run_with_other_display: no X display to show the program on}
program=$1
shift
exec bash "$(dirname "$0")/run_on_x.sh" "$program" -display "$shown" "$@"
