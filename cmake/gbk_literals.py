#!/usr/bin/env python3
"""Rewrites a UTF-8 C++ source so that its string literals hold GBK bytes.

For compilers without a GBK execution character set: every non-ASCII
character inside a string literal becomes \\xHH escapes of its GBK bytes;
non-ASCII characters elsewhere (comments) become '?'.

usage: gbk_literals.py IN.cpp OUT.cpp
"""
import sys

HEX = set("0123456789abcdefABCDEF")


def convert(text):
    out = []
    in_string = False
    after_escape = False  # the last thing written inside the literal was \xHH
    i = 0
    while i < len(text):
        c = text[i]
        if not in_string:
            if c == '"':
                in_string = True
                after_escape = False
                out.append(c)
            elif c == "'" and i + 2 < len(text):
                # character literals: copy through to the closing quote
                j = i + 1
                while j < len(text) and text[j] != "'":
                    j += 2 if text[j] == "\\" else 1
                out.append(text[i:j + 1])
                i = j
            elif ord(c) < 0x80:
                out.append(c)
            else:
                out.append("?")
        else:
            if c == "\\":
                out.append(text[i:i + 2])
                i += 1
                after_escape = False
            elif c == '"':
                in_string = False
                out.append(c)
            elif ord(c) >= 0x80:
                out.append("".join("\\x%02X" % b for b in c.encode("gbk")))
                after_escape = True
                i += 1
                continue
            else:
                if after_escape and c in HEX:
                    out.append('""')  # end the escape before a hex digit
                out.append(c)
                after_escape = False
        i += 1
    return "".join(out)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, encoding="utf-8") as f:
        text = f.read()
    with open(dst, "w", encoding="ascii") as f:
        f.write(convert(text))


if __name__ == "__main__":
    main()
