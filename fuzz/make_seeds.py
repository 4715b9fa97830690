#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets whose inputs are laid out by
libFuzzer's FuzzedDataProvider (fuzz_dispatch, fuzz_ini, fuzz_color_target,
fuzz_feature_string), and those of fuzz_inflate (a byte of choices, two of
room, the stream), into fuzz/corpus/<target>/.

FuzzedDataProvider takes strings and byte runs from the front of the input and
integers from the back, the last byte first and most significant; a string
ends at a backslash followed by any other byte. The Input class below lays
out a seed so that the harness reads back exactly the values given, in the
order the harness asks for them. Re-run after changing a harness's layout:
    python3 fuzz/make_seeds.py
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
INT_MIN, INT_MAX = -2**31, 2**31 - 1


class Input:
    def __init__(self):
        self.front = b""
        self.tail = b""  # bytes in the order the provider takes them

    def int_range(self, lo, hi, value):
        assert lo <= value <= hi
        span, offset = hi - lo, value - lo
        nbytes, shift = 0, 0
        while shift < 64 and (span >> shift) > 0:
            nbytes += 1
            shift += 8
        self.tail += offset.to_bytes(nbytes, "big") if nbytes else b""
        return self

    def u8(self, v): return self.int_range(0, 255, v)
    def u16(self, v): return self.int_range(0, 65535, v)
    def u32(self, v): return self.int_range(0, 2**32 - 1, v)
    def i32(self, v): return self.int_range(INT_MIN, INT_MAX, v)
    def boolean(self, v): return self.u8(1 if v else 0)

    def string(self, text):
        if isinstance(text, str):
            text = text.encode("latin-1")
        self.front += text.replace(b"\\", b"\\\\") + b"\\ "
        return self

    def raw(self, data):
        self.front += data
        return self

    def data(self):
        return self.front + self.tail[::-1]


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# --- fuzz_dispatch -----------------------------------------------------------
def method_params():
    """Parameter kinds (i int, f float, t text, o out-value) by identifier,
    as the build reads them from the method table's description."""
    sys.path.insert(0, os.path.join(HERE, "..", "cmake"))
    sys.dont_write_bytecode = True  # nothing of the import beside the sources
    import method_table
    _, rows = method_table.read_table(
        os.path.join(HERE, "..", "src", "plugin", "method_table.toml"))
    return {row["id"]: "".join(method_table.TYPES[t][1] for _, t in row["param_list"])
            for row in rows}


PARAMS = method_params()


def dispatch_seed(method, args, width=16, height=16, events=0, event_at=0,
                  capture_cost=0, clock=0, pattern=None):
    inp = Input()
    inp.u8(0).int_range(1, len(PARAMS), method)
    inp.u8(0)  # the table's argument count
    values = iter(args)
    for kind in PARAMS[method]:
        value = None if kind == "o" else next(values)
        inp.u8(255)  # converts
        if kind == "i":
            if -80 <= value <= 150:
                inp.u8(0).int_range(-80, 150, value)
            else:
                inp.u8(255).i32(value)
        elif kind == "f":
            inp.u8(255).u32(struct.unpack("<I", struct.pack("<f", value))[0])
        elif kind == "t":
            inp.string(value)
    inp.u32(clock).int_range(0, 250, capture_cost).u8(events)
    inp.int_range(0, 12, event_at).u16(37)
    palette = [0x000000, 0xFF5020, 0x00FF00, 0x0000FF]  # words: byte 0 blue
    for w, h in ((5, 3), (width, height)):  # second screen, then the first
        inp.int_range(1, 64, w).int_range(1, 64, h)
        for c in palette:
            inp.u32(c)
        count = w * h
        cells = pattern(w, h) if pattern else [(x * 7 + y * 3) % 5 % 4
                                               for y in range(h) for x in range(w)]
        packed = bytearray((count + 3) // 4)
        for i, c in enumerate(cells):
            packed[i // 4] |= c << ((i % 4) * 2)
        inp.raw(bytes(packed))
    return inp.data()


def squares(w, h):
    # Two 5 x 5 squares of palette colour 1 on black.
    return [1 if (2 <= x < 7 or 9 <= x < 14) and 3 <= y < 8 else 0
            for y in range(h) for x in range(w)]


DISPATCH = [
    ("description_empty", 1, [""]),
    ("description_name", 1, ["ColorToRGB"]),
    ("description_alias", 1, ["FindMutiColor"]),
    ("template_name", 2, ["ColorToRGB"]),
    ("rgb_red", 3, ["0000FF"]),
    ("rgb_minus", 3, ["-0000FF"]),
    ("rgb_clamp", 3, ["123456789"]),
    ("getrgb_carry", 4, [300, 0, 0]),
    ("getrgb_edges", 4, [INT_MIN, -1, INT_MAX]),
    ("hsl", 5, ["3C14DC"]),
    ("countcolor", 6, [0, 0, 15, 15, "2050FF", 0.9]),
    ("countcolor_offscreen", 6, [-100, 10, -50, 20, "000000", 1.0]),
    ("multicolor", 8, [0, 0, 15, 15, "2050FF", "1|0|2050FF,0|1|-00FF00", 0.9]),
    ("muticolor", 7, [0, 0, 15, 15, "#0000FF", "10,20,FF", 0.8]),
    ("multicolorex", 10, [15, 15, 0, 0, "2050FF", "1|0|2050FF,0|5|-00FF00", 0.9, 3]),
    ("muticolorex", 9, [0, 0, 15, 15, "0", "1|2|3|", 0.5, 1]),
    ("shape", 11, [0, 0, 15, 15, "1|0|1,0|1|1,3|3|0", 0.9]),
    ("pixel", 12, [3, 4, 0]),
    ("pixel_above", 12, [-1, -1, 7]),
    ("pixel_edge", 12, [INT_MAX, INT_MAX, 0]),
    ("findcolor", 13, [0, 0, 10, 10, "2050FF", 3, 0.8]),
    ("findcolor_wide", 13, [10, 0, 100, 0, "0000FF", 2, 1.0]),
    ("findcolor_edge", 13, [INT_MAX - 2, 0, INT_MAX, 1, "000000", 0, 0.5]),
    ("findcolor_reversed", 13, [10, 10, 0, 0, "000000", 0, 0.5]),
    ("findcolorblock", 14, [0, 0, 15, 15, "2050FF", 5, 5, 0, 1.0]),
    ("findcolorblock_dir", 14, [0, 0, 15, 15, "2050FF", 5, 5, 6, 1.0]),
    ("blocknum", 15, [0, 0, 15, 15, "2050FF", 1.0]),
    ("blockrange", 16, [0, 0, 15, 15, "2050FF", 1.0]),
    ("blockrange_wide", 16, [-5, -5, 70, 70, "000000", 0.9]),
    ("dead_still", 17, [0, 0, 10, 10, 600]),
    ("dead_nopoll", 17, [0, 0, 10, 10, -101]),
    ("dead_empty", 17, [0, 5, 10, 4, 300]),
]


def dispatch_seeds():
    for name, method, args in DISPATCH:
        pattern = squares if method in (14, 15, 16) else None
        write("fuzz_dispatch", name, dispatch_seed(method, args, pattern=pattern))
    # A change after the first image, a screen of another size, a failed poll,
    # a clock about to wrap.
    write("fuzz_dispatch", "dead_change",
          dispatch_seed(17, [0, 0, 15, 15, 500], events=2, event_at=2, capture_cost=30))
    write("fuzz_dispatch", "dead_resize",
          dispatch_seed(17, [0, 0, 15, 15, 400], events=4, event_at=1))
    write("fuzz_dispatch", "dead_fail",
          dispatch_seed(17, [0, 0, 15, 15, 300], events=1, event_at=1))
    write("fuzz_dispatch", "dead_wrap",
          dispatch_seed(17, [0, 0, 3, 3, 900], clock=2**32 - 150, capture_cost=40))


# --- fuzz_ini ------------------------------------------------------------------
def ini_seed(section, key, value, value2, quote_key, file_bytes):
    inp = Input().string(section).string(key).string(value).string(value2)
    inp.boolean(quote_key)
    inp.raw(file_bytes)
    return inp.data()


GBK_PLUGIN = "颜色插件".encode("gbk")


def ini_seeds():
    quoted = b'"' + GBK_PLUGIN + b'"'
    write("fuzz_ini", "language_entry",
          ini_seed("language", GBK_PLUGIN, quoted, "x", True,
                   b"[language]\r\n" + quoted + b"=" + quoted + b"\r\n"))
    write("fuzz_ini", "empty_file", ini_seed("language", "key", "value", "v2", False, b""))
    write("fuzz_ini", "empty_value",
          ini_seed("language", '"a"', '"a"', "b", False, b"[language]\n\"a\"=\n"))
    write("fuzz_ini", "case_and_spaces",
          ini_seed("Language", "KEY", "'quoted'", "plain", False,
                   b"; comment\n  [LANGUAGE]  \n  key  =  old value  \n[other]\nkey=2\n"))
    write("fuzz_ini", "sign_key",
          ini_seed("language", b'"' + "\xa1\xfe".encode("latin-1") + b'"', "v", "w", False,
                   b"[language]\n\"\xa1\xfe\"=\"a\xa1\xfeb\"\n"))
    write("fuzz_ini", "no_newline_at_end",
          ini_seed("s", "k", "v", "w", False, b"[s]\nk=v"))
    write("fuzz_ini", "duplicates",
          ini_seed("s", "k", "new", "newer", False, b"[s]\nk=1\nk=2\n[s]\nk=3\n"))
    write("fuzz_ini", "broken_lines",
          ini_seed("s", "k", "v", "w", False, b"[s\nk\n=v\n[]\n\x00\n[s]\rk=cr only\r"))
    write("fuzz_ini", "long_value",
          ini_seed("s", "k", "v", "w", False, b"[s]\nk=" + b"x" * 5000 + b"\n"))


# --- fuzz_color_target ------------------------------------------------------------
def target_seed(threshold_edge_index, text, pairs):
    inp = Input().boolean(True).int_range(0, 22, threshold_edge_index).string(text)
    inp.raw(bytes(b for pair in pairs for color in pair for b in color))
    return inp.data()


def color_target_seeds():
    pairs = [((0, 0, 0), (10, 0, 0)), ((0, 0, 0), (11, 0, 0)), ((100, 100, 100), (110, 100, 100)),
             ((0, 0, 0), (255, 255, 255)), ((16, 32, 48), (18, 32, 45)), ((0, 0, 0), (1, 1, 1))]
    for i, text in enumerate(["2050FF", "#2050FF", "0x2050ff", "AB2050FF", "50FF",
                              "2050GF", "201G34", " 1 2 3", "-1-1-1", ""]):
        write("fuzz_color_target", "text%d" % i, target_seed(i % 23, text, pairs))
    # The thresholds 0.8, 0.9, 1.0, NaN and 0 against boundary pairs.
    for edge in (0, 2, 3, 4, 6, 18):
        write("fuzz_color_target", "threshold%d" % edge, target_seed(edge, "000000", pairs))


# --- fuzz_feature_string ------------------------------------------------------------
def feature_seed(text, similar=0.9, dx=-5, dy=0, width=10, rows=10, p=15):
    inp = Input().u32(struct.unpack("<I", struct.pack("<f", similar))[0])
    inp.i32(dx).i32(dy).int_range(1, 1 << 16, width).int_range(1, 1 << 15, rows)
    inp.int_range(0, width * rows - 1, p).u32(0x0A141E).u32(0x0D1122)
    inp.raw(text.encode("latin-1"))
    return inp.data()


def feature_seeds():
    texts = ["5|0|0000FF,0|5|-00FF00", "1|0|1,0|1|1,3|3|0", "10,20,FF", "1|2|3|4|5|6",
             "1|2|3|", "1|2|FF,", "#FF|2|#FF", " -4|+2|#00ff00", "1||FF", "", "7",
             "FF0000,00FF00", "-1", "1FF0000", "0x", "123456789ABCDEF", "|,|,"]
    for i, t in enumerate(texts):
        write("fuzz_feature_string", "text%d" % i, feature_seed(t))
    for i, (dx, dy, sim) in enumerate([(-6, 0, 0.8), (0, -2, 0.99), (0, 9, 1.5),
                                       (INT_MAX, INT_MAX, -1.0), (INT_MIN, INT_MIN, 0.0)]):
        write("fuzz_feature_string", "offset%d" % i, feature_seed("1|2|3", sim, dx, dy))


# --- fuzz_inflate ------------------------------------------------------------
def inflate_seeds():
    rows = b"".join(bytes([r % 5]) + bytes((r * 7 + x) % 256 for x in range(60)) for r in range(40))
    for i, (level, strategy) in enumerate([(0, zlib.Z_DEFAULT_STRATEGY), (1, zlib.Z_DEFAULT_STRATEGY),
                                           (9, zlib.Z_DEFAULT_STRATEGY), (6, zlib.Z_FIXED),
                                           (6, zlib.Z_RLE), (6, zlib.Z_HUFFMAN_ONLY)]):
        c = zlib.compressobj(level, zlib.DEFLATED, 15, 8, strategy)
        stream = c.compress(rows) + c.flush()
        # As given (bit 0), in pieces of i + 1 bytes, with empty ones for odd i.
        choices = 1 | ((i + 1) << 1) | (0x80 if i % 2 else 0)
        write("fuzz_inflate", "stream%d" % i, bytes([choices]) + struct.pack("<H", len(rows)) + stream)


if __name__ == "__main__":
    dispatch_seeds()
    ini_seeds()
    color_target_seeds()
    feature_seeds()
    inflate_seeds()
