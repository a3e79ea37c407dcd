"""The windows of an X display found by name in this process, through libxcb, as `xdotool search --name`
finds them (WM_NAME matched case-insensitively, a window without one as an empty name; `visible`: mapped
and viewable), and placed as `xdotool getwindowgeometry` places them.

A test waiting for a window looks many times a second: a look here costs a few requests sent together,
where an xdotool process costs tens of milliseconds of processor time to start, and a window that goes
while it is looked at is only left out, where xdotool gives up the whole search."""

import ctypes
import re
import threading

from screen_reader import connect, root_window, xcb_library

IS_VIEWABLE = 2
_declared = False


def _declare(xcb):
    """The calls used here, declared once on the shared library object."""
    global _declared
    if _declared:
        return
    for name in ("xcb_query_tree", "xcb_get_window_attributes"):
        getattr(xcb, name).restype = ctypes.c_uint
        getattr(xcb, name).argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    for name in ("xcb_query_tree_reply", "xcb_get_window_attributes_reply", "xcb_get_property_reply"):
        getattr(xcb, name).restype = ctypes.c_void_p
        getattr(xcb, name).argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]
    xcb.xcb_query_tree_children.restype = ctypes.POINTER(ctypes.c_uint32)
    xcb.xcb_query_tree_children.argtypes = [ctypes.c_void_p]
    xcb.xcb_query_tree_children_length.restype = ctypes.c_int
    xcb.xcb_query_tree_children_length.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_property.restype = ctypes.c_uint
    xcb.xcb_get_property.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                     ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32]
    xcb.xcb_get_property_value.restype = ctypes.c_void_p
    xcb.xcb_get_property_value.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_property_value_length.restype = ctypes.c_int
    xcb.xcb_get_property_value_length.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_geometry.restype = ctypes.c_uint
    xcb.xcb_get_geometry.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_translate_coordinates.restype = ctypes.c_uint
    xcb.xcb_translate_coordinates.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_int16,
                                              ctypes.c_int16]
    for name in ("xcb_get_geometry_reply", "xcb_translate_coordinates_reply"):
        getattr(xcb, name).restype = ctypes.c_void_p
        getattr(xcb, name).argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]
    _declared = True


# The 96-character sets a compound text designates for its upper half (ESC - F), by their final byte.
UPPER_HALVES = {b"A": "latin-1", b"B": "iso8859_2", b"C": "iso8859_3", b"D": "iso8859_4", b"F": "iso8859_7",
                b"G": "iso8859_6", b"H": "iso8859_8", b"L": "iso8859_5", b"M": "iso8859_9", b"V": "iso8859_10",
                b"Y": "iso8859_13", b"_": "iso8859_14", b"b": "iso8859_15", b"f": "iso8859_16"}


def compound_text(data):
    """The text of a COMPOUND_TEXT property (what an X toolkit writes for a title outside Latin-1): ASCII,
    the upper half in the ISO 8859 set designated last (Latin-1 at first), and UTF-8 between ESC % G and
    ESC % @; parts in other character sets left out."""
    out, utf8, codec = [], False, "latin-1"
    for part in re.split(rb"(\x1b%[G@]|\x1b\$?[()\-./][@-~]|\x1b\$[@-~])", data):
        if part == b"\x1b%G":
            utf8 = True
        elif part == b"\x1b%@":
            utf8 = False
        elif part.startswith(b"\x1b-"):
            codec = UPPER_HALVES.get(part[2:])
        elif part.startswith(b"\x1b"):
            # ASCII in the lower half (ESC ( B) is what this reads there anyway; any other set is not read.
            codec = codec if part == b"\x1b(B" else None
        elif utf8:
            out.append(part.decode("utf-8", errors="replace"))
        elif codec:
            out.append(part.decode(codec, errors="replace"))
    return "".join(out)


class WindowList:
    """One connection to a display, kept for the searches of a desktop's life; any thread."""

    WM_NAME = 39  # a predefined atom

    def __init__(self, display):
        self._xcb = xcb_library()
        _declare(self._xcb)
        self._lock = threading.Lock()
        self._connection, screen = connect(display)
        self._root = root_window(screen)
        self._utf8_string = self._atom(b"UTF8_STRING")
        self._net_wm_name = self._atom(b"_NET_WM_NAME")
        self._compound_text = self._atom(b"COMPOUND_TEXT")

    def close(self):
        with self._lock:
            if self._connection:
                self._xcb.xcb_disconnect(self._connection)
                self._connection = None

    def _reply(self, function, cookie):
        """A reply, or None when the request failed (its window went meanwhile): freed by the caller."""
        error = ctypes.c_void_p()
        reply = function(self._connection, cookie, ctypes.byref(error))
        if error.value:
            self._xcb.free(error)
        return reply or None

    def _atom(self, name):
        xcb = self._xcb
        xcb.xcb_intern_atom.restype = ctypes.c_uint
        xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
        xcb.xcb_intern_atom_reply.restype = ctypes.c_void_p
        xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]
        reply = self._reply(xcb.xcb_intern_atom_reply, xcb.xcb_intern_atom(self._connection, 0, len(name), name))
        try:
            return ctypes.c_uint32.from_address(reply + 8).value if reply else 0
        finally:
            if reply:
                xcb.free(reply)

    def _text(self, cookie):
        """A text property as xdotool reads it (Xutf8TextPropertyToTextList): None when the window has none."""
        reply = self._reply(self._xcb.xcb_get_property_reply, cookie)
        if not reply:
            return None
        try:
            kind = ctypes.c_uint32.from_address(reply + 8).value
            data = ctypes.string_at(self._xcb.xcb_get_property_value(reply),
                                    self._xcb.xcb_get_property_value_length(reply))
        finally:
            self._xcb.free(reply)
        if not data:
            return None
        if kind == self._utf8_string:
            return data.decode("utf-8", errors="replace")
        if kind == self._compound_text:
            return compound_text(data)
        return data.decode("latin-1")

    def _all_windows(self):
        """The root and every window below it in xdotool's order: a window's children (bottom of the stack
        first), then each child's in turn. The requests of one level of the tree go out together."""
        xcb = self._xcb
        children_of, level = {}, [self._root]
        while level:
            cookies = [(window, xcb.xcb_query_tree(self._connection, window)) for window in level]
            level = []
            for window, cookie in cookies:
                reply = self._reply(xcb.xcb_query_tree_reply, cookie)
                if not reply:
                    continue
                try:
                    children = xcb.xcb_query_tree_children(reply)
                    children_of[window] = [children[i] for i in range(xcb.xcb_query_tree_children_length(reply))]
                finally:
                    xcb.free(reply)
                level += children_of[window]
        ordered, pending = [self._root], [self._root]
        while pending:
            window = pending.pop()
            children = children_of.get(window, [])
            ordered += children
            pending += reversed(children)
        return ordered

    def search(self, name_regex, visible=True):
        """The ids of the windows whose name matches `name_regex`, as decimal strings (as xdotool prints them)."""
        pattern = re.compile(name_regex, re.IGNORECASE)
        xcb = self._xcb
        with self._lock:
            if not self._connection:
                return []
            windows = self._all_windows()
            asked = [(window,
                      xcb.xcb_get_window_attributes(self._connection, window) if visible else None,
                      xcb.xcb_get_property(self._connection, 0, window, self.WM_NAME, 0, 0, 4096),
                      xcb.xcb_get_property(self._connection, 0, window, self._net_wm_name, 0, 0, 4096))
                     for window in windows]
            matches = []
            for window, attributes, name, utf8_name in asked:
                viewable = True
                if attributes is not None:
                    reply = self._reply(xcb.xcb_get_window_attributes_reply, attributes)
                    viewable = bool(reply) and ctypes.c_uint8.from_address(reply + 26).value == IS_VIEWABLE
                    if reply:
                        xcb.free(reply)
                # A title outside Latin-1 is written to WM_NAME in whichever character sets hold it, which
                # xdotool turns into UTF-8; where the window also names itself in UTF-8, as Qt's do, that name
                # is read instead.
                text, utf8_text = self._text(name), self._text(utf8_name)
                if viewable and pattern.search((utf8_text if text is not None and utf8_text else text) or ""):
                    matches.append(str(window))
            return matches

    def geometry(self, wid):
        """(x, y, width, height) of a window as `xdotool getwindowgeometry` gives them, or None when it is
        gone. Its x and y are those of the window's place in its parent carried over from the window to the
        root: a framed window's position with the frame counted twice, which the tests that read it expect."""
        xcb, window = self._xcb, int(wid)
        with self._lock:
            if not self._connection:
                return None
            geometry = self._reply(xcb.xcb_get_geometry_reply, xcb.xcb_get_geometry(self._connection, window))
            tree = self._reply(xcb.xcb_query_tree_reply, xcb.xcb_query_tree(self._connection, window))
            try:
                if not geometry or not tree:
                    return None
                x = ctypes.c_int16.from_address(geometry + 12).value
                y = ctypes.c_int16.from_address(geometry + 14).value
                width = ctypes.c_uint16.from_address(geometry + 16).value
                height = ctypes.c_uint16.from_address(geometry + 18).value
                root = ctypes.c_uint32.from_address(tree + 8).value
                parent = ctypes.c_uint32.from_address(tree + 12).value
            finally:
                for reply in (geometry, tree):
                    if reply:
                        xcb.free(reply)
            if parent != root:
                moved = self._reply(xcb.xcb_translate_coordinates_reply,
                                    xcb.xcb_translate_coordinates(self._connection, window, root, x, y))
                if not moved:
                    return None
                try:
                    x, y = ctypes.c_int16.from_address(moved + 12).value, ctypes.c_int16.from_address(moved + 14).value
                finally:
                    xcb.free(moved)
            return x, y, width, height
