#!/usr/bin/env python3
"""Writes the eighteen built-in display configurations and the list of pictures they name.

    tools/displayconfig/generate.py           write src/resources/data/*.json and the picture manifest
    tools/displayconfig/generate.py --check   exit 1 when the written files are not up to date

Every effect-model name of every model's lists gets an entry, laid out by its effect's
layout (this file) from its parameters (effects.py); the lists are in models.py. To move
controls, change the layout tables below and run the script again.

Editor geometry: the editor is 734 x 735. An entry's background is drawn at half its
picture size; point type 1 centres it on (0.5, 0.65) of the editor, point type 2 puts its
top centre on (0.5, 0.278). Element positions are relative to the background's top-left
corner, except for the special displays (send/return, parametric EQ, compressor, patch
level), which are placed in editor coordinates.
"""

import json
import logging
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import effects as fx
import models as m

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
DATA_DIR = os.path.join(REPO, "src", "resources", "data")
MANIFEST_DIR = os.path.join(REPO, "src", "resources", "manifest")
PICTURES_FILE = os.path.join(MANIFEST_DIR, "displayconfig.txt")

EDITOR_W, EDITOR_H = 734, 735
CENTRE_POINT = (0.5, 0.65)      # point type 1
TOP_POINT = (0.5, 0.278)        # point type 2
MODULE_SWITCH_BASE = 50         # midiCC 50 + module on a switch: the module's own on/off
NO_PARAMETER = -1
KNOB_ANGLES = (30, 330)

# Amplifier/cabinet view placement (fractions of the editor).
AMP_SCALE, AMP_X, AMP_Y = 0.8, 0.5, 0.855
CAB_X, CAB_Y = 0.72, 0.93
# A combo stands beside a separate cabinet (every editor shows it only then): our combo and
# cabinet pictures fill their whole frames, so at AMP_X the cabinet would cover a third of the
# combo; this centre ends the combo 8 pixels left of the cabinet.
COMBO_X = 0.34
NAM_HEAD_Y = -67
# A head beside a cabinet that takes none stands where a combo would, clear of the cabinet,
# at the cabinet's depth: on the floor the cabinets stand on. tools/artgen ends a cabinet's
# drawing 8 to 12 pixels (shown) above its picture's bottom edge, by the picture's size; 10
# pixels above it the head stands within 2 pixels of every such cabinet's floor.
HEAD_BESIDE = (COMBO_X, round((round(EDITOR_H * CAB_Y) - 10) / EDITOR_H, 4))
# A combo beside a cabinet stands on that floor too: tools/artgen draws a combo inside a 4 %
# margin, so its picture reaches that margin (shown at AMP_SCALE) below the floor.
def combo_beside_y(size):
    margin = 0.04 * min(size) * AMP_SCALE / 2
    return round((EDITOR_H * HEAD_BESIDE[1] + margin) / EDITOR_H, 4)


# Gap between an amplifier standing beside a cabinet and the cabinet's picture (shown pixels).
BESIDE_GAP = 8

# ---------------------------------------------------------------------------- pictures

pictures = {}  # file name -> (width, height, artgen style and options, caption)


def picture(resource, width, height, style, caption=""):
    """Records a picture the configurations name (resource name, pixel size, how tools/artgen
    draws it) and returns the resource name. style None: the picture belongs to another
    manifest (the widgets' own pictures) and is only named here."""
    assert resource.endswith("_png"), resource
    file_name = resource[: -len("_png")] + ".png"
    old = pictures.get(file_name)
    if old is not None and (old[0], old[1]) != (width, height):
        raise SystemExit(f"picture {resource} used at {old[:2]} and {(width, height)}")
    pictures[file_name] = (width, height, style, caption)
    return resource


def labelled_picture(resource, width, height, style, caption, labels, variant):
    """A background with the names of its controls printed on it (labels from
    print_labels). A background that models lay out differently gets one picture per
    layout: the later layouts are named with the variant ending ("_7" for seven controls)."""
    if labels:
        style += ' labels="' + "|".join(labels) + '"'
    file_name = resource[: -len("_png")] + ".png"
    old = pictures.get(file_name)
    if old is not None and old[2] != style:
        resource = f"{resource[: -len('_png')]}_{variant}_png"
        file_name = resource[: -len("_png")] + ".png"
        old = pictures.get(file_name)
        if old is not None and old[2] != style:
            raise SystemExit(f"picture {resource}: two layouts with {variant} controls")
    return picture(resource, width, height, style, caption)


def caption_of(name):
    return name.split(". ", 1)[-1] if ". " in name else name


# Amplifier and cabinet pictures are registered as plates; finished_look() draws them.
FLAT_PANEL = "panel colour=charcoal"

# Shared control pictures: (resource, picture width, height). Pictures are drawn at twice
# the size they are shown at.
LIGHT = ("__Light_Open_png", "__Light_Close_png", 20, 20)
SWITCH = ("__Switch_On_png", "__Switch_Off_png", 40, 24)
FOOTSWITCH_NAIL = ("__Nail_Open_png", "__Nail_Close_png", 60, 60)
THREE_WAY = ("_Plist_3Way_1_png", "_Plist_3Way_2_png", "_Plist_3Way_3_png", 48, 24)
# The fader is as wide as its thumb picture and draws the thumb at half size.
FADER_THUMB = ("_Fader_2_Normal_png", "_Fader_2_Disable_png", 50, 32)
FADER_HEIGHT = 160
TUBE_PATTERN, TUBE_FRAMES, TUBE_W, TUBE_H = "AmpParts_Tube_%04d_png", 21, 41, 61  # the widgets' frames, shown half size
HARMONY_W, HARMONY_H = 51, 79
NAM_LABEL_FONT = 18

# Knob filmstrips: 12 frames a row, 10 rows; frame side twice the knob size.
KNOB_FRAMES_PER_ROW, KNOB_ROWS = 12, 10
KNOB_IMAGES = {70: "Knob_6_png", 56: "Knob_5_png", 48: "Knob_4_png", 50: "Knob_3_png"}


def knob_image(size, special=None):
    name = special or KNOB_IMAGES[size]
    # Frame n shows the knob turned 3n degrees from six o'clock, twelve frames a row.
    return picture(name, size * 2 * KNOB_FRAMES_PER_ROW, size * 2 * KNOB_ROWS,
                   f"knob frames={KNOB_FRAMES_PER_ROW * KNOB_ROWS} columns={KNOB_FRAMES_PER_ROW} from=-180 to=177"
                   f" arcfrom={KNOB_ANGLES[0] - 180} arcto={KNOB_ANGLES[1] - 180}",
                   "-")


# ---------------------------------------------------------------------------- elements

def element(kind, x, y, w, h, image1="", image2="", image3="", key="", p1=0, p2=100, p3=-1, cc=NO_PARAMETER,
            angles=(0, 0)):
    """One element with all fifteen keys, in the order the files write them."""
    return {
        "elementType": kind, "elementX": int(x), "elementY": int(y), "elementWidth": int(w),
        "elementHeight": int(h), "elementStartAngle": angles[0], "elementEndAngle": angles[1],
        "elementImage1": image1, "elementImage2": image2, "elementImage3": image3, "languageKey": key,
        "parameter1": p1, "parameter2": p2, "parameter3": p3, "midiCC": cc,
    }


class Context:
    """What differs between models when an entry is built: parameter numbering, value
    range and which element kinds the model's editor knows."""

    def __init__(self, model, module):
        self.model = model
        self.tvb = model["family"] == "tvb"
        self.module = module
        self.top = 99 if self.tvb else 100
        self.named = []  # (element, printed name) of every control, for print_labels

    def cc(self, index):
        """midiCC of parameter index of the entry's module."""
        return m.tvb_parameter_id(self.module, index) if self.tvb else index

    def switch_cc(self):
        """midiCC of the module's on/off switch."""
        return self.module if self.tvb else MODULE_SWITCH_BASE + self.module


def control(ctx, param, index, cx, cy, size, knob_special=None):
    """The element of one parameter, centred on (cx, cy); size is the knob size there."""
    e = control_element(ctx, param, index, cx, cy, size, knob_special)
    ctx.named.append((e, printed_name(param)))
    return e


def control_element(ctx, param, index, cx, cy, size, knob_special=None):
    kind = param["kind"]
    if kind == "knob":
        top = param["top"] if param["top"] is not None else ctx.top
        default = min(param["default"], top)
        return element(2, cx - size // 2, cy - size // 2, size, size, knob_image(size, knob_special),
                       key=param["key"], p1=0, p2=top, p3=default, cc=ctx.cc(index), angles=KNOB_ANGLES)
    if kind == "toggle":
        on, off, w, h = SWITCH
        return element(7, cx - w // 2, cy - h // 2, w, h, picture(on, w * 2, h * 2, "switch state=on"),
                       picture(off, w * 2, h * 2, "switch state=off"), key=param["key"], p2=1, cc=ctx.cc(index))
    if kind == "three_way":
        a, b, c, w, h = THREE_WAY
        return element(5, cx - w // 2, cy - h // 2, w, h, picture(a, w * 2, h * 2, "button", "I"),
                       picture(b, w * 2, h * 2, "button", "II"), picture(c, w * 2, h * 2, "button", "III"),
                       p2=2, cc=ctx.cc(index))
    if kind == "harmony":
        return element(90, cx - HARMONY_W // 2, cy - HARMONY_H // 2, HARMONY_W, HARMONY_H, cc=ctx.cc(index))
    raise SystemExit(f"no slot control for {kind}")


def light(ctx, x, y):
    on, off, w, h = LIGHT
    return element(6, x, y, w, h, picture(on, 36, 36, None), picture(off, 36, 36, None),
                   cc=ctx.switch_cc())


def nail(ctx, x, y):
    normal, pressed, w, h = FOOTSWITCH_NAIL
    return element(4, x, y, w, h, picture(normal, w * 2, h * 2, "footswitch state=normal"),
                   picture(pressed, w * 2, h * 2, "footswitch state=down"),
                   cc=ctx.switch_cc())


def background_origin(point_type, w, h, point=None):
    """Top-left corner of a background of w x h (shown size) in the editor; point: its entry's
    point (fractions of the editor), the type's usual one when None."""
    px, py = point or (CENTRE_POINT if point_type == 1 else TOP_POINT)
    cx, cy = round(EDITOR_W * px), round(EDITOR_H * py)
    if point_type == 1:
        return cx - w // 2, cy - h // 2
    return cx - w // 2, cy


def entry_origin(ent, w, h):
    """Top-left corner of an entry's background of w x h in the editor."""
    return background_origin(ent["pointType"], w, h, (ent["x"], ent["y"]))


def top_point(left, top, w):
    """The point (fractions of the editor) that puts the top edge of a background w wide at
    (left, top); the editors round the fractions back to exactly these pixels."""
    point = (round((left + w // 2) / EDITOR_W, 4), round(top / EDITOR_H, 4))
    assert background_origin(2, w, 0, point) == (left, top), (left, top, point)
    return point


# ---------------------------------------------------------------------------- printed names
# Each control's name is printed on its background picture, as on a real pedal: the English
# text of its language key (or its label= in effects.py), in capitals of the pictures' bold
# face. print_labels finds each name a place next to its control: above it (a knob's value
# bubble opens below it), else beside it; a fader's under its slot (its bubble opens to the
# left). Names stay inside the picture's printable area, off every element and apart from
# each other; the font is the largest of LABEL_HEIGHTS at which every name of the picture
# fits. tools/artgen checks each name fits its box when it draws it.

LANGUAGE_EN = os.path.join(DATA_DIR, "language_en.txt")
LABEL_FONT = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf"  # the pictures' Bold.ttf
LABEL_HEIGHTS = (13, 12, 11)    # font heights, shown pixels (at 80 % zoom capitals stay 5.7 px or more)
LABEL_GAP = 3                   # between a name and its control
LABEL_SPACING = 4               # between two names
PEDAL_INSET = 0.012             # pedal backgrounds: body margin, fraction of the narrow side
# A stompbox's face, the flat enamel inside its rim: this far from the picture's edges (shown
# pixels, the margin and the rim), its corners rounded as its look asks. The controls' names
# and the knobs' arcs keep FACE_CLEARANCE inside it, off the rim and its lit edge.
PEDAL_FACE_AT = 7.5
PEDAL_CORNERS = {"round": 14, "square": 5}
FACE_CLEARANCE = 1
KNOB_ARC = 0.48                 # the value arc's outer radius, share of the knob's size


def read_language(path):
    texts = {}
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            found = re.match(r'\s*"(.*)"\s*=\s*"(.*)"\s*$', line)
            if found:
                texts[found.group(1)] = found.group(2)
    return texts


ENGLISH = read_language(LANGUAGE_EN)


class LabelFont:
    """Advance widths and capital height of the label face (for placing; artgen measures again)."""

    def __init__(self, path):
        try:
            from fontTools.ttLib import TTFont  # python3-fonttools, which the build needs as well
        except ImportError:
            raise SystemExit("placing the control names needs fontTools: run this with /usr/bin/python3 "
                             "(Debian's python3-fonttools)")
        logging.getLogger("fontTools").setLevel(logging.ERROR)
        font = TTFont(path)
        self.upm = font["head"].unitsPerEm
        self.line = font["hhea"].ascent - font["hhea"].descent
        self.cap = font["OS/2"].sCapHeight
        cmap, metrics = font.getBestCmap(), font["hmtx"].metrics
        self.advance = {chr(c): metrics[g][0] for c, g in cmap.items()}

    def em(self, height):
        return height * self.upm / self.line

    def width(self, text, height):
        return sum(self.advance.get(c, self.upm // 2) for c in text) / self.upm * self.em(height)

    def cap_height(self, height):
        return self.cap / self.upm * self.em(height)


_label_font = None


def label_font():
    global _label_font
    if _label_font is None:
        _label_font = LabelFont(LABEL_FONT)
    return _label_font


def printed_name(param):
    if param.get("label"):
        return param["label"]
    if param["key"] not in ENGLISH:
        raise SystemExit(f"language key {param['key']!r} has no English text")
    return ENGLISH[param["key"]]


# Printable area of each background, shown pixels (left, top, right, bottom) for its size.
LABEL_REGIONS = {
    "pedal": lambda w, h: (8, 8, w - 8, FOOTSWITCH_Y - 2),
    "harmonist": lambda w, h: (8, 8, w - 8, FOOTSWITCH_Y - 2),
    "faders": lambda w, h: (10, 10, w - 10, h - 10),
    "para_eq": lambda w, h: (8, 8, w - 8, h - 8),
    "studio_comp": lambda w, h: (8, 8, w - 8, h - 8),
    "send_return": lambda w, h: (8, 8, w - 8, h - 8),
    "patch_level": lambda w, h: (8, 8, w - 8, h - 8),
    "amp": lambda w, h: (8, 6, w - 8, h - 6),
}


def intersects(a, b, margin=0.0):
    return a[0] < b[2] + margin and b[0] < a[2] + margin and a[1] < b[3] + margin and b[1] < a[3] + margin


def label_places(e, width, cap):
    """Boxes (left, top, right, bottom) a name may take next to element e, best first."""
    x0, y0 = e["elementX"], e["elementY"]
    x1, y1 = x0 + e["elementWidth"], y0 + e["elementHeight"]
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    if e["elementType"] == 3:
        cx = x0 + FADER_THUMB[2] / 4  # the thumb (shown at half its picture) slides along the left half
        return [(cx - width / 2, y1 + LABEL_GAP, cx + width / 2, y1 + LABEL_GAP + cap),
                (cx - width / 2, y0 - LABEL_GAP - cap, cx + width / 2, y0 - LABEL_GAP)]
    return [(cx - width / 2, y0 - LABEL_GAP - cap, cx + width / 2, y0 - LABEL_GAP),
            (x0 - LABEL_GAP - width, cy - cap / 2, x0 - LABEL_GAP, cy + cap / 2),
            (x1 + LABEL_GAP, cy - cap / 2, x1 + LABEL_GAP + width, cy + cap / 2)]


def pedal_face(corner):
    """The face of a stompbox background (shown pixels: left, top, right, bottom, corner radius)."""
    return (PEDAL_FACE_AT, PEDAL_FACE_AT, PEDAL_W - PEDAL_FACE_AT, PEDAL_H - PEDAL_FACE_AT, corner)


def on_face(box, face, margin=FACE_CLEARANCE):
    """Whether box (left, top, right, bottom) lies on the face, margin clear of its edge."""
    left, top, right, bottom = face[0] + margin, face[1] + margin, face[2] - margin, face[3] - margin
    corner = max(0, face[4] - margin)
    if box[0] < left or box[1] < top or box[2] > right or box[3] > bottom:
        return False
    # In a corner, the box's corner point within the rounding's radius of its centre.
    for x in (box[0], box[2]):
        for y in (box[1], box[3]):
            cx = min(max(x, left + corner), right - corner)
            cy = min(max(y, top + corner), bottom - corner)
            if math.hypot(x - cx, y - cy) > corner:
                return False
    return True


def knob_on_face(e, face):
    """Whether a knob's value arc lies on the face: its centre on the face shrunk by the arc's radius."""
    radius = e["elementWidth"] * KNOB_ARC
    cx, cy = e["elementX"] + e["elementWidth"] / 2, e["elementY"] + e["elementHeight"] / 2
    return on_face((cx, cy, cx, cy), face, FACE_CLEARANCE + radius)


def print_labels(model, name, point_type, size, elements, named, region, face=None):
    """The labels= items of a background (picture pixels): the names of its controls; on a
    stompbox (face) each stays on the face."""
    if not named:
        return []
    left, top = background_origin(point_type, *size)
    obstacles = []
    for e in elements:
        x, y = e["elementX"], e["elementY"]
        if e["elementType"] in ABSOLUTE_KINDS:
            x, y = x - left, y - top
        obstacles.append((x, y, x + e["elementWidth"], y + e["elementHeight"]))
    font = label_font()
    for height in LABEL_HEIGHTS:
        cap = font.cap_height(height)
        placed = []
        for e, text in named:
            width = font.width(text, height) * 1.04 + 2
            for box in label_places(e, width, cap):
                if (box[0] >= region[0] and box[1] >= region[1] and box[2] <= region[2] and box[3] <= region[3]
                        and (face is None or on_face(box, face))
                        and not any(intersects(box, o, 1) for o in obstacles)
                        and not any(intersects(box, p[0], LABEL_SPACING) for p in placed)):
                    placed.append((box, e, text))
                    break
            else:
                break
        if len(placed) == len(named):
            break
    else:
        raise SystemExit(f"{model['prefix']} {name}: no room to print {text!r} next to its control")
    labels = []
    for (x0, y0, x1, y1), e, text in placed:
        ax = e["elementX"] * 2 + e["elementWidth"]
        ay = e["elementY"] * 2 + e["elementHeight"]
        labels.append(f"{math.floor(x0 * 2)},{math.floor(y0 * 2)},{math.ceil((x1 - x0) * 2)},{round((y1 - y0) * 2)},"
                      f"{height * 2},{ax},{ay},{text}")
    return labels


def eq_range(model, effect_id):
    """Decibels at the ends of a graphic equaliser's faders (as its value bubbles show them)."""
    return 12 if effect_id == "eq_10" else 15


# ---------------------------------------------------------------------------- layouts
# Each layout returns (point type, background size as shown, elements). Positions are
# relative to the background unless the element kind is placed in editor coordinates.

PEDAL_W, PEDAL_H = 271, 463     # the pedal picture, shown size
FOOTSWITCH_Y = 143              # the pedal's switchable body starts here
# Wahs are drawn as rockers, as the chain shows them, each type in a look of its own.
ROCKER_FINISH = {"Clyde": "classic", "Cry_BB": "chrome", "V847": "enamel", "Horse_Wah": "slab",
                 "Octave_Shift": "hammered"}

# Pedal slots by number of controls: centres, knob size, light position. Each row leaves room
# above its knobs for their printed names; from four controls on the knobs are 48 across in
# two rows, and the light sits where no name goes.
PEDAL_ROWS = (47, 109)
PEDAL_SLOTS = {
    1: ([(135, 72)], 70, (125, 8)),
    2: ([(78, 72), (193, 72)], 70, (125, 62)),
    3: ([(78, 56), (133, 103), (191, 56)], 70, (123, 19)),
    4: ([(78, PEDAL_ROWS[0]), (193, PEDAL_ROWS[0]), (78, PEDAL_ROWS[1]), (193, PEDAL_ROWS[1])], 48, (125, 68)),
    5: ([(45, PEDAL_ROWS[0]), (135, PEDAL_ROWS[0]), (226, PEDAL_ROWS[0]), (45, PEDAL_ROWS[1]), (135, PEDAL_ROWS[1])],
        48, (80, PEDAL_ROWS[0] - 10)),
    6: ([(45, PEDAL_ROWS[0]), (135, PEDAL_ROWS[0]), (226, PEDAL_ROWS[0]), (45, PEDAL_ROWS[1]), (135, PEDAL_ROWS[1]),
         (226, PEDAL_ROWS[1])], 48, (80, PEDAL_ROWS[0] - 10)),
    7: ([(39, PEDAL_ROWS[0]), (99, PEDAL_ROWS[0]), (172, PEDAL_ROWS[0]), (232, PEDAL_ROWS[0]), (39, PEDAL_ROWS[1]),
         (99, PEDAL_ROWS[1]), (172, PEDAL_ROWS[1])], 48, (126, PEDAL_ROWS[0] - 10)),
    8: ([(39, PEDAL_ROWS[0]), (99, PEDAL_ROWS[0]), (172, PEDAL_ROWS[0]), (232, PEDAL_ROWS[0]), (39, PEDAL_ROWS[1]),
         (99, PEDAL_ROWS[1]), (172, PEDAL_ROWS[1]), (232, PEDAL_ROWS[1])], 48, (126, PEDAL_ROWS[0] - 10)),
}
# Three knobs sit in a triangle; they are written left, right, then the lower middle.
PEDAL_WRITE_ORDER = {3: [0, 2, 1]}

# The harmonist: key display on the left, its switch beside it, three knobs on the right.
HARMONIST_SLOTS = ([(38, 72), (100, 72), (158, 48), (226, 48), (192, 110)], 48, (130, 100))


def pedal_images(ctx, eff):
    prefix = eff["prefix"] or MODULE_PREFIX[eff["module"]]
    base = eff["image"] or f"{prefix}_{eff['slug']}_png"
    stem = base[: -len("_png")]
    return base, f"{stem}1_png", f"{stem}2_png"


def layout_pedal(ctx, eff, params, name, slots=None):
    n = len(params)
    centres, size, light_pos = slots or PEDAL_SLOTS[n]
    image, body, body_pressed = pedal_images(ctx, eff)
    special_knob = eff["knob_image"]
    if special_knob:
        knob_image(size, special_knob)
    elements = []
    for index in PEDAL_WRITE_ORDER.get(n, range(n)) if slots is None else range(n):
        cx, cy = centres[index]
        elements.append(control(ctx, params[index], index, cx, cy, size, special_knob))
    elements.append(light(ctx, *light_pos))
    # The body is the module's footswitch, normal and pressed: the lower part of the one pedal
    # the background shows, drawn in the whole pedal's frame so that the two meet without a
    # seam (a stompbox's name plate and footswitch, a wah's treadle). The light above shows on/off.
    body_h = PEDAL_H - FOOTSWITCH_Y
    if eff["slug"] in ROCKER_FINISH:
        scale = 1
        body_style = (f"pedal look=rocker finish={ROCKER_FINISH[eff['slug']]} inset={PEDAL_INSET}"
                      f" frame=0,-{FOOTSWITCH_Y},{PEDAL_W},{PEDAL_H} state=")
    else:
        look, corner = pedal_look(EFFECT_BY_NAME[strip_number(name)])
        face = pedal_face(corner)
        for e in elements:
            if e["elementType"] == 2 and not knob_on_face(e, face):
                raise SystemExit(f"{ctx.model['prefix']} {name}: a knob's arc at {e['elementX']},{e['elementY']} "
                                 f"leaves the pedal's face")
        # A stompbox's body is drawn at twice its size, as its background is.
        scale = 2
        body_style = (f"pedal knobs=0 inset={PEDAL_INSET} {face_option(face, scale, FOOTSWITCH_Y)}"
                      f" frame=0,-{FOOTSWITCH_Y * scale},{PEDAL_W * scale},{PEDAL_H * scale}{look} state=")
    elements.append(element(4, 0, FOOTSWITCH_Y, PEDAL_W, body_h,
                            picture(own_spelling(body, name, ctx.model), PEDAL_W * scale, body_h * scale,
                                    body_style + "normal", caption_of(name)),
                            picture(own_spelling(body_pressed, name, ctx.model), PEDAL_W * scale, body_h * scale,
                                    body_style + "down", caption_of(name)),
                            cc=ctx.switch_cc()))
    return 1, (PEDAL_W, PEDAL_H), elements


def pedal_look(effect_id):
    """(artgen options, face corner radius) of an effect's stompbox (effects.PEDAL_LOOKS)."""
    look = dict(fx.PEDAL_LOOKS.get(effect_id, {}))
    corner = PEDAL_CORNERS[look.pop("corners", "round")]
    return "".join(f" {key}={value}" for key, value in look.items()), corner


PEDAL_LOOK_KEYS = {"colour", "finish", "rim", "corners", "plate", "lower", "stripe", "window"}
PEDAL_TRAIT_DEFAULTS = {"finish": "gloss", "rim": "enamel", "corners": "round", "plate": "lines", "window": "none"}
# What a user tells two pedals apart by besides their colour; finish, rim and corners are too
# slight for that.
PEDAL_SHAPE_DEFAULTS = {"plate": "lines", "window": "none"}
LEAST_ENAMEL_STEP = 20   # two enamels of a family differ by this much in a channel at least
# Two colours are apart at a glance this far apart in CIELAB hue (degrees) or lightness.
HUE_APART, LIGHTNESS_APART = 30, 25
GREY_CHROMA = 8          # CIELAB chroma under which a colour has no hue to tell it by
INK_CONTRAST = 4.5       # contrast ratio of the printed names to the face under them
# The names' emboss (light under dark letters, dark under light ones) is lost on an enamel near
# white or black, whose lit top is lighter or darker still.
ENAMEL_BRIGHTNESS = (0.22, 0.8)
# tools/artgen shades a stompbox's face from its enamel brightened at the top to darkened at the
# bottom (brighter() and darker() amounts), so the names above the knobs stand on a lighter
# ground than the enamel; the finish's flakes, streaks and dimples move that ground's mean
# luminance by these factors at most (as the drawn pictures measure).
FACE_SHADING = {"satin": (0.05, 0.08)}
FACE_SHADING_GLOSS = (0.12, 0.18)
FINISH_LUMINANCE = {"sparkle": (0.99, 1.03), "brushed": (0.95, 1.05), "hammer": (0.84, 0.94)}
LIGHT_INK, DARK_INK = (0xf2,) * 3, (0x1c,) * 3   # the names tools/artgen prints on dark and light enamels


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def enamel_brightness(hex_colour):
    """Perceived brightness, as tools/artgen weighs it."""
    r, g, b = (c / 255 for c in rgb(hex_colour))
    return math.sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b)


def light_enamel(hex_colour):
    """tools/artgen prints dark names on an enamel this light."""
    return enamel_brightness(hex_colour) > 0.58


def linear_channels(channels):
    return [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in channels]


def luminance(channels):
    linear = linear_channels(channels)
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(a, b):
    """Contrast ratio of two relative luminances."""
    a, b = sorted((a, b))
    return (b + 0.05) / (a + 0.05)


def ink_contrast(hex_colour):
    """Contrast ratio of the names tools/artgen prints on the flat enamel to the enamel."""
    ink = DARK_INK if light_enamel(hex_colour) else LIGHT_INK
    return contrast(luminance(rgb(hex_colour)), luminance(ink))


def name_contrast(look, labels):
    """Least contrast ratio of a stompbox's printed names (labels= items, picture pixels) to the
    face tools/artgen draws under them: the face's shading at each name's middle row, made as
    light (light names) or as dark (dark names) as the finish makes it."""
    enamel = rgb(look["colour"])
    finish = look.get("finish", "gloss")
    lit, shaded = FACE_SHADING.get(finish, FACE_SHADING_GLOSS)
    top = tuple(int(255 - (255 - c) / (1 + lit)) for c in enamel)     # juce::Colour::brighter
    bottom = tuple(int(c / (1 + shaded)) for c in enamel)             # juce::Colour::darker
    face_top, face_height = PEDAL_FACE_AT * 2, (PEDAL_H - 2 * PEDAL_FACE_AT) * 2
    dark_names = light_enamel(look["colour"])
    darkest, lightest = FINISH_LUMINANCE.get(finish, (1, 1))
    ink = luminance(DARK_INK if dark_names else LIGHT_INK)
    least = math.inf
    for label in labels:
        _, y, _, h = (float(v) for v in label.split(",")[:4])
        t = (y + h / 2 - face_top) / face_height
        ground = luminance([int(a + (b - a) * t) for a, b in zip(top, bottom)])
        least = min(least, contrast(ink, ground * (darkest if dark_names else lightest)))
    return least


def cielab(hex_colour):
    """(L*, a*, b*) of an sRGB colour, D65."""
    linear = linear_channels(rgb(hex_colour))
    xyz = [sum(k * c for k, c in zip(row, linear)) / white for row, white in
           zip(((0.4124564, 0.3575761, 0.1804375), (0.2126729, 0.7151522, 0.0721750),
                (0.0193339, 0.1191920, 0.9503041)), (0.95047, 1.0, 1.08883))]
    f = [v ** (1 / 3) if v > 216 / 24389 else (24389 / 27 * v + 16) / 116 for v in xyz]
    return 116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])


def colours_apart(a, b):
    """Whether two enamels look apart at a glance: far enough apart in hue or in lightness."""
    (la, aa, ba), (lb, ab, bb) = cielab(a), cielab(b)
    if abs(la - lb) >= LIGHTNESS_APART:
        return True
    if math.hypot(aa, ba) < GREY_CHROMA and math.hypot(ab, bb) < GREY_CHROMA:
        return False
    hue = abs(math.degrees(math.atan2(ba, aa) - math.atan2(bb, ab))) % 360
    return min(hue, 360 - hue) >= HUE_APART


def pedal_shape(look):
    """What tells a pedal from one of its colour: its plate, window, band and two-tone."""
    return tuple(look.get(k, default) for k, default in PEDAL_SHAPE_DEFAULTS.items()) + \
        ("stripe" in look, "lower" in look)


def check_pedal_looks():
    """Every stompbox has an enamel whose names read clearly. Every one that shares its family
    with another has a look of its own: an enamel apart from the others' and a set of traits no
    other pedal of the family has; one whose colour is near another's at a glance differs from it
    in plate, window, band or two-tone; the pedals users took for one another are apart in colour."""
    families = {}
    for effect_id, eff in fx.EFFECTS.items():
        if eff["layout"] in ("pedal", "harmonist") and eff["slug"] not in ROCKER_FINISH:
            families.setdefault(eff["module"], []).append(effect_id)
    for module, members in families.items():
        traits, enamels = {}, {}
        for effect_id in members:
            look = fx.PEDAL_LOOKS.get(effect_id, {})
            if "colour" not in look or not set(look) <= PEDAL_LOOK_KEYS:
                raise SystemExit(f"PEDAL_LOOKS[{effect_id!r}]: a colour and only {sorted(PEDAL_LOOK_KEYS)}")
            for hex_colour in (look["colour"], look.get("lower", look["colour"])):
                if ink_contrast(hex_colour) < INK_CONTRAST:
                    raise SystemExit(f"PEDAL_LOOKS[{effect_id!r}]: names on {hex_colour} are hard to read")
            if len(members) < 2:
                continue
            if not ENAMEL_BRIGHTNESS[0] <= enamel_brightness(look["colour"]) <= ENAMEL_BRIGHTNESS[1]:
                raise SystemExit(f"PEDAL_LOOKS[{effect_id!r}]: {look['colour']} is too near white or black")
            trait = tuple(look.get(k, default) for k, default in PEDAL_TRAIT_DEFAULTS.items()) + \
                ("lower" in look, "stripe" in look)
            if trait in traits:
                raise SystemExit(f"PEDAL_LOOKS: {effect_id} and {traits[trait]} differ only in colour")
            traits[trait] = effect_id
            for other, colour in enamels.items():
                if max(abs(a - b) for a, b in zip(rgb(colour), rgb(look["colour"]))) < LEAST_ENAMEL_STEP:
                    raise SystemExit(f"PEDAL_LOOKS: {effect_id} and {other} share an enamel")
                if not colours_apart(colour, look["colour"]) and \
                        pedal_shape(fx.PEDAL_LOOKS[other]) == pedal_shape(look):
                    raise SystemExit(f"PEDAL_LOOKS: {effect_id} and {other} are near in colour and alike in "
                                     f"plate, window, band and two-tone")
            enamels[effect_id] = look["colour"]
    for group in fx.PEDAL_LOOKALIKES:
        for i, first in enumerate(group):
            for second in group[i + 1:]:
                if not colours_apart(fx.PEDAL_LOOKS[first]["colour"], fx.PEDAL_LOOKS[second]["colour"]):
                    raise SystemExit(f"PEDAL_LOOKS: {first} and {second} are taken for one another: "
                                     f"{HUE_APART} degrees of hue or {LIGHTNESS_APART} of lightness apart")


def check_name_ink(effect_id, labels):
    """The names printed on a stompbox stand out from the face under them."""
    least = name_contrast(fx.PEDAL_LOOKS[effect_id], labels)
    if least < INK_CONTRAST:
        raise SystemExit(f"PEDAL_LOOKS[{effect_id!r}]: names on {fx.PEDAL_LOOKS[effect_id]['colour']} are hard "
                         f"to read ({least:.2f}:1)")


def face_option(face, scale, offset=0):
    """face= of a picture of the pedal drawn at scale (picture pixels a shown pixel) whose top
    edge lies offset shown pixels below the pedal's top."""
    left, top, right, bottom, corner = face
    values = (left, top - offset, right - left, bottom - top, corner)
    return "face=" + ",".join(f"{v * scale:g}" for v in values)


# Stompbox backgrounds (file name -> their look and face as picture options).
pedal_looks = {}


def layout_harmonist(ctx, eff, params, name):
    return layout_pedal(ctx, eff, params, name, HARMONIST_SLOTS)


FADER_PITCH = 56
FADER_TOP = 60


def layout_faders(ctx, eff, params, name):
    n = len(params)
    # Sized for the catalogue's fader count, so models showing fewer share the picture.
    w = max(450, (len(eff["params"]) - 1) * FADER_PITCH + FADER_THUMB[2] + 80)
    h = 320
    thumb, disabled, tw, th = FADER_THUMB
    picture(thumb, tw, th, "fadercap")
    picture(disabled, tw, th, "fadercap state=disabled")
    # The thumb, shown at half its picture, slides along the fader's left half: centre the thumbs.
    first_x = (w - (n - 1) * FADER_PITCH - tw // 2) // 2
    elements = [element(3, first_x + i * FADER_PITCH, FADER_TOP, tw, FADER_HEIGHT, thumb, disabled,
                        key=p["key"], p2=ctx.top, p3=p["default"], cc=ctx.cc(i)) for i, p in enumerate(params)]
    ctx.named += [(e, printed_name(p)) for e, p in zip(elements, params)]
    elements.append(light(ctx, 12, 12))
    nw, nh = FOOTSWITCH_NAIL[2:]
    elements.append(nail(ctx, (w - nw) // 2, h - nh - 12))
    return 2, (w, h), elements


PARA_EQ_SIZE = (580, 300)
PARA_EQ_AT = (20, 40)       # on the background


def layout_para_eq(ctx, eff, params, name):
    w, h = 620, 420
    left, top = background_origin(2, w, h)
    elements = [element(92, left + PARA_EQ_AT[0], top + PARA_EQ_AT[1], *PARA_EQ_SIZE)]
    level = len(params) - 1
    elements.append(control(ctx, params[level], level, w // 2, 380, 48))
    elements.append(light(ctx, 12, 12))
    elements.append(nail(ctx, w - 80, 350))
    return 2, (w, h), elements


COMPRESSOR_SIZE = (390, 407)
COMPRESSOR_AT = (30, 8)     # on the background
# The display draws only its curve and markers, so the background carries the graph: the
# plot runs -60..0 dB on both axes over this part of the display (its drawing area at 70, 69,
# 282 x 274, less the markers' radius of 5 at the right and the top).
COMPRESSOR_PLOT = (70, 74, 277, 269)


def layout_studio_comp(ctx, eff, params, name):
    w, h = 450, 500
    left, top = background_origin(1, w, h)
    elements = [element(93, left + COMPRESSOR_AT[0], top + COMPRESSOR_AT[1], *COMPRESSOR_SIZE)]
    for i, p in enumerate(params):
        elements.append(control(ctx, p, i, 50 + i * 80, 455, 48))
    elements.append(light(ctx, 6, 8))
    elements.append(nail(ctx, 376, 426))
    return 1, (w, h), elements


def front_style(layout, colour, elements):
    """How the background of a layout with a display is drawn: a front with a window where
    the display lies (picture pixels, twice the background's), its corner screws clear of
    the controls, the light and the footswitch."""
    def box(values):
        return ",".join(str(2 * v) for v in values)

    clear = "|".join(box((e["elementX"], e["elementY"], e["elementWidth"], e["elementHeight"]))
                     for e in elements if e["elementType"] not in ABSOLUTE_KINDS)
    if layout == "studio_comp":
        x, y, w, h = COMPRESSOR_PLOT
        return (f'graph colour={colour} window={box((COMPRESSOR_AT[0] + x, COMPRESSOR_AT[1] + y, w, h))} '
                f'clear="{clear}" screen=#e4eaed scale=-60,0 grid=10 diagonal=yes')
    if layout == "para_eq":
        return f'graph colour={colour} window={box(PARA_EQ_AT + PARA_EQ_SIZE)} clear="{clear}"'
    return f"panel colour={colour}"


SEND_RETURN_SIZE = (426, 355)
SEND_RETURN_AT = (150, 210)     # the editors put the display at (155, 210) whatever this says
# The send/return and patch-level editors print their name in a band under their display.
NAME_BAND = 31


def name_band(point_type, size, elements, point=None):
    """namebox= of an editor whose display leaves a band of the background under it: the band
    from the display's bottom to the background's (picture pixels)."""
    w, h = size
    left, top = background_origin(point_type, w, h, point)
    bottom = max(e["elementY"] + e["elementHeight"] - (top if e["elementType"] in ABSOLUTE_KINDS else 0)
                 for e in elements)
    if h - bottom < NAME_BAND - 2:
        raise SystemExit(f"no band under the display for the name: {size}, display to {bottom}")
    return f"namebox={2 * 20},{2 * (bottom + 4)},{2 * (w - 40)},{2 * (h - bottom - 10)}"


def layout_send_return(ctx, eff, params, name):
    return 2, (460, 392), [element(91, *SEND_RETURN_AT, *SEND_RETURN_SIZE)]


# Patch-level displays by family: kind, size, background size (the display 12 pixels from the
# top, the name band under it).
PATCH_LEVEL = {
    "kr58": (96, (500, 247), (540, 290)),
    "kr212": (97, (569, 394), (610, 437)),
    "kr916": (97, (569, 305), (610, 348)),
    "kr580mk2": (97, (569, 305), (610, 348)),
    "tvb": (96, (484, 280), (524, 323)),
}
PATCH_LEVEL_TOP = 12
# The TVB-550 editor puts its display here whatever the entry says: the background moves to it.
TVB_PATCH_LEVEL_AT = (130, 295)


def layout_patch_level(ctx, eff, params, name):
    """Point type, background size and elements; on the TVB-550 also the background's point."""
    kind, (pw, ph), (w, h) = PATCH_LEVEL[ctx.model["family"]]
    if ctx.tvb:
        x, y = TVB_PATCH_LEVEL_AT
        point = top_point(x - (w - pw) // 2, y - PATCH_LEVEL_TOP, w)
        return 2, (w, h), [element(kind, x, y, pw, ph, cc=m.TVB_PATCH_LEVEL_ID)], point
    left, top = background_origin(2, w, h)
    return 2, (w, h), [element(kind, left + (w - pw) // 2, top + PATCH_LEVEL_TOP, pw, ph)]


AMP_PANEL_W, AMP_PANEL_H = 600, 120
AMP_KNOB = 50
AMP_ROW_Y = 55
AMP_ROW_LEFT, AMP_ROW_RIGHT = 56, 530


def layout_amp(ctx, params, name, nam=False):
    n = len(params)
    pitch = (AMP_ROW_RIGHT - AMP_ROW_LEFT) / n
    elements = [light(ctx, 14, 14)]
    for i, p in enumerate(params):
        cx = round(AMP_ROW_LEFT + pitch * (i + 0.5))
        elements.append(control(ctx, p, i, cx, AMP_ROW_Y, AMP_KNOB))
    if ctx.model["tubes"]:
        # The tube glows with the first parameter (gain or volume).
        for frame in range(TUBE_FRAMES):
            picture(TUBE_PATTERN % frame, TUBE_W * 2, TUBE_H * 2, None)
        elements.append(element(95, AMP_PANEL_W - TUBE_W - 20, (AMP_PANEL_H - TUBE_H) // 2, TUBE_W, TUBE_H,
                                TUBE_PATTERN, p1=TUBE_FRAMES, cc=ctx.cc(0)))
    if nam:
        # Last: on a type without a neural model the editor stops building at the label.
        elements.append(element(10, 150, 88, 300, 26, p1=NAM_LABEL_FONT))
    return 2, (AMP_PANEL_W, AMP_PANEL_H), elements


LAYOUTS = {
    "pedal": layout_pedal, "harmonist": layout_harmonist, "faders": layout_faders, "para_eq": layout_para_eq,
    "studio_comp": layout_studio_comp, "send_return": layout_send_return, "patch_level": layout_patch_level,
}

MODULE_COLOUR = {m.WAH: "black", m.CMP: "silver", m.EFX: "amber", m.AMP: "charcoal", m.EQ: "yellow", m.NR: "green",
                 m.MOD: "purple", m.DLY: "teal", m.RVB: "blue"}

MODULE_PREFIX = {m.WAH: "WAH", m.CMP: "CMP", m.EFX: "EFX", m.AMP: "Amp", m.EQ: "EQ", m.NR: "NR", m.MOD: "MOD",
                 m.DLY: "DLY", m.RVB: "RVB"}

# Element kinds each family's editor builds (anything else would be silently ignored).
KNOWN_KINDS = {
    "tvb": {1, 2, 3, 4, 5, 6, 7, 90, 96},
    "kr212": {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 90, 91, 92, 93, 94, 95, 97},
    "kr916": {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 90, 91, 92, 93, 94, 95, 97},
    "kr580mk2": {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 90, 91, 92, 93, 94, 95, 97},
    "kr58": {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 90, 91, 92, 93, 95, 96},
}
ABSOLUTE_KINDS = {91, 92, 93, 96, 97}

# Per model, effects that show fewer parameters than the catalogue lists.
PARAMETER_LIMITS = {
    ("KR212", "analog_delay"): 3,
    ("KR580", "analog_delay"): 3,
}

# ---------------------------------------------------------------------------- lookup

def strip_number(name):
    head, sep, rest = name.partition(". ")
    return rest if sep and head.isdigit() else name


EFFECT_BY_NAME = {}
for effect_id, eff in fx.EFFECTS.items():
    for alias in eff["names"]:
        assert alias not in EFFECT_BY_NAME, alias
        EFFECT_BY_NAME[alias] = effect_id
AMP_BY_NAME = {}
for amp_id, a in fx.AMPS.items():
    for alias in a["names"]:
        assert alias not in AMP_BY_NAME, alias
        AMP_BY_NAME[alias] = amp_id


def amp_id_of(name):
    return fx.AMP_BY_FULL_NAME.get(name) or AMP_BY_NAME[strip_number(name)]


# Each model's name of each effect, in the order of m.MODELS: the lists spell some effects
# differently ("MUFF FUZZ", "MUF DIST"), and the tile and the pedal print the model's own.
SPELLINGS = {}
for _model in m.MODELS:
    for _module, _names, _host in _model["lists"]:
        for _name in _names[1:]:
            _effect = EFFECT_BY_NAME.get(strip_number(_name)) if _module != m.AMP else None
            if _effect:
                _spelled = SPELLINGS.setdefault(_effect, {}).setdefault(_model["prefix"], strip_number(_name))
                assert _spelled == strip_number(_name), (_model["prefix"], _name)


def own_spelling(resource, name, model):
    """The picture that prints the effect's name as the model's list spells it."""
    return spelled_picture(resource, SPELLINGS[EFFECT_BY_NAME[strip_number(name)]], name)


def spelled_picture(resource, spelled, name):
    """The picture that prints name (without its number) among the spellings (model prefix ->
    name) of the models that show it. The plain name prints the spelling of the last of them; a
    model that spells it otherwise shows a picture of its own, named with the prefix of the
    first model of that spelling."""
    if strip_number(name) == list(spelled.values())[-1]:
        return resource
    first = next(prefix for prefix, n in spelled.items() if n == strip_number(name))
    return f"{resource[: -len('_png')]}_{first}_png"


# Each model's name of each amplifier, in the order of m.MODELS: the lists spell some apart
# ("3. BASSMATE" on the KR58, "3. BASS MATE" on the KR916, "10. PLEXI 100W" on the TVB-550).
AMP_SPELLINGS = {}
for _model in m.MODELS:
    for _name in _model["amps"][1:]:
        if _name:
            AMP_SPELLINGS.setdefault(amp_id_of(_name), {})[_model["prefix"]] = strip_number(_name)


def amp_spelling(resource, name, shown_by=lambda prefix: True):
    """The amplifier picture that prints its name as the model's list spells it, among the
    models that show that picture (shown_by: model prefix -> bool)."""
    spelled = {p: n for p, n in AMP_SPELLINGS[amp_id_of(name)].items() if shown_by(p)}
    return spelled_picture(resource, spelled, name)


KR58_FAMILY = {_model["prefix"] for _model in m.MODELS if _model["family"] == "kr58"}


# ---------------------------------------------------------------------------- entries

def entry(image, icon, point_type, elements, point=None):
    x, y = point or (CENTRE_POINT if point_type == 1 else TOP_POINT)
    return {"image": image, "icon": icon, "pointType": point_type, "x": x, "y": y, "array": elements}


ICON_SIZES = {  # shown at 1/2.5 of the picture (1/2 on the TVB-550)
    m.WAH: (112, 232), m.CMP: (112, 148), m.EFX: (112, 160), m.AMP: (112, 292), m.EQ: (112, 165),
    m.NR: (112, 165), m.MOD: (112, 165), m.DLY: (112, 162), m.RVB: (112, 162),
}


def effect_entry(model, name, effect_id, module, hosts):
    eff = fx.EFFECTS[effect_id]
    ctx = Context(model, module)
    params = eff["params"]
    limit = PARAMETER_LIMITS.get((model["prefix"], effect_id))
    if limit is not None:
        params = params[:limit]
    if ctx.tvb:
        params = params[: m.TVB_PARAMETERS_PER_MODULE]
    else:
        cap = min(m.PARAMETER_COUNT.get(h, 99) for h in hosts)
        if len(params) > cap:
            raise SystemExit(f"{model['prefix']} {name}: {len(params)} parameters, the block has {cap}")
    point_type, (w, h), elements, *point = LAYOUTS[eff["layout"]](ctx, eff, params, name)
    point = point[0] if point else None

    if eff["layout"] in ("send_return", "patch_level"):
        image = picture(f"{eff['prefix']}_{eff['slug']}_{model['family'].upper()}_png", w * 2, h * 2,
                        f"panel colour=dark {name_band(point_type, (w, h), elements, point)}", eff["names"][0])
        # The chain draws these two blocks with their own icons; the entries name them for completeness.
        icon = {"send_return": picture("_Icon_Common_SR_png", 112, 162, "block kind=glyph glyph=fxloop", "S/R"),
                "patch_level": picture("_Icon_Common_PL_png", 90, 130, "block kind=glyph glyph=fader", "PL")}[eff["layout"]]
        return entry(image, icon, point_type, elements, point), (w, h)

    prefix = eff["prefix"] or MODULE_PREFIX[eff["module"]]
    layout = eff["layout"]
    stompbox = layout in ("pedal", "harmonist") and eff["slug"] not in ROCKER_FINISH
    look, corner = pedal_look(effect_id) if stompbox else ("", 0)
    labels = print_labels(model, name, point_type, (w, h), elements, ctx.named, LABEL_REGIONS[layout](w, h),
                          pedal_face(corner) if stompbox else None)
    colour = MODULE_COLOUR[eff["module"]]
    if layout == "faders":
        tracks = "|".join(f"{round((e['elementX'] + FADER_THUMB[2] / 4) * 2)},{(e['elementY'] + FADER_THUMB[3] // 4) * 2},"
                          f"{(e['elementY'] + e['elementHeight'] - FADER_THUMB[3] // 4) * 2}"
                          for e in elements if e["elementType"] == 3)
        # Its fullest name, the same on every model (the lists spell it "6-EQ" or "6-BAND EQ").
        image = labelled_picture(f"{prefix}_{eff['slug']}_png", w * 2, h * 2,
                                 f'eq colour={colour} range={eq_range(model, effect_id)} tracks="{tracks}"',
                                 max(eff["names"], key=len), labels, len(ctx.named))
    elif layout not in ("pedal", "harmonist"):
        image = labelled_picture(f"{prefix}_{eff['slug']}_png", w * 2, h * 2, front_style(layout, colour, elements),
                                 caption_of(name), labels, len(ctx.named))
    else:
        image = labelled_picture(pedal_images(ctx, eff)[0], PEDAL_W * 2, PEDAL_H * 2, f"panel colour={colour}", "-",
                                 labels, len(ctx.named))
        if stompbox:
            check_name_ink(effect_id, labels)
            pedal_looks[image[: -len("_png")] + ".png"] = f"{face_option(pedal_face(corner), 2)}{look}"
    icon_stem = eff["icon"] or f"_Icon_{prefix}_{'ParVelo' if effect_id == 'parvelo' else eff['slug']}_png"
    icon = picture(own_spelling(icon_stem, name, model), *ICON_SIZES[eff["module"]], "block", caption_of(name))
    return entry(image, icon, point_type, elements), (w, h)


def amp_entry(model, name):
    ctx = Context(model, m.AMP)
    if name == "NAM":
        params, slug, icon_slug, nam = fx.AMP_PARAMS["nam"], "NAM", "NAM", True
    else:
        a = fx.AMPS[amp_id_of(name)]
        params, slug, icon_slug, nam = fx.AMP_PARAMS[a["params"]], a["slug"], a["icon_slug"], False
    if ctx.tvb:
        params = params[: m.TVB_PARAMETERS_PER_MODULE]
    point_type, size, elements = layout_amp(ctx, params, name, nam)
    kr58_panel = model["family"] == "kr58"
    panel = f"{'Amp_Panel_KR58_' if kr58_panel else 'Amp_Panel_'}{slug}_png"
    if not nam:
        # The KR58 family has panels of its own.
        panel = amp_spelling(panel, name, lambda prefix: (prefix in KR58_FAMILY) == kr58_panel)
    labels = print_labels(model, name, point_type, size, elements, ctx.named, LABEL_REGIONS["amp"](*size))
    style = amp_panel_style(params)
    if nam:
        # The model's name is white: it goes into a dark window, not onto the light panel.
        x, y, w, h = next((e["elementX"], e["elementY"], e["elementWidth"], e["elementHeight"])
                          for e in elements if e["elementType"] == 10)
        style += f" window={x * 2},{y * 2 + 2},{w * 2},{h * 2 - 4}"
    image = labelled_picture(panel, AMP_PANEL_W * 2, AMP_PANEL_H * 2, style,
                             "-" if nam else strip_number(name), labels, len(ctx.named))
    icon = f"_Icon_Amp_{icon_slug}_png"
    icon = picture(icon if nam else amp_spelling(icon, name), *ICON_SIZES[m.AMP], "block kind=amp",
                   caption_of(name))
    return entry(image, icon, point_type, elements), size


def amp_caption(a):
    """The name the cabinet picture of an amplifier with a head carries (the editors show the
    head instead): its fullest name."""
    return max(reversed(a["names"]), key=len)


def amp_panel_style(params):
    """An amplifier control panel whose painted knobs lie exactly under the editor's knobs
    (layout_amp's row), with recesses where switches go and the name below the row."""
    switches = ",".join(str(i + 1) for i, p in enumerate(params) if p["kind"] != "knob")
    return (f"amp look=panel knobs={len(params)} rowfrom={AMP_ROW_LEFT / AMP_PANEL_W:.4f}"
            f" rowto={AMP_ROW_RIGHT / AMP_PANEL_W:.4f} rowy={AMP_ROW_Y / AMP_PANEL_H:.4f}"
            f" knobsize={AMP_KNOB / AMP_PANEL_H:.4f}" + (f" switches={switches}" if switches else ""))


def overlaps(a, kind_a, b, kind_b):
    """Knobs are round: two knobs collide only when their circles do."""
    if kind_a == 2 and kind_b == 2:
        ax, ay, ar = (a[0] + a[2]) / 2, (a[1] + a[3]) / 2, (a[2] - a[0]) / 2
        bx, by, br = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, (b[2] - b[0]) / 2
        return (ax - bx) ** 2 + (ay - by) ** 2 < (ar + br) ** 2
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_layout(model, name, ent, size):
    """Every control inside its background (or the editor), none overlapping another."""
    w, h = size
    left, top = entry_origin(ent, w, h)
    boxes = []
    for e in ent["array"]:
        if e["elementType"] not in KNOWN_KINDS[model["family"]]:
            raise SystemExit(f"{model['prefix']} {name}: kind {e['elementType']} unknown to the editor")
        x, y = e["elementX"], e["elementY"]
        if e["elementType"] in ABSOLUTE_KINDS:
            x, y = x - left, y - top
        box = (x, y, x + e["elementWidth"], y + e["elementHeight"])
        if box[0] < 0 or box[1] < 0 or box[2] > w or box[3] > h:
            raise SystemExit(f"{model['prefix']} {name}: element {e} outside {size}")
        for other, other_kind in boxes:
            if overlaps(box, e["elementType"], other, other_kind):
                raise SystemExit(f"{model['prefix']} {name}: elements overlap: {box} {other}")
        boxes.append((box, e["elementType"]))
    if left < 0 or top < 0 or left + w > EDITOR_W or top + h > EDITOR_H:
        raise SystemExit(f"{model['prefix']} {name}: background {size} leaves the editor")


def display_config(model):
    """Entries of every name of the model's lists, then the names the editors look up for
    blocks without a list ("NAM", "SR", "VOL", "PL")."""
    hosts_of = {}
    module_of = {}
    order = []
    for module, names, host in model["lists"]:
        for name in names[1:]:
            if not name:
                continue
            if name not in module_of:
                module_of[name] = module
                order.append(name)
            hosts_of.setdefault(name, set()).add(host)

    extras = []
    if model["has_nam"]:
        extras.append("NAM")
    if model["send_return_module"] is not None:
        extras.append("SR")
        module_of["SR"] = model["send_return_module"]
    if model["patch_level_module"] == 11:
        extras.append("VOL")
        module_of["VOL"] = 11
    extras.append("PL")
    module_of.setdefault("PL", model["patch_level_module"] or 20)

    out = {}
    for name in order + extras:
        module = module_of.get(name, m.AMP)
        if module == m.AMP:
            ent, size = amp_entry(model, name)
        else:
            effect_id = EFFECT_BY_NAME.get(strip_number(name))
            if effect_id is None:
                raise SystemExit(f"{model['prefix']}: no effect for {name!r}")
            ent, size = effect_entry(model, name, effect_id, module, hosts_of.get(name, {module}))
        check_layout(model, name, ent, size)
        out[name] = ent
    return out


# Where the editors put the microphone (editor pixels): the holder's top-left, the picture's
# x offsets for positions 0, 1, 2 and its y offset, and the further shift for the one cabinet
# type that has its own places. Position 0 is the speaker's centre on some models and its edge
# on others; each order has microphone pictures whose capsule lies where that order puts the
# speaker's centre, so one set of cabinet pictures serves both.
MIC_HOLDER = (round(EDITOR_W * 0.3924), 553)
MIC_PLACES = (93, 122, 150)
MIC_PLACE_Y = 41
MIC_SHIFT = 60
MIC_SIZE = (222, 162)
# The capsule's centre in the shown microphone picture, for each order.
MIC_AIM = {False: (84, 14), True: (84 - (MIC_PLACES[2] - MIC_PLACES[0]), 14)}
SPEAKER_RADIUS = MIC_PLACES[2] - MIC_PLACES[0]   # the centre-to-edge step, shown pixels


def mic_image(model, name):
    """The microphone picture of an order: the centre-first models keep the plain names."""
    image = fx.MIC_IMAGES[strip_number(name)]
    if model["mic_edge_first"] and image in centre_first_mics():
        image = image[: -len("_png")] + "_EdgeFirst_png"
    return image


def centre_first_mics():
    return {fx.MIC_IMAGES[strip_number(n)] for mm in m.MODELS if not mm["mic_edge_first"] for n in mm["mics"]}


def mic_config(model):
    out = {}
    aim = MIC_AIM[model["mic_edge_first"]]
    for name in model["mics"]:
        image = mic_image(model, name)
        look = f"mic aim={aim[0] * 2},{aim[1] * 2} {fx.MIC_LOOKS[fx.MIC_IMAGES[strip_number(name)]]}"
        old = pictures.get(image[: -len("_png")] + ".png")
        assert old is None or old[2] == look, image
        picture(image, *MIC_SIZE, look, strip_number(name))
        out[name] = {"image": image, "points": [{"x": 0, "y": 0} for _ in range(3)]}
    return out


CABINET_SIZE = (600, 384)
# Four 12-inch speakers as large as the microphone's centre-to-edge step asks stand in a
# taller cabinet, with a band of the cloth above them for the name plate.
FOUR_SPEAKER_SIZE = (600, 590)
# A combo of four such speakers a microphone stands before: two rows of them under a control
# strip as tall as the other combos'.
FOUR_SPEAKER_COMBO_SIZE = (600, 640)
BASS_CABINET_SIZE = (600, 600)
ACOUSTIC_SIZE = (400, 600)
COMBO_SIZE = (600, 384)
# A head placed at a cabinet's "yHead" with half its size ends 69 - 65 pixels below the
# cabinet's top; the cabinet pictures start their body there (see cabinet_top). 69 pixels
# high, a head on the tallest cabinets stands below the amplifier's panel.
HEAD_SIZE = (400, 138)

# Extra drawing options of cabinet pictures (file name -> options): where the body's top is
# and which speaker the microphone stands before.
cabinet_options = {}
# The cabinets (names without their numbers) each picture stands for, on any model.
cabinet_users = {}


def combo_speakers(amp_id):
    """A combo has the speakers of the cabinet entries that stand for it ("TWIN 212")."""
    counts = [speakers_in(c, 1) for c, v in fx.CABINETS.items() if v["same_amp"] == amp_id]
    return max(counts or [fx.AMPS[amp_id]["speakers"] or 1])


def is_a_box(amp_id):
    """Whether some model's cabinet is the box of this combo."""
    tables = [fx.CABINETS] + list(fx.MODEL_CABINETS.values())
    return any(c["same_amp"] == amp_id for t in tables for c in t.values())


def amp_picture_size(amp_id):
    a = fx.AMPS[amp_id]
    if a["style"] == "head":
        return FOUR_SPEAKER_SIZE
    miked = any(v["show_mic"] for v in fx.CABINETS.values() if v["same_amp"] == amp_id)
    return FOUR_SPEAKER_COMBO_SIZE if miked and combo_speakers(amp_id) == 4 else COMBO_SIZE


def cabinet_of(model, name):
    """The table entry of a numbered cabinet, the model's own where it has one."""
    own = fx.MODEL_CABINETS.get(model["prefix"], {})
    return own.get(strip_number(name)) or fx.CABINETS[strip_number(name)]


def cabinet_picture(model, name):
    """(resource, size) of a numbered cabinet's picture."""
    c = cabinet_of(model, name)
    if c["picture"].startswith("Guitar_"):
        return f"{c['picture']}_png", ACOUSTIC_SIZE
    if c["small_head"]:
        return f"Amp_{c['picture']}_png", BASS_CABINET_SIZE if speakers_in(name, 4) == 8 else CABINET_SIZE
    stem = f"Amp_{c['picture']}"
    if c["same_amp"]:
        # The box of a combo is as large as the combo picture drawn over it.
        return stem + "_png", amp_picture_size(c["same_amp"])
    return stem + "_png", FOUR_SPEAKER_SIZE if speakers_in(stem, 4) == 4 else CABINET_SIZE


def combo_over(model, name):
    """(resource, size) of the combo drawn over a cabinet that is its box, or None: the
    combo must be the model's own amplifier and have the speakers the cabinet's name counts."""
    c = cabinet_of(model, name)
    amp_id = c["same_amp"]
    if not amp_id or not any(n and n != "BYPASS" and amp_id_of(n) == amp_id for n in model["amps"]):
        return None
    if speakers_in(name, combo_speakers(amp_id)) != combo_speakers(amp_id):
        return None
    return f"Amp_{fx.AMPS[amp_id]['slug']}_png", amp_picture_size(amp_id)


def mic_speaker(model, cabinet_type, size):
    """Centre of the speaker the microphone stands before (picture pixels) on a cabinet of
    this type, or None when the type shows no microphone."""
    if not 1 <= cabinet_type < model["mic_cabinet_end"]:
        return None
    shift = MIC_SHIFT if cabinet_type == model["mic_shifted_cabinet"] else 0
    return speaker_at_microphone(size, model["mic_edge_first"], shift)


def speaker_at_microphone(size, edge_first=False, shift=0):
    """Centre of the speaker (picture pixels) where the microphone's centre place lies on a
    picture of this size shown at the cabinet's place."""
    w, h = size[0] // 2, size[1] // 2
    left, top = round(EDITOR_W * CAB_X) - w // 2, round(EDITOR_H * CAB_Y) - h
    aim = MIC_AIM[edge_first]
    x = MIC_HOLDER[0] + MIC_PLACES[2 if edge_first else 0] + shift + aim[0]
    y = MIC_HOLDER[1] + MIC_PLACE_Y + aim[1]
    return (x - left) * 2, (y - top) * 2


def note_speakers_as_miked(resource, size):
    """A guitar cabinet or combo no microphone stands before draws its speakers where the
    microphone would find them, as large as on the others of its kind."""
    options = cabinet_options.setdefault(resource[: -len("_png")] + ".png", {})
    options.setdefault("speaker", speaker_at_microphone(size))


def plan_cabinet_pictures():
    """Name of each (model prefix, cabinet name) picture, and of each (model prefix, cabinet
    name, "combo") combo drawn over its box: a picture two models need with the speaker in
    different places, a cabinet with its top in different places, or a cabinet the models'
    lists spell apart ("13. AGL DB810", "29. DB 810"), gets a second name for the later model
    (the centre-first models, whose names the other files know, come first), so that each
    plate prints the model's own name. The top is the cabinet's top= option, "" for none, None
    when any will do (no head stands on the cabinet and no combo covers it)."""
    names, speakers, tops, printed, versions = {}, {}, {}, {}, {}

    def fits(resource, speaker, top, caption):
        return (speaker is None or speakers.get(resource, speaker) == speaker) and \
            (top is None or tops.get(resource, top) == top) and \
            (caption is None or printed.get(resource, caption) == caption)

    def plan(model, image, speaker, top=None, caption=None):
        made = versions.setdefault(image, [image])
        resource = next((r for r in made if fits(r, speaker, top, caption)), None)
        if resource is None:
            resource = f"{image[: -len('_png')]}_{model['prefix']}_png"
            made.append(resource)
        if speaker is not None:
            speakers.setdefault(resource, speaker)
            cabinet_options.setdefault(resource[: -len("_png")] + ".png", {})["speaker"] = speaker
        if top is not None:
            tops.setdefault(resource, top)
        if caption is not None:
            printed.setdefault(resource, caption)
        return resource

    for model in sorted(m.MODELS, key=lambda mm: mm["mic_edge_first"]):
        for t, name in enumerate(model["cabs"]):
            if t == 0 or name in fx.SPECIAL_CABINETS:
                continue
            image, size = cabinet_picture(model, name)
            speaker = mic_speaker(model, t, size)
            combo = combo_over(model, name)
            head_y = cabinet_of(model, name)["head_y"]
            # A combo drawn over its box covers it exactly: the box has no top= of its own ("").
            top = "" if combo is not None else (cabinet_top(head_y) if head_y else None)
            names[(model["prefix"], name)] = plan(model, image, speaker, top, caption_of(name))
            if combo is not None:
                assert combo[1] == size, (model["prefix"], name)
                names[(model["prefix"], name, "combo")] = plan(model, combo[0], speaker)
    return names


def cabinet_top(head_y):
    """Top of the cabinet body (picture pixels) under a head placed head_y above the picture."""
    return 0 if head_y == 0 else 2 * (head_y + HEAD_SIZE[1] // 2)


def note_cabinet_top(resource, head_y):
    if head_y == 0:
        return
    options = cabinet_options.setdefault(resource[: -len("_png")] + ".png", {})
    assert options.setdefault("top", cabinet_top(head_y)) == cabinet_top(head_y), resource


def ir_name_fields():
    """Where the editors write the user impulse response's name over the cabinet (editor
    pixels: the field's centre as shares of the editor, its width and height), as their
    header gives it: the KR family's editors and the TVB-550's."""
    with open(IR_NAME_FIELD_HEADER, encoding="utf-8") as f:
        places = IR_NAME_FIELD_PLACE.findall(f.read())
    if len(places) != 2:
        raise SystemExit(f"{os.path.relpath(IR_NAME_FIELD_HEADER, REPO)}: expected two name field places, found {len(places)}")
    return [(float(x), float(y), int(w), int(h)) for _, x, y, w, h in places]


IR_NAME_FIELD_HEADER = os.path.join(REPO, "src", "panels", "editor", "IrNameFieldPlace.h")
IR_NAME_FIELD_PLACE = re.compile(r"Place\s+(\w+)\s*\{\s*([0-9.]+)f\s*,\s*([0-9.]+)f\s*,\s*(\d+)\s*,\s*(\d+)\s*\}")


def name_field(size):
    """The place (picture pixels x, y, w, h) every editor's name field takes on a cabinet
    picture of this size shown at the cabinet's place."""
    w, h = size[0] // 2, size[1] // 2
    left, top = round(EDITOR_W * CAB_X) - w // 2, round(EDITOR_H * CAB_Y) - h
    boxes = [(round(EDITOR_W * fx) - fw // 2 - left, round(EDITOR_H * fy) - fh // 2 - top, fw, fh)
             for fx, fy, fw, fh in ir_name_fields()]
    x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
    x1, y1 = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
    return x0 * 2, y0 * 2, (x1 - x0) * 2, (y1 - y0) * 2


def note_name_field(resource, size):
    """The user cabinet carries a blank plate under the name the editors write on it, and two
    speakers under the plate, as large as the rest of the cloth leaves them."""
    options = cabinet_options.setdefault(resource[: -len("_png")] + ".png", {})
    options["nameplate"] = name_field(size)
    options["speakers"] = 2


# The combos whose box each cabinet picture is (file name -> amplifier ids, None for a
# cabinet of no combo).
cabinet_combos = {}


def note_combo_box(resource, name, amp_id, combo):
    """The box of a combo: the speakers its name counts (the combo's where it counts none), in
    the combo's places, so that the combo drawn over it (combo, when the model shows it)
    covers it exactly."""
    file_name = resource[: -len("_png")] + ".png"
    options = cabinet_options.setdefault(file_name, {})
    options["speakers"] = speakers_in(name, combo_speakers(amp_id))
    speaker = cabinet_options.get(combo[: -len("_png")] + ".png", {}).get("speaker") if combo else None
    if speaker is not None:
        assert options.setdefault("speaker", speaker) == speaker, resource
    elif combo_speakers(amp_id) <= 2:
        note_speakers_as_miked(resource, pictures[file_name][:2])


def amp_cabinet_config(model, cabinet_names):
    tvb = model["family"] == "tvb"
    amp_names = [n for n in model.get("amp_pictures", model["amps"])[1:] if n]

    def record(image, scale, x, y, head="", x_head=0.0, y_head=0.0, show_mic=1, same_amp=0, small_head=0.0):
        r = {"image": image, "scale": scale, "x": x, "y": y, "imageHead": head, "xHead": x_head, "yHead": y_head,
             "xHeadBack": 0.5, "yHeadBack": 0.5}
        if not tvb:
            r.update({"showMic": show_mic, "sameAmp": same_amp, "smallHead": small_head})
        return r

    def amp_number(amp_id):
        for i, n in enumerate(model["amps"]):
            if n and n != "BYPASS" and amp_id_of(n) == amp_id:
                return model.get("amp_numbers", {}).get(n, i)
        return 0

    out = {}
    for name in amp_names:
        amp_id = amp_id_of(name)
        a = fx.AMPS[amp_id]
        size = amp_picture_size(amp_id)
        image = f"Amp_{a['slug']}_png"
        if a["style"] == "combo" and not is_a_box(amp_id):
            # A combo that is no cabinet's box prints its name.
            image = amp_spelling(image, name)
        image = picture(image, *size, FLAT_PANEL, caption_of(name))
        if a["style"] == "combo" and combo_speakers(amp_id) <= 2:
            note_speakers_as_miked(image, size)
        head = ""
        y_head = 0.0
        if a["style"] == "head":
            head = picture(amp_spelling(a["head_image"] or f"Amp_{a['slug']}_Head_png", name), *HEAD_SIZE, FLAT_PANEL,
                           caption_of(name))
            y_head = -71.0
        x, y = (COMBO_X, combo_beside_y(size)) if a["style"] != "head" else (AMP_X, AMP_Y)
        r = record(image, AMP_SCALE, x, y, head, 0.0, y_head)
        r["xHeadBack"], r["yHeadBack"] = HEAD_BESIDE if head else (AMP_X, AMP_Y)
        out[name] = r

    for name in model["cabs"][1:]:
        if name in fx.SPECIAL_CABINETS:
            c = fx.SPECIAL_CABINETS[name]
            # The collection's and the TVB-550's custom cabinets are 4 x 12s like the others, their
            # names printed in capitals (the TVB-550 lists the custom ones in mixed case).
            size = CABINET_SIZE if name == "USER" else FOUR_SPEAKER_SIZE
            image = picture(c["image"], *size, FLAT_PANEL, c.get("caption", name.upper()))
            note_cabinet_top(image, c["head_y"])
            if name == "USER":
                note_name_field(image, size)
            else:
                note_speakers_as_miked(image, size)
            cabinet_users.setdefault(image, set()).add(name)
            out[name] = record(image, 1.0, CAB_X, CAB_Y, x_head=head_x(image, c["head_y"]), y_head=float(c["head_y"]),
                               show_mic=c["show_mic"])
            continue
        c = cabinet_of(model, name)
        _, size = cabinet_picture(model, name)
        resource = cabinet_names[(model["prefix"], name)]
        combo = cabinet_names.get((model["prefix"], name, "combo"))
        head, same = "", 0
        if c["picture"].startswith("Guitar_"):
            image = picture(resource, *size, "guitar " + fx.GUITAR_LOOKS[c["picture"]], caption_of(name))
        else:
            image = picture(resource, *size, FLAT_PANEL, caption_of(name))
            if c["same_amp"]:
                note_combo_box(image, name, c["same_amp"], combo)
            elif not c["small_head"] and size == FOUR_SPEAKER_SIZE:
                note_speakers_as_miked(image, size)
        if combo is not None:
            # With its own amplifier chosen the cabinet shows the combo, drawn over it.
            head = picture(combo, *size, FLAT_PANEL, caption_of(fx.AMPS[c["same_amp"]]["names"][-1]))
            cabinet_users.setdefault(head, set()).add(strip_number(name))
            same = amp_number(c["same_amp"])
        note_cabinet_top(image, c["head_y"])
        cabinet_users.setdefault(image, set()).add(strip_number(name))
        cabinet_combos.setdefault(image[: -len("_png")] + ".png", set()).add(c["same_amp"])
        out[name] = record(image, 1.0, CAB_X, CAB_Y, head, x_head=head_x(image, c["head_y"]),
                           y_head=float(c["head_y"]), show_mic=c["show_mic"], same_amp=same, small_head=c["small_head"])

    if model["has_nam"]:
        nam = picture("Amp_nam_loader2_png", *HEAD_SIZE, FLAT_PANEL, "NAM")
        r = record(nam, AMP_SCALE, AMP_X, AMP_Y, nam, 0.0, float(NAM_HEAD_Y))
        r["xHeadBack"], r["yHeadBack"] = HEAD_BESIDE
        out["NAM"] = r
    if "cab_numbers" in model:
        show_amplifiers_on_their_cabinets(model, out)
    check_heads_clear_of_panel(model, out)
    return out


# Rows between what a head draws and what the amplifier's panel draws, so the two read apart.
PANEL_GAP = 4


def check_heads_clear_of_panel(model, out):
    """Every head stands below the amplifier's panel, which stays open over the view while an
    amplifier is chosen: the head's picture below the panel's, and what it draws PANEL_GAP rows
    below what the panel draws (tools/artgen draws both inside a 4 % margin, a head down to its
    bottom edge). The KR family shows a small head (smallHead) with the bottom of a full one;
    the editors cut a head's place to whole pixels."""
    panel_top = math.floor(EDITOR_H * TOP_POINT[1] + 0.5)
    panel_bottom, panel_drawn = panel_top + AMP_PANEL_H, panel_top + AMP_PANEL_H * 0.96
    full = HEAD_SIZE[1] // 2
    heads = [("beside a cabinet", math.floor(EDITOR_H * HEAD_BESIDE[1] + 0.5) - full, full)]
    for name in model["cabs"][1:]:
        r = out[name]
        if r["yHead"] != 0:
            shown = HEAD_SIZE[1] * r.get("smallHead", 0.0) or full
            heads.append((f"on {name}", math.floor(shown_box(r)[1] + r["yHead"] + full - shown), shown))
    for where, top, shown in heads:
        if top < panel_bottom:
            raise SystemExit(f"{model['prefix']}: a head {where} reaches up to row {top}, into the amplifier's panel "
                             f"(down to row {panel_bottom})")
        if top + 0.04 * shown < panel_drawn + PANEL_GAP:
            raise SystemExit(f"{model['prefix']}: a head {where} is drawn from row {top + 0.04 * shown:.1f}, less than "
                             f"{PANEL_GAP} rows below the amplifier's panel (drawn down to row {panel_drawn:.1f})")


def head_x(image, head_y):
    """xHead of a cabinet a head stands on: the head centred over the cabinet as tools/artgen
    draws it, inside a 4 % margin, a one-speaker cabinet only 1.45 radii either side of its
    speaker (heads are drawn centred in their pictures)."""
    if head_y == 0:
        return 0.0
    file_name = image[: -len("_png")] + ".png"
    width, height = pictures[file_name][:2]
    left, right = 0.04 * min(width, height), width - 0.04 * min(width, height)
    options = cabinet_options.get(file_name, {})
    speaker = options.get("speaker")
    if speaker is not None and (options.get("speakers") or speakers_in(file_name, 4)) == 1:
        left, right = max(left, speaker[0] - 1.45 * SPEAKER_RADIUS * 2), min(right, speaker[0] + 1.45 * SPEAKER_RADIUS * 2)
    return float(round((left + right) / 4 - HEAD_SIZE[0] / 4))


def shown_box(r):
    """Where the editor shows a record's picture: (x, y, width, height) in editor pixels."""
    width, height = pictures[r["image"][: -len("_png")] + ".png"][:2]
    w, h = int(width / 2 * r["scale"]), int(height / 2 * r["scale"])
    return (math.floor(EDITOR_W * r["x"] + 0.5) - w // 2, math.floor(EDITOR_H * r["y"] + 0.5) - h, w, h)


# Pictures of an amplifier drawn where it stands beside a cabinet, placed as that cabinet's
# head (file name -> (amplifier picture's file name, scale, empty rows above it)).
beside_pictures = {}


def combo_drawn_right(file_name, amp_id):
    """Right edge (picture pixels) of what tools/artgen draws of a combo picture: inside a 4 %
    margin, a one-speaker combo with a given speaker only 1.45 radii either side of it."""
    w, h = pictures[file_name][:2]
    right = w - 0.04 * min(w, h)
    speaker = cabinet_options.get(file_name, {}).get("speaker")
    if speaker is not None and combo_speakers(amp_id) == 1:
        right = min(right, speaker[0] + 1.45 * SPEAKER_RADIUS * 2)
    return right


def show_amplifiers_on_their_cabinets(model, out):
    """A preset whose amplifier and cabinet have one number shows the cabinet's record alone
    (the TVB-550 pairs them so), so that record shows the amplifier: its head standing on the
    cabinet, the combo over the cabinet that is its box, or the combo standing on the floor
    beside any other cabinet, one that takes no head (as the cabinet's head: a head it does
    not take stands beside it all the same). Beside it the combo stands at the cabinet's
    depth, as a head does, in a picture of its own from the cabinet's top (`_By_`) when the
    cabinet is the taller."""
    amp_at = {n: name for name, n in model["amp_numbers"].items() if n}
    for cab_name, n in model["cab_numbers"].items():
        if not n:
            continue
        cab = out[cab_name]
        if n not in amp_at:
            if cab["imageHead"]:
                raise SystemExit(f"{model['prefix']} {cab_name}: a combo over a cabinet whose number has no amplifier")
            continue
        amp_name = amp_at[n]
        amp = out[amp_name]
        where = f"{model['prefix']} {amp_name} with {cab_name}"
        if amp["imageHead"]:
            if cab["yHead"] == 0:
                raise SystemExit(f"{where}: the cabinet takes no head")
            cab["imageHead"] = amp["imageHead"]
            continue
        amp_id = amp_id_of(amp_name)
        if cab["imageHead"]:
            if cabinet_of(model, cab_name)["same_amp"] != amp_id:
                raise SystemExit(f"{where}: the cabinet shows another combo")
            continue
        if cab["yHead"] != 0:
            raise SystemExit(f"{where}: a cabinet heads stand on cannot show the combo")
        source = amp["image"][: -len("_png")] + ".png"
        width, height = pictures[source][:2]
        ch = shown_box(cab)[3]
        top = 2 * ch - height
        if top < 0:
            raise SystemExit(f"{where}: the combo is taller than the cabinet")
        resource = amp["image"]
        if top > 0:
            stem = cab["image"][: -len("_png")]
            resource = f"{amp['image'][: -len('_png')]}_By_{stem.removeprefix('Amp_')}_png"
            picture(resource, width, height + top, FLAT_PANEL, pictures[source][3])
            beside_pictures[resource[: -len("_png")] + ".png"] = (source, 1.0, top)
        cab["imageHead"] = resource
        cab["xHead"] = float(-BESIDE_GAP - math.ceil(combo_drawn_right(source, amp_id) / 2))


def beside_look(file_name):
    """(style, caption) of a beside picture: its amplifier's look, scaled, under empty rows."""
    source, scale, top = beside_pictures[file_name]
    _, _, style, caption = pictures[source]
    style, caption = finished_look(source, style, caption)
    caption = cabinet_caption(source, style, caption)
    style += f" top={top}"
    speaker = cabinet_options.get(source, {}).get("speaker")
    if speaker is not None:
        style += (f" speaker={round(speaker[0] * scale)},{round(speaker[1] * scale) + top}"
                  f" radius={round(SPEAKER_RADIUS * 2 * scale)}")
    return style, caption


# ---------------------------------------------------------------------------- output

def to_text(document):
    """The files' form: UTF-8, three-space indentation, CR LF line ends."""
    return json.dumps(document, indent=3, ensure_ascii=False).replace("\n", "\r\n") + "\r\n"


SPEAKERS_IN_NAME = re.compile(r"(?<![0-9])([1248])x?(1[02])(?![0-9])", re.IGNORECASE)  # 412, 2x12, 810


def speakers_in(name, fallback):
    found = SPEAKERS_IN_NAME.search(name)
    return int(found.group(1)) if found else fallback


def ten_inch_speakers(name):
    found = SPEAKERS_IN_NAME.search(name)
    return found is not None and found.group(2) == "10"


def finished_look(file_name, style, caption):
    """(style, caption) of a picture the tables register as a plain plate: amplifiers as
    combos or as the cabinet under their head, heads, cabinets with the speakers their name
    counts, pedal backgrounds as pedals of their family. Anything else stays as registered."""
    stem = file_name[: -len(".png")]
    for model in m.MODELS:
        # A model's own version of a picture (plan_cabinet_pictures) looks like the picture.
        if stem.endswith("_" + model["prefix"]) and f"{stem[: -len(model['prefix']) - 1]}.png" in pictures:
            stem = stem[: -len(model["prefix"]) - 1]
    style, _, labels = style.partition(' labels="')
    labels = ' labels="' + labels if labels else ""
    if style == FLAT_PANEL:
        for amp_id, a in fx.AMPS.items():
            # Combos and heads print the name as the model showing the picture spells it.
            if stem == f"Amp_{a['slug']}":
                if a["style"] != "combo":
                    return "cab speakers=4", amp_caption(a)
                look = f" {fx.AMP_LOOKS[amp_id]}" if amp_id in fx.AMP_LOOKS else ""
                return f"amp look=combo speakers={combo_speakers(amp_id)}{look}", caption
            if stem == (a["head_image"] or f"Amp_{a['slug']}_Head_png")[: -len("_png")]:
                return "amp" + (f" {fx.HEAD_LOOKS[amp_id]}" if amp_id in fx.HEAD_LOOKS else ""), caption
        if stem == "Amp_nam_loader2":
            return "amp", caption
        speakers = cabinet_options.get(file_name, {}).get("speakers") or speakers_in(stem, 4)
        # Four 10-inch speakers stand side by side across a low cabinet, as bass cabinets have them.
        width, height = pictures[file_name][:2]
        row = " row=yes" if speakers == 4 and ten_inch_speakers(stem) and height < width else ""
        return f"cab speakers={speakers}{row}{box_look(file_name)}", caption
    family_plate = style.startswith("panel colour=") and caption == "-"
    if family_plate and file_name.lower().startswith(("efx_", "mod_", "dly_", "rvb_", "cmp_", "eq_", "nr_", "wah_")):
        # The editor shows the top of this pedal, with its knobs, over the switchable body.
        if stem.startswith("WAH_") and stem[len("WAH_"):] in ROCKER_FINISH:
            return f"pedal look=rocker finish={ROCKER_FINISH[stem[len('WAH_'):]]} inset={PEDAL_INSET}" + labels, caption
        return f"pedal knobs=0 inset={PEDAL_INSET} {pedal_looks[file_name]}" + labels, caption
    return style + labels, caption


# The options of a combo's look (AMP_LOOKS) that its box wears too: the covering and the
# corners; no controls, and the cloth and name plate every cabinet has.
BOX_LOOK_KEYS = ("shell", "covering", "corners")


def box_look(file_name):
    """The look options of a cabinet picture that is the box of one combo wherever it is used."""
    combos = cabinet_combos.get(file_name, set())
    if len(combos) != 1 or None in combos or next(iter(combos)) not in fx.AMP_LOOKS:
        return ""
    options = [o for o in fx.AMP_LOOKS[next(iter(combos))].split() if o.partition("=")[0] in BOX_LOOK_KEYS]
    return "".join(" " + o for o in options)


def amplifier_names():
    """Every amplifier's name on every model, without its number."""
    names = {strip_number(n) for model in m.MODELS for n in model["amps"] if n and n != "BYPASS"}
    return names | {n for a in fx.AMPS.values() for n in a["names"]}


def prints_name(text, name):
    return re.search(r"(?<!\w)" + re.escape(name) + r"(?!\w)", text, re.IGNORECASE) is not None


def cabinet_caption(file_name, style, caption):
    """What a picture that stands for cabinets prints: no amplifier's name one of those
    cabinets does not share, since a cabinet is shown with any amplifier. A combo drawn over
    a cabinet's box goes without a name; a cabinet prints its own name, or the rest of its
    caption."""
    users = cabinet_users.get(file_name[: -len(".png")] + "_png")
    if not users or caption in ("", "-"):
        return caption
    foreign = [a for a in amplifier_names() if prints_name(caption, a) and not all(prints_name(u, a) for u in users)]
    if not foreign:
        return caption
    if style.startswith("amp look=combo"):
        return "-"
    if len(users) == 1:
        return next(iter(users))
    for a in foreign:
        caption = re.sub(r"(?<!\w)" + re.escape(a) + r"(?!\w)", " ", caption, flags=re.IGNORECASE)
    return " ".join(caption.split())


def cabinet_drawing(file_name):
    """The cabinet options of a picture as manifest options."""
    options = cabinet_options.get(file_name, {})
    text = ""
    if "top" in options:
        text += f" top={options['top']}"
    if "nameplate" in options:
        text += " nameplate=" + ",".join(str(v) for v in options["nameplate"])
    if "speaker" in options:
        x, y = options["speaker"]
        text += f" speaker={x},{y} radius={SPEAKER_RADIUS * 2}"
    return text


def other_manifest_names():
    """File names the other picture manifests already list (a name may be listed once)."""
    names = set()
    for entry in sorted(os.listdir(MANIFEST_DIR)):
        path = os.path.join(MANIFEST_DIR, entry)
        if not entry.endswith(".txt") or path == PICTURES_FILE:
            continue
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    names.add(line.split()[0])
    return names


def outputs():
    pictures.clear()
    cabinet_options.clear()
    cabinet_users.clear()
    cabinet_combos.clear()
    pedal_looks.clear()
    beside_pictures.clear()
    check_pedal_looks()
    cabinet_names = plan_cabinet_pictures()
    files = {}
    for model in m.MODELS:
        p = model["prefix"]
        files[f"{p}_DisplayConfig.json"] = to_text(display_config(model))
        files[f"{p}_MicDisplayConfig.json"] = to_text(mic_config(model))
        files[f"{p}_{model['amp_cab_suffix']}.json"] = to_text(amp_cabinet_config(model, cabinet_names))

    listed_elsewhere = other_manifest_names()
    lines = ["# Pictures the display configurations name: effect editor backgrounds and pedal bodies,",
             "# block icons, amplifier panels, amplifier/cabinet/microphone pictures, knob filmstrips,",
             "# switches and footswitches. Generated by tools/displayconfig/generate.py; edit the",
             "# tables there, not this file. Pictures other manifests list (the widgets' lights and",
             "# tube frames) are named by the configurations but not repeated here.",
             "# <file name> <width> <height> [style] [key=value ...] [caption]"]
    for file_name in sorted(pictures):
        w, h, style, caption = pictures[file_name]
        if style is None or file_name in listed_elsewhere:
            continue
        if file_name in beside_pictures:
            style, caption = beside_look(file_name)
        else:
            style, caption = finished_look(file_name, style, caption)
            caption = cabinet_caption(file_name, style, caption)
            style += cabinet_drawing(file_name)
        line = f"{file_name} {w} {h} {style}"
        if caption:
            line += " caption=-" if caption == "-" else f' caption="{caption}"'
        lines.append(line)
    return files, "\n".join(lines) + "\n"


def main(argv):
    check = "--check" in argv
    files, picture_list = outputs()
    targets = {os.path.join(DATA_DIR, name): text for name, text in files.items()}
    targets[PICTURES_FILE] = picture_list
    stale = []
    for path, text in targets.items():
        data = text.encode("utf-8")
        current = open(path, "rb").read() if os.path.exists(path) else None
        if current == data:
            continue
        if check:
            stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print(f"wrote {os.path.relpath(path, REPO)}")
    if stale:
        print("out of date:\n  " + "\n  ".join(os.path.relpath(p, REPO) for p in stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
