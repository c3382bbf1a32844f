"""Pictures drawn pixel by pixel: item, skill and toolbar icons, the upgrade glows, the
front screen's background and the loading-screen pictures. Standard library only
(zlib for the PNG stream); every picture is a function of its name, so the output is
the same on every run."""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(max(0, min(255, int(c))) for c in pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def _seed(text):
    return zlib.crc32(text.encode()) & 0xFFFFFFFF


def _mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


# Glyphs: (u, v) in 0..1 with v down -> bool
def _segment(u, v, a, b, w):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(u - ax - t * dx, v - ay - t * dy) < w


def _ring(u, v, c, r, w):
    return abs(math.hypot(u - c[0], v - c[1]) - r) < w


def _disc(u, v, c, r):
    return math.hypot(u - c[0], v - c[1]) < r


GLYPHS = {
    "sword": lambda u, v: _segment(u, v, (0.25, 0.75), (0.78, 0.22), 0.06) or _segment(u, v, (0.2, 0.6), (0.4, 0.8), 0.04),
    "dagger": lambda u, v: _segment(u, v, (0.3, 0.7), (0.65, 0.35), 0.06) or _segment(u, v, (0.25, 0.6), (0.4, 0.75), 0.04),
    "axe": lambda u, v: _segment(u, v, (0.3, 0.82), (0.6, 0.2), 0.035) or _disc(u, v, (0.62, 0.3), 0.16),
    "hammer": lambda u, v: _segment(u, v, (0.3, 0.82), (0.55, 0.35), 0.035) or (abs(u - 0.58) < 0.2 and abs(v - 0.28) < 0.1),
    "staff": lambda u, v: _segment(u, v, (0.3, 0.88), (0.62, 0.22), 0.03) or _disc(u, v, (0.66, 0.17), 0.09),
    "bow": lambda u, v: (_ring(u, v, (0.2, 0.5), 0.38, 0.035) and u > 0.3) or _segment(u, v, (0.5, 0.15), (0.5, 0.85), 0.012),
    "book": lambda u, v: abs(u - 0.5) < 0.26 and abs(v - 0.5) < 0.32 and not (abs(u - 0.5) < 0.02),
    "shield": lambda u, v: abs(u - 0.5) < 0.3 * (1.0 if v < 0.5 else max(0.0, (0.9 - v) / 0.4)) and 0.15 < v < 0.9,
    "armor": lambda u, v: (abs(u - 0.5) < 0.22 and 0.25 < v < 0.85) or (abs(u - 0.5) < 0.36 and 0.25 < v < 0.42),
    "ring": lambda u, v: _ring(u, v, (0.5, 0.55), 0.22, 0.05) or _disc(u, v, (0.5, 0.3), 0.08),
    "necklace": lambda u, v: (_ring(u, v, (0.5, 0.35), 0.26, 0.025) and v > 0.3) or _disc(u, v, (0.5, 0.68), 0.1),
    "consumable": lambda u, v: _disc(u, v, (0.5, 0.62), 0.22) or (abs(u - 0.5) < 0.07 and 0.2 < v < 0.45),
    "material": lambda u, v: abs(u - 0.5) + abs(v - 0.5) * 1.4 < 0.36,
    "misc": lambda u, v: abs(u - 0.5) < 0.25 and abs(v - 0.5) < 0.25,
    "arrow": lambda u, v: _segment(u, v, (0.2, 0.8), (0.75, 0.25), 0.025) or (abs(u - 0.75) + abs(v - 0.25) < 0.1),
    "skull": lambda u, v: (_disc(u, v, (0.5, 0.42), 0.27) or (abs(u - 0.5) < 0.16 and v < 0.8)) and not (
        _disc(u, v, (0.4, 0.42), 0.07) or _disc(u, v, (0.6, 0.42), 0.07) or _segment(u, v, (0.5, 0.2), (0.56, 0.36), 0.015)),
}
RARITY_FRAME = {"common": (150, 150, 150), "rare": (70, 130, 235), "epic": (170, 80, 230), "legendary": (245, 170, 40)}


def icon(path, glyph, colour, frame=(150, 150, 150), size=64, background=(28, 26, 32)):
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        edge = min(u, v, 1 - u, 1 - v)
        if edge < 0.05:
            return (*frame, 255)
        shade = 1.0 - 0.35 * math.hypot(u - 0.5, v - 0.5)
        if glyph(u, v):
            light = 0.75 + 0.5 * (1 - v) * 0.5
            return (*(c * light for c in colour), 255)
        return (*(c * shade for c in background), 255)
    write_png(path, size, size, pixel)


def rune_glyph(name):
    """A skill's sign: a few strokes chosen by its name."""
    seed = _seed(name)
    strokes = []
    for i in range(3):
        a = ((seed >> (i * 6)) & 63) / 63 * 2 * math.pi
        b = a + math.pi * (0.6 + ((seed >> (i * 5 + 3)) & 7) / 10)
        strokes.append(((0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a)), (0.5 + 0.3 * math.cos(b), 0.5 + 0.3 * math.sin(b))))
    return lambda u, v: _ring(u, v, (0.5, 0.5), 0.34, 0.03) or any(_segment(u, v, s, e, 0.04) for s, e in strokes)


def _gear_tooth(u, v, teeth=8):
    """One of a gear's teeth: a short spoke just outside its rim."""
    angle = math.atan2(v - 0.5, u - 0.5) % (2 * math.pi / teeth)
    return 0.24 < math.hypot(u - 0.5, v - 0.5) < 0.36 and abs(angle - math.pi / teeth) < 0.22


TOOLBAR = {
    "01-return-to-town.png": lambda u, v: (abs(u - 0.5) < 0.25 and 0.45 < v < 0.8) or (v > 0.2 and abs(u - 0.5) < (v - 0.2) * 0.9 and v < 0.47),
    "02-skill-and-stats.png": lambda u, v: _ring(u, v, (0.5, 0.5), 0.25, 0.05) or _segment(u, v, (0.5, 0.15), (0.5, 0.85), 0.04),
    "03-bag.png": lambda u, v: _disc(u, v, (0.5, 0.6), 0.26) or _segment(u, v, (0.4, 0.3), (0.6, 0.3), 0.05),
    "05-store.png": lambda u, v: _ring(u, v, (0.5, 0.5), 0.22, 0.06) or _segment(u, v, (0.5, 0.3), (0.5, 0.7), 0.03),
    "06-options.png": lambda u, v: (_ring(u, v, (0.5, 0.5), 0.2, 0.07) or _gear_tooth(u, v)) and not _disc(u, v, (0.5, 0.5), 0.08),
    "07-sit.png": lambda u, v: _segment(u, v, (0.35, 0.25), (0.35, 0.6), 0.05) or _segment(u, v, (0.35, 0.6), (0.7, 0.6), 0.05)
    or _segment(u, v, (0.7, 0.6), (0.7, 0.85), 0.05),
    "08-run-on.png": lambda u, v: _segment(u, v, (0.2, 0.3), (0.5, 0.5), 0.05) or _segment(u, v, (0.5, 0.5), (0.2, 0.7), 0.05)
    or _segment(u, v, (0.5, 0.3), (0.8, 0.5), 0.05) or _segment(u, v, (0.8, 0.5), (0.5, 0.7), 0.05),
    "09-letters.png": lambda u, v: (abs(u - 0.5) < 0.3 and abs(v - 0.5) < 0.2) and not (abs(v - 0.32 - abs(u - 0.5) * 0.6) < 0.03),
    "10-map.png": lambda u, v: abs(u - 0.5) < 0.3 and abs(v - 0.5) < 0.28 and not _segment(u, v, (0.3, 0.4), (0.7, 0.6), 0.025),
    "11-game-master.png": lambda u, v: (v > 0.3 and v < 0.7 and abs(u - 0.5) < 0.3) and (v > 0.5 or abs((u * 3) % 1 - 0.5) < 0.25),
}


def landscape(path, width, height, name, night=False):
    """A picture of hills under a sky, their shapes seeded by the name."""
    seed = _seed(name)
    phase = [(seed >> s & 255) / 255 * 6.28 for s in (0, 8, 16)]
    top, low = ((20, 24, 60), (90, 70, 110)) if night else ((70, 120, 190), (230, 200, 160))
    hills = [(0.55, (60, 95, 60)), (0.68, (45, 75, 45)), (0.8, (30, 52, 34))]
    sun = (0.25 + (seed & 15) / 30, 0.3)

    def pixel(x, y):
        u, v = x / width, y / height
        colour = _mix(top, low, v / 0.7) if v < 0.7 else low
        if _disc(u * width / height, v, (sun[0] * width / height, sun[1]), 0.08):
            colour = (250, 240, 200) if not night else (220, 220, 240)
        for i, (base, tone) in enumerate(hills):
            h = base + 0.05 * math.sin(u * (5 + 3 * i) + phase[i]) + 0.03 * math.sin(u * (13 + i) + phase[(i + 1) % 3])
            if v > h:
                colour = _mix(tone, (10, 14, 12), (v - h) * 1.2)
        return (*colour, 255)
    write_png(path, width, height, pixel)


def glow(path, level):
    colours = [(200, 200, 200), (120, 170, 255), (200, 120, 255), (255, 190, 70)]
    c = colours[level]

    def pixel(x, y):
        d = math.hypot(x - 31.5, y - 31.5) / 32
        a = max(0.0, 1 - d) ** (2 - level * 0.4) * 255
        return (*c, a)
    write_png(path, 64, 64, pixel)
