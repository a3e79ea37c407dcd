#!/usr/bin/env python3
"""End-to-end test of a file of ours that crashes its decoder: the program it ends once starts again and
stays up. A copy of the program runs with a stand-in HEIC module beside it whose readers of files crash
(the program loads its modules from its own folder first); a HEIC capture among PNG captures in the recents
folder ends the first start with a crash. The next start has set it aside in "Ilegíveis" beside it, says so
once, keeps and lists every other capture, captures and quits in order; the start after that finds nothing
to set aside.

    crash_e2e.py PELICARTA [unittest options]

PELICARTA_CRASHING_HEIF names the stand-in module (tests/support/CrashingHeifModule.cpp).
"""

import json
import os
import resource
import shutil
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lifecycle_e2e  # noqa: E402
import road_e2e  # noqa: E402
from road_e2e import wait_for  # noqa: E402

HEIC = "Pelicarta 2026-12-01 10.00.00.heic"
PNGS = [f"Pelicarta 2026-11-30 09.00.0{n}.png" for n in range(3)]
NOTICE = "alert: Um arquivo foi posto de lado"


def program_beside(module, folder):
    """A copy of the program in `folder`, the HEIC module there being `module`; its launcher's path."""
    built = os.path.dirname(road_e2e.APP)
    os.makedirs(folder)
    for name in ("pelicarta", "pelicarta-app", "libpelicarta_textengine.so", "libpelicarta_pdf.so"):
        if os.path.exists(f"{built}/{name}"):
            shutil.copy2(f"{built}/{name}", folder)
    shutil.copy2(module, f"{folder}/libpelicarta_heif.so")
    return f"{folder}/pelicarta"


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))


class CrashedReadTest(lifecycle_e2e.LifecycleTest):

    def test_a_file_that_crashes_its_decoder_ends_one_start_only(self):
        module = os.environ.get("PELICARTA_CRASHING_HEIF")
        self.assertTrue(module and os.path.exists(module), "PELICARTA_CRASHING_HEIF names no stand-in module")
        home = self.make_home({"afterCapture": "copy", "history.compact": False})
        program = program_beside(module, f"{home.path}/program")
        os.makedirs(home.recents, mode=0o700)
        for name in PNGS:
            with open(f"{home.recents}/{name}", "wb") as f:
                f.write(road_e2e.tiny_png())
        with open(f"{home.recents}/{HEIC}", "wb") as f:
            f.write(b"\x00\x00\x00\x18ftypheic\x00\x00\x00\x00mif1heic")

        # The first start reads the recents a few seconds in, and its HEIC reader crashes.
        no_core_file()
        first = lifecycle_e2e.Resident(home, f"{home.path}/run", program)
        self.addCleanup(first.stop)
        status = first.ended()
        self.assertIsNotNone(status, "the stand-in module never crashed the program:\n" + first.output())
        if road_e2e.slowdown() == 1:  # the address sanitizer reports the fault and exits instead
            self.assertEqual(status, -signal.SIGSEGV, first.output())
        else:
            self.assertNotEqual(status, 0, first.output())
        self.assertTrue(os.path.exists(f"{home.recents}/{HEIC}"))
        first.stop()

        # The next start sets it aside before anything reads it, says so once, and stays up.
        second = self.start(home, program=program)
        self.assertTrue(os.path.exists(f"{home.recents}/Ilegíveis/{HEIC}"), second.output())
        self.assertEqual(sorted(self.files(home)), sorted(PNGS))
        self.assertTrue(wait_for(lambda: NOTICE in second.output(), 10), second.output())
        # Beside the main window (at least 1000 pixels wide) and the tray icon.
        notices = lambda: [w for w in self.desktop.visible_windows("^Pelicarta$") if 100 < w[3] < 1000]  # noqa: E731
        self.assertTrue(wait_for(notices, 10), "no notice on the screen:\n" + second.output())
        index_path = f"{home.documents}/Indice-do-historico.json"

        def indexed():
            try:
                with open(index_path) as f:
                    return sorted(json.load(f))
            except (OSError, ValueError):
                return None
        # Every other capture is in the history, read by the catch-up that once met the crash.
        self.assertTrue(wait_for(lambda: indexed() == sorted(PNGS), 60, 0.2),
                        f"the history holds {indexed()}:\n" + second.output())
        launched = second.launch("--capture", "fullscreen")
        self.assertEqual(launched.returncode, 0, launched.stderr)
        self.assertTrue(wait_for(lambda: len(self.files(home)) == len(PNGS) + 1, 20), second.output())
        self.assertEqual(second.launch("--quit", timeout=lifecycle_e2e.END_GUARD).returncode, 0)
        self.assertEqual(second.ended(), 0, second.output())
        self.assertEqual(second.output().count(NOTICE), 1, second.output())
        second.stop()

        # An orderly end leaves nothing for the start after it to set aside or tell.
        third = self.start(home, program=program)
        self.assertEqual(third.launch("--quit", timeout=lifecycle_e2e.END_GUARD).returncode, 0)
        self.assertEqual(third.ended(), 0, third.output())
        self.assertEqual(third.output().count("alert:"), 1, third.output())
        self.assertEqual(os.listdir(f"{home.recents}/Ilegíveis"), [HEIC])
        self.assertEqual(len(self.files(home)), len(PNGS) + 1)


# The lifecycle's own tests run in e2e.lifecycle: only the helpers are shared here.
for _name in [n for n in dir(lifecycle_e2e.LifecycleTest) if n.startswith("test")]:
    if _name not in CrashedReadTest.__dict__:
        setattr(CrashedReadTest, _name, None)

if __name__ == "__main__":
    road_e2e.run_tests(__doc__, ("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo"))
