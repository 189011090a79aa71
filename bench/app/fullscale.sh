#!/usr/bin/env bash
# Runs the full-scale window benchmarks under a virtual X server (as users run the program) and
# offscreen, each benchmark in a program of its own so that the memory it reports is its own, and
# prints for each its longest turn (processor time and wall time), the most pages met for the first
# time in a turn, and the resident memory in MB (VmRSS) before the program starts (the benchmark
# program's and Qt's own), with everything loaded and after the interaction, and the most held so far
# (VmHWM) at those two times.
#
#   bench/app/fullscale.sh build/release/bench/app_bench
#   PLATFORMS=xcb FILTER=Resize RUNS=3 bench/app/fullscale.sh build/release/bench/app_bench
#
# PLATFORMS (default "xcb offscreen"), FILTER (a part of the benchmarks' names, default all of
# them) and RUNS (runs of each, default 1; the platforms take turns, run by run). Needs xvfb-run
# and python3.
set -euo pipefail
bench=$1
platforms=${PLATFORMS:-xcb offscreen}
runs=${RUNS:-1}
names=$("$bench" --benchmark_list_tests --benchmark_filter="FullScale_.*${FILTER:-}" |
  sed 's|/.*||' | grep -v -e Snapshots -e Files -e Hold | sort -u)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-36s %-9s %9s %9s %9s %9s %9s %9s %9s %9s\n' benchmark platform turn_ms wall_ms faults \
  rss_start rss_load hwm_load rss_after hwm_after
for name in $names; do
  for ((run = 1; run <= runs; ++run)); do
    for platform in $platforms; do
      args=(--benchmark_filter="^$name(/|\$)" --benchmark_out="$out/run.json" --benchmark_out_format=json)
      if [ "$platform" = xcb ]; then
        QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1920x1200x24' "$bench" "${args[@]}" >"$out/log" 2>&1 || true
      else
        QT_QPA_PLATFORM="$platform" "$bench" "${args[@]}" >"$out/log" 2>&1 || true
      fi
      python3 - "$out/run.json" "$name" "$platform" <<'EOF'
import json, sys
path, name, platform = sys.argv[1:]
try:
    runs = json.load(open(path))["benchmarks"]
except (OSError, ValueError, KeyError):
    runs = []
if not runs:
    print(f"{name:36} {platform:9} (no result)")
for r in runs:
    if r.get("error_occurred"):
        print(f"{name:36} {platform:9} error: {r.get('error_message', '')}")
        continue
    keys = ["longest_turn_ms", "longest_turn_wall_ms", "most_page_faults_in_a_turn", "rss_start_mb", "rss_loaded_mb", "hwm_loaded_mb",
            "rss_after_mb", "hwm_after_mb"]
    cells = " ".join(f"{r[k]:9.1f}" if k in r else f"{'-':>9}" for k in keys)
    print(f"{name:36} {platform:9} {cells}")
EOF
    done
  done
done
