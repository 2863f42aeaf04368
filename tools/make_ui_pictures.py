#!/usr/bin/env python3
"""Draws the settings panel's pictures (data/ui/settings/*.png) and their sprite files.

The pictures are simple shapes (a gear, a speaker, a phone) drawn with signed distances and
4x4 supersampling, so they stay crisp when the interface scales them. Deterministic: the same
script writes the same bytes. Run it again after changing a shape; nothing else writes here.
"""
import json
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ui", "settings")
SS = 4  # samples per pixel along each axis


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def render(w, h, layers):
    """layers: list of (sdf(x, y) -> distance, (r, g, b, a)); later layers paint over earlier."""
    out = []
    n = SS * SS
    for py in range(h):
        for px in range(w):
            cover = [0.0] * len(layers)
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    for i, (sdf, _) in enumerate(layers):
                        if sdf(x, y) <= 0:
                            cover[i] += 1
            r = g = b = a = 0.0
            for (sdf, (cr, cg, cb, ca)), c in zip(layers, cover):
                k = c / n * ca
                # "over" compositing in premultiplied space
                r = cr * k + r * (1 - k)
                g = cg * k + g * (1 - k)
                b = cb * k + b * (1 - k)
                a = k + a * (1 - k)
            if a > 0:
                out += [round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a * 255)]
            else:
                out += [0, 0, 0, 0]
    return out


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half


def rounded_box(x0, y0, x1, y1, rad):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - rad, (y1 - y0) / 2 - rad

    def f(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - rad
    return f


def outline(f, half):
    return lambda x, y: abs(f(x, y)) - half


def segment(ax, ay, bx, by, half):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - half
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def polygon(points):
    # convex polygon, points counter-clockwise in image space; distance approximated by edges
    def f(x, y):
        d = -1e9
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            ex, ey = bx - ax, by - ay
            length = math.hypot(ex, ey)
            d = max(d, ((x - ax) * ey - (y - ay) * ex) / length)
        return d
    return f


def arc(cx, cy, r, half, spread):
    def f(x, y):
        angle = math.atan2(y - cy, x - cx)
        if abs(angle) <= spread:
            return abs(math.hypot(x - cx, y - cy) - r) - half
        ends = [(cx + r * math.cos(s), cy + r * math.sin(s)) for s in (spread, -spread)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half
    return f


WHITE = (1, 1, 1, 1)
ON = (0.24, 0.75, 0.35, 1)
OFF = (0.55, 0.57, 0.60, 1)
SIZE = 160


def badge(colour):
    return [(circle(80, 80, 76), (0, 0, 0, 0.25)), (circle(80, 80, 72), colour)]


def speaker():
    return union(rounded_box(34, 64, 62, 96, 4), polygon([(56, 66), (88, 38), (88, 122), (56, 94)]))


def phone():
    return union(outline(rounded_box(58, 34, 102, 126, 10), 4.5), rounded_box(72, 112, 88, 117, 2.5))


def vibration_lines():
    return union(segment(44, 62, 44, 98, 4), segment(116, 62, 116, 98, 4),
                 segment(32, 70, 32, 90, 4), segment(128, 70, 128, 90, 4))


def gear():
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        c, s = math.cos(a), math.sin(a)
        teeth.append(segment(80 + 36 * c, 80 + 36 * s, 80 + 52 * c, 80 + 52 * s, 10))
    body = union(circle(80, 80, 40), *teeth)
    hole = circle(80, 80, 17)
    return lambda x, y: max(body(x, y), -hole(x, y))


PICTURES = {
    "settings": [(circle(80, 80, 76), (0.08, 0.12, 0.18, 0.55)), (gear(), WHITE)],
    "sound_on": badge(ON) + [(speaker(), WHITE), (arc(88, 80, 20, 4.5, 0.9), WHITE), (arc(88, 80, 36, 4.5, 0.9), WHITE)],
    "sound_off": badge(OFF) + [(speaker(), WHITE), (segment(102, 64, 130, 96, 5), WHITE),
                               (segment(102, 96, 130, 64, 5), WHITE)],
    "vibration_on": badge(ON) + [(phone(), WHITE), (vibration_lines(), WHITE)],
    "vibration_off": badge(OFF) + [(phone(), WHITE), (vibration_lines(), WHITE),
                                   (segment(36, 36, 124, 124, 11), OFF), (segment(36, 36, 124, 124, 5), WHITE)],
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, layers in PICTURES.items():
        png(os.path.join(OUT, name + ".png"), SIZE, SIZE, render(SIZE, SIZE, layers))
        write_json(name, {"asset": "Sprite", "image": f"ui/settings/{name}.png"})
    # The panel: a rounded rectangle, drawn sliced so its corners keep their size.
    png(os.path.join(OUT, "panel.png"), 96, 96,
        render(96, 96, [(rounded_box(0, 0, 96, 96, 32), (0.08, 0.12, 0.18, 0.78))]))
    write_json("panel", {"asset": "Sprite", "image": "ui/settings/panel.png", "border": [36, 36, 36, 36]})


def write_json(name, obj):
    path = os.path.join(OUT, name + ".json")
    with open(path + ".tmp", "w") as f:
        f.write(json.dumps(obj, indent=1) + "\n")
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
