#!/usr/bin/env python3
"""Capture to a pasteable PNG, Pelicarta beside flameshot, on the same screen (not part of the test run).

On one Xvfb + openbox desktop with a busy screen, both programs run at once and take the same
full-screen captures to the clipboard, alternated run by run, and the time runs from the request until
`xclip -o -t image/png` returns a PNG:
  - Pelicarta resident, asked through its socket (what its own hot key does),
  - Pelicarta through the command `pelicarta --capture fullscreen`,
  - flameshot's daemon, started first, through `flameshot full -c` (when flameshot is installed;
    skipped otherwise).
Before the next capture each program is left to finish its work (Pelicarta writes its recents file).
Everything (X server, window manager, both programs) runs on `--cpus`; `--load N` adds N busy loops on
the same processors, as a laptop compiling something has. Prints the medians with their ranges, their
ratios, and each program's resident memory at start and after the captures.

    side_by_side.py PELICARTA [--sizes 1920x1080,3840x2160] [--runs 12] [--cpus 0,1] [--load 2]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soak  # noqa: E402
from soak import Desktop, Pelicarta, busy_desktop, clipboard_png, memory, stop_all, wait_for  # noqa: E402


def timed_to_png(desktop, start):
    """Seconds from calling start() until the clipboard serves a PNG."""
    desktop.set_clipboard_text("before")
    began = time.monotonic()
    start()
    if not wait_for(lambda: clipboard_png(desktop), 30, 0.002):
        raise RuntimeError("the clipboard never held a PNG")
    return time.monotonic() - began


class PelicartaSide:
    """Pelicarta resident on the desktop, asked through its socket or its command."""

    def __init__(self, app_path, desktop):
        soak.road_e2e.APP = app_path
        self.path, self.desktop = app_path, desktop
        self.app = Pelicarta(desktop, {"afterCapture": "copy", "history.keep": 100})
        soak.dismiss(self.app, desktop, "editor")
        time.sleep(2)
        self.start_rss = memory(self.app.process.pid)["rss_kb"]

    def capture(self, kind):
        before = set(self.app.capture_files())
        if kind == "socket":
            took = timed_to_png(self.desktop, lambda: self.app.request("capture", "fullscreen"))
        else:
            took = timed_to_png(self.desktop, lambda: subprocess.Popen([self.path, "--capture", "fullscreen"],
                                                                       env=self.app.env))
        wait_for(lambda: set(self.app.capture_files()) - before, 60, 0.01)
        return took

    def rss(self):
        return memory(self.app.process.pid)["rss_kb"]

    def close(self):
        self.app.stop()


class SessionBus:
    """A private D-Bus session bus: flameshot's command reaches its daemon through it."""

    def __init__(self, env):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


def started_with(home):
    """Processes of ours whose HOME is `home`: the peer's instances, however they were started."""
    marker = f"HOME={home}".encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if marker in f.read().split(b"\0"):
                    pids.append(int(entry))
        except OSError:
            continue
    return pids


def end_all(home):
    for pid in started_with(home):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    wait_for(lambda: not started_with(home), 10)


class FlameshotSide:
    """flameshot's daemon on the desktop, with a session bus of its own, asked through `flameshot full -c`."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.home = tempfile.mkdtemp(prefix="peer-")
        self.env = dict(desktop.env, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/config", XDG_RUNTIME_DIR=self.home)
        self.bus = SessionBus(self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        self.daemon = subprocess.Popen(["flameshot"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        time.sleep(3)
        self.start_rss = memory(self.daemon.pid)["rss_kb"]

    def capture(self):
        command = []
        took = timed_to_png(self.desktop, lambda: command.append(subprocess.Popen(
            ["flameshot", "full", "-c"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
        command[0].wait(30)  # its work is done once the command has ended
        return took

    def rss(self):
        return memory(self.daemon.pid)["rss_kb"]

    def close(self):
        end_all(self.home)
        self.bus.close()
        shutil.rmtree(self.home, ignore_errors=True)


def ms(values):
    return statistics.median(values) * 1000


def spread(values):
    return f"{ms(values):6.0f} ms ({min(values) * 1000:.0f}-{max(values) * 1000:.0f})"


def busy_loops(count):
    """`count` loops that never sleep, on the processors this process runs on."""
    return [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(count)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--runs", type=int, default=12)
    parser.add_argument("--cpus", default=None, help="the processors everything runs on (default: all)")
    parser.add_argument("--load", type=int, default=0, help="busy loops beside the programs")
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})  # every process started inherits it
    peer = shutil.which("flameshot") and shutil.which("dbus-daemon")
    if not peer:
        print("flameshot is not installed: Pelicarta alone")
    print(f"processors {sorted(os.sched_getaffinity(0))}, {args.load} busy loops; "
          f"load average at start: {os.getloadavg()[0]:.1f}")
    for size in args.sizes.split(","):
        width, height = (int(v) for v in size.split("x"))
        desktop = Desktop(width, height)
        windows = busy_desktop(desktop)
        ours = theirs = None
        loops = []
        try:
            ours = PelicartaSide(os.path.abspath(args.app), desktop)
            theirs = FlameshotSide(desktop) if peer else None
            loops = busy_loops(args.load)
            results = {"socket": [], "command": [], "peer": []}
            # Run by run, each program in turn, so that both meet the same moments of the machine.
            for _ in range(args.runs):
                results["socket"].append(ours.capture("socket"))
                time.sleep(0.5)
                results["command"].append(ours.capture("command"))
                time.sleep(0.5)
                if theirs:
                    results["peer"].append(theirs.capture())
                    time.sleep(0.5)
            stop_all(loops)
            loops = []
            print(f"{width}x{height}, medians of {args.runs} (range):")
            print(f"  Pelicarta resident (socket)      {spread(results['socket'])}")
            print(f"  Pelicarta --capture fullscreen   {spread(results['command'])}")
            print(f"  Pelicarta RSS: {ours.start_rss / 1024:.1f} MB at start, {ours.rss() / 1024:.1f} MB after "
                  f"{2 * args.runs} captures")
            if theirs:
                print(f"  flameshot full -c (daemon)       {spread(results['peer'])}")
                print(f"  flameshot RSS: {theirs.start_rss / 1024:.1f} MB at start, {theirs.rss() / 1024:.1f} MB "
                      f"after {args.runs} captures")
                print(f"  ratio resident / daemon          {ms(results['socket']) / ms(results['peer']):7.2f}")
                print(f"  ratio command / daemon           {ms(results['command']) / ms(results['peer']):7.2f}")
            sys.stdout.flush()
        finally:
            stop_all(loops)
            if theirs:
                theirs.close()
            if ours:
                ours.close()
            stop_all(windows)
            desktop.close()
    print(f"load average at end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
