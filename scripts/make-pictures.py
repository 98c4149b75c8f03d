#!/usr/bin/env python3
"""Draws Lumetra's pictures: the tool-bar strips, the icons, the hand cursor
and the idle-window logo, into resources/images/.

The small pictures are drawn from simple shapes on a 16 x 16 grid (scaled
for larger icons), sampled 4 x 4 per pixel and written as BMP, ICO and CUR by
this script itself; the logo is drawn by ImageMagick's convert. Run it from
anywhere; the output is committed, so the build does not need it.
"""
import math
import os
import struct
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images")
MAGENTA = (255, 0, 255)
SUB = 4  # samples per pixel along each axis


# ---------------------------------------------------------------- shapes
# A shape is a function (x, y) -> bool on the 16 x 16 design grid.

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, start=0.0, end=360.0):
    """Annulus, optionally only the angles start..end (degrees, y down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def poly(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                hit = not hit
        return hit
    return inside


def line(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# ---------------------------------------------------------------- colours

def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shade(colour, top=0.35, bottom=-0.25):
    """A vertical gradient: lighter at the top, darker at the bottom."""
    def at(x, y):
        t = y / 16.0
        amount = top + (bottom - top) * t
        return mix(colour, (255, 255, 255), amount) if amount >= 0 else mix(colour, (0, 0, 0), -amount)
    return at


def flat(colour):
    return lambda x, y: colour


# ---------------------------------------------------------------- rendering

def render(layers, size, scale):
    """layers: [(shape, colour function)], last on top. Returns rows of
    (r, g, b, coverage) for a size x size picture of the design grid scaled
    by scale."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = []
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB) / scale
                    y = (py + (sy + 0.5) / SUB) / scale
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            hits.append(colour(x, y))
                            break
            if hits:
                r, g, b = (round(sum(h[i] for h in hits) / len(hits)) for i in range(3))
                row.append((r, g, b, len(hits) / (SUB * SUB)))
            else:
                row.append((0, 0, 0, 0.0))
        rows.append(row)
    return rows


def outline(rows, opaque, darken=0.45):
    """Darkens the edge pixels of a picture, so light glyphs read on any face."""
    size = len(rows)
    out = [list(r) for r in rows]
    for y in range(size):
        for x in range(size):
            if not opaque(rows[y][x]):
                continue
            edge = any(not (0 <= x + dx < size and 0 <= y + dy < size) or not opaque(rows[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                r, g, b, a = rows[y][x]
                out[y][x] = mix((r, g, b), (0, 0, 0), darken) + (a,)
    return out


# ---------------------------------------------------------------- the tool-bar pictures

BLUE = (40, 110, 200)
GREEN = (40, 160, 60)
RED = (205, 45, 40)
GRAY = (120, 124, 130)
YELLOW = (235, 180, 40)
ORANGE = (230, 120, 30)
PURPLE = (120, 80, 180)
TEAL = (20, 140, 150)


def tri_right(x0, y0, x1, y1):
    return poly((x0, y0), (x1, (y0 + y1) / 2), (x0, y1))


def tri_left(x0, y0, x1, y1):
    return poly((x1, y0), (x0, (y0 + y1) / 2), (x1, y1))


def loop_arrow():
    return union(ring(8, 8.5, 3.6, 5.6, 200, 160), poly((11.5, 1.5), (15.5, 6.5), (9.5, 7.0)))


def power_symbol():
    return union(ring(8, 8.8, 3.9, 5.9, 300, 240), rect(7, 1.5, 9, 8.5))


def speaker():
    return union(rect(1.5, 5.5, 4.5, 10.5), poly((4.5, 5.5), (8.5, 2.0), (8.5, 14.0), (4.5, 10.5)))


def pin():
    return union(rect(5.5, 1.5, 10.5, 3.0), poly((6.5, 3.0), (9.5, 3.0), (10.5, 8.0), (5.5, 8.0)),
                 rect(3.0, 8.0, 13.0, 9.6), line(8, 9.5, 8, 15, 1.6))


def screen_frame():
    return minus(rect(1.0, 2.5, 15.0, 13.5), rect(2.6, 4.1, 13.4, 11.9))


def arrows_out():
    return union(poly((3.5, 5.0), (7.0, 5.0), (3.5, 8.5)), poly((12.5, 11.0), (9.0, 11.0), (12.5, 7.5)))


def arrows_in():
    return union(poly((7.5, 8.5), (4.0, 8.5), (7.5, 5.0)), poly((8.5, 7.5), (12.0, 7.5), (8.5, 11.0)))


def disc():
    return minus(circle(8, 8, 7), circle(8, 8, 1.6))


def glyph(index):
    """Layers of tool-bar image index, with its base colour."""
    if index == 0:   # previous track or chapter
        return [(union(rect(2, 3, 4, 13), tri_left(4, 3, 13, 13)), BLUE)]
    if index == 1:   # fast rewind
        return [(union(tri_left(1, 3.5, 8, 12.5), tri_left(8, 3.5, 15, 12.5)), BLUE)]
    if index == 2:   # play
        return [(tri_right(3.5, 2, 14, 14), GREEN)]
    if index == 3:   # pause
        return [(union(rect(3.5, 2.5, 6.5, 13.5), rect(9.5, 2.5, 12.5, 13.5)), BLUE)]
    if index == 4:   # fast forward
        return [(union(tri_right(1, 3.5, 8, 12.5), tri_right(8, 3.5, 15, 12.5)), BLUE)]
    if index == 5:   # next track or chapter
        return [(union(tri_right(3, 3, 12, 13), rect(12, 3, 14, 13)), BLUE)]
    if index == 6:   # open: a folder
        return [(union(poly((1, 4), (6, 4), (7.5, 5.5), (14, 5.5), (14, 13.5), (1, 13.5))), YELLOW),
                (poly((3, 8), (15.5, 8), (14, 13.5), (1, 13.5)), mix(YELLOW, (255, 255, 255), 0.3))]
    if index == 7:   # eject
        return [(union(poly((8, 2.5), (14, 9), (2, 9)), rect(2, 11, 14, 13.5)), GRAY)]
    if index == 8:   # stop
        return [(rrect(3, 3, 13, 13, 1.2), RED)]
    if index in (9, 10):  # loop on / loop off
        return [(loop_arrow(), GREEN if index == 9 else GRAY)]
    if index == 11:  # previous frame
        return [(union(tri_left(2, 4, 8, 12), rect(9.5, 3, 11.5, 13), rect(12.5, 3, 14.5, 13)), TEAL)]
    if index == 12:  # next frame
        return [(union(rect(1.5, 3, 3.5, 13), rect(4.5, 3, 6.5, 13), tri_right(8, 4, 14, 12)), TEAL)]
    if index in (13, 28):  # shutdown off / on
        return [(power_symbol(), GRAY if index == 13 else RED)]
    if index == 14:  # sound on
        return [(speaker(), BLUE),
                (union(ring(8, 8, 2.5, 3.8, 300, 60), ring(8, 8, 5.0, 6.3, 305, 55)), BLUE)]
    if index == 15:  # muted
        return [(speaker(), GRAY),
                (union(line(10, 5, 15, 11, 1.8), line(15, 5, 10, 11, 1.8)), RED)]
    if index == 16:  # fit without clipping
        return [(screen_frame(), GRAY), (arrows_in(), PURPLE)]
    if index in (17, 26):  # not on top / on top
        return [(pin(), GRAY if index == 17 else RED)]
    if index == 18:  # full screen
        return [(union(poly((1, 1), (6, 1), (1, 6)), poly((15, 1), (10, 1), (15, 6)),
                       poly((1, 15), (6, 15), (1, 10)), poly((15, 15), (10, 15), (15, 10)),
                       rect(4.5, 4.5, 11.5, 11.5)), PURPLE)]
    if index == 19:  # information
        return [(circle(8, 8, 7), BLUE), (union(circle(8, 4.5, 1.3), rect(7, 6.8, 9, 12.5)), (250, 250, 250))]
    if index == 20:  # jump to the last position: a bookmark and an arrow
        return [(poly((9, 1), (15, 1), (15, 14), (12, 11), (9, 14)), ORANGE),
                (union(rect(1, 6.5, 5.5, 8.5), poly((5.5, 4), (9, 7.5), (5.5, 11))), BLUE)]
    if index == 21:  # settings: a cog
        teeth = union(*[line(8 + 5 * math.cos(a), 8 + 5 * math.sin(a), 8 + 7 * math.cos(a),
                             8 + 7 * math.sin(a), 2.4) for a in [i * math.pi / 4 for i in range(8)]])
        return [(minus(union(circle(8, 8, 5.5), teeth), circle(8, 8, 2.2)), GRAY)]
    if index == 22:  # zoom
        return [(union(ring(6.5, 6.5, 3.5, 5.2), line(10, 10, 14.5, 14.5, 2.6)), GRAY)]
    if index == 23:  # add
        return [(union(rect(6.8, 2, 9.2, 14), rect(2, 6.8, 14, 9.2)), GREEN)]
    if index == 24:  # playlist
        bullets = union(*[circle(2.8, y, 1.3) for y in (3.5, 8, 12.5)])
        lines = union(*[rect(5.5, y - 1, 14.5, y + 1) for y in (3.5, 8, 12.5)])
        return [(lines, GRAY), (bullets, GREEN)]
    if index == 25:  # remove
        return [(rect(2, 6.8, 14, 9.2), RED)]
    if index == 27:  # fill the screen
        return [(screen_frame(), GRAY), (arrows_out(), PURPLE)]
    if index == 29:  # screenshot: a camera
        return [(union(rrect(1, 5, 15, 14, 1.5), rect(5, 3, 10, 5.5)), GRAY),
                (circle(8, 9.5, 3.0), (70, 80, 95)), (circle(8, 9.5, 1.6), (160, 200, 240))]
    if index == 30:  # a page
        return [(poly((3, 1), (10, 1), (13, 4), (13, 15), (3, 15)), (235, 235, 235)),
                (union(*[rect(5, y, 11, y + 0.9) for y in (5, 7.5, 10, 12.5)]), GRAY)]
    if index == 31:  # quit
        return [(circle(8, 8, 7), RED),
                (union(line(5, 5, 11, 11, 2.2), line(11, 5, 5, 11, 2.2)), (250, 250, 250))]
    if index == 32:  # DVD root menu: a disc and a menu
        return [(disc(), (170, 175, 190)),
                (union(*[rect(9, y, 15.5, y + 1.6) for y in (8, 11, 14)]), BLUE)]
    if index == 33:  # DVD resume: a disc and play
        return [(disc(), (170, 175, 190)), (tri_right(8, 7, 15.5, 15.5), GREEN)]
    raise ValueError(index)


TOOLBAR_IMAGES = 34


def toolbar_strip(hover):
    """34 pictures of 16 x 16 side by side, magenta where transparent."""
    pictures = []
    for index in range(TOOLBAR_IMAGES):
        layers = []
        for shape, colour in glyph(index):
            # The hover strip lights the pictures up.
            base = mix(colour, (255, 255, 255), 0.25) if hover else mix(colour, GRAY, 0.15)
            layers.append((shape, shade(base, 0.45 if hover else 0.3, -0.2)))
        rows = render(layers, 16, 1.0)
        rows = outline(rows, lambda p: p[3] >= 0.5)
        pictures.append([[p[:3] if p[3] >= 0.5 else MAGENTA for p in row] for row in rows])
    return [sum((pictures[i][y] for i in range(TOOLBAR_IMAGES)), []) for y in range(16)]


# ---------------------------------------------------------------- file formats

def bmp24(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line_bytes = bytearray()
        for r, g, b in row:
            line_bytes += bytes((b, g, r))
        pixels += line_bytes + bytes(stride - len(line_bytes))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


def dib32_with_mask(rows):
    """A 32-bit image with alpha and its AND mask, as stored in ICO and CUR."""
    size = len(rows)
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = 0
        for x, (r, g, b, a) in enumerate(row):
            alpha = round(a * 255)
            colour += bytes((b, g, r, alpha)) if alpha else bytes(4)
            if not alpha:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def icon_file(images, kind=1, hotspot=(0, 0)):
    """ICO (kind 1) or CUR (kind 2) holding the given square pictures."""
    directory = struct.pack("<HHH", 0, kind, len(images))
    data = b""
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        body = dib32_with_mask(rows)
        planes, bits = (1, 32) if kind == 1 else hotspot
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, planes, bits, len(body), offset + len(data))
        data += body
    return directory + data


# ---------------------------------------------------------------- icons

def app_icon_layers():
    body = rrect(0.5, 0.5, 15.5, 15.5, 3.5)
    gradient = lambda x, y: mix((30, 170, 200), (40, 60, 160), (x + y) / 32)
    return [(body, gradient), (tri_right(5.5, 3.8, 12.8, 12.2), flat((255, 255, 255)))]


def icon_layers(name):
    if name == "mainframe":
        return app_icon_layers()
    if name == "textfile":
        return [(poly((2.5, 0.5), (10, 0.5), (13.5, 4), (13.5, 15.5), (2.5, 15.5)), flat((250, 250, 250))),
                (poly((10, 0.5), (13.5, 4), (10, 4)), flat((190, 190, 190))),
                (union(*[rect(4.5, y, 11.5, y + 1) for y in (6, 8.5, 11, 13)]), flat((90, 100, 120)))]
    if name == "select_all":
        return [(rrect(1.5, 1.5, 14.5, 14.5, 2), flat((250, 250, 250))),
                (minus(rrect(1.5, 1.5, 14.5, 14.5, 2), rrect(3, 3, 13, 13, 1)), flat((90, 100, 120))),
                (union(line(4.5, 8, 7, 11, 2.2), line(7, 11, 12, 4.5, 2.2)), shade(GREEN))]
    if name == "deselect_all":
        return [(rrect(1.5, 1.5, 14.5, 14.5, 2), flat((250, 250, 250))),
                (minus(rrect(1.5, 1.5, 14.5, 14.5, 2), rrect(3, 3, 13, 13, 1)), flat((90, 100, 120)))]
    if name == "delete":
        return [(union(line(3, 3, 13, 13, 3.2), line(13, 3, 3, 13, 3.2)), shade(RED))]
    if name == "add":
        return [(union(rect(6.3, 1.5, 9.7, 14.5), rect(1.5, 6.3, 14.5, 9.7)), shade(GREEN))]
    if name == "play":
        return [(tri_right(3, 2, 14, 14), shade(GREEN))]
    if name == "shield":
        outline_shape = poly((8, 0.5), (14.5, 2.5), (14, 9), (8, 15.5), (2, 9), (1.5, 2.5))
        blue, yellow = shade((40, 100, 210)), shade((240, 200, 40))
        return [(outline_shape, blue),
                (lambda x, y: outline_shape(x, y) and (x < 8) != (y < 8), yellow)]
    raise ValueError(name)


ICONS = {  # file name: (design, sizes)
    "Lumetra.ico": ("mainframe", (16, 32, 48)),
    "TextFile.ico": ("textfile", (16, 32)),
    "SelectAll.ico": ("select_all", (16, 32)),
    "DeselectAll.ico": ("deselect_all", (16, 32)),
    "Delete.ico": ("delete", (16, 32)),
    "Add.ico": ("add", (16, 32)),
    "Play.ico": ("play", (16, 32)),
    "Shield.ico": ("shield", (16, 32)),
}


def icon(design, sizes):
    return icon_file([render(icon_layers(design), size, size / 16.0) for size in sizes])


# ---------------------------------------------------------------- hand cursor

def hand_cursor():
    """A 32 x 32 pointing hand, white with a black edge; the hot spot is the
    tip of the index finger."""
    hand = union(rrect(9, 1, 13, 17, 2),                    # index finger
                 rrect(13, 8, 17, 18, 2), rrect(17, 9, 21, 19, 2), rrect(21, 10, 25, 20, 2),
                 rrect(9, 14, 25, 27, 4),                   # palm
                 poly((9.5, 15), (5, 12), (3, 14), (9, 24)))  # thumb
    rows = render([(hand, flat((255, 255, 255)))], 32, 1.0)
    rows = [[(r, g, b, 1.0 if a >= 0.5 else 0.0) for r, g, b, a in row] for row in rows]
    # A black edge one pixel wide, outside the white.
    edged = [list(row) for row in rows]
    for y in range(32):
        for x in range(32):
            if rows[y][x][3]:
                continue
            near = any(0 <= x + dx < 32 and 0 <= y + dy < 32 and rows[y + dy][x + dx][3]
                       for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            if near:
                edged[y][x] = (0, 0, 0, 1.0)
    return icon_file([edged], kind=2, hotspot=(11, 0))


# ---------------------------------------------------------------- logo

def logo(path):
    """450 x 250, the idle window's picture: a night-blue field with a soft
    light, a round play badge and the program's name."""
    subprocess.run([
        "convert", "-size", "450x250", "gradient:#0d1b3a-#125a78",
        "(", "-size", "450x250", "radial-gradient:#ffffff50-#ffffff00", ")", "-compose", "over", "-composite",
        "-fill", "#ffffff22", "-draw", "circle 118,125 118,48",
        "-fill", "#2bb3c8", "-draw", "circle 118,125 118,62",
        "-fill", "#ffffff", "-draw", "polygon 98,94 98,156 152,125",
        "-font", "DejaVu-Sans-Bold", "-pointsize", "46", "-fill", "#ffffff",
        "-annotate", "+196+128", "Lumetra",
        "-font", "DejaVu-Sans", "-pointsize", "17", "-fill", "#bfe6f0",
        "-annotate", "+200+158", "media player",
        "-strip", "-sampling-factor", "4:2:0", "-quality", "90", "jpeg:" + path,
    ], check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    outputs = {
        "ToolBarNormal.bmp": bmp24(toolbar_strip(hover=False)),
        "ToolBarHover.bmp": bmp24(toolbar_strip(hover=True)),
        "HandPoint.cur": hand_cursor(),
    }
    for name, (design, sizes) in ICONS.items():
        outputs[name] = icon(design, sizes)
    for name, data in outputs.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    logo(os.path.join(OUT, "Logo.jpg"))
    print("pictures written to", os.path.normpath(OUT))


if __name__ == "__main__":
    sys.exit(main())
