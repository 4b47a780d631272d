#!/usr/bin/env python3
"""Builds the program's font files from the installed Debian fonts.

  make_fonts.py charset <out file> <text file>...
      Collects every character of the text files (language files, caption book,
      manifests) plus Latin, Cyrillic and common punctuation. The file is only
      rewritten when the set changes, so the slow subset step reruns only then.

  make_fonts.py subset <font file> <face index> <charset file> <out file>
      Keeps only the glyphs of the characters in the charset file.
"""

import os
import sys

BASE_RANGES = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x017F),  # Latin-1 and Latin Extended-A
    (0x0400, 0x045F),  # Cyrillic
    (0x2010, 0x2027),  # dashes, quotes, ellipsis
    (0x2030, 0x203A),
    (0x20AC, 0x20AC),  # euro
    (0x2190, 0x2193),  # arrows
    (0x3000, 0x303F),  # CJK punctuation
    (0xFF01, 0xFF5E),  # full-width forms
]


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def charset(out, inputs):
    chars = set()
    for lo, hi in BASE_RANGES:
        chars.update(chr(c) for c in range(lo, hi + 1))
    for name in inputs:
        if not os.path.exists(name):
            continue
        with open(name, encoding="utf-8", errors="replace") as f:
            chars.update(f.read())
    chars = {c for c in chars if ord(c) >= 0x20 and c != "\ufffd"}
    write_if_changed(out, "".join(sorted(chars)))


def subset(font, index, charset_file, out):
    from fontTools import subset as ftsubset

    with open(charset_file, encoding="utf-8") as f:
        text = f.read()
    options = ftsubset.Options()
    options.font_number = int(index)
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.layout_features = ["*"]
    loaded = ftsubset.load_font(font, options, dontLoadGlyphNames=True)
    subsetter = ftsubset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(loaded)
    tmp = out + ".tmp"
    ftsubset.save_font(loaded, tmp, options)
    os.replace(tmp, out)


def main(argv):
    if len(argv) >= 3 and argv[1] == "charset":
        charset(argv[2], argv[3:])
        return 0
    if len(argv) == 6 and argv[1] == "subset":
        subset(argv[2], argv[3], argv[4], argv[5])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
