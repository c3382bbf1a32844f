#!/usr/bin/env python3
"""Draws the client's own small pictures (window icon, title emblem, cursors, splash)
into data/. Pure Python (zlib + struct), so it runs anywhere python3 does; the PNGs it
writes are committed, and this script is how they are remade."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) ints."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def render(width, height, shapes, samples=4, background=(0, 0, 0, 0)):
    """shapes: list of (test(x, y) -> bool, (r, g, b, a)), later shapes drawn over earlier ones.
    Coordinates are in pixels; each pixel is supersampled samples x samples times."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = background
                    for test, c in shapes:
                        if test(x, y):
                            colour = c
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                row.append(tuple(int(round(acc[k] / acc[3])) for k in range(3)) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def poly(points):
    return lambda x, y: inside(points, x, y)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def scaled(points, s, dx=0.0, dy=0.0):
    return [(x * s + dx, y * s + dy) for x, y in points]


GOLD = (214, 174, 92, 255)
DARK_GOLD = (120, 86, 34, 255)
NIGHT = (22, 24, 38, 255)
EMBER = (196, 64, 42, 255)

# A pointed shield with a four-pointed star: the game's mark.
SHIELD = [(0.5, 0.04), (0.92, 0.18), (0.86, 0.62), (0.5, 0.96), (0.14, 0.62), (0.08, 0.18)]
SHIELD_INNER = [(0.5, 0.11), (0.84, 0.23), (0.79, 0.59), (0.5, 0.88), (0.21, 0.59), (0.16, 0.23)]


def star(cx, cy, r_out, r_in, points=4, turn=0.0):
    out = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + math.pi * i / points
        out.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return out


def mark(size):
    s = float(size)
    return [
        (poly(scaled(SHIELD, s)), DARK_GOLD),
        (poly(scaled(SHIELD_INNER, s)), NIGHT),
        (poly(star(0.5 * s, 0.47 * s, 0.33 * s, 0.07 * s)), GOLD),
        (circle(0.5 * s, 0.47 * s, 0.05 * s), (255, 236, 190, 255)),
    ]


def arrow_cursor(fill, outline=(20, 16, 12, 255)):
    # A classic pointer with its tip near (2, 2), the cursors' hot spot.
    tip = [(2, 2), (2, 19), (6.5, 15), (9.5, 21.5), (12, 20.5), (9, 14), (15, 14)]
    inner = [(3.2, 4.8), (3.2, 16.2), (6.9, 12.9), (10.1, 19.8), (10.7, 19.5), (7.6, 12.8), (12.2, 12.8)]
    return [(poly(tip), outline), (poly(inner), fill)]


def main():
    write_png(os.path.join(ROOT, "assets/ui/app-icon.png"), 64, 64, render(64, 64, mark(64)))
    write_png(os.path.join(ROOT, "assets/ui/emblem.png"), 128, 128, render(128, 128, mark(128), samples=3))

    cursors = os.path.join(ROOT, "assets/ui/magic-cursors-pack/24x24px")
    write_png(os.path.join(cursors, "Cursor Default.png"), 24, 24, render(24, 24, arrow_cursor(GOLD)))
    write_png(os.path.join(cursors, "Cursor Attack Red.png"), 24, 24,
              render(24, 24, arrow_cursor(EMBER) + [(circle(17, 17, 3.2), (255, 120, 90, 255))]))
    question = arrow_cursor((96, 186, 96, 255)) + [
        (ring(17.5, 15.5, 2.2, 3.6), (210, 255, 200, 255)),
        (poly([(14, 14), (17.5, 14), (17.5, 19), (14, 19)]), (0, 0, 0, 0)),
        (poly([(16.8, 18), (18.2, 18), (18.2, 20), (16.8, 20)]), (210, 255, 200, 255)),
        (circle(17.5, 22, 0.9), (210, 255, 200, 255)),
    ]
    write_png(os.path.join(cursors, "Cursor Question Green.png"), 24, 24, render(24, 24, question))
    cannot = arrow_cursor((150, 150, 150, 255)) + [
        (ring(17, 17, 3.6, 5.4), (220, 40, 40, 255)),
        (poly([(13.6, 19.2), (19.2, 13.6), (20.4, 14.8), (14.8, 20.4)]), (220, 40, 40, 255)),
    ]
    write_png(os.path.join(cursors, "Cursor Cannot Use.png"), 24, 24, render(24, 24, cannot))

    # The engine's splash: the mark on a dark field, 512 x 512.
    splash = [(lambda x, y: True, NIGHT)] + [(t, c) for t, c in
              [(poly(scaled(SHIELD, 320, 96, 80)), DARK_GOLD),
               (poly(scaled(SHIELD_INNER, 320, 96, 80)), (30, 32, 50, 255)),
               (poly(star(256, 230, 106, 22)), GOLD),
               (circle(256, 230, 16), (255, 236, 190, 255))]]
    write_png(os.path.join(ROOT, "zorl-assets/zorl-splash.png"), 512, 512, render(512, 512, splash, samples=2))


if __name__ == "__main__":
    sys.exit(main())
