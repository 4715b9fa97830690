#!/usr/bin/env python3
"""Writes the screen-image fixtures of test_images.sh into this folder.

The bad ones are the smallest files that show each fault: a header that
promises far more pixels than the file holds, a file cut short, a size past
the pixel limit. The good ones hold known pixels in each BMP layout read.
The JPEG fixtures (good.jpg and those made from it) come from stb's JPEG
writer: a 16 x 8 image, left half 0000FF (red), right half FF0000 (blue).
"""
import struct
import zlib
import os

here = os.path.dirname(os.path.abspath(__file__))


def put(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, rows, compression=0, palette=b"", masks=b"", offset=None,
        header_size=40):
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                         len(rows), 2835, 2835, len(palette) // 4, 0)
    header += b"\0" * (header_size - 40)
    off = 14 + header_size + len(masks) + len(palette) if offset is None else offset
    body = header + masks + palette
    file_header = b"BM" + struct.pack("<IHHI", 14 + len(body) + len(rows), 0, 0, off)
    return file_header + body + rows


def png(width, height, depth, color_type, raw, end=True):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
    return out + (chunk(b"IEND", b"") if end else b"")


# ---- bad files -------------------------------------------------------------
# 62 bytes whose header says 26000 x 26000 at 24 bits.
put("huge_sides.bmp", bmp(26000, 26000, 24, b"\0" * 8))
# 54 bytes of header for a 1 x 16,777,216 image and no pixels.
put("one_column.bmp", bmp(1, 16777216, 24, b""))
# A 1920 x 1080 header with 300 bytes of pixels.
put("truncated.bmp", bmp(1920, 1080, 24, b"\x10" * 300))
# The same header, the pixels starting past the end of the file.
put("offset_past_end.bmp", bmp(2, 2, 24, b"\0" * 16, offset=100000))
# 20000 x 20000 one-bit pixels in 48 KB.
put("huge_sides.png", png(20000, 20000, 1, 0, (b"\0" + b"\0" * 2500) * 20000))
# A PNG whose image data stops in the middle (the file cut short).
whole = png(64, 64, 8, 2, (b"\0" + bytes(range(192))) * 64)
put("truncated.png", whole[: len(whole) // 2])
# The image data whole, the end chunk missing.
put("no_end.png", png(64, 64, 8, 2, (b"\0" + bytes(range(192))) * 64, end=False))
# 16000 x 16000 within the limit, but 30 bytes of image data cannot inflate
# to its rows.
tiny = png(16000, 16000, 8, 0, b"\0" * 100)
put("sparse.png", tiny)

# ---- good files: 4 x 2, top row 0000FF 00FF00 FF0000 FFFFFF, bottom row
# 000000 808080 123456 FEDCBA (BBGGRR) --------------------------------------
pixels = [[(0xFF, 0, 0), (0, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0xFF, 0xFF)],
          [(0, 0, 0), (0x80, 0x80, 0x80), (0x56, 0x34, 0x12), (0xBA, 0xDC, 0xFE)]]  # (R, G, B)


def rows_of(bits, top_down=False):
    out = b""
    order = pixels if top_down else pixels[::-1]
    for row in order:
        line = b""
        for r, g, b in row:
            if bits == 24:
                line += bytes([b, g, r])
            elif bits == 32:
                line += bytes([b, g, r, 0])
            elif bits == 16:  # 5-6-5 bit fields
                v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                line += struct.pack("<H", v)
        line += b"\0" * ((4 - len(line) % 4) % 4)
        out += line
    return out


put("good24.bmp", bmp(4, 2, 24, rows_of(24)))
put("good32_top_down.bmp", bmp(4, -2, 32, rows_of(32, top_down=True)))
put("good16_565.bmp", bmp(4, 2, 16, rows_of(16), compression=3,
                          masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
colors = [c for row in pixels for c in row]
palette = b"".join(bytes([b, g, r, 0]) for r, g, b in colors)
index_rows = b""
for row in pixels[::-1]:
    line = bytes(colors.index(c) for c in row)
    index_rows += line + b"\0" * ((4 - len(line) % 4) % 4)
put("good8_palette.bmp", bmp(4, 2, 8, index_rows, palette=palette))
raw = b""
for row in pixels:
    raw += b"\0" + b"".join(bytes([r, g, b]) for r, g, b in row)
put("good.png", png(4, 2, 8, 2, raw))

# ---- JPEG, from good.jpg -----------------------------------------------------
jpg_path = os.path.join(here, "good.jpg")
if os.path.exists(jpg_path):
    with open(jpg_path, "rb") as f:
        jpg = f.read()
    put("truncated.jpg", jpg[: len(jpg) * 2 // 3])
    # The frame header's sides set to 16000 x 16000 in a file of a few
    # hundred bytes.
    at = jpg.find(b"\xff\xc0")
    big = bytearray(jpg)
    struct.pack_into(">HH", big, at + 5, 16000, 16000)
    put("sparse.jpg", bytes(big))

# 16384 x 16384 one-bit pixels, the largest sides read, in 34 KB: a file that
# is read whole when memory allows 1 GiB of pixels, and an error otherwise.
put("max_sides.png", png(16384, 16384, 1, 0, (b"\0" + b"\0" * 2048) * 16384))
