#!/usr/bin/env python3
"""End-to-end tests of the end of the resident program after a burst of copies, on two processors: ten or
thirty `--capture fullscreen` launches back to back, then `--quit`, SIGTERM (a logout), SIGHUP or SIGINT;
the program ends within a bound of its last write, with status 0, whatever windows (a "Copiado" notice)
are up, and every capture it took is on disk, in the recents folder or waiting in "Pendentes". The display
server going away in the middle of a burst loses no capture taken either: the next start writes them all.
Quick-panel captures followed at once by `--quit` end without a crash.

    ending_e2e.py PELICARTA [unittest options]

PELICARTA_E2E_ROUNDS sets how many rounds each case runs (1 by default, to keep the suite short; 20 for a
measurement); the times measured are printed.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lifecycle_e2e  # noqa: E402
import road_e2e  # noqa: E402
from burst_e2e import processors  # noqa: E402
from road_e2e import wait_for  # noqa: E402

ROUNDS = int(os.environ.get("PELICARTA_E2E_ROUNDS", "1"))
# Guards against a hang only (stretched by road_e2e.guard): how long the end may take once asked for.
END_GUARD = 30.0
TAKEN = b"a capture was taken"


def quit_launch(resident):
    return resident.launch("--quit", timeout=END_GUARD * 2)


ENDS = {
    "--quit": quit_launch,
    "SIGTERM": lambda resident: resident.process.send_signal(signal.SIGTERM),
    "SIGHUP": lambda resident: resident.process.send_signal(signal.SIGHUP),
    "SIGINT": lambda resident: resident.process.send_signal(signal.SIGINT),
}


def kept(home):
    """The capture files in the recents folder and those waiting in "Pendentes"; and the newest moment one
    of them was written."""
    names, newest = [], 0.0
    for folder in (home.recents, f"{home.documents}/Pendentes"):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name.startswith("Pelicarta ") and name.endswith((".png", ".heic")):
                names.append(name)
                newest = max(newest, os.stat(f"{folder}/{name}").st_ctime)
    return names, newest


class EndingTest(lifecycle_e2e.LifecycleTest):
    # A whole 1080p screen: its copies take long enough to still be on their way when the end is asked for.
    size = (1920, 1080)

    def burst_then_end(self, count, how):
        if len(os.sched_getaffinity(0)) < 2:
            self.skipTest("needs two processors")
        ends, after_write = [], []
        for n in range(ROUNDS):
            # The user's settings: copy, kept as HEIC.
            home = self.make_home({"afterCapture": "copy"})
            with processors(2):
                resident = self.start(home)
                for _ in range(count):
                    launched = resident.launch("--capture", "fullscreen")
                    self.assertEqual(launched.returncode, 0, launched.stderr)
                asked = time.monotonic()
                ENDS[how](resident)
                status = resident.ended()
            ended, ended_at = time.monotonic(), time.time()
            label = f"{how} after {count}, round {n}"
            self.assertIsNotNone(status, f"{label}: the program did not end:\n" + resident.output())
            self.assertEqual(status, 0, f"{label}: the program ended with {status}:\n" + resident.output())
            names, newest = kept(home)
            self.assertEqual(len(names), count, f"{label}: captures were lost:\n" + resident.output())
            ends.append(ended - asked)
            after_write.append(max(0.0, ended_at - newest))
            resident.stop()
        print(f"\n  {how} after {count} copies, {ROUNDS} round(s): ended {max(ends):.2f} s at most after the "
              f"request, {max(after_write):.2f} s at most after the last write", file=sys.stderr)

    def test_ten_copies_then_each_way_to_end(self):
        for how in ENDS:
            with self.subTest(end=how):
                self.burst_then_end(10, how)

    def test_thirty_copies_then_each_way_to_end(self):
        # The ways to end differ only in how the request arrives, which the ten copies check each time: one
        # round ends the longer burst as a logout does, a measurement (more rounds) every way.
        for how in ENDS if ROUNDS > 1 else ["SIGTERM"]:
            with self.subTest(end=how):
                self.burst_then_end(30, how)

    def test_captures_taken_before_the_display_goes_are_all_written_at_the_next_start(self):
        burst = 10
        for n in range(max(3, ROUNDS)):
            desktop = road_e2e.Desktop(*self.size)
            self.addCleanup(desktop.close)
            home = self.make_home({"afterCapture": "copy", "history.compact": False})
            home.env.update(DISPLAY=desktop.display, QT_LOGGING_RULES="pelicarta.capture.debug=true")
            with processors(2):
                resident = self.start(home)
                for _ in range(burst):
                    launched = resident.launch("--capture", "fullscreen")
                    self.assertEqual(launched.returncode, 0, launched.stderr)
                # The display goes while the last copies are still on their way to the clipboard.
                desktop.processes[0].kill()  # Xvfb
                status = resident.ended()
            label = f"round {n}"
            self.assertIsNotNone(status, f"{label}: the program outlived its display:\n" + resident.output())
            self.assertGreaterEqual(status, 0, f"{label}: the program crashed ({status}):\n" + resident.output())
            # A launch is answered once the grab before it has ended: all but the last were taken for
            # certain, and the log tells whether the last one was.
            taken = max(burst - 1, resident.output().encode().count(TAKEN))
            resident.stop()

            # The next start, on a display of its own, writes what waited.
            again = road_e2e.Desktop(*self.size)
            self.addCleanup(again.close)
            home.env.update(DISPLAY=again.display)
            restarted = self.start(home)
            if not wait_for(lambda: len(self.files(home)) >= taken, 30):
                self.fail(f"{label}: {len(self.files(home))} of {taken} captures taken were kept:\n"
                          + restarted.output())
            self.assertLessEqual(len(self.files(home)), burst)
            self.assertEqual(quit_launch(restarted).returncode, 0)
            self.assertEqual(restarted.ended(), 0, restarted.output())
            restarted.stop()
            again.close()
            desktop.close()

    def test_quick_panel_captures_followed_at_once_by_quit_end_without_a_crash(self):
        home = self.make_home({"afterCapture": "quick"})
        for n in range(max(4, ROUNDS)):
            with processors(2):
                resident = self.start(home)
                launched = resident.launch("--capture", "fullscreen")
                self.assertEqual(launched.returncode, 0, launched.stderr)
                self.assertEqual(quit_launch(resident).returncode, 0)
                status = resident.ended()
            self.assertEqual(status, 0, f"round {n}: the program ended with {status}:\n" + resident.output())
            resident.stop()
        self.assertEqual(len(kept(home)[0]), max(4, ROUNDS))


# The lifecycle's own tests run in e2e.lifecycle: only the helpers are shared here.
for _name in [n for n in dir(lifecycle_e2e.LifecycleTest) if n.startswith("test")]:
    if _name not in EndingTest.__dict__:
        setattr(EndingTest, _name, None)

if __name__ == "__main__":
    road_e2e.run_tests(__doc__, ("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo"))
