#!/usr/bin/env python3
"""Writes the interface's pictures (white shapes, tinted by the images that use them) and
their sprite assets under data/ui: a rounded panel for nine-slicing, a circle, a gear, a
star, a downward pointer, a soft glow and a burst of rays (turning behind a reward).

Run from anywhere:  python3 tools/make_ui_sprites.py [--data DIR]
Pure Python (zlib only); the output is the same on every run.
"""

import argparse
import json
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis


def write_png(path, size, coverage):
    """coverage(x, y) -> 0..1 at a point in pixel units; white with that alpha."""
    w, h = size
    rows = []
    for py in range(h):
        row = bytearray([0])
        for px in range(w):
            total = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    total += coverage(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
            a = int(round(255 * max(0.0, min(1.0, total / (SS * SS)))))
            row += bytes((255, 255, 255, a))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def rounded(size, radius):
    def cov(x, y):
        cx = min(max(x, radius), size - radius)
        cy = min(max(y, radius), size - radius)
        return 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius else 0.0
    return cov


def circle(size):
    r = size / 2.0
    return lambda x, y: 1.0 if (x - r) ** 2 + (y - r) ** 2 <= (r - 1) ** 2 else 0.0


def gear(size, teeth=8):
    c = size / 2.0

    def cov(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy) / c
        a = math.atan2(dy, dx) * teeth / (2 * math.pi)
        tooth = (a - math.floor(a)) < 0.5
        outer = 0.96 if tooth else 0.74
        return 1.0 if 0.3 < d <= outer else 0.0
    return cov


def polygon(points):
    def cov(x, y):
        inside = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return 1.0 if inside else 0.0
    return cov


def star(size):
    c = size / 2.0
    pts = []
    for k in range(10):
        r = c * (0.96 if k % 2 == 0 else 0.42)
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((c + r * math.cos(a), c + r * math.sin(a) + size * 0.04))
    return polygon(pts)


def pointer(size):
    # A thick arrow pointing down: a shaft and a head (image rows go downwards).
    s = float(size)
    return polygon([(0.36 * s, 0.04 * s), (0.64 * s, 0.04 * s), (0.64 * s, 0.5 * s), (0.92 * s, 0.5 * s),
                    (0.5 * s, 0.96 * s), (0.08 * s, 0.5 * s), (0.36 * s, 0.5 * s)])


def glow(size):
    c = size / 2.0

    def cov(x, y):
        d = math.hypot(x - c, y - c) / c
        return max(0.0, 1.0 - d) ** 2
    return cov


def rays(size, count=12):
    """Soft rays from the centre, fading outward: turned slowly behind the stars of a win."""
    c = size / 2.0

    def cov(x, y):
        d = math.hypot(x - c, y - c) / c
        if d > 1:
            return 0.0
        angle = math.atan2(y - c, x - c) * count / (2 * math.pi)
        across = abs(angle - math.floor(angle) - 0.5) * 2  # 0 in the middle of a gap, 1 on a ray
        ray = max(0.0, min(1.0, (across - 0.45) / 0.2))
        return ray * (1.0 - d) ** 1.5
    return cov


SPRITES = [
    # name, size, coverage, nine-slice border (left, bottom, right, top)
    ("rounded", 128, rounded(128, 44), [52, 52, 52, 52]),
    ("circle", 128, circle(128), None),
    ("gear", 128, gear(128), None),
    ("star", 128, star(128), None),
    ("pointer", 128, pointer(128), None),
    ("glow", 128, glow(128), None),
    ("rays", 256, rays(256), None),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
    args = ap.parse_args()
    folder = os.path.join(os.path.normpath(args.data), "ui")
    os.makedirs(folder, exist_ok=True)
    for name, size, cov, border in SPRITES:
        write_png(os.path.join(folder, name + ".png"), (size, size), cov)
        asset = {"asset": "Sprite", "image": "ui/%s.png" % name}
        if border:
            asset["border"] = border
        with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
            f.write(json.dumps(asset, indent=1) + "\n")
    print("sprites: %d" % len(SPRITES))


if __name__ == "__main__":
    main()
