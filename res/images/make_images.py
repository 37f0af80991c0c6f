#!/usr/bin/env python3
"""Draw Brask's tool bar image and application icons.

    python3 res/images/make_images.py [output folder]

Writes, by default next to this script:

    toolbar.png     128 x 15   eight 16 x 15 button images, in button order
    toolbar@2x.png  256 x 30   the same buttons for HiDPI screens
    brask-16.png, brask-32.png, brask-48.png, brask-256.png
    brask.svg                  the application icon as a vector drawing

Only the Python standard library is used (PNG is written with zlib and
struct), so the build never needs an image tool. The output is the same
byte for byte on every run; the PNGs are committed and this script is the
record of how they were made.
"""

import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# PNG output

def write_png(path, width, height, pixels):
    """Write 8-bit RGBA; pixels is a row-major list of (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter type None: simple, and zlib does the work
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    # No tIME or text chunks: they would make every run differ.
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def hex_rgba(text):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), 255)


CLEAR = (0, 0, 0, 0)

# ---------------------------------------------------------------------------
# Tool bar: pixel art, one character per pixel

# The outlines are dark and the fills light, so every button keeps a clear
# edge on a light bar and a clear body on a dark one.
TOOLBAR_PALETTE = {
    ".": None,
    "k": "#1b1b1f",   # outline
    "w": "#ffffff",   # white
    "g": "#c9ccd2",   # light grey
    "G": "#7b808a",   # mid grey
    "l": "#ffeaa0",   # folder highlight
    "y": "#f6c842",   # folder
    "Y": "#c8901c",   # folder shade
    "b": "#2f6fd6",   # blue
    "B": "#1b4590",   # dark blue
    "c": "#a9c8f6",   # light blue
    "e": "#3cb64a",   # arrow green
    "E": "#176a22",   # arrow outline
    "o": "#ff9a1a",   # sparkle rays
    "s": "#ffe24a",   # sparkle glow
    "S": "#fffbe0",   # sparkle centre
    "p": "#fffbe6",   # balloon
    "P": "#d8d2b0",   # balloon shade
}

BUTTON_W, BUTTON_H = 16, 15

# New: a folder with a sparkle, "a fresh scan of a folder".
NEW = """
............o...
............o...
...........oso..
.........oosssoo
...........oso..
.kkkk.......o...
klllyk......o...
klyyykkkkkkkk...
kllllllllllllk..
klyyyyyyyyyyYk..
klyyyyyyyyyyYk..
klyyyyyyyyyyYk..
klyyyyyyyyyyYk..
kYYYYYYYYYYYYk..
kkkkkkkkkkkkkk..
"""

# Open: a folder whose front flap swings open, a page inside.
OPEN = """
................
.kkkk...........
klllyk.kkkkkkk..
klyyykkkwwwwwkk.
klyyyyykwGGGwkk.
klyyyyykwwwwwkk.
klykkkkkkkkkkkkk
klyklllllllllllk
klkyyyyyyyyyyyk.
klkyyyyyyyyyyyk.
kkyyyyyyyyyyyk..
kkyyyyyyyyyyYk..
kYYYYYYYYYYYk...
kkkkkkkkkkkkk...
................
"""

# Save: a floppy disk, label on top and shutter below.
SAVE = """
.kkkkkkkkkkkkk..
.kbwwwwwwwwwbbk.
.kbwGGGGGGGwbbbk
.kbwwwwwwwwwbbbk
.kbwGGGGGGGwbbbk
.kbwwwwwwwwwbbbk
.kbbbbbbbbbbbbbk
.kbbbbbbbbbbbbbk
.kbbbgggggggbbbk
.kbbbggkkgggbbbk
.kbbbggkkgggbbbk
.kbbbggkkgggbbbk
.kBbbgggggggbbBk
.kkkkkkkkkkkkkkk
................
"""

# Back: an arrow pointing left, "to the folder shown before".
BACK = """
................
.......E........
......EE........
.....EeE........
....EeeeEEEEEEE.
...EeeeeeeeeeeE.
..EeeeeeeeeeeeE.
.EeeeeeeeeeeeeE.
..EeeeeeeeeeeeE.
...EeeeeeeeeeeE.
....EeeeEEEEEEE.
.....EeE........
......EE........
.......E........
................
"""

# Forward: the same arrow pointing right.
FORWARD = """
................
........E.......
........EE......
........EeE.....
.EEEEEEEeeeE....
.EeeeeeeeeeeE...
.EeeeeeeeeeeeE..
.EeeeeeeeeeeeeE.
.EeeeeeeeeeeeE..
.EeeeeeeeeeeE...
.EEEEEEEeeeE....
........EeE.....
........EE......
........E.......
................
"""

# Up: a folder with an arrow pointing up out of it, "to the parent".
UP = """
............E...
...........EeE..
..........EeeeE.
.........EeeeeeE
.........EEeeeEE
.kkkk.....EeeeE.
klllyk....EeeeE.
klyyykkkkkEeeeE.
klllllllllEeeeE.
klyyyyyyyyEeeeE.
klyyyyyyyyEEEEE.
klyyyyyyyyyyyYk.
klyyyyyyyyyyyYk.
kYYYYYYYYYYYYYk.
kkkkkkkkkkkkkkk.
"""

# About: a speech balloon with an "i".
ABOUT = """
...kkkkkkkkkk...
..kppppppppppk..
.kppppppbbppppk.
.kppppppbbpppPk.
.kpppppppppppPk.
.kpppppbbbpppPk.
.kppppppbbpppPk.
.kppppppbbpppPk.
.kppppppbbpppPk.
.kpppppbbbbppPk.
..kppppppppPPk..
...kppkkkkkkk...
...kpk..........
..kpk...........
..kk............
"""

# Context help: the arrow pointer with a question mark beside it.
CONTEXT_HELP = """
k.........bbbb..
kk.......bb..bb.
kwk..........bb.
kwwk........bb..
kwwwk......bb...
kwwwwk.....bb...
kwwwwwk.........
kwwwwwwk...bb...
kwwwwwkkk..bb...
kwwkwwk.........
kwk.kwwk........
kk..kwwk........
k....kwwk.......
.....kwwk.......
......kk........
"""

BUTTONS = [NEW, OPEN, SAVE, BACK, FORWARD, UP, ABOUT, CONTEXT_HELP]

# The same buttons at double size for HiDPI screens. They began as a Scale2x
# enlargement of the grids above and were then cleaned up by hand (square
# corners where Scale2x rounds them, straight arrow and pointer edges), so a
# change to a button above wants the same change here.

NEW_2X = """
........................oo......
........................oo......
........................oo......
.......................oooo.....
.......................osso.....
.....................oossssoo...
..................oooossssssoooo
..................oooossssssoooo
.....................oossssoo...
.......................osso.....
...kkkkkk..............oooo.....
.kkkkkkkkkk.............oo......
kkklllllykk.............oo......
kklllllyyykkk...........oo......
kkllyyyyyykkkkkkkkkkkkkkkkk.....
kkllyyyyyykkkkkkkkkkkkkkkkkk....
kkllllllllllllllllllllllllkk....
kkllllllllllllllllllllllllkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkllyyyyyyyyyyyyyyyyyyyyYYkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkYYYYYYYYYYYYYYYYYYYYYYYYkk....
kkkkkkkkkkkkkkkkkkkkkkkkkkkk....
kkkkkkkkkkkkkkkkkkkkkkkkkkkk....
"""

OPEN_2X = """
................................
................................
...kkkkkk.......................
.kkkkkkkkkk.....................
kkklllllykk...kkkkkkkkkkkkkk....
kklllllyyykk..kkkkkkkkkkkkkk....
kkllyyyyyykkkkkkwwwwwwwwwwkkkk..
kkllyyyyyykkkkkkwwwwwwwwwwkkkk..
kkllyyyyyyyyyykkwwGGGGGGwwkkkk..
kkllyyyyyyyyyykkwwGGGGGGwwkkkk..
kkllyyyyyyyyyykkwwwwwwwwwwkkkk..
kkllyyyyyyyyyykkwwwwwwwwwwkkkk..
kkllyykkkkkkkkkkkkkkkkkkkkkkkkkk
kkllyykkkkkkkkkkkkkkkkkkkkkkkkkk
kkllykkllllllllllllllllllllllkk.
kkllykkllllllllllllllllllllllkk.
kkllkkyyyyyyyyyyyyyyyyyyyyYYkk..
kkllkkyyyyyyyyyyyyyyyyyyyyYYkk..
kklkkyyyyyyyyyyyyyyyyyyyyYYkk...
kklkkyyyyyyyyyyyyyyyyyyyyYYkk...
kkkkyyyyyyyyyyyyyyyyyyyyYYkk....
kkkkyyyyyyyyyyyyyyyyyyyyYYkk....
kkkyyyyyyyyyyyyyyyyyyyyYYkk.....
kkkyyyyyyyyyyyyyyyyyyyyYYkk.....
kkYYYYYYYYYYYYYYYYYYYYYYkk......
kkYYYYYYYYYYYYYYYYYYYYYYkk......
kkkkkkkkkkkkkkkkkkkkkkkkk.......
kkkkkkkkkkkkkkkkkkkkkkkkk.......
kkkkkkkkkkkkkkkkkkkkkkkk........
kkkkkkkkkkkkkkkkkkkkkkkk........
"""

SAVE_2X = """
..kkkkkkkkkkkkkkkkkkkkkkkkkk....
..kkkkkkkkkkkkkkkkkkkkkkkkkkk...
..kkkbwwwwwwwwwwwwwwwwwwbbbkk...
..kkbbwwwwwwwwwwwwwwwwwwbbbbbkk.
..kkbbwwGGGGGGGGGGGGGGwwbbbbbkkk
..kkbbwwGGGGGGGGGGGGGGwwbbbbbbkk
..kkbbwwwwwwwwwwwwwwwwwwbbbbbbkk
..kkbbwwwwwwwwwwwwwwwwwwbbbbbbkk
..kkbbwwGGGGGGGGGGGGGGwwbbbbbbkk
..kkbbwwGGGGGGGGGGGGGGwwbbbbbbkk
..kkbbwwwwwwwwwwwwwwwwwwbbbbbbkk
..kkbbbwwwwwwwwwwwwwwwwbbbbbbbkk
..kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk
..kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk
..kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk
..kkbbbbbbbbbbbbbbbbbbbbbbbbbbkk
..kkbbbbbbggggggggggggggbbbbbbkk
..kkbbbbbbggggggggggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkbbbbbbggggkkkkggggggbbbbbbkk
..kkBbbbbbggggggggggggggbbbbbBkk
..kkkBbbbbggggggggggggggbbbbBkkk
..kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk
...kkkkkkkkkkkkkkkkkkkkkkkkkkkkk
................................
................................
"""

BACK_2X = """
................................
...............E................
..............EE................
.............EEE................
............EEEE................
...........EEeEE................
..........EEeeEE................
.........EEeeeEE................
........EEeeeeEE................
.......EEeeeeeeeEEEEEEEEEEEEEE..
......EEeeeeeeeeEEEEEEEEEEEEEE..
.....EEeeeeeeeeeeeeeeeeeeeeeEE..
....EEeeeeeeeeeeeeeeeeeeeeeeEE..
...EEeeeeeeeeeeeeeeeeeeeeeeeEE..
..EEeeeeeeeeeeeeeeeeeeeeeeeeEE..
..EEeeeeeeeeeeeeeeeeeeeeeeeeEE..
...EEeeeeeeeeeeeeeeeeeeeeeeeEE..
....EEeeeeeeeeeeeeeeeeeeeeeeEE..
.....EEeeeeeeeeeeeeeeeeeeeeeEE..
......EEeeeeeeeeEEEEEEEEEEEEEE..
.......EEeeeeeeeEEEEEEEEEEEEEE..
........EEeeeeEE................
.........EEeeeEE................
..........EEeeEE................
...........EEeEE................
............EEEE................
.............EEE................
..............EE................
...............E................
................................
"""

FORWARD_2X = """
................................
................E...............
................EE..............
................EEE.............
................EEEE............
................EEeEE...........
................EEeeEE..........
................EEeeeEE.........
................EEeeeeEE........
..EEEEEEEEEEEEEEeeeeeeeEE.......
..EEEEEEEEEEEEEEeeeeeeeeEE......
..EEeeeeeeeeeeeeeeeeeeeeeEE.....
..EEeeeeeeeeeeeeeeeeeeeeeeEE....
..EEeeeeeeeeeeeeeeeeeeeeeeeEE...
..EEeeeeeeeeeeeeeeeeeeeeeeeeEE..
..EEeeeeeeeeeeeeeeeeeeeeeeeeEE..
..EEeeeeeeeeeeeeeeeeeeeeeeeEE...
..EEeeeeeeeeeeeeeeeeeeeeeeEE....
..EEeeeeeeeeeeeeeeeeeeeeeEE.....
..EEEEEEEEEEEEEEeeeeeeeeEE......
..EEEEEEEEEEEEEEeeeeeeeEE.......
................EEeeeeEE........
................EEeeeEE.........
................EEeeEE..........
................EEeEE...........
................EEEE............
................EEE.............
................EE..............
................E...............
................................
"""

UP_2X = """
........................EE......
.......................EEEE.....
......................EEeeEE....
.....................EEeeeeEE...
....................EEeeeeeeEE..
...................EEeeeeeeeeEE.
..................EEeeeeeeeeeeEE
..................EEEEeeeeeeEEEE
..................EEEEeeeeeeEEEE
....................EEeeeeeeEE..
...kkkkkk...........EEeeeeeeEE..
.kkkkkkkkkk.........EEeeeeeeEE..
kkklllllykk.........EEeeeeeeEE..
kklllllyyykkk.......EEeeeeeeEE..
kkllyyyyyykkkkkkkkkkEEeeeeeeEE..
kkllyyyyyykkkkkkkkkkEEeeeeeeEE..
kkllllllllllllllllllEEeeeeeeEE..
kkllllllllllllllllllEEeeeeeeEE..
kkllyyyyyyyyyyyyyyyyEEeeeeeeEE..
kkllyyyyyyyyyyyyyyyyEEeeeeeeEE..
kkllyyyyyyyyyyyyyyyyEEEEEEEEEE..
kkllyyyyyyyyyyyyyyyyEEEEEEEEEE..
kkllyyyyyyyyyyyyyyyyyyyyyyYYkk..
kkllyyyyyyyyyyyyyyyyyyyyyyYYkk..
kkllyyyyyyyyyyyyyyyyyyyyyyYYkk..
kkllyyyyyyyyyyyyyyyyyyyyyyYYkk..
kkYYYYYYYYYYYYYYYYYYYYYYYYYYkk..
kkYYYYYYYYYYYYYYYYYYYYYYYYYYkk..
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..
kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..
"""

ABOUT_2X = """
......kkkkkkkkkkkkkkkkkkkk......
.....kkkkkkkkkkkkkkkkkkkkkk.....
.....kkppppppppppppppppppkk.....
...kkppppppppppppppppppppppkk...
...kkppppppppppppbbppppppppkk...
..kkppppppppppppbbbbppppppppkk..
..kkppppppppppppbbbbpppppppPkk..
..kkpppppppppppppbbpppppppPPkk..
..kkppppppppppppppppppppppPPkk..
..kkppppppppppppppppppppppPPkk..
..kkppppppppppbbbbbbppppppPPkk..
..kkppppppppppbbbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppppbbbbppppppPPkk..
..kkppppppppppbbbbbbbbppppPPkk..
...kkpppppppppbbbbbbbbpppPPkk...
...kkppppppppppppppppppPPPPkk...
.....kkpppppppppppppppPPPkk.....
......kkppppkkkkkkkkkkkkkkk.....
......kkpppkkkkkkkkkkkkkk.......
......kkppkkk...................
.....kkppkk.....................
.....kkpkk......................
....kkpkk.......................
....kkkk........................
....kkk.........................
"""

CONTEXT_HELP_2X = """
k...................bbbbbbbb....
kk..................bbbbbbbbb...
kkkk................bbb..bbbb...
kkwkk...............b.....bbbb..
kkwwkk....................bbbb..
kkwwwkk..................bbbb...
kkwwwwkk.................bbbb...
kkwwwwwkk..............bbbb.....
kkwwwwwwkk.............bbbb.....
kkwwwwwwwkk...........bbbb......
kkwwwwwwwwkk..........bbbb......
kkwwwwwwwwwkk..........bb.......
kkwwwwwwwwwwkk..................
kkwwwwwwwwwwwkk.................
kkwwwwwwwwwwwwkk.......bb.......
kkwwwwwwwwwwwwwkk.....bbbb......
kkwwwwwwwwwwkkkkkk....bbbb......
kkwwwwwwwwwwkkkkkk.....bb.......
kkwwwwkkwwwwkk..................
kkwwwkkkwwwwkk..................
kkwwkk.kkwwwwkk.................
kkwkk..kkwwwwkk.................
kkkk....kkwwwwkk................
k.......kkwwwwkk................
.........kkwwwwkk...............
.........kkwwwwkk...............
..........kkwwwwkk..............
..........kkwwwwkk..............
..........kkkkkkkk..............
...........kkkkkk...............
"""

BUTTONS_2X = [NEW_2X, OPEN_2X, SAVE_2X, BACK_2X, FORWARD_2X, UP_2X, ABOUT_2X,
              CONTEXT_HELP_2X]


def parse_grid(text, width, height, palette):
    rows = [row for row in text.strip("\n").split("\n")]
    if len(rows) != height:
        raise ValueError("grid has %d rows, wants %d" % (len(rows), height))
    out = []
    for row in rows:
        if len(row) != width:
            raise ValueError("grid row %r is not %d wide" % (row, width))
        for ch in row:
            colour = palette[ch]
            out.append(CLEAR if colour is None else hex_rgba(colour))
    return out


def make_toolbar(scale):
    grids = BUTTONS if scale == 1 else BUTTONS_2X
    w, h = BUTTON_W * scale, BUTTON_H * scale
    width, height = w * len(grids), h
    strip = [CLEAR] * (width * height)
    for i, grid in enumerate(grids):
        img = parse_grid(grid, w, h, TOOLBAR_PALETTE)
        for y in range(h):
            base = y * width + i * w
            strip[base:base + w] = img[y * w:(y + 1) * w]
    return width, height, strip


# ---------------------------------------------------------------------------
# Application icon: a blue folder holding three yellow usage bars

ICON_PALETTE = {
    ".": None,
    "K": "#102a57",   # outline
    "T": "#2a5fae",   # back of the folder and its tab
    "F": "#4a8ae2",   # front of the folder
    "H": "#7fb0f0",   # light edge of the front
    "Y": "#ffd23a",   # usage bar
    "D": "#d99e12",   # usage bar shade
}

# At 16 pixels shapes would blur, so the smallest icon is drawn by hand; its
# bars are too thin to carry the shade line of the larger sizes.
ICON_16 = """
................
.KKKKK..........
KTTTTTKKKKKKKKKK
KHHHHHHHHHHHHHHK
KFFFFFFFFFFFFFFK
KFYYYYYYYYYYYFFK
KFYYYYYYYYYYYFFK
KFFFFFFFFFFFFFFK
KFYYYYYYYYFFFFFK
KFYYYYYYYYFFFFFK
KFFFFFFFFFFFFFFK
KFYYYYYFFFFFFFFK
KFYYYYYFFFFFFFFK
KFFFFFFFFFFFFFFK
KKKKKKKKKKKKKKKK
................
"""

# The larger sizes come from one drawing on a 256-unit canvas. Each entry:
# (x0, y0, x1, y1, corner radius, colour key). Edges are multiples of 8 so
# that they fall on whole pixels at 32; at 48 they are rounded to pixels.
ICON_BACK = [
    (8, 16, 112, 72, 12, "T"),     # tab
    (8, 40, 248, 240, 16, "T"),    # back wall
]
ICON_FRONT = (8, 64, 248, 240, 16)
ICON_BARS = [                      # about 1, 0.7 and 0.4 of the largest
    (32, 88, 224, 120),
    (32, 136, 168, 168),
    (32, 184, 112, 216),
]
ICON_BAR_RADIUS = 8
# Outline width in pixels for each size: one pixel small, bolder when large.
ICON_STROKE = {32: 1, 48: 1, 256: 6}
SUPERSAMPLE = 8


def round_rect_test(x0, y0, x1, y1, r):
    """A function telling whether a point lies in the rounded rectangle."""
    r = max(0.0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))

    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 1e-9
    return inside


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def fill_round_rect(self, rect, colour, clip=None):
        """Anti-aliased rounded rectangle (x0, y0, x1, y1, radius) in pixel
        coordinates, optionally clipped to a second one; the pixel grid is
        sampled SUPERSAMPLE x SUPERSAMPLE times where an edge runs."""
        x0, y0, x1, y1, _ = rect
        in_rect = round_rect_test(*rect)
        in_clip = round_rect_test(*clip) if clip else (lambda x, y: True)

        def inside(x, y):
            return in_rect(x, y) and in_clip(x, y)

        n = SUPERSAMPLE
        cr, cg, cb, _ = hex_rgba(colour)
        for py in range(max(0, int(y0)), min(self.size, int(y1) + 1)):
            for px in range(max(0, int(x0)), min(self.size, int(x1) + 1)):
                corners = (inside(px, py), inside(px + 1, py),
                           inside(px, py + 1), inside(px + 1, py + 1))
                if all(corners):
                    cover = 1.0  # convex shapes: the whole pixel is in
                else:
                    hits = 0
                    for sy in range(n):
                        for sx in range(n):
                            if inside(px + (sx + 0.5) / n, py + (sy + 0.5) / n):
                                hits += 1
                    cover = hits / (n * n)
                if cover <= 0.0:
                    continue
                p = self.px[py * self.size + px]
                keep = 1.0 - cover
                p[0] = cr / 255 * cover + p[0] * keep
                p[1] = cg / 255 * cover + p[1] * keep
                p[2] = cb / 255 * cover + p[2] * keep
                p[3] = cover + p[3] * keep

    def rgba(self):
        out = []
        for r, g, b, a in self.px:
            if a <= 0.0:
                out.append(CLEAR)
                continue
            out.append((round(r / a * 255), round(g / a * 255),
                        round(b / a * 255), round(a * 255)))
        return out


def snap(v, scale):
    # Round halves up so that equal steps in the drawing stay equal steps.
    return int(v * scale + 0.5)


def icon_shapes(size):
    """The icon in pixels: (rectangle, colour, clip rectangle or None) in
    painting order, each rectangle (x0, y0, x1, y1, corner radius)."""
    scale = size / 256
    stroke = ICON_STROKE[size]
    shapes = []

    def outlined(x0, y0, x1, y1, r, fill):
        x0, y0, x1, y1 = (snap(v, scale) for v in (x0, y0, x1, y1))
        r *= scale
        inner = (x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke,
                 max(0.0, r - stroke))
        shapes.append(((x0, y0, x1, y1, r), ICON_PALETTE["K"], None))
        shapes.append((inner, fill, None))
        return inner

    # Both outlines of the back before both fills, so that the tab and the
    # back wall join into one shape with no line between them.
    start = len(shapes)
    for x0, y0, x1, y1, r, key in ICON_BACK:
        outlined(x0, y0, x1, y1, r, ICON_PALETTE[key])
    shapes[start:] = shapes[start::2] + shapes[start + 1::2]
    front = outlined(*ICON_FRONT, ICON_PALETTE["F"])
    # A lighter top edge makes the front read as the flap in front; clipped
    # to the front so that it follows its rounded corners.
    fx0, fy0, fx1, _, _ = front
    shapes.append(((fx0, fy0, fx1, fy0 + max(1, stroke), 0), ICON_PALETTE["H"], front))
    for x0, y0, x1, y1 in ICON_BARS:
        x0, y0, x1, y1 = (snap(v, scale) for v in (x0, y0, x1, y1))
        shade = max(1, round((y1 - y0) / 5))
        r = 0 if size < 48 else ICON_BAR_RADIUS * scale  # too small to round below 48
        shapes.append(((x0, y0, x1, y1, r), ICON_PALETTE["D"], None))
        shapes.append(((x0, y0, x1, y1 - shade, r), ICON_PALETTE["Y"], None))
    return shapes


def make_icon(size):
    if size == 16:
        return parse_grid(ICON_16, 16, 16, ICON_PALETTE)
    canvas = Canvas(size)
    for rect, colour, clip in icon_shapes(size):
        canvas.fill_round_rect(rect, colour, clip)
    return canvas.rgba()


def make_svg():
    def rect_element(rect, extra):
        x0, y0, x1, y1, r = rect
        return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g"%s/>'
                % (x0, y0, x1 - x0, y1 - y0, r, extra))

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256"'
             ' viewBox="0 0 256 256">']
    for i, (rect, colour, clip) in enumerate(icon_shapes(256)):
        extra = ' fill="%s"' % colour
        if clip:
            parts.append('  <clipPath id="clip%d">%s</clipPath>' % (i, rect_element(clip, "")))
            extra += ' clip-path="url(#clip%d)"' % i
        parts.append("  " + rect_element(rect, extra))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


# ---------------------------------------------------------------------------

def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for scale, name in ((1, "toolbar.png"), (2, "toolbar@2x.png")):
        w, h, px = make_toolbar(scale)
        write_png(os.path.join(out_dir, name), w, h, px)
    for size in (16, 32, 48, 256):
        write_png(os.path.join(out_dir, "brask-%d.png" % size), size, size, make_icon(size))
    with open(os.path.join(out_dir, "brask.svg"), "w", encoding="utf-8") as f:
        f.write(make_svg())


if __name__ == "__main__":
    main()
