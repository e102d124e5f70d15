#!/usr/bin/env python3
"""Draws the program's images.

    python3 scripts/make_icons.py

writes into resources/icons/ the files that the windows carry as Qt
resources (folder.bmp, downloadfolder.bmp, download.bmp, refresh.bmp,
veltranelogo.ico, downloader.ico; see resources/*.qrc), and into resources/linux/hicolor/ the
explorer's picture as PNG files for the desktop's menus (installed with the
program). The output depends on nothing but this file, so running it again
gives the same bytes.

- The four toolbar icons are 16 x 16, 24-bit BMP files drawn from the
  pixel tables below (white turns transparent on screen).
- The explorer's window icon is a 256 x 237, 32-bit ICO (BGRA with alpha),
  the mirror's a 256 x 256 ICO holding one 32-bit PNG. Both are drawn with
  signed distance fields, so edges are anti-aliased without a drawing
  library, and the shapes stay bold enough to read at 16 px.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# --- toolbar icons ---------------------------------------------------------

FOLDER_ROWS = [
    "................",
    "................",
    "........OOOOOOO.",
    ".......OOOOOOOO.",
    "..OOOOOOOOOOOOO.",
    ".YYYYYYOOOOOOOO.",
    ".YYYYYYYOOOOOOO.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    "..YYYYYYYYYYYY..",
    "................",
    "................",
]
# The download folder: the folder with the download icon's arrow going in.
DOWNLOADFOLDER_ROWS = [
    ".......GG.......",
    ".......GG.......",
    ".......GGOOOOOO.",
    ".......GGOOOOOO.",
    "..OOOOOGGOOOOOO.",
    ".YYYYYYGGOOOOOO.",
    ".YYYYYYGGOOOOOO.",
    ".YYYGGGGGGGGYYY.",
    ".YYYYGGGGGGYYYY.",
    ".YYYYYGGGGYYYYY.",
    ".YYYYYYGGYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    ".YYYYYYYYYYYYYY.",
    "..YYYYYYYYYYYY..",
    "................",
    "................",
]
DOWNLOAD_ROWS = [
    "................",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "......GGGG......",
    "..GGGGGGGGGGGG..",
    "...GGGGGGGGGG...",
    "....GGGGGGGG....",
    ".....GGGGGG.....",
    "......GGGG......",
    ".......GG.......",
    "..GGGGGGGGGGGG..",
    "................",
]
REFRESH_ROWS = [
    "................",
    "................",
    "....BBBBBBB.....",
    "...B.......B....",
    "............B...",
    "............B...",
    "...B........B...",
    "..BBB.....B.B.B.",
    ".B.B.B.....BBB..",
    "...B........B...",
    "...B............",
    "...B............",
    "....B.......B...",
    ".....BBBBBBB....",
    "................",
    "................",
]
COLOURS = {
    ".": (255, 255, 255),
    "Y": (255, 201, 14),
    "O": (225, 174, 0),
    "G": (127, 127, 127),
    "B": (63, 72, 204),
}


def bmp16(rows):
    """A complete 822-byte BMP: 54-byte header, 16 x 16, 24 bpp, bottom-up BGR rows."""
    assert len(rows) == 16 and all(len(r) == 16 for r in rows)
    pixels = bytearray()
    for row in reversed(rows):
        for ch in row:
            r, g, b = COLOURS[ch]
            pixels += bytes((b, g, r))
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    data = head + info + bytes(pixels)
    assert len(data) == 822
    return data


# --- vector drawing --------------------------------------------------------


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def sd_round_box(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_segment(px, py, ax, ay, bx, by, w):
    """A stroke of width w with round caps from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - w / 2


def sd_polygon(px, py, pts):
    """Signed distance to a simple polygon (negative inside)."""
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        t = clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey))
        d = min(d, math.hypot(px - ax - t * ex, py - ay - t * ey))
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


def union(*ds):
    return min(ds)


class Canvas:
    """RGBA, premultiplied while drawing, rows top first."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, sdf, colour, outline=None, width=0.0):
        """Fills the shape `sdf(x, y)` with `colour(x, y)` or a fixed colour;
        an outline of `width` pixels is drawn inside the edge."""
        for y in range(self.h):
            for x in range(self.w):
                d = sdf(x + 0.5, y + 0.5)
                if d > 1.0:
                    continue
                cov = clamp(0.5 - d)
                c = colour(x, y) if callable(colour) else colour
                if outline is not None:
                    inner = clamp(0.5 - (d + width))
                    c = tuple(o + (f - o) * inner for o, f in zip(outline, c))
                self._over(x, y, c, cov)

    def _over(self, x, y, rgb, a):
        p = self.px[y * self.w + x]
        for i in range(3):
            p[i] = rgb[i] / 255.0 * a + p[i] * (1 - a)
        p[3] = a + p[3] * (1 - a)

    def rgba(self):
        """Rows top first of (r, g, b, a) byte values, straight alpha."""
        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a <= 0.0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(int(round(clamp(v / a) * 255)) for v in (r, g, b)) + (int(round(a * 255)),))
            out.append(row)
        return out


def gradient(top, bottom, y0, y1):
    def colour(x, y):
        t = clamp((y - y0) / float(y1 - y0))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def veltrane_logo():
    """A folder with a blue navigation badge; 256 x 237."""
    c = Canvas(256, 237)
    outline = (120, 78, 0)
    # Back part of the folder with its tab.
    back = lambda x, y: union(sd_round_box(x, y, 10, 14, 118, 70, 16),
                              sd_round_box(x, y, 10, 40, 246, 214, 18))
    c.fill(back, gradient((236, 178, 20), (206, 146, 0), 14, 214), outline, 9)
    # Front panel, slightly lower, the lighter yellow of the toolbar folder.
    front = lambda x, y: sd_round_box(x, y, 10, 76, 246, 226, 18)
    c.fill(front, gradient((255, 214, 64), (250, 188, 10), 76, 226), outline, 9)
    # Navigation badge: a blue disc with a white chevron pointing right.
    c.fill(lambda x, y: sd_circle(x, y, 178, 160, 70), (255, 255, 255))
    c.fill(lambda x, y: sd_circle(x, y, 178, 160, 62),
           gradient((88, 98, 230), (40, 48, 170), 98, 222))
    chevron = lambda x, y: union(sd_segment(x, y, 160, 122, 200, 160, 36),
                                 sd_segment(x, y, 200, 160, 160, 198, 36))
    c.fill(chevron, (255, 255, 255))
    return c.rgba()


def downloader_logo():
    """A teal tile with a white arrow onto a bar; 256 x 256."""
    c = Canvas(256, 256)
    c.fill(lambda x, y: sd_round_box(x, y, 8, 8, 248, 248, 44),
           gradient((32, 170, 150), (10, 112, 104), 8, 248), (6, 80, 74), 8)
    shaft = lambda x, y: sd_round_box(x, y, 104, 34, 152, 130, 6)
    head = lambda x, y: sd_polygon(x, y, [(58, 118), (198, 118), (128, 190)])
    c.fill(lambda x, y: union(shaft(x, y), head(x, y) - 4), (255, 255, 255))
    c.fill(lambda x, y: sd_round_box(x, y, 46, 200, 210, 226, 8), (255, 255, 255))
    return c.rgba()


# --- file formats ----------------------------------------------------------


def ico_dib(rows):
    """An ICO with one 32-bit DIB image (BGRA, bottom-up, plus the AND mask)."""
    h, w = len(rows), len(rows[0])
    xor = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(mask)
    return ico_container(w, h, image)


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def ico_png(rows):
    return ico_container(len(rows[0]), len(rows), png(rows))


def ico_container(w, h, image):
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return head + entry + image


# --- output ----------------------------------------------------------------


def write(relpath, data):
    path = os.path.join(ROOT, relpath)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", relpath)


def shrink(rows, size):
    """Box-filtered copy whose longer side is `size` pixels: the previews, and
    the small sizes for the desktop."""
    h, w = len(rows), len(rows[0])
    f = max(w, h) / float(size)
    out = []
    for oy in range(int(h / f)):
        row = []
        for ox in range(int(w / f)):
            acc = [0.0] * 4
            n = 0
            for y in range(int(oy * f), int((oy + 1) * f)):
                for x in range(int(ox * f), int((ox + 1) * f)):
                    r, g, b, a = rows[y][x]
                    acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
                    n += 1
            a = acc[3]
            row.append(tuple(int(round(v / a)) if a else 0 for v in acc[:3]) + (int(round(a / n)),))
        out.append(row)
    return out


DESKTOP_SIZES = (16, 32, 48, 256)


def pad_square(rows):
    """Centres the picture on a transparent square."""
    h, w = len(rows), len(rows[0])
    n = max(w, h)
    top, left = (n - h) // 2, (n - w) // 2
    blank = (0, 0, 0, 0)
    return ([[blank] * n for _ in range(top)]
            + [[blank] * left + list(row) + [blank] * (n - w - left) for row in rows]
            + [[blank] * n for _ in range(n - h - top)])


def main():
    import sys
    logo, downloader = veltrane_logo(), downloader_logo()
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        # Only writes PNG previews (full size, 32 px and 16 px) into the folder given.
        for name, rows in (("veltranelogo", logo), ("downloader", downloader)):
            for size in (0, 32, 16):
                img = shrink(rows, size) if size else rows
                with open(os.path.join(sys.argv[2], "%s_%d.png" % (name, size or 256)), "wb") as f:
                    f.write(png(img))
        return
    for name, rows in (("folder", FOLDER_ROWS), ("downloadfolder", DOWNLOADFOLDER_ROWS),
                       ("download", DOWNLOAD_ROWS), ("refresh", REFRESH_ROWS)):
        write("resources/icons/%s.bmp" % name, bmp16(rows))
    write("resources/icons/veltranelogo.ico", ico_dib(logo))
    write("resources/icons/downloader.ico", ico_png(downloader))
    # The desktop's menus show the explorer's picture, square, at the sizes
    # of the usual icon theme folders.
    square = pad_square(logo)
    for size in DESKTOP_SIZES:
        write("resources/linux/hicolor/%dx%d/apps/kestrune.png" % (size, size),
              png(shrink(square, size) if size < len(square) else square))


if __name__ == "__main__":
    main()
