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
# Bit fields that no channel can be read through: all three masks 0 (which
# would read as black), a mask with a gap, a mask past a 16-bit pixel.
put("masks_zero.bmp", bmp(4, 2, 32, rows_of(32), compression=3, masks=struct.pack("<III", 0, 0, 0)))
put("masks_gap.bmp", bmp(4, 2, 32, rows_of(32), compression=3,
                         masks=struct.pack("<III", 0xFF0000, 0xF0F0, 0xFF)))
put("masks_past.bmp", bmp(4, 2, 16, rows_of(16), compression=3,
                          masks=struct.pack("<III", 0xF80000, 0x07E0, 0x001F)))
colors = [c for row in pixels for c in row]
palette = b"".join(bytes([b, g, r, 0]) for r, g, b in colors)
index_rows = b""
for row in pixels[::-1]:
    line = bytes(colors.index(c) for c in row)
    index_rows += line + b"\0" * ((4 - len(line) % 4) % 4)
put("good8_palette.bmp", bmp(4, 2, 8, index_rows, palette=palette))
# The same pixels run-length coded (RLE8: a run of one pixel each, the end of
# each row, the end of the picture): compressed BMPs are refused, not read.
rle_rows = b""
for row in pixels[::-1]:
    rle_rows += b"".join(bytes([1, colors.index(c)]) for c in row) + b"\0\0"
put("rle8.bmp", bmp(4, 2, 8, rle_rows + b"\0\1", compression=1, palette=palette))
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
    # The pixels cut in half, an end marker after the cut: the rest of the
    # picture would be made up.
    sos = jpg.find(b"\xff\xda")
    put("half_with_end.jpg", jpg[: sos + (len(jpg) - sos) // 2] + b"\xff\xd9")

# ---- PNG files that every build refuses or reads alike (the same checks run
# before libpng and before stb) ------------------------------------------------


def chunk(kind, data, crc=None):
    if crc is None:
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def png_of(chunks):
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def ihdr(width, height, depth, color_type, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0,
                                      interlace))


# The good 4 x 2 RGB image's rows, and its stream.
good_stream = zlib.compress(raw, 9)
good_ihdr = ihdr(4, 2, 8, 2)
iend = chunk(b"IEND", b"")


def fixed_huffman(codes):
    """A zlib stream of one fixed-Huffman deflate block: codes are
    ("lit", byte), ("match", length 3, distance 1..4) or ("end",)."""
    bits = []

    def put(value, count, msb_first=False):
        order = range(count - 1, -1, -1) if msb_first else range(count)
        bits.extend((value >> i) & 1 for i in order)

    put(1, 1)  # the last block
    put(1, 2)  # fixed Huffman codes
    for c in codes:
        if c[0] == "lit":
            put(0x30 + c[1], 8, True)
        elif c[0] == "match":
            put(257 - 256, 7, True)      # length 3
            put(c[2] - 1, 5, True)       # distance 1..4, no extra bits
        else:
            put(0, 7, True)              # end of block
    while len(bits) % 8:
        bits.append(0)
    body = bytes(sum(bits[i + j] << j for j in range(8)) for i in range(0, len(bits), 8))
    return b"\x78\x01" + body  # the adler-32 is left to the caller


bad_pngs = {
    # Damage that a CRC shows.
    "crc_header.png": png_of([chunk(b"IHDR", good_ihdr[8:-4], crc=0x12345678),
                              chunk(b"IDAT", good_stream), iend]),
    "crc_data.png": png_of([good_ihdr, chunk(b"IDAT", good_stream[:-6] + b"\x00" +
                                             good_stream[-5:], crc=zlib.crc32(b"IDAT" + good_stream)),
                            iend]),
    "crc_text.png": png_of([good_ihdr, chunk(b"tEXt", b"Comment\0hello", crc=1),
                            chunk(b"IDAT", good_stream), iend]),
    # Damaged compressed data under right CRCs.
    "deflate_stored_lengths.png": png_of([good_ihdr, chunk(b"IDAT", b"\x78\x01\x01" +
                                                           struct.pack("<HH", len(raw), 0) + raw +
                                                           struct.pack(">I", zlib.adler32(raw))),
                                          iend]),
    "deflate_distance.png": png_of([good_ihdr, chunk(b"IDAT", fixed_huffman(
        [("lit", 0), ("match", 3, 4)] + [("lit", 0)] * 22 + [("end",)]) + b"\0\0\0\0"), iend]),
    "deflate_adler.png": png_of([good_ihdr, chunk(b"IDAT", good_stream[:-4] + b"\0\0\0\0"),
                                 iend]),
    "deflate_unended.png": png_of([good_ihdr, chunk(b"IDAT", zlib.compressobj(9).compress(raw) +
                                                    zlib.compressobj(9).flush(zlib.Z_SYNC_FLUSH)[:0]),
                                   iend]),
    "filter_type.png": png_of([good_ihdr, chunk(b"IDAT", zlib.compress(b"\x05" + raw[1:])), iend]),
    "more_rows.png": png_of([good_ihdr, chunk(b"IDAT", zlib.compress(raw + b"\0" + raw[1:13])),
                             iend]),
    "fewer_rows.png": png_of([good_ihdr, chunk(b"IDAT", zlib.compress(raw[:13])), iend]),
    # Chunks out of their order.
    "data_split.png": png_of([good_ihdr, chunk(b"IDAT", good_stream[:10]),
                              chunk(b"tEXt", b"Comment\0between"), chunk(b"IDAT", good_stream[10:]),
                              iend]),
    "palette_missing.png": png_of([ihdr(2, 1, 8, 3), chunk(b"IDAT", zlib.compress(b"\0\0\1")),
                                   iend]),
    "palette_late.png": png_of([ihdr(2, 1, 8, 3), chunk(b"IDAT", zlib.compress(b"\0\0\1")),
                                chunk(b"PLTE", b"\xff\0\0\0\xff\0"), iend]),
    "critical_unknown.png": png_of([good_ihdr, chunk(b"CgBI", b"\0\0\0\0"),
                                    chunk(b"IDAT", good_stream), iend]),
    "header_depth.png": png_of([ihdr(4, 2, 4, 2), chunk(b"IDAT", good_stream), iend]),
}
# A stream cut before its end: the rows are all there, its last block and
# check value are not.
cut = zlib.compressobj(9)
bad_pngs["deflate_unended.png"] = png_of([good_ihdr, chunk(b"IDAT", cut.compress(raw) +
                                                           cut.flush(zlib.Z_SYNC_FLUSH)), iend])
for name, data in bad_pngs.items():
    put(name, data)

# Odd files that every build reads, with the good image's pixels.
odd_pngs = {
    # tRNS after the image data, ignored; a text chunk before it.
    "odd_late_trns.png": png_of([good_ihdr, chunk(b"tEXt", b"Comment\0x"),
                                 chunk(b"IDAT", good_stream), chunk(b"tRNS", b"\0\0\0\0\0\0"),
                                 iend]),
    # Bytes after the compressed stream, inside the image data.
    "odd_trailing.png": png_of([good_ihdr, chunk(b"IDAT", good_stream + b"\0\0\0\0"), iend]),
    # The image data in one-byte chunks.
    "odd_many_chunks.png": png_of([good_ihdr] + [chunk(b"IDAT", good_stream[i:i + 1])
                                                 for i in range(len(good_stream))] + [iend]),
}
for name, data in odd_pngs.items():
    put(name, data)

# Adam7: a 9 x 9 RGB image whose pixel (x, y) is (16x, 16y, 255 - 8(x + y)),
# in all seven passes.
def pixel9(x, y):
    return bytes([16 * x, 16 * y, 255 - 8 * (x + y)])


passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]
adam7 = b""
for x0, y0, dx, dy in passes:
    for y in range(y0, 9, dy):
        row = b"".join(pixel9(x, y) for x in range(x0, 9, dx))
        if row:
            adam7 += b"\0" + row
put("interlaced.png", png_of([ihdr(9, 9, 8, 2, interlace=1), chunk(b"IDAT", zlib.compress(adam7)),
                              iend]))
# A palette of two entries and a pixel of index 5, past it: black.
put("palette_past.png", png_of([ihdr(3, 1, 8, 3), chunk(b"PLTE", b"\xff\0\0\0\0\xff"),
                                chunk(b"IDAT", zlib.compress(b"\0\0\1\5")), iend]))

# ---- progressive JPEG files of an 8 x 8 gray image whose coefficients are all
# 0 (every pixel 808080), made scan by scan ---------------------------------


def marker(code, body):
    return b"\xff" + bytes([code]) + struct.pack(">H", len(body) + 2) + body


def progressive_jpeg(scans, side=8, components=(0x11,)):
    """scans: (Ss, Se, Ah, Al) of each scan, or (Ss, Se, Ah, Al, component)
    for a scan of that component alone (AC scans always; a DC scan of
    (Ss, Se, Ah, Al) takes every component). Every
    coefficient is 0: one Huffman code of one bit ("0") in each table, DC
    difference 0 and AC end of band; a DC refinement bit 0. A scan's data is
    that bit for each block it holds, and the padding ones."""
    out = b"\xff\xd8"
    out += marker(0xDB, b"\x00" + b"\x01" * 64)
    out += marker(0xC2, struct.pack(">BHHB", 8, side, side, len(components)) +
                  b"".join(bytes([i + 1, f, 0]) for i, f in enumerate(components)))
    one_code = bytes([1] + [0] * 15) + b"\x00"
    out += marker(0xC4, b"\x00" + one_code + b"\x10" + one_code)
    for scan in scans:
        ss, se, ah, al = scan[:4]
        comps = [scan[4]] if len(scan) > 4 else range(len(components)) if ss == 0 else [0]
        blocks = sum((components[c] >> 4) * (components[c] & 15) for c in comps)
        bits = "0" * blocks
        bits += "1" * (-len(bits) % 8)
        data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        out += marker(0xDA, bytes([len(comps)]) + b"".join(bytes([c + 1, 0]) for c in comps) +
                      bytes([ss, se, (ah << 4) | al])) + data
    return out + b"\xff\xd9"


def full_progression():
    """Every bit of every coefficient in a scan of its own: 896 scans, a
    valid progression."""
    scans = [(0, 0, 0, 13)] + [(0, 0, ah, ah - 1) for ah in range(13, 0, -1)]
    for k in range(1, 64):
        scans += [(k, k, 0, 13)] + [(k, k, ah, ah - 1) for ah in range(13, 0, -1)]
    return scans


# 64 scans (the DC, then each AC coefficient): read.
put("progressive.jpg", progressive_jpeg([(0, 0, 0, 0)] + [(k, k, 0, 0) for k in range(1, 64)]))
# 896 scans: past the limit of 500.
put("progressive_scans.jpg", progressive_jpeg(full_progression()))
# The same first AC scan 600 times, each one of them valid: past the limit.
put("progressive_repeated.jpg", progressive_jpeg([(0, 0, 0, 0)] + [(1, 63, 0, 0)] * 600))
# 32 x 32 pixels in three components, the first of 4 x 4 blocks, each one's
# DC in a scan of its own, then 600 scans of the second (one block each):
# past the limit of scans before the scans walk the blocks many times.
put("progressive_chroma_scans.jpg",
    progressive_jpeg([(0, 0, 0, 0, c) for c in range(3)] + [(1, 63, 0, 0, 1)] * 600, side=32,
                     components=(0x44, 0x11, 0x11)))
# A refinement of bits never sent: a progression that libjpeg warns of.
put("progressive_bogus.jpg", progressive_jpeg([(0, 0, 0, 0), (1, 63, 1, 0)]))

# 16384 x 16384 one-bit pixels, the largest sides read, in 34 KB: a file that
# is read whole when memory allows 1 GiB of pixels, and an error otherwise.
put("max_sides.png", png(16384, 16384, 1, 0, (b"\0" + b"\0" * 2048) * 16384))

# ---- pictures with alpha (the image searches read byte 3 as opacity) --------
# PNG: RGBA at 8 and 16 bits, gray and alpha, and tRNS of a palette, of gray
# (8 bits, and 2 bits with a value past the depth, which libpng compares by
# its low bits) and of RGB.


def png_chunks(width, height, depth, color_type, raw, extra=b""):
    return png_of([ihdr(width, height, depth, color_type), extra,
                   chunk(b"IDAT", zlib.compress(raw, 9)), iend])


put("alpha_rgba.png", png_chunks(4, 1, 8, 6, b"\0" + bytes([
    255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 0x12, 0x34, 0x56, 254])))
put("alpha_rgba16.png", png_chunks(3, 1, 16, 6, b"\0" + struct.pack(
    ">12H", 0xFF00, 0x0011, 0x2200, 0xFFFF, 0x8000, 0x4000, 0x2000, 0xFF00,
    0x0101, 0x0202, 0x0303, 0xFEFF)))
put("alpha_gray_alpha.png", png_chunks(3, 1, 8, 4, b"\0" + bytes([0x10, 255, 0x20, 0, 0x30, 200])))
put("alpha_palette_trns.png", png_chunks(
    3, 1, 8, 3, b"\0" + bytes([0, 1, 2]),
    chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) + chunk(b"tRNS", bytes([0, 128]))))
put("alpha_gray_trns.png", png_chunks(2, 1, 8, 0, b"\0" + bytes([0x40, 0x41]),
                                      chunk(b"tRNS", struct.pack(">H", 0x40))))
put("alpha_gray2_trns.png", png_chunks(4, 1, 2, 0, b"\0" + bytes([0b00011011]),
                                       chunk(b"tRNS", struct.pack(">H", 7))))
put("alpha_rgb_trns.png", png_chunks(2, 1, 8, 2, b"\0" + bytes([0x10, 0x20, 0x30, 0x10, 0x20, 0x31]),
                                     chunk(b"tRNS", struct.pack(">HHH", 0x10, 0x20, 0x30))))
# A tRNS of a size no sample has, which libpng passes over: no alpha.
put("alpha_rgb_trns_short.png", png_chunks(2, 1, 8, 2, b"\0" + bytes([0x10, 0x20, 0x30, 0, 0, 0]),
                                           chunk(b"tRNS", struct.pack(">HH", 0x10, 0x20))))
# BMP: 32 bits with fourth bytes 255, 0, 128, 7; the same through an alpha
# mask of a 124-byte header, and of the alpha bit fields form (6) after a
# 40-byte header; the masks put alpha in the low byte there.
colors4 = [(0x11, 0x22, 0x33), (0x44, 0x55, 0x66), (0x77, 0x88, 0x99), (0xAA, 0xBB, 0xCC)]  # (R, G, B)
alphas4 = [255, 0, 128, 7]
put("alpha32.bmp", bmp(4, 1, 32, b"".join(bytes([b, g, r, a]) for (r, g, b), a in zip(colors4, alphas4))))
masked = b"".join(struct.pack("<I", (r << 24) | (g << 16) | (b << 8) | a)
                  for (r, g, b), a in zip(colors4, alphas4))
v5 = struct.pack("<IiiHHIIiiII", 124, 4, 1, 1, 32, 3, len(masked), 2835, 2835, 0, 0)
v5 += struct.pack("<IIII", 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF) + b"\0" * (124 - 56)
put("alpha32_v5.bmp", b"BM" + struct.pack("<IHHI", 14 + len(v5) + len(masked), 0, 0, 14 + len(v5)) + v5 + masked)
put("alpha32_fields.bmp", bmp(4, 1, 32, masked, compression=6,
                              masks=struct.pack("<IIII", 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF)))
