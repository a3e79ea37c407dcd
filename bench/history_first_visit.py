#!/usr/bin/env python3
"""The history page's first visit as a person sees it: how long after the key the page shows, and each
card on the screen its picture (not part of the test run).

On an Xvfb + openbox desktop with a busy screen, the real program takes N full-screen captures (kept as
HEIC, the default) and reads their text. One visit to the history page is then looked at whole: where
the cards' pictures sit on the screen. Each round starts the program afresh (nothing of the captures
decoded in its memory), waits until its home page rests, presses Ctrl+3 through XTest and reads, over
and over, a few one-pixel rows of the screen through XGetImage (libxcb, the requests of one look sent
together): three rows across each row of cards' pictures and three across the page's title. A card
counts as shown from the look after which its rows stay as they end, the page from the look after
which its title does; a moment is bracketed by the request of the look before (which did not see it
yet) and the reply of the one that did, and printed as that bracket. Every process of the desktop and
the program runs on the processors of --cpus, beside --load busy loops there; the looks run on
--grab-cpus (by default a processor of this script's outside --cpus, else those). With --compositor,
xcompmgr composites the desktop, as a desktop with a compositing manager shows windows.

Prints per round when the page, the first and the last card showed, and the order in which they did
(rows from the top); then the medians and ranges over the rounds. With --compare, the rounds alternate
between the two programs on the same desktop and captures, so that both meet the same load. With
--cold, the folder of card pictures kept between runs is emptied before each round: a first visit right
after the captures were taken, or the first run that keeps them.

    history_first_visit.py PELICARTA [--compare OTHER] [--sizes 1366x768,1920x1080] [--captures 35]
                           [--rounds 8] [--cpus 0,1] [--load 2] [--grab-cpus 2] [--cold] [--compositor]
                           [--shots FOLDER]
"""

import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import soak  # noqa: E402
from soak import Desktop, Pelicarta, busy_desktop, stop_all, wait_for  # noqa: E402
import road_e2e  # noqa: E402
from shell_e2e import client  # noqa: E402

# The fill of a card's picture box around (and, until it comes, instead of) the picture.
BOX = (21, 21, 27)
SIDEBAR = 211
HEADER = 110  # the page's title, search field and rule lie above this, in the window


class Screen:
    """Reads parts of the screen straight from the X server (libxcb) and presses keys (libXtst)."""

    class Iterator(ctypes.Structure):
        _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]

    class Cookie(ctypes.Structure):
        _fields_ = [("sequence", ctypes.c_uint)]

    def __init__(self, display):
        xcb = self.xcb = ctypes.CDLL("libxcb.so.1")
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.c_void_p
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = Screen.Iterator
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_image.restype = Screen.Cookie
        xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                                      ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
        xcb.xcb_get_image_reply.restype = ctypes.c_void_p
        xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, Screen.Cookie, ctypes.c_void_p]
        xcb.xcb_get_image_data.restype = ctypes.c_void_p
        xcb.xcb_get_image_data.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_image_data_length.restype = ctypes.c_int
        xcb.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.libc = ctypes.CDLL(None)
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.connection = xcb.xcb_connect(display.encode(), None)
        self.root = ctypes.c_uint32.from_address(
            xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self.connection)).data).value

        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = x11.XOpenDisplay(display.encode())

    def grab(self, x, y, w, h):
        """The pixels of the area as 4 bytes each (blue, green, red, pad), row after row."""
        return self.grab_all([(x, y, w, h)])[0]

    def grab_all(self, areas):
        """The pixels of each area, as `grab` gives them: the requests sent together, then the replies
        read, so that a look costs one trip to the server however many areas it reads."""
        cookies = [self.xcb.xcb_get_image(self.connection, 2, self.root, x, y, w, h, 0xFFFFFFFF)  # Z pixmap
                   for x, y, w, h in areas]
        out = []
        for cookie in cookies:
            reply = self.xcb.xcb_get_image_reply(self.connection, cookie, None)
            if not reply:
                raise RuntimeError("the X server gave no image")
            try:
                out.append(ctypes.string_at(self.xcb.xcb_get_image_data(reply),
                                            self.xcb.xcb_get_image_data_length(reply)))
            finally:
                self.libc.free(reply)
        return out

    def press(self, *keysyms):
        """Presses the keys together and lets them go; returns once the server has them."""
        codes = [self.x11.XKeysymToKeycode(self.dpy, k) for k in keysyms]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)

    def close(self):
        self.xcb.xcb_disconnect(self.connection)
        self.x11.XCloseDisplay(self.dpy)


def is_box(pixels, width, x, y):
    i = 4 * (y * width + x)
    b, g, r = pixels[i], pixels[i + 1], pixels[i + 2]
    return abs(r - BOX[0]) <= 1 and abs(g - BOX[1]) <= 1 and abs(b - BOX[2]) <= 1


def picture_areas(pixels, width, height):
    """The picture areas of the cards in a resting page's pixels (`width` × `height`, the grid's part of
    the window), top to bottom and left to right, as (x, y, w, h) clipped to the area: between the
    box's strips of fill above and below the picture (the lowest row may be cut by the window)."""
    runs_by_row = []
    for y in range(height):
        runs, x = [], 0
        while x < width:
            if is_box(pixels, width, x, y):
                start = x
                while x < width and is_box(pixels, width, x, y):
                    x += 1
                if x - start >= 100:
                    runs.append((start, x))
            else:
                x += 1
        runs_by_row.append(runs)
    # Strips: rows of long runs at about the same place, one under the other.
    strips = []  # [x0, x1, top, bottom]
    open_strips = []
    for y, runs in enumerate(runs_by_row):
        still = []
        for x0, x1 in runs:
            for strip in open_strips:
                if abs(strip[0] - x0) <= 12 and abs(strip[1] - x1) <= 12 and strip[3] == y - 1:
                    strip[0], strip[1], strip[3] = min(strip[0], x0), max(strip[1], x1), y
                    still.append(strip)
                    break
            else:
                strip = [x0, x1, y, y]
                strips.append(strip)
                still.append(strip)
        open_strips = still
    strips = [s for s in strips if s[3] - s[2] >= 3]
    areas = []
    by_column = {}
    for strip in sorted(strips, key=lambda s: (s[2], s[0])):
        by_column.setdefault(round(strip[0] / 20), []).append(strip)
    for column in by_column.values():
        i = 0
        while i < len(column):
            top = column[i]
            below = column[i + 1] if i + 1 < len(column) else None
            if below and below[2] - top[3] > 20:
                areas.append((top[0] + 10, top[3] + 2, top[1] - top[0] - 20, below[2] - top[3] - 3))
                i += 2
            else:
                if height - top[3] > 24:  # the lowest row, cut by the window
                    areas.append((top[0] + 10, top[3] + 2, top[1] - top[0] - 20, height - top[3] - 3))
                i += 1
    return sorted(areas, key=lambda a: (a[1], a[0]))


def settled_window(desktop, app, seconds=0.6, timeout=30):
    """Waits until the main window's pixels have not changed for `seconds`."""
    screen = Screen(desktop.display)
    try:
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            window = client(app)
            if window:
                now = screen.grab(*window[1:])
                if now != last:
                    last, since = now, time.monotonic()
                elif time.monotonic() - since >= seconds:
                    return window
            time.sleep(0.1)
        return None
    finally:
        screen.close()


def grid_area(window):
    _, x, y, w, h = window
    return x + SIDEBAR, y + HEADER, w - SIDEBAR, h - HEADER


def open_page(desktop, app):
    """The main window at rest, active and with the pointer away from the cards."""
    window = settled_window(desktop, app)
    if not window:
        raise RuntimeError("the main window never came to rest")
    desktop.x(["xdotool", "mousemove", str(window[1] + 100), str(window[2] + window[4] - 20)])
    desktop.x(["xdotool", "windowactivate", "--sync", window[0]])
    time.sleep(0.5)
    return window


def resting_page(desktop, app):
    """Opens the history page and waits until it rests. Returns the grid's pixels with its area, and the
    page's header (the window's width less the sidebar, HEADER rows)."""
    window = open_page(desktop, app)
    screen = Screen(desktop.display)
    try:
        screen.press(0xFFE3, 0x33)  # Control_L, 3
    finally:
        screen.close()
    time.sleep(1.0)
    window = settled_window(desktop, app)
    if not window:
        raise RuntimeError("the history page never came to rest")
    screen = Screen(desktop.display)
    try:
        area = grid_area(window)
        header = (window[1] + SIDEBAR, window[2], window[3] - SIDEBAR, HEADER)
        grid, head = screen.grab_all([area, header])
    finally:
        screen.close()
    return grid, area, head, header


class Probes:
    """The rows a look reads: three one-pixel rows across each row of cards' pictures and three across the
    page's title, in the grid's and the header's coordinates; and how a look's rows split into cards."""

    def __init__(self, areas, head, header_width):
        self.areas = areas
        self.requests = []  # (x, y, w) in the grid
        self.cuts = []  # per card: [(request, start byte, end byte)]
        by_top = {}
        for index, (x, y, w, h) in enumerate(areas):
            by_top.setdefault(y, []).append(index)
        self.cuts = [[] for _ in areas]
        for top, indices in sorted(by_top.items()):
            left = min(areas[i][0] for i in indices)
            right = max(areas[i][0] + areas[i][2] for i in indices)
            height = min(areas[i][3] for i in indices)
            for fraction in (0.25, 0.5, 0.75):
                request = len(self.requests)
                self.requests.append((left, top + int(height * fraction), right - left))
                for i in indices:
                    start = 4 * (areas[i][0] - left)
                    self.cuts[i].append((request, start, start + 4 * areas[i][2]))
        # The title: the three rows of the header's left part with the most ink.
        span = min(header_width, 360)
        background = head[0:4]

        def ink(row):
            line = head[4 * row * header_width:4 * (row * header_width + span)]
            return sum(1 for i in range(0, len(line), 4) if line[i:i + 4] != background)
        rows = sorted(range(8, HEADER - 40), key=ink, reverse=True)[:3]
        self.title = [(0, row, span) for row in sorted(rows)]

    def look(self, screen, grid, header):
        """(seconds when asked, seconds when answered, the rows of the cards, the rows of the title)."""
        asked = time.monotonic()
        rows = screen.grab_all([(grid[0] + x, grid[1] + y, w, 1) for x, y, w in self.requests] +
                               [(header[0] + x, header[1] + y, w, 1) for x, y, w in self.title])
        answered = time.monotonic()
        return asked, answered, rows[:len(self.requests)], rows[len(self.requests):]

    def card(self, rows, index):
        return [rows[request][start:end] for request, start, end in self.cuts[index]]


def telling(rows):
    """The rows that are not the box's fill alone (letterboxing tells nothing)."""
    return [r for r, row in enumerate(rows) if not all(
        abs(row[i + 2] - BOX[0]) <= 1 and abs(row[i] - BOX[2]) <= 1 for i in range(0, len(row), 16))]


def visit(desktop, app, grab_cpus, probes, timeout=10.0):
    """Opens the history page with Ctrl+3 and looks at the probes' rows until they rest. Returns, per card
    and for the title, when it showed as the bracket (seconds after the key: the request of the last look
    that did not see it yet, the reply of the first that did), with the looks' mean period."""
    window = open_page(desktop, app)
    grid = grid_area(window)
    header = (window[1] + SIDEBAR, window[2])
    screen = Screen(desktop.display)
    own = os.sched_getaffinity(0)
    os.sched_setaffinity(0, grab_cpus)
    looks = []
    try:
        screen.press(0xFFE3, 0x33)  # Control_L, 3
        pressed = time.monotonic()
        quiet_since = None
        while time.monotonic() - pressed < timeout:
            looks.append(probes.look(screen, grid, header))
            # Done once nothing has changed for a second (the home page rests too, until the key is taken).
            last, before = looks[-1], looks[-2] if len(looks) > 1 else None
            if before and last[2:] == before[2:] and last[2:] != looks[0][2:]:
                quiet_since = quiet_since or last[1]
                if last[1] - quiet_since > 1.0:
                    break
            else:
                quiet_since = None
    finally:
        os.sched_setaffinity(0, own)
        screen.close()
    # Resting: what every card ends as.
    time.sleep(1.0)
    if not settled_window(desktop, app):
        raise RuntimeError("the history page never came to rest")
    screen = Screen(desktop.display)
    try:
        _, _, final_cards, final_title = probes.look(screen, grid, header)
    finally:
        screen.close()

    def bracket(same):
        """When the looks began to see, and kept seeing, what the rows end as."""
        at = None
        for n, look in enumerate(looks):
            if same(look):
                if at is None:
                    at = ((looks[n - 1][0] if n else pressed) - pressed, look[1] - pressed)
            else:
                at = None
        return at

    shown = []
    for index in range(len(probes.areas)):
        ends = probes.card(final_cards, index)
        rows = telling(ends)
        shown.append((bracket(lambda look: rows and all(probes.card(look[2], index)[r] == ends[r] for r in rows)),
                      index))
    title = bracket(lambda look: look[3] == final_title)
    period = (looks[-1][1] - looks[0][0]) / len(looks) if looks else 0
    return shown, title, period


def ms(bracket):
    return f"{bracket[0] * 1000:.0f}–{bracket[1] * 1000:.0f}"


def rows_from_top(areas, order):
    tops = sorted({a[1] for a in areas})
    return [tops.index(areas[i][1]) for i in order]


def measure(programs, size, captures, rounds, cpus, grab_cpus, load, cold, shots, compositor=False):
    width, height = size
    road_e2e.APP = programs[0]
    own = os.sched_getaffinity(0)
    os.sched_setaffinity(0, cpus)  # the desktop and the program start from here
    desktop = Desktop(width, height, lowered_workers=True)
    windows = busy_desktop(desktop)
    if compositor:
        windows.append(subprocess.Popen(["xcompmgr"], env=desktop.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
    hogs = []
    home = road_e2e.Home(desktop, {"afterCapture": "copy", "history.keep": 100})
    results = {program: [] for program in programs}
    try:
        app = Pelicarta(desktop, home=home)
        soak.dismiss(app, desktop, "editor")
        for _ in range(captures):
            soak.capture(app, desktop, "copy")
        if not wait_for(lambda: soak.unread_captures(app) == 0, 900, 1.0):
            print("  the text of some captures is still unread", flush=True)
        time.sleep(4)  # the index is saved after a quiet moment
        # Where the cards' pictures and the title are: a visit that has come to rest.
        app.launch()
        final, area, head, header = resting_page(desktop, app)
        areas = picture_areas(final, area[2], area[3])
        if shots:
            os.makedirs(shots, exist_ok=True)
            desktop.screenshot(os.path.join(shots, f"history-{width}x{height}.png"))
        app.stop(keep_home=True)
        print(f"[{width}x{height}] {captures} captures; {len(areas)} cards on the screen, in "
              f"{len(set(a[1] for a in areas))} rows", flush=True)
        if not areas:
            raise RuntimeError("no card found on the page")
        probes = Probes(areas, head, header[2])
        for _ in range(load):
            hogs.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
        for n in range(rounds * len(programs)):
            program = programs[n % len(programs)]
            road_e2e.APP = program
            if cold:
                shutil.rmtree(f"{home.path}/.cache/Pelicarta", ignore_errors=True)
            app = Pelicarta(desktop, home=home)
            time.sleep(3)  # the index loaded, the home page's pictures in
            shown, title, period = visit(desktop, app, grab_cpus, probes)
            app.stop(keep_home=True)
            name = os.path.basename(os.path.dirname(program)) + "/" + os.path.basename(program)
            if any(at is None for at, _ in shown) or title is None:
                print(f"  {name} round {n // len(programs) + 1}: {sum(1 for at, _ in shown if at is None)} cards "
                      f"never showed their picture{'; the title never showed' if title is None else ''}", flush=True)
                continue
            times = sorted(shown, key=lambda s: s[0][1])
            order = rows_from_top(areas, [i for _, i in times])
            first = min(at for at, _ in shown)
            # Every card is whole from the last one's look on.
            whole = (max(at[0] for at, _ in shown), max(at[1] for at, _ in shown))
            results[program].append((title, first, whole, order))
            print(f"  {name} round {n // len(programs) + 1}: page {ms(title)}, first card {ms(first)}, every card "
                  f"{ms(whole)} ms (a look every {period * 1000:.1f} ms); rows in the order shown: "
                  f"{' '.join(map(str, order))}", flush=True)
        for program, found in results.items():
            if not found:
                continue
            in_order = sum(1 for r in found if r[3] == sorted(r[3]))
            low = [r[2][0] * 1000 for r in found]
            high = [r[2][1] * 1000 for r in found]
            pages = [r[0][1] * 1000 for r in found]
            with_page = sum(1 for r in found if r[2][0] <= r[0][1])
            print(f"[{width}x{height}{' cold' if cold else ''}{' composited' if compositor else ''}] {program}: "
                  f"every card whole: median {statistics.median(low):.0f}–{statistics.median(high):.0f} ms "
                  f"(by the bracket's lower bound {min(low):.0f}–{max(low):.0f} ms, upper {min(high):.0f}–"
                  f"{max(high):.0f} ms; over 150 ms at the lower bound in {sum(1 for v in low if v > 150)} of "
                  f"{len(found)}); the page: median {statistics.median(pages):.0f} ms (upper bound); the pictures in "
                  f"the page's first look in {with_page} of {len(found)}; rows top first in {in_order} of "
                  f"{len(found)} rounds; load {soak.load_average()}", flush=True)
    finally:
        stop_all(hogs)
        stop_all(windows)
        desktop.close()
        road_e2e.remove_home(home.path)
        os.sched_setaffinity(0, own)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("--compare", help="another build of the program, measured in alternate rounds")
    parser.add_argument("--sizes", default="1366x768,1920x1080")
    parser.add_argument("--captures", type=int, default=35)
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--cpus", default="0,1", help="the processors of the desktop and the program")
    parser.add_argument("--load", type=int, default=2, help="busy loops beside them on those processors")
    parser.add_argument("--grab-cpus", help="the processors of the looks (default: one of this script's outside "
                        "--cpus, else those)")
    parser.add_argument("--cold", action="store_true", help="no card picture kept from an earlier run")
    parser.add_argument("--compositor", action="store_true", help="xcompmgr composites the desktop")
    parser.add_argument("--shots", help="a folder for a screenshot of each size's resting page")
    args = parser.parse_args()
    cpus = {int(c) for c in args.cpus.split(",")}
    # The reads run beside them, on a processor this script may use (it may itself be pinned).
    others = os.sched_getaffinity(0) - cpus
    grab_cpus = {min(others)} if others else cpus
    if args.grab_cpus:
        grab_cpus = {int(c) for c in args.grab_cpus.split(",")}
    for size in args.sizes.split(","):
        programs = [os.path.abspath(args.app)] + ([os.path.abspath(args.compare)] if args.compare else [])
        measure(programs, tuple(int(v) for v in size.split("x")), args.captures, args.rounds, cpus, grab_cpus,
                args.load, args.cold, args.shots, args.compositor)


if __name__ == "__main__":
    main()
