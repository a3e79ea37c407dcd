#!/usr/bin/env python3
"""Tests of the end-to-end scripts' own harness: the screen read straight from the X server shows what
ImageMagick's import reads, and a wait that ran out having looked too rarely says so.

    harness_e2e.py [unittest options]
"""

import ctypes
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road_e2e  # noqa: E402
from road_e2e import TooFewLooks, wait_for  # noqa: E402
from screen_reader import connect, fraction_close, root_window, xcb_library  # noqa: E402

WIDTH, HEIGHT = 320, 200


class ScreenReaderTest(unittest.TestCase):
    def test_pixels_and_colours_are_those_import_reads(self):
        desktop = road_e2e.Desktop(WIDTH, HEIGHT)
        self.addCleanup(desktop.close)
        desktop.paint_root((10, 120, 230))
        window = subprocess.Popen(["xmessage", "-geometry", "100x40+30+50", "-bg", "#ff5a00", "-fg", "#ff5a00", "x"],
                                  env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (window.kill(), window.wait()))
        self.assertTrue(wait_for(lambda: desktop.visible_windows("xmessage"), 10), "xmessage did not show")
        self.assertTrue(road_e2e.wait_settled(desktop), "the screen never came to rest")
        imported = desktop.x(["import", "-window", "root", "-depth", "8", "rgb:-"], timeout=20)
        self.assertEqual(len(imported), 3 * WIDTH * HEIGHT)
        self.assertEqual(desktop.pixels(), imported)
        # An area, cut where it leaves the screen.
        area = (WIDTH - 40, 20, 100, 30)
        self.assertEqual(desktop.pixels(area), road_e2e.crop_bytes(imported, WIDTH, (WIDTH - 40, 20, 40, 30)))
        self.assertEqual(desktop.pixels((WIDTH, 0, 10, 10)), b"")
        # The desktop's blue fills a corner; the window's orange, its middle.
        self.assertEqual(desktop.colors((0, HEIGHT - 10, 10, 10)), {0x0A78E6: 100})
        self.assertEqual(fraction_close(desktop.colors((0, HEIGHT - 10, 10, 10)), 0x0F78E6, 3), 1.0)
        self.assertEqual(fraction_close(desktop.colors((0, HEIGHT - 10, 10, 10)), 0x2078E6, 3), 0.0)
        self.assertEqual(tuple(desktop.pixels((70, 70, 1, 1))), (255, 90, 0))


def churn(display, stopped):
    """Makes, shows and destroys small windows as fast as the server takes them, until `stopped` is set."""
    xcb = xcb_library()
    xcb.xcb_generate_id.restype = ctypes.c_uint32
    xcb.xcb_generate_id.argtypes = [ctypes.c_void_p]
    xcb.xcb_create_window.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                      ctypes.c_int16, ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16,
                                      ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32, ctypes.c_uint32,
                                      ctypes.c_void_p]
    xcb.xcb_map_window.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_destroy_window.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    connection, screen = connect(display)
    root = root_window(screen)
    try:
        while not stopped.is_set():
            windows = [xcb.xcb_generate_id(connection) for _ in range(20)]
            for window in windows:
                # An override-redirect window, so that the window manager's own work does not slow the churn.
                redirect = ctypes.c_uint32(1)
                xcb.xcb_create_window(connection, 0, window, root, 0, 0, 10, 10, 0, 1, 0, 0x200,
                                      ctypes.byref(redirect))
                xcb.xcb_map_window(connection, window)
            xcb.xcb_flush(connection)
            for window in windows:
                xcb.xcb_destroy_window(connection, window)
            road_e2e.round_trip(xcb, connection)
    finally:
        xcb.xcb_disconnect(connection)


class WindowQueryTest(unittest.TestCase):
    def test_windows_closing_elsewhere_hide_no_window_from_a_search(self):
        desktop = road_e2e.Desktop(WIDTH, HEIGHT)
        self.addCleanup(desktop.close)
        window = subprocess.Popen(["xmessage", "-geometry", "100x40+30+50", "-title", "Kept", "x"],
                                  env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (window.kill(), window.wait()))
        # A title outside Latin-1, which an X toolkit writes as compound text.
        quoted = subprocess.Popen(["xmessage", "-geometry", "+30+120", "-title", "Gravando “Novo”", "x"],
                                  env=dict(desktop.env, LC_ALL="C.UTF-8"), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (quoted.kill(), quoted.wait()))
        self.assertTrue(wait_for(lambda: desktop.visible_windows("^Kept$"), 10), "xmessage did not show")
        self.assertTrue(wait_for(lambda: desktop.search("“Novo”$"), 10), "the quoted title was not found")
        # Found and placed as xdotool finds and places them, which the scripts were written against; a
        # window without a name counts as one named "".
        xdotool = lambda *words: desktop.x(["xdotool", *words]).decode().split()  # noqa: E731
        for pattern in (".", ".*", "“Novo”", "^kept$"):
            self.assertEqual(desktop.search(pattern), xdotool("search", "--onlyvisible", "--name", pattern), pattern)
        self.assertEqual(desktop.search("^PANEL$", visible=False), xdotool("search", "--name", "^panel$"))
        wid, *place = desktop.visible_windows("^kept$")[0]
        shell = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", wid))
        self.assertEqual(place, [int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")])
        stopped = threading.Event()
        worker = threading.Thread(target=churn, args=(desktop.display, stopped))
        worker.start()
        self.addCleanup(lambda: (stopped.set(), worker.join()))
        # xdotool's and xwininfo's walks over the windows give up on a window that went under them.
        missed = [look for look in range(60) if not desktop.visible_windows("^Kept$")]
        missed += [look for look in range(60) if b'"Kept"' not in desktop.x(["xwininfo", "-root", "-tree"])]
        self.assertEqual(missed, [])


class WaitTest(unittest.TestCase):
    def setUp(self):
        # Waits of the seconds asked for, unstretched.
        patience = road_e2e.PATIENCE
        road_e2e.PATIENCE = 1
        self.addCleanup(lambda: setattr(road_e2e, "PATIENCE", patience))

    def test_a_wait_that_runs_out_tells_looks_too_slow_from_a_state_that_never_came(self):
        # Quick looks, the pause asked for between them aside: it never came. (Long enough that a busy
        # machine keeping this process from a processor for a moment is no slow look.)
        self.assertIsNone(wait_for(lambda: False, 12, 1.0))

        def slow():
            time.sleep(1.5)
            return False
        with self.assertRaisesRegex(TooFewLooks, r"slow looked \d+ times in [\d.]+ s, one look taking up to [\d.]+ s"):
            wait_for(slow, 3, 0.01)
        # Running out is no failure where the caller expects it.
        self.assertIsNone(wait_for(slow, 1, 0.01, may_run_out=True))
        self.assertEqual(wait_for(lambda: 7, 1), 7)


if __name__ == "__main__":
    missing = [tool for tool in ("Xvfb", "openbox", "trayer", "xdotool", "xprop", "xwininfo", "xmessage", "import")
               if not road_e2e.shutil.which(tool)]
    if missing:
        print("missing tools: " + ", ".join(missing))
        sys.exit(1)
    unittest.main(verbosity=2)
