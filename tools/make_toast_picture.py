#!/usr/bin/env python3
"""Draws the toast's background (data/ui/toast_background.png): a white rounded rectangle,
4x4 supersampled, that the toast tints with its colour and draws nine-sliced (the sprite's
border keeps the corners round at any size). Deterministic: the same script writes the same
bytes.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ui", "toast_background.png")
SIZE = 64
RADIUS = 24.0


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            covered = 0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    cx = min(max(px, RADIUS), SIZE - RADIUS)
                    cy = min(max(py, RADIUS), SIZE - RADIUS)
                    covered += (px - cx) ** 2 + (py - cy) ** 2 <= RADIUS * RADIUS
            row += bytes([255, 255, 255, int(round(255 * covered / 16))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(OUT + ".tmp", "wb") as f:
        f.write(png)
    os.replace(OUT + ".tmp", OUT)


if __name__ == "__main__":
    main()
