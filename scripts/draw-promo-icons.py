#!/usr/bin/env python3
"""Draws the sample promotion catalogue's icons (assets/promo/icons/*.png): a rounded square
in the application's colour with a white picture, smoothed, written with the standard library
only. Run from the root of the repository."""
import math
import struct
import zlib

SIZE = 128
SAMPLES = 4  # per side of a pixel, for smooth edges


def rounded_square(x, y):
    r = 28
    dx = max(abs(x - 64) - (64 - r), 0)
    dy = max(abs(y - 64) - (64 - r), 0)
    return dx * dx + dy * dy <= r * r


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        a = -math.pi / 2 + i * math.pi / points
        rr = outer if i % 2 == 0 else inner
        corners.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))

    def inside(x, y):
        hit = False
        j = len(corners) - 1
        for i, (xi, yi) in enumerate(corners):
            xj, yj = corners[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


ICONS = {
    # A cookie with chocolate chips cut out.
    "cookies": ((0xF2, 0x8C, 0x28), minus(circle(64, 64, 38), union(
        circle(50, 50, 6), circle(76, 56, 5), circle(58, 78, 6), circle(80, 80, 4)))),
    # A drop of water.
    "puddles": ((0x2E, 0x8B, 0xE6), union(circle(64, 76, 26), star(64, 52, 40, 12, 2))),
    # A flower: petals round a hollow heart.
    "garden": ((0x3C, 0xB0, 0x5A), minus(union(*[circle(64 + 20 * math.cos(a), 64 + 20 * math.sin(a), 15)
                                                 for a in [i * math.pi / 3 for i in range(6)]]),
                                         circle(64, 64, 9))),
    # A star.
    "stars": ((0x8E, 0x5C, 0xD9), star(64, 67, 44, 19)),
    # A duck's head and beak.
    "ducks": ((0xF5, 0xC2, 0x1B), minus(union(circle(58, 62, 30), rect(78, 60, 102, 70)),
                                        circle(62, 54, 6))),
    # A layer cake (this game).
    "cakes": ((0xD9, 0x48, 0x7A), union(rect(30, 62, 98, 96), rect(40, 40, 88, 62), rect(61, 22, 67, 40))),
}


def draw(colour, picture):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            inside_square = 0
            inside_picture = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if rounded_square(x, y):
                        inside_square += 1
                        if picture(x, y):
                            inside_picture += 1
            n = SAMPLES * SAMPLES
            alpha = inside_square / n
            white = inside_picture / inside_square if inside_square else 0
            pixel = [round(c + (255 - c) * white) for c in colour]
            row += bytes(pixel + [round(alpha * 255)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


for name, (colour, picture) in ICONS.items():
    with open(f"assets/promo/icons/{name}.png", "wb") as out:
        out.write(png(draw(colour, picture)))
