#!/usr/bin/env python3
"""Draws where an entry's controls land in the 734 x 735 editor, as a PNG (no picture art):

    tools/displayconfig/preview.py KR58 "1. ANALOG DELAY" "NAM" ... --out /tmp/preview.png

Each named entry of the model's display configuration is drawn side by side: its
background as an outline, knobs as circles, other controls as boxes coloured by kind.
"""

import json
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean

from generate import DATA_DIR, EDITOR_W, EDITOR_H, ABSOLUTE_KINDS, entry_origin, outputs, pictures

COLOURS = {
    2: (250, 168, 0), 3: (90, 200, 250), 4: (90, 90, 110), 5: (200, 90, 250), 6: (90, 250, 90),
    7: (250, 90, 90), 9: (250, 220, 90), 10: (255, 255, 255), 90: (0, 160, 160), 91: (160, 100, 60),
    92: (60, 100, 160), 93: (100, 160, 60), 95: (255, 120, 0), 96: (160, 160, 160), 97: (160, 160, 160),
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray([26, 38, 48] * w * h)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c, fill=True):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if fill or x in (x0, x1 - 1) or y in (y0, y1 - 1):
                    self.set(x, y, c)

    def circle(self, x0, y0, x1, y1, c):
        cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2
        for y in range(y0, y1):
            for x in range(x0, x1):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw(canvas, ox, entry, size_of_background):
    w, h = size_of_background
    left, top = entry_origin(entry, w, h)
    canvas.rect(ox, 0, ox + EDITOR_W, EDITOR_H, (60, 60, 60), fill=False)
    canvas.rect(ox + left, top, ox + left + w, top + h, (200, 200, 200), fill=False)
    for e in entry["array"]:
        x, y = e["elementX"], e["elementY"]
        if e["elementType"] not in ABSOLUTE_KINDS:
            x, y = x + left, y + top
        box = (ox + x, y, ox + x + e["elementWidth"], y + e["elementHeight"])
        colour = COLOURS.get(e["elementType"], (255, 0, 255))
        if e["elementType"] == 2:
            canvas.circle(*box, colour)
        elif e["elementType"] in (4, 91, 92, 93, 96, 97):
            canvas.rect(*box, colour, fill=False)
        else:
            canvas.rect(*box, colour)


def main(argv):
    out = "/tmp/displayconfig-preview.png"
    if "--out" in argv:
        i = argv.index("--out")
        out = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    model, names = argv[0], argv[1:]
    with open(os.path.join(DATA_DIR, f"{model}_DisplayConfig.json"), encoding="utf-8") as f:
        config = json.load(f)
    outputs()  # fills the picture registry with every picture's size
    sizes = {name: (w // 2, h // 2) for name, (w, h, _, _) in pictures.items()}
    canvas = Canvas(EDITOR_W * len(names), EDITOR_H)
    for i, name in enumerate(names):
        entry = config[name]
        size = sizes.get(entry["image"][: -len("_png")] + ".png", (300, 500))
        draw(canvas, i * EDITOR_W, entry, size)
    with open(out, "wb") as f:
        f.write(canvas.png())
    print(out)


if __name__ == "__main__":
    main(sys.argv[1:])
