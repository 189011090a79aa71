#!/usr/bin/python3
"""Times programs from their start to their first window mapped on the X server.

Each program is started RUNS times, the programs taking turns, each run with a fresh HOME (no
preferences, no caches of its own). A run's time is from just before the program is started to the
MapNotify of its first top-level window; the program is then ended. Beside it stands the processor
time the program has used by then (all its threads), which a busy machine disturbs far less. Prints
every run and, per program, the medians and the ratio of each median to the first program's.

Run it on an X server of its own, with no window manager, for example:
    xvfb-run -a -s '-screen 0 1920x1200x24' scripts/startup_time.py --runs 11 \\
        build/release/bench/bare_window build/release/quorvel
Needs python3-xlib (a Debian package).
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display


def cpu_seconds(pid):
    """The processor time the process's threads have used so far."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def first_map(d, root, command, timeout):
    """Starts command and returns the seconds until its first top-level window is mapped, and the
    processor time it had used by then."""
    home = tempfile.mkdtemp(prefix="startup-home-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, QT_QPA_PLATFORM="xcb")
    # Events left from the run before are not this run's.
    while d.pending_events():
        d.next_event()
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = None
    try:
        while mapped is None and time.monotonic() - start < timeout:
            if not d.pending_events():
                select.select([d.fileno()], [], [], 0.05)
            while d.pending_events():
                e = d.next_event()
                if e.type == X.MapNotify and e.event == root and not e.override:
                    mapped = time.monotonic() - start
                    cpu = cpu_seconds(proc.pid)
                    break
            if proc.poll() is not None and mapped is None:
                raise RuntimeError("%s ended before it showed a window" % command[0])
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    if mapped is None:
        raise RuntimeError("%s showed no window within %g s" % (command[0], timeout))
    return mapped, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("programs", nargs="+", help="programs to start (no arguments)")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]

    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()

    times = {p: [] for p in programs}
    cpus = {p: [] for p in programs}
    for run in range(args.runs):
        for p in programs:
            t, c = first_map(d, root, [p], args.timeout)
            times[p].append(t)
            cpus[p].append(c)
            print("run %2d  %7.1f ms  cpu %7.1f ms  %s" % (run + 1, t * 1000, c * 1000, p), flush=True)
    base = statistics.median(times[programs[0]])
    cpu_base = statistics.median(cpus[programs[0]])
    for p in programs:
        m = statistics.median(times[p])
        c = statistics.median(cpus[p])
        print("median %7.1f ms  %.2fx  cpu %7.1f ms  %.2fx  %s" % (m * 1000, m / base, c * 1000, c / cpu_base, p))
    return 0


if __name__ == "__main__":
    sys.exit(main())
