#!/usr/bin/env python3
"""Start-up benchmark: the program against an empty JUCE window built the same way.

For each program and run: the time from process start to the first paint of its top
window, the resident memory once it is ready (the program: connected to a simulated KR58
and read out; the empty window: at once), the processor time it uses in the following
3 s of idling (the program's read-out may still be ending) and in the 10 s after those
("quiet": nothing left to do). Prints medians and the program/empty ratios.

    bench/startup/run_startup_bench.py [--build build] [--runs 7] [--device KR58] [--desktop-display]

Needs a display; without one it runs itself under xvfb-run. Under Xvfb JUCE learns no refresh
rate and repaints its windows at its own fallback of 100 Hz, which sets the idle figures of both
programs. --desktop-display runs them instead on an X server with the dummy video driver and a
60 Hz screen, with the work area a window manager would announce (JUCE reads the refresh rate
only then), as on a desktop; it needs Debian's xserver-xorg-video-dummy and x11-utils.
"""

import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, timeout):
    """Starts a program, returns its report as a dict (the programs give their times from
    their own process start)."""
    home = tempfile.mkdtemp(prefix="marovista-bench-home-")
    env = dict(os.environ, HOME=home)
    try:
        result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    finally:
        shutil.rmtree(home, ignore_errors=True)

    report = {}
    for line in result.stdout.splitlines():
        parts = line.split()
        if len(parts) == 2:
            report[parts[0]] = float(parts[1])
        elif len(parts) == 1:
            report[parts[0]] = True

    if "ready-timeout" in report or "first-paint-ms" not in report or "ready-rss-kb" not in report:
        raise RuntimeError("%s did not report: %s %s" % (command[0], result.stdout, result.stderr[-2000:]))

    return {
        "paint_ms": report["first-paint-ms"],
        "ready_ms": report["ready-ms"],
        "rss_mb": report["ready-rss-kb"] / 1024.0,
        "idle_cpu": report.get("idle-cpu-percent", float("nan")),
        "quiet_cpu": report.get("quiet-cpu-percent", float("nan")),
    }


DUMMY_CONFIG = """
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1920x1200_60" 193.25 1920 2056 2256 2592 1200 1203 1209 1245 -hsync +vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1200_60"
    EndSubSection
EndSection
"""


@contextlib.contextmanager
def desktop_display():
    """An X server with a 60 Hz screen and a window manager's work area; sets DISPLAY."""
    folder = tempfile.mkdtemp(prefix="marovista-bench-x-")
    config = os.path.join(folder, "dummy.conf")
    with open(config, "w") as f:
        f.write(DUMMY_CONFIG)
    number = next(n for n in range(90, 200) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    name = ":%d" % number
    server = subprocess.Popen(["Xorg", name, "-noreset", "-nolisten", "tcp", "-config", config,
                               "-logfile", os.path.join(folder, "xorg.log")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        env = dict(os.environ, DISPLAY=name)
        for _ in range(100):
            if subprocess.run(["xprop", "-root"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 1920, 1200"],
                       env=env, check=True)
        os.environ["DISPLAY"] = name
        yield
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build directory (RelWithDebInfo)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--device", default="KR58", help="simulated device model")
    parser.add_argument("--timeout", type=float, default=90.0)
    parser.add_argument("--desktop-display", action="store_true",
                        help="run on a 60 Hz dummy X server with a work area, as on a desktop")
    args = parser.parse_args()

    if args.desktop_display:
        with desktop_display():
            measure(args)
        return

    if not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", sys.executable] + sys.argv)
    measure(args)


def measure(args):

    app = os.path.join(args.build, "src/Marovista_artefacts/RelWithDebInfo/Marovista")
    empty = os.path.join(args.build, "bench/MarovistaEmptyWindow_artefacts/RelWithDebInfo/MarovistaEmptyWindow")
    programs = {
        "empty window": [empty, "--report-startup"],
        "Marovista": [app, "--simulated-device", args.device, "--report-startup"],
    }

    results = {name: [] for name in programs}
    for _ in range(args.runs):
        for name, command in programs.items():  # interleaved, so both see the same machine load
            results[name].append(run_once(command, args.timeout))

    def median(name, key):
        return statistics.median(r[key] for r in results[name])

    print("%d runs each, medians" % args.runs)
    print("%-14s %14s %14s %12s %14s %14s" % ("program", "first paint ms", "ready ms", "RSS MB", "idle CPU %",
                                              "quiet CPU %"))
    for name in programs:
        print("%-14s %14.1f %14.1f %12.1f %14.2f %14.2f" % (name, median(name, "paint_ms"), median(name, "ready_ms"),
                                                           median(name, "rss_mb"), median(name, "idle_cpu"),
                                                           median(name, "quiet_cpu")))
    print("ratio first paint %.2f, ratio RSS %.2f" % (
        median("Marovista", "paint_ms") / median("empty window", "paint_ms"),
        median("Marovista", "rss_mb") / median("empty window", "rss_mb")))


if __name__ == "__main__":
    main()
