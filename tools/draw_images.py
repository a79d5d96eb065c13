#!/usr/bin/env python3
"""Draw Corvane's icons and button bitmaps and write them as resource files.

    python3 tools/draw_images.py OUTPUT_FOLDER

Writes app.ico, icon401.ico .. icon416.ico and the five button bitmaps that
resources/corvane.rc includes. Standard library only; the output is the same
bytes on every run.

Every picture is drawn on a 16-unit grid (bitmaps on their own pixel grid) from
shapes given as signed distance functions, so edges are anti-aliased and the
32 and 48 pixel versions are the 16 pixel design scaled up with outlines kept
one device pixel wide.
"""

import math
import os
import struct
import sys

# Image-list icons: image i of the small and large lists is icon 401 + i, so
# the position in this table is what the list views ask for.
ICONS = [
    (401, "run"),          # 0  run a script: play button (spare)
    (402, "builtin"),      # 1  built-in module compiled into the interpreter: chip
    (403, "folder"),       # 2  folder: folder strip, library folders
    (404, "folder_open"),  # 3  opened folder (spare)
    (405, "console"),      # 4  console / shell command (spare)
    (406, "pkg_missing"),  # 5  import with no installed package: grey box, red cross
    (407, "pkg_pip"),      # 6  package installed by pip: brown box
    (408, "stdlib"),       # 7  standard library module: blue book
    (409, "pkg_own"),      # 8  module of Corvane's companion package: blue box
    (410, "pkg_other"),    # 9  import found outside pip (companion, built-in, editable): box, green tick
    (411, "script"),       # 10 plain script, no GUI (also the smallest library size)
    (412, "gui_list"),     # 11 ListClicker GUI script; also local modules and website scripts
    (413, "gui_buttons"),  # 12 TripleButton GUI script
    (414, "gui_old"),      # 13 OldGui script: classic grey window
    (415, "download"),     # 14 download from the web: cloud with arrow (spare)
    (416, "history"),      # 15 run history: clock (spare)
]
ICON_SIZES = (16, 32)

APP_ICON = ("app", (16, 32, 48))  # icon 131: window and taskbar icon

# Button bitmaps, drawn on the button face so they sit flat on the button.
BITMAPS = [
    (111, "refresh", 16, 16),        # Refresh button, normal
    (112, "tab_close_hot", 15, 15),  # tab close "x" under the mouse
    (113, "tab_close", 15, 15),      # tab close "x"
    (116, "refresh_hot", 16, 16),    # Refresh button under the mouse
    (170, "close_all", 19, 18),      # close every script tab
]
BUTTON_FACE = (240, 240, 240)

# Palette.
INK = (52, 64, 82)
WHITE = (255, 255, 255)
PAPER_EDGE = (110, 122, 138)
FOLD = (214, 221, 230)
GREY = (196, 202, 210)
GREY_DARK = (128, 136, 148)
BLUE = (55, 118, 171)
BLUE_DARK = (34, 78, 122)
BLUE_LIGHT = (196, 222, 245)
YELLOW = (246, 200, 62)
YELLOW_DARK = (186, 140, 24)
FOLDER_BACK = (226, 170, 62)
FOLDER_FRONT = (250, 206, 104)
FOLDER_EDGE = (176, 124, 30)
KRAFT_TOP = (238, 200, 148)
KRAFT_LEFT = (214, 164, 104)
KRAFT_RIGHT = (188, 136, 78)
KRAFT_EDGE = (128, 84, 38)
GREEN = (58, 156, 78)
GREEN_DARK = (34, 112, 52)
RED = (212, 62, 58)
RED_DARK = (150, 34, 30)
CLASSIC_FACE = (212, 208, 200)
CLASSIC_TITLE = (26, 50, 128)
CONSOLE = (34, 40, 50)


# --------------------------------------------------------------------------
# Shapes: a signed distance function (negative inside, in grid units) with a
# bounding box, so painting only visits the pixels that can be touched.

class Shape:
    def __init__(self, dist, box):
        self.dist = dist
        self.box = box  # (x0, y0, x1, y1) in grid units

    def __or__(self, other):
        a, b = self.dist, other.dist
        return Shape(lambda x, y: min(a(x, y), b(x, y)),
                     (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
                      max(self.box[2], other.box[2]), max(self.box[3], other.box[3])))

    def __sub__(self, other):
        a, b = self.dist, other.dist
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.box)

    def grow(self, amount):
        """Offset the outline outwards (negative: inwards) by amount units."""
        a = self.dist
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: a(x, y) - amount,
                     (x0 - amount, y0 - amount, x1 + amount, y1 + amount))


def rect(x0, y0, x1, y1, r=0.0):
    """Axis-aligned rectangle with corner radius r."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def dist(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        if qx > 0 and qy > 0:
            return math.hypot(qx, qy) - r
        return max(qx, qy) - r
    return Shape(dist, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r,
                 (cx - r, cy - r, cx + r, cy + r))


def _segment_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(points, width):
    """Polyline through points, width units wide, with round ends and joins."""
    segs = list(zip(points, points[1:]))
    h = width / 2

    def dist(x, y):
        return min(_segment_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - h
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(dist, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h))


def polygon(points):
    """Closed polygon (even-odd rule)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def dist(x, y):
        d = min(_segment_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -d if inside else d
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(dist, (min(xs), min(ys), max(xs), max(ys)))


# --------------------------------------------------------------------------
# Raster

class Canvas:
    """Straight-alpha RGBA pixels; `scale` device pixels per grid unit."""

    def __init__(self, width, height, scale, background=None):
        self.w, self.h, self.k = width, height, scale
        self.px = 1.0 / scale  # one device pixel in grid units
        fill = [c / 255 for c in background] + [1.0] if background else [0.0] * 4
        self.pixels = [list(fill) for _ in range(width * height)]

    def fill(self, shape, colour, opacity=1.0):
        k = self.k
        x0, y0, x1, y1 = shape.box
        dist = shape.dist
        r, g, b = (c / 255 for c in colour)
        for j in range(max(0, int(y0 * k) - 1), min(self.h, int(math.ceil(y1 * k)) + 1)):
            y = (j + 0.5) / k
            row = j * self.w
            for i in range(max(0, int(x0 * k) - 1), min(self.w, int(math.ceil(x1 * k)) + 1)):
                cover = 0.5 - dist((i + 0.5) / k, y) * k
                if cover <= 0:
                    continue
                a = opacity * (1.0 if cover > 1 else cover)
                p = self.pixels[row + i]
                keep = p[3] * (1 - a)
                out = a + keep
                p[0] = (r * a + p[0] * keep) / out
                p[1] = (g * a + p[1] * keep) / out
                p[2] = (b * a + p[2] * keep) / out
                p[3] = out

    def framed(self, shape, colour, edge):
        """Fill with a one-device-pixel outline."""
        self.fill(shape, edge)
        self.fill(shape.grow(-self.px), colour)

    def rgba8(self):
        """(r, g, b, a) bytes per pixel, row by row from the top; clear pixels are all 0."""
        out = []
        for p in self.pixels:
            a = round(p[3] * 255)
            out.append((round(p[0] * 255), round(p[1] * 255), round(p[2] * 255), a) if a else (0, 0, 0, 0))
        return out


# --------------------------------------------------------------------------
# Building blocks shared by several pictures

def page(c):
    """Sheet of paper with a folded top-right corner."""
    c.framed(polygon([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)]), WHITE, PAPER_EDGE)
    c.framed(polygon([(10, 1), (13, 4), (10, 4)]), FOLD, PAPER_EDGE)


def window(c, body=WHITE, bar=BLUE, edge=BLUE_DARK):
    """Application window: title bar on top, body from y=5 to y=14."""
    c.framed(rect(1, 2, 15, 14, 1), body, edge)
    c.framed(rect(1, 2, 15, 5.5, 1) - rect(0, 5, 16, 6), bar, edge)
    c.fill(rect(12, 3, 14, 4), WHITE, 0.6)  # close box


def box(c, top, left, right, edge, tape=None):
    """Box seen from above at the 2:1 isometric angle, optionally taped shut."""
    c.fill(polygon([(8, 1), (15, 4.5), (8, 8), (1, 4.5)]), top)
    c.fill(polygon([(1, 4.5), (8, 8), (8, 15), (1, 11.5)]), left)
    c.fill(polygon([(8, 8), (15, 4.5), (15, 11.5), (8, 15)]), right)
    c.fill(stroke([(1.5, 4.75), (8, 8), (14.5, 4.75)], c.px), edge)
    c.fill(rect(8, 8, 8 + c.px, 14.5), edge)
    hull = polygon([(8, 1), (15, 4.5), (15, 11.5), (8, 15), (1, 11.5), (1, 4.5)])
    c.fill(hull - hull.grow(-c.px), edge)
    if tape:
        c.fill(polygon([(4, 2.5), (5.6, 1.7), (12.4, 5.1), (10.8, 5.9)]), tape)


def badge(c, colour, edge, mark):
    """Round status badge in the bottom-right corner with a white mark."""
    c.fill(circle(11.5, 11.5, 4.8), WHITE)
    c.framed(circle(11.5, 11.5, 4), colour, edge)
    c.fill(mark, WHITE)


def refresh_arrow(c, colour):
    """Clockwise circular arrow, head at twelve o'clock."""
    ring = circle(8, 8.5, 5.6) - circle(8, 8.5, 3.6)
    c.fill(ring - polygon([(8, 8.5), (8, 0), (16, 0), (16, 8.5)]), colour)
    c.fill(polygon([(7.5, 0.2), (12.4, 3.9), (7.5, 7.6)]), colour)


def cross(cx, cy, half, width):
    return (stroke([(cx - half, cy - half), (cx + half, cy + half)], width)
            | stroke([(cx - half, cy + half), (cx + half, cy - half)], width))


# --------------------------------------------------------------------------
# Pictures, one function each, found by the names in the tables above

PAINTERS = {}


def painter(fn):
    PAINTERS[fn.__name__[len("draw_"):]] = fn
    return fn


@painter
def draw_app(c):
    c.framed(rect(1, 1, 15, 15, 3), BLUE, BLUE_DARK)
    arc = circle(8, 8, 5.5) - circle(8, 8, 3.5)
    c.fill(arc - polygon([(8, 8), (16, 2.5), (16, 13.5)]), YELLOW)
    c.fill(polygon([(6.6, 5.6), (10.6, 8), (6.6, 10.4)]), WHITE)


@painter
def draw_run(c):
    c.framed(circle(8, 8, 7), GREEN, GREEN_DARK)
    c.fill(polygon([(6, 4.5), (11.5, 8), (6, 11.5)]), WHITE)


@painter
def draw_builtin(c):
    for a, b in ((5, 7), (9, 11)):
        c.fill(rect(a, 2, b, 14) | rect(2, a, 14, b), GREY_DARK)
    c.framed(rect(4, 4, 12, 12, 1), CONSOLE, INK)
    c.fill(rect(6, 6, 10, 10, 0.5), BLUE)
    c.fill(circle(7, 7, 0.6), BLUE_LIGHT)


@painter
def draw_folder(c):
    c.framed(rect(1, 2, 7, 6, 1) | rect(1, 4, 15, 14, 0.5), FOLDER_BACK, FOLDER_EDGE)
    c.framed(rect(1, 6, 15, 14, 0.5), FOLDER_FRONT, FOLDER_EDGE)


@painter
def draw_folder_open(c):
    c.framed(rect(1, 2, 7, 6, 1) | rect(1, 4, 14, 14, 0.5), FOLDER_BACK, FOLDER_EDGE)
    c.framed(rect(3, 5, 12, 10), WHITE, PAPER_EDGE)
    c.framed(polygon([(3.5, 7), (16, 7), (13.5, 14), (1, 14)]), FOLDER_FRONT, FOLDER_EDGE)


@painter
def draw_console(c):
    c.framed(rect(1, 2, 15, 14, 1), CONSOLE, INK)
    c.fill(rect(1 + c.px, 2 + c.px, 15 - c.px, 4, 1 - c.px) - rect(0, 4, 16, 5), GREY_DARK)
    c.fill(stroke([(3.5, 6.5), (6, 8.75), (3.5, 11)], 1.2), (124, 214, 124))
    c.fill(rect(7, 10, 11, 11), WHITE)


@painter
def draw_pkg_missing(c):
    box(c, (226, 230, 235), GREY, (176, 183, 193), GREY_DARK)
    badge(c, RED, RED_DARK, cross(11.5, 11.5, 1.1, 1.1))


@painter
def draw_pkg_pip(c):
    box(c, KRAFT_TOP, KRAFT_LEFT, KRAFT_RIGHT, KRAFT_EDGE, tape=(250, 230, 196))


@painter
def draw_pkg_own(c):
    box(c, YELLOW, BLUE, BLUE_DARK, (24, 52, 86))


@painter
def draw_pkg_other(c):
    box(c, KRAFT_TOP, KRAFT_LEFT, KRAFT_RIGHT, KRAFT_EDGE, tape=(250, 230, 196))
    badge(c, GREEN, GREEN_DARK, stroke([(9.5, 11.5), (10.6, 12.6), (13, 10.2)], 1.1))


@painter
def draw_stdlib(c):
    c.framed(rect(3, 12, 13, 15, 1), WHITE, PAPER_EDGE)
    c.fill(rect(4, 13, 13, 13 + c.px), FOLD)
    c.framed(rect(3, 1, 13, 13, 1), BLUE, BLUE_DARK)
    c.fill(rect(5, 1 + c.px, 5 + c.px, 13 - c.px), BLUE_DARK)
    c.fill(rect(7, 4, 11, 6), YELLOW)


@painter
def draw_script(c):
    page(c)
    for x0, x1, y, colour in ((5, 9, 6, BLUE), (7, 11, 8, YELLOW_DARK),
                              (7, 10, 10, BLUE), (5, 11, 12, GREY)):
        c.fill(rect(x0, y, x1, y + 1), colour)


@painter
def draw_gui_list(c):
    window(c)
    c.fill(rect(1 + c.px, 8, 15 - c.px, 11), BLUE_LIGHT)  # selected row
    for y, colour in ((7, GREY), (9, BLUE), (11, GREY)):
        c.fill(rect(4, y, 12, y + 1), colour)


@painter
def draw_gui_buttons(c):
    window(c)
    for x, colour in ((3, BLUE), (7, YELLOW), (11, GREEN)):
        c.fill(rect(x, 7, x + 2, 11, 0.5), colour)


@painter
def draw_gui_old(c):
    window(c, CLASSIC_FACE, CLASSIC_TITLE, INK)
    c.framed(rect(3, 7, 13, 9), WHITE, GREY_DARK)
    c.framed(rect(8, 10, 13, 12), CLASSIC_FACE, GREY_DARK)
    c.fill(rect(8 + c.px, 10 + c.px, 13 - c.px, 10 + 2 * c.px), WHITE)


@painter
def draw_download(c):
    cloud = circle(4.5, 8, 2.5) | circle(8.5, 6, 4) | circle(12, 8.5, 2.5) | rect(2, 7, 14.5, 11, 2)
    c.framed(cloud, BLUE_LIGHT, BLUE)
    arrow = rect(7, 6, 9, 11) | polygon([(4, 10), (12, 10), (8, 14)])
    c.fill(arrow.grow(c.px), WHITE)
    c.fill(arrow, GREEN_DARK)


@painter
def draw_history(c):
    w = c.px  # hands and ticks two device pixels wide, centred at every size
    c.framed(circle(8, 8, 7), WHITE, INK)
    for x0, y0, x1, y1 in ((8 - w, 2, 8 + w, 3), (8 - w, 13, 8 + w, 14),
                           (2, 8 - w, 3, 8 + w), (13, 8 - w, 14, 8 + w)):
        c.fill(rect(x0, y0, x1, y1), GREY_DARK)
    c.fill(rect(8 - w, 4, 8 + w, 8 + w), INK)
    c.fill(rect(8 - w, 8 - w, 11, 8 + w), BLUE)


@painter
def draw_refresh(c):
    refresh_arrow(c, BLUE_DARK)


@painter
def draw_refresh_hot(c):
    refresh_arrow(c, (0, 120, 215))


@painter
def draw_tab_close(c):
    c.fill(cross(7.5, 7.5, 2.6, 1.4), (88, 96, 108))


@painter
def draw_tab_close_hot(c):
    c.fill(rect(2, 2, 13, 13, 2), RED)
    c.fill(cross(7.5, 7.5, 2.6, 1.4), WHITE)


@painter
def draw_close_all(c):
    c.fill(cross(9.5, 9, 3.6, 2.0), RED_DARK)


# --------------------------------------------------------------------------
# Writers

def render(name, width, height, scale, background=None):
    c = Canvas(width, height, scale, background)
    PAINTERS[name](c)
    return c.rgba8()


def ico_bytes(images):
    """ICO file holding (size, pixels) entries as 32-bit BGRA with an AND mask."""
    blobs = []
    for size, pixels in images:
        rows = [pixels[y * size:(y + 1) * size] for y in reversed(range(size))]
        colour = b"".join(bytes((b, g, r, a)) for row in rows for r, g, b, a in row)
        stride = (size + 31) // 32 * 4
        mask = b""
        for row in rows:
            bits = 0
            for r, g, b, a in row:
                bits = bits << 1 | (a == 0)
            mask += (bits << (stride * 8 - size)).to_bytes(stride, "big")
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                             len(colour) + len(mask), 0, 0, 0, 0)
        blobs.append(header + colour + mask)
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = len(out) + 16 * len(images)
    for (size, _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def bmp_bytes(width, height, pixels):
    """Bottom-up 24-bit BMP of opaque pixels."""
    pad = b"\0" * (-width * 3 % 4)
    body = b"".join(
        b"".join(bytes((b, g, r)) for r, g, b, _ in pixels[y * width:(y + 1) * width]) + pad
        for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info)) + info + body


def bgra_bmp_bytes(width, height, pixels):
    """Bottom-up 32-bit BMP keeping the alpha channel (straight, not premultiplied)."""
    body = b"".join(
        b"".join(bytes((b, g, r, a)) for r, g, b, a in pixels[y * width:(y + 1) * width])
        for y in reversed(range(height)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(body), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info)) + info + body


def strip_file(size):
    """The list icons side by side in one bitmap, so an image list takes them in one call."""
    images = [render(name, size, size, size / 16) for _, name in ICONS]
    pixels = [images[i][y * size + x] for y in range(size) for i in range(len(images)) for x in range(size)]
    return bgra_bmp_bytes(size * len(images), size, pixels)


def icon_file(name, sizes):
    return ico_bytes([(s, render(name, s, s, s / 16)) for s in sizes])


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: draw_images.py OUTPUT_FOLDER\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    files = {"app.ico": icon_file(*APP_ICON)}
    for number, name in ICONS:
        files["icon%d.ico" % number] = icon_file(name, ICON_SIZES)
    for size in ICON_SIZES:
        files["list%d.bmp" % size] = strip_file(size)
    for number, name, w, h in BITMAPS:
        files["bmp%d.bmp" % number] = bmp_bytes(w, h, render(name, w, h, 1, BUTTON_FACE))
    for filename, data in files.items():
        with open(os.path.join(out, filename), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
