#!/usr/bin/env bash
# Installs a build into a scratch prefix and starts the installed program on a virtual X server:
# the program alone under bin, its data under share/quorvel, and Help > Guide opens the help viewer
# on the installed Help.   check_install.sh <build folder> [picture.png of the screen with the Help]
set -euo pipefail
build=$(realpath "$1")
picture=${2:-}
scratch=$(mktemp -d)
pids=()
cleanup() {
  # The program first, then its X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/quorvel" ] || fail "no program at bin/quorvel"
[ "$(ls "$prefix/bin")" = quorvel ] || fail "bin holds more than the program: $(ls "$prefix/bin")"
[ -f "$prefix/share/quorvel/caution.png" ] || fail "no caution picture under share/quorvel"
[ -f "$prefix/share/quorvel/Help/introduction.html" ] || fail "no Help under share/quorvel"
data=$(cd "$prefix/share/quorvel" && LC_ALL=C ls -A | tr '\n' ' ')
[ "$data" = "Help caution.png " ] || fail "share/quorvel holds more than the caution picture and the Help: $data"

# A virtual X server on a free display (it writes the number it took), no window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "the X server did not start"
export DISPLAY=:$(cat "$scratch/display")

# The installed program with fresh preferences, from another folder than its own.
mkdir -p "$scratch/config"
(cd "$scratch" && XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=xcb exec "$prefix/bin/quorvel") &
pids+=($!)
model=$(timeout 30 xdotool search --sync --onlyvisible --name '^Model Table$' | head -n 1) ||
  fail "the program's model window did not show"

# Help > Guide from the keyboard: Alt+H opens the Help menu, G its Guide entry.
xdotool windowfocus --sync "$model"
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key g
help=$(timeout 30 xdotool search --sync --onlyvisible --name 'Help$' | head -n 1) ||
  fail "Help > Guide did not open the help viewer"
title=$(xdotool getwindowname "$help")
[ "$title" = "Quorvel (JMXV) Help" ] || fail "a window other than the help viewer came: $title"
sleep 1
[ -z "$picture" ] || import -window root "$picture"
echo "check_install: installed under $prefix, the program started and its Help opened"
