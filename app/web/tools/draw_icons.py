#!/usr/bin/python3
"""Draws the browser version's icons (app/web/page/icon-192.png and icon-512.png): the
cupcake of the colour emoji font on a round pink tile in the game's colours, smoothed,
with a margin that a phone's rounded or round mask leaves whole. Run from the root of the
repository; needs Debian's python3-fonttools and fonts-noto-color-emoji."""
import struct
import zlib

from fontTools.ttLib import TTFont

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
CUPCAKE = 0x1F9C1
TILE = (0xFF, 0xE4, 0xEC)
RIM = (0xD9, 0x48, 0x7A)


def glyph_png(code_point):
    font = TTFont(EMOJI_FONT)
    name = font.getBestCmap()[code_point]
    strike = font["CBDT"].strikeData[0]
    return strike[name].imageData


def decode_png(data):
    """RGBA rows of an 8-bit PNG (grey, RGB, palette, grey+alpha or RGBA)."""
    pos, idat, palette, alpha = 8, b"", None, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8, "only 8-bit pictures"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = list(body)
        elif kind == b"IDAT":
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else
                                      corner)) & 255
        previous = line
        out = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour == 3:
                r, g, b = palette[px[0]]
                a = alpha[px[0]] if alpha and px[0] < len(alpha) else 255
            elif colour == 6:
                r, g, b, a = px
            elif colour == 2:
                (r, g, b), a = px, 255
            elif colour == 4:
                r = g = b = px[0]
                a = px[1]
            else:
                r = g = b = px[0]
                a = 255
            out.append((r, g, b, a))
        rows.append(out)
    return width, height, rows


def sample(picture, x, y):
    """Bilinear sample of premultiplied colour at a point in the picture's pixels."""
    width, height, rows = picture
    x = min(max(x - 0.5, 0), width - 1)
    y = min(max(y - 0.5, 0), height - 1)
    x0, y0 = int(x), int(y)
    x1, y1 = min(x0 + 1, width - 1), min(y0 + 1, height - 1)
    fx, fy = x - x0, y - y0
    total = [0.0, 0.0, 0.0, 0.0]
    for px, py, w in ((x0, y0, (1 - fx) * (1 - fy)), (x1, y0, fx * (1 - fy)),
                      (x0, y1, (1 - fx) * fy), (x1, y1, fx * fy)):
        r, g, b, a = rows[py][px]
        k = a / 255.0
        total[0] += r * k * w
        total[1] += g * k * w
        total[2] += b * k * w
        total[3] += a * w
    return total


def icon(size, emoji):
    width, height, _ = emoji
    # The tile: pink to the corners (masks cut it as they like) with a ring; the cupcake
    # fills 62% of it, centred, inside the part every mask keeps.
    scale = size * 0.62 / max(width, height)
    left, top = (size - width * scale) / 2, (size - height * scale) / 2
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            cx, cy = x + 0.5 - size / 2, y + 0.5 - size / 2
            d = (cx * cx + cy * cy) ** 0.5
            outer, inner = size * 0.47, size * 0.435
            # Coverage of the ring, smoothed over a pixel at both edges.
            ring = max(0.0, min(1.0, outer - d + 0.5)) * max(0.0, min(1.0, d - inner + 0.5))
            r, g, b = (TILE[i] + (RIM[i] - TILE[i]) * ring for i in range(3))
            if 0 <= x - left < width * scale and 0 <= y - top < height * scale:
                pr, pg, pb, pa = sample(emoji, (x + 0.5 - left) / scale, (y + 0.5 - top) / scale)
                k = 1 - pa / 255.0
                r, g, b = pr + r * k, pg + g * k, pb + b * k
            row += bytes((int(round(r)), int(round(g)), int(round(b))))
        rows.append(row)
    return rows


def write_png(path, rows):
    size = len(rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    emoji = decode_png(glyph_png(CUPCAKE))
    for size in (192, 512):
        write_png("app/web/page/icon-%d.png" % size, icon(size, emoji))


if __name__ == "__main__":
    main()
