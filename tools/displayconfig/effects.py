"""What each effect model's editor holds: its parameters, in the device's parameter order.

An effect is found by its name without the leading number ("1. ANALOG DELAY" ->
"ANALOG DELAY"); models that spell an effect differently list every spelling. Each
effect names its picture family (prefix and slug) and its layout, and lists its
parameters; the position in the list is the parameter index the control drives.

Parameter kinds:
  knob(key, default)            a knob over 0-100 (0-99 on the TVB-550)
  stepped(key, default, top)    a knob over 0..top, for parameters with a few states
  toggle(key)                   a two-state switch (0/1)
  three_way(label)              a three-state list button
  fader(key, default)           a vertical fader (equaliser bands)
  harmony_key()                 the harmonist key display
Language keys must be keys of the language files: the English text of a control's key is
printed next to it on its picture. A control without a key ("" leaves its bubble without a
name) gets the printed name from label= instead.
"""

from models import WAH, CMP, EFX, AMP, EQ, NR, MOD, DLY, RVB


def knob(key, default=50, label=None):
    return dict(kind="knob", key=key, default=default, top=None, label=label)


def stepped(key, default, top, label=None):
    return dict(kind="knob", key=key, default=default, top=top, label=label)


def toggle(key="", label=None):
    return dict(kind="toggle", key=key, label=label)


def three_way(label):
    return dict(kind="three_way", key="", label=label)


def fader(label, key="", default=50):
    return dict(kind="fader", key=key, default=default, label=label)


def harmony_key():
    return dict(kind="harmony", key="", label="KEY")


# Printed band names: the graphic equalisers' centre frequencies in hertz (octaves), the
# aligned equaliser's five gain bands after its high-pass switch.
EQ_6_BANDS = ["100", "200", "400", "800", "1.6K", "3.2K"]
EQ_10_BANDS = ["31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K"]
ALIGN_EQ_BANDS = ["LOW", "LO-MID", "MID", "HI-MID", "HIGH"]

SUB_D = "MOD_SUB D"
DLY_SUB_D = "DLY_SUB D"
SUBDIVISIONS = 9  # tempo subdivisions a synced parameter steps through (0-9)


def effect(module, slug, names, params, layout="pedal", prefix=None, icon=None, image=None, knob_image=None):
    return dict(module=module, slug=slug, names=names, params=params, layout=layout, prefix=prefix,
                icon=icon, image=image, knob_image=knob_image)


EFFECTS = {
    # Wah pedals
    "clyde": effect(WAH, "Clyde", ["CLYDE"], [knob("WAH_RANGE"), knob("WAH_CONTOUR")]),
    "cry_bb": effect(WAH, "Cry_BB", ["CRY BB"], [knob("WAH_RANGE"), knob("WAH_CONTOUR")]),
    "v847": effect(WAH, "V847", ["V847"], [knob("WAH_RANGE"), knob("WAH_CONTOUR")]),
    "horse_wah": effect(WAH, "Horse_Wah", ["HORSE WAH"], [knob("WAH_RANGE"), stepped("WAH_CONTOUR", 2, 4)]),
    "octave_shift": effect(WAH, "Octave_Shift", ["OCTAVE-SHIFT"], [toggle("FX_HARMO"), knob("FX_BALANCE")]),

    # Compressors
    "rose_comp": effect(CMP, "Rose_Comp", ["ROSE COMP"], [knob("CMP_SUSTAIN", 60), knob("CMP_OUTPUT")]),
    "k_comp": effect(CMP, "K_Comp", ["K COMP"],
                     [knob("CMP_SUSTAIN", 55), knob("CMP_LEVEL"), knob("CMP_CLIPPING", 30)]),
    # Threshold, ratio and gain come first: the compressor display follows parameters 1-3.
    "studio_comp": effect(CMP, "Studio_Comp", ["STUDIO COMP"],
                          [knob("CMP_THR"), knob("CMP_RATIO", 30), knob("CMP_GAIN", 20), knob("CMP_RELEASE", 40)],
                          layout="studio_comp"),
    "red_comp": effect(CMP, "Red_Comp", ["RED COMP"], [knob("CMP_SENSITIVITY"), knob("CMP_OUTPUT")]),

    # Drives and other effects of the EFX block (at most four parameters: a CMP block can hold them)
    "distortion": effect(EFX, "Distortion", ["DISTORTION+", "DIST+"],
                         [knob("EFX_DISTORTION"), knob("EFX_OUTPUT")]),
    "rc_boost": effect(EFX, "RC_Boost", ["RC BOOST", "RC BST"],
                       [knob("EFX_GAIN", 40), knob("EFX_VOLUME", 60), knob("EFX_BASS"), knob("EFX_TREBLE")]),
    "ac_boost": effect(EFX, "AC_Boost", ["AC BOOST", "AC BST"],
                       [knob("EFX_GAIN", 45), knob("EFX_VOLUME", 60), knob("EFX_BASS"), knob("EFX_TREBLE")]),
    "dist_one": effect(EFX, "Dist_One", ["DIST ONE", "DIST UNO"],
                       [knob("EFX_DISTORTION", 55), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "t_scream": effect(EFX, "T_Scream", ["T SCREAM", "T SCREAMER"],
                       [knob("EFX_DRIVE", 45), knob("EFX_TONE"), knob("EFX_LEVEL", 55)]),
    "blues_drive": effect(EFX, "Blues_Drive", ["BLUES DRV", "BLUES DRIVE"],
                          [knob("EFX_GAIN", 45), knob("EFX_TONE"), knob("EFX_LEVEL", 55)]),
    "morning_drive": effect(EFX, "Morning_Drive", ["MORNING DRV", "MORNING DRIVE"],
                            [knob("EFX_DRIVE", 40), knob("EFX_TONE"), knob("EFX_VOLUME", 55)]),
    "modern_dist": effect(EFX, "Modern_Dist", ["EAT DIST", "MODERN DIST"],
                          [knob("EFX_DISTORTION", 60), knob("EFX_FILTER", 40), knob("EFX_VOLUME")]),
    "red_dist": effect(EFX, "Red_Dist", ["RED DIRT", "RED DIST"],
                       [knob("EFX_DRIVE", 55), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "crunch": effect(EFX, "Crunch", ["CRUNCH"], [knob("EFX_GAIN"), knob("EFX_TONE"), knob("EFX_VOLUME")]),
    "muff_fuzz": effect(EFX, "Muff_Fuzz", ["MUFF FUZZ", "MUF DIST"],
                        [knob("EFX_SUSTAIN", 60), knob("EFX_TONE"), knob("EFX_VOLUME")]),
    "katana": effect(EFX, "Katana", ["KATANA"], [toggle("EFX_BOOST"), knob("EFX_VOLUME", 55)]),
    "dorvale": effect(EFX, "Dorvale", ["DORVALE"],
                      [knob("EFX_DRIVE"), knob("EFX_TONE"), knob("EFX_LEVEL"), stepped("EFX_MODE", 0, 2)]),
    "red_fuzz": effect(EFX, "Red_Fuzz", ["RED FUZZ"], [knob("EFX_GAIN", 60), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "touch_wah": effect(EFX, "Touch_Wah", ["TOUCH WAH"],
                        [stepped("EFX_MODE", 0, 2), knob("EFX_SENSITIVITY"), knob("EFX_DECAY", 40),
                         knob("EFX_LEVEL")]),
    "full_od": effect(EFX, "Full_OD_HP", ["FULL-OD HP"], [knob("EFX_DRIVE"), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "bravone_od": effect(EFX, "bravone_od", ["BRAVONE OD"],
                         [knob("EFX_DRIVE", 45), knob("EFX_TONE"), knob("EFX_LEVEL", 55)],
                         prefix="efx", knob_image="knob_bravone_od_png"),
    "nob_pdr": effect(EFX, "Nob_PDR", ["NOB PDR"], [knob("EFX_GAIN"), knob("EFX_TONE"), knob("EFX_VOLUME")]),
    "riv_blueflog": effect(EFX, "Riv_Blueflog", ["RIV BLUEFLOG"],
                           [knob("EFX_DRIVE"), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "turbo_od": effect(EFX, "Turbo_OD", ["TURBO OD"], [knob("EFX_DRIVE"), knob("EFX_TONE"), knob("EFX_LEVEL")]),
    "pitch_bender": effect(EFX, "Pitch_Bender", ["PITCH BENDER"], [stepped("EFX_MODE", 0, 4), knob("EFX_LEVEL")]),

    # Equalisers: bands have no caption, so their bubble shows the level in decibels
    # The faders carry their band's centre frequency, the last one the level.
    "eq_6": effect(EQ, "6_Band_EQ", ["6-BAND EQ", "6-EQ"], [fader(f) for f in EQ_6_BANDS] + [fader("LEVEL")],
                   layout="faders"),
    "eq_align": effect(EQ, "Align_EQ", ["ALIGN EQ"],
                       [stepped("EQ_HPF", 1, 2)] + [knob("", label=band) for band in ALIGN_EQ_BANDS]),
    "eq_10": effect(EQ, "10_Band_EQ", ["10-BAND EQ", "10-EQ"], [fader(f) for f in EQ_10_BANDS] + [fader("LEVEL")],
                    layout="faders"),
    # Parameters 1-9 are the three bands the parametric display edits; 10 is the level.
    "eq_para": effect(EQ, "Para_EQ", ["PARA EQ"], [None] * 9 + [knob("", label="LEVEL")], layout="para_eq"),

    # Noise gate
    "noise_gate": effect(NR, "Smart_Gate", ["NOISE GATE", "NR"], [knob("GATE_SENS", 30), knob("GATE_DECAY")]),

    # Modulation
    "ce_1": effect(MOD, "Vintage_Chorus", ["CE-1"],
                   [knob("MOD_RATE", 40), knob("MOD_DEPTH"), knob("MOD_LEVEL"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "ce_2": effect(MOD, "CE_2", ["CE-2"], [knob("MOD_RATE", 40), knob("MOD_DEPTH"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "classic_chorus": effect(MOD, "Classic_Chorus", ["CLASSIC CHORUS"],
                             [knob("MOD_RATE", 40), knob("MOD_DEPTH"), knob("MOD_MIX"),
                              stepped(SUB_D, 0, SUBDIVISIONS)]),
    "st_chorus": effect(MOD, "St_Chorus", ["ST.CHORUS"],
                        [knob("MOD_RATE", 40), knob("MOD_DEPTH"), knob("MOD_MIX"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "vibrato": effect(MOD, "Vibrato", ["VIBRATOR", "VIBRATO"],
                      [knob("MOD_RATE"), knob("MOD_DEPTH"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "detune": effect(MOD, "Detune", ["DETUNE"], [knob("MOD_SHIFT-L", 40), knob("MOD_SHIFT-R", 60), knob("MOD_MIX")]),
    "flanger": effect(MOD, "Flanger", ["FLANGER", "FLANGE"],
                      [knob("MOD_RATE", 30), knob("MOD_DEPTH"), knob("MOD_F.BACK", 40), knob("MOD_MIX"),
                       stepped(SUB_D, 0, SUBDIVISIONS)]),
    "phase_90": effect(MOD, "Phase_90", ["PHASE 90", "PH 90"], [knob("MOD_SPEED", 40), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "phase_100": effect(MOD, "Phase_100", ["PHASE 100"],
                        [knob("MOD_SPEED", 40), knob("MOD_INTENSITY"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "scf": effect(MOD, "SCF", ["S.C.F", "CHORUS+"],
                  [knob("MOD_SPEED", 40), knob("MOD_WIDTH"), three_way("MODE"), knob("MOD_INTENSITY"),
                   stepped(SUB_D, 0, SUBDIVISIONS)]),
    "u_vibe": effect(MOD, "U_Vibe", ["U-VIBE"],
                     [knob("MOD_SPEED", 40), knob("MOD_INTENSITY"), knob("MOD_VOLUME"), toggle(label="MODE"),
                      stepped(SUB_D, 0, SUBDIVISIONS)]),
    "tremolo": effect(MOD, "Tremolo", ["TREMOLO", "TREM"],
                      [knob("MOD_SPEED"), knob("MOD_DEPTH"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "rotary": effect(MOD, "Rotary_Speaker", ["ROTARY SPEAKER", "RTY SPK"],
                     [knob("MOD_SPEED"), knob("MOD_BALANCE"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "harmonist": effect(MOD, "Harmonist", ["HARMONIST", "HARMONY"],
                        [harmony_key(), toggle(label="SCALE"), stepped("", 2, 5, label="VOICE"), knob("MOD_HARMO"),
                         knob("MOD_DRY")],
                        layout="harmonist"),
    "sch_1": effect(MOD, "SCH_1", ["SCH-1"],
                    [knob("MOD_RATE", 40), knob("MOD_DEPTH"), knob("MOD_TONE"), stepped(SUB_D, 0, SUBDIVISIONS)]),
    "suoctave": effect(MOD, "Suoctave", ["SUOCTAVE"], [knob("MOD_SUB"), knob("MOD_UP"), knob("MOD_DRY")]),

    # Delays (at most four parameters where a reverb block can hold them)
    "analog_delay": effect(DLY, "Analog_Delay", ["ANALOG DELAY"],
                           [knob("DLY_RATE", 50), knob("DLY_ECHO", 32), knob("DLY_INTEN", 36),
                            stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),
    "digital_delay": effect(DLY, "Digital_Delay", ["DIGITAL DELAY", "DIGI DELAY"],
                            [knob("DLY_TIME", 40), knob("DLY_F.BACK", 35), knob("DLY_LEVEL", 40),
                             stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),
    "modulation": effect(DLY, "Modulation", ["MODULATION", "MODULATE"],
                         [knob("DLY_TIME", 40), knob("DLY_F.BACK", 35), knob("DLY_LEVEL", 40), knob("DLY_MOD", 30)]),
    "tape_echo": effect(DLY, "Tape_Echo", ["TAPE ECHO"],
                        [knob("DLY_TIME", 45), knob("DLY_F.BACK", 40), knob("DLY_LEVEL", 40),
                         stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),
    "reverse": effect(DLY, "Reverse", ["REVERSE"],
                      [knob("DLY_TIME"), knob("DLY_F.BACK", 30), knob("DLY_MIX", 40),
                       stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),
    "pan_delay": effect(DLY, "Pan_Delay", ["PAN DELAY", "PAN"],
                        [knob("DLY_TIME", 40), knob("DLY_F.BACK", 35), knob("DLY_LEVEL", 40),
                         stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),
    "parvelo": effect(DLY, "ParVelo", ["PARVELO"],
                      [knob("DLY_TIME1", 40), knob("DLY_REP1", 30), stepped("DLY_SUB D.1", 0, SUBDIVISIONS),
                       knob("DLY_TIME2", 60), knob("DLY_REP2", 30), stepped("DLY_SUB D.2", 0, SUBDIVISIONS),
                       knob("DLY_LEVEL", 40), toggle("DLY_PARA")],
                      image="DLY_Pan_ParVelo_png"),
    "phi_delay": effect(DLY, "Phi_Delay", ["PHI DELAY"],
                        [knob("DLY_TIME", 40), knob("DLY_REPEATS", 35), knob("DLY_MIX", 40),
                         stepped(DLY_SUB_D, 0, SUBDIVISIONS)]),

    # Reverbs
    "room": effect(RVB, "Room", ["ROOM"], [knob("RVB_DECAY", 40), knob("RVB_TONE"), knob("RVB_LEVEL", 40),
                                           knob("RVB_PRE.D", 10)]),
    "hall": effect(RVB, "Hall", ["HALL"], [knob("RVB_DECAY", 55), knob("RVB_TONE"), knob("RVB_LEVEL", 40),
                                           knob("RVB_PRE.D", 20)]),
    "plate": effect(RVB, "Plate", ["PLATE"], [knob("RVB_DECAY", 45), knob("RVB_TONE"), knob("RVB_LEVEL", 40),
                                              knob("RVB_PRE.D", 10)]),
    "spring": effect(RVB, "Sping", ["SPRING"], [knob("RVB_LIVELINESS"), knob("RVB_TONE"), knob("RVB_LEVEL", 40)]),
    "shimmer": effect(RVB, "Shimmer", ["SHIMMER"], [knob("RVB_DECAY", 60), knob("RVB_SHIM"), knob("RVB_MIX", 40),
                                                    knob("RVB_TONE")]),
    "damp": effect(RVB, "Damp", ["DAMP"], [knob("RVB_DECAY"), knob("RVB_DEPTH"), knob("RVB_MIX", 40),
                                           knob("RVB_TONE")]),

    # Blocks whose editor is one special display
    "send_return": effect(10, "Send_Return", ["SEND/RETURN", "SR"], [], layout="send_return", prefix="SR"),
    "patch_level": effect(11, "Patch_Level", ["PATCH LEVEL", "PL", "VOL"], [], layout="patch_level", prefix="VOL"),
}

# How tools/artgen draws a stompbox's editor (background and switch body alike), so that no two
# pedals of one family look alike: each has an enamel of its own (colour=; real pedals of one
# kind come in every colour, the chain tile tells the family) and a set of traits no other pedal
# of its family shares. Two pedals of a family whose colours are near at a glance (less than 30
# degrees of CIELAB hue and 25 of lightness apart) differ in plate, window, stripe or two-tone:
# finish, rim and corners alone are too slight. Each pedal prints its names in the ink its own
# enamel needs, dark on a light one and light on a dark one, clearly readable on the face as it
# is drawn (lighter at the top, where the names stand, than the enamel). finish= gloss (default),
# sparkle (metal flake), hammer (hammertone dimples), brushed (fine streaks) or satin (a flat
# sheen without the lit edge); rim=chrome a polished metal rim instead of the enamelled one;
# corners=round (default) or square; plate= the name plate: lines (default, a rule above and
# below), box or oval (filled in the ink) or tag (a metal plate with cut corners); lower= a second
# enamel from below the knobs down (two-tone); stripe= a band of that colour across the face under
# the name; window=wide or round a dark glass over the footswitch. The knobs and their names
# always stand on colour=.
PEDAL_LOOKS = {
    # Drives, boosts and the other effects of the EFX block.
    "t_scream": dict(colour="#5a2a5a", finish="sparkle"),                        # plum metal flake
    "full_od": dict(colour="#6e1c24", corners="square"),                         # oxblood gloss, square
    "red_dist": dict(colour="#f09080", finish="hammer"),                         # salmon hammertone
    "riv_blueflog": dict(colour="#86bfe8", finish="brushed"),                    # brushed sky blue
    "turbo_od": dict(colour="#1f5a36", rim="chrome", corners="square"),          # racing green in a chrome rim
    "bravone_od": dict(colour="#c99a3a", finish="satin"),                        # satin ochre
    "crunch": dict(colour="#b8d040", finish="hammer", rim="chrome"),             # lime hammertone, chrome rim
    "nob_pdr": dict(colour="#7fd0a0", finish="satin", corners="square"),         # satin mint, square
    "blues_drive": dict(colour="#a8a0f0", finish="brushed", rim="chrome", corners="square"),  # brushed periwinkle
    "red_fuzz": dict(colour="#f59ac0", finish="sparkle", corners="square"),      # pink metal flake, square
    "ac_boost": dict(colour="#c8c890", finish="satin", rim="chrome", plate="box"),  # satin khaki, black plate
    "rc_boost": dict(colour="#2c3c6c", finish="hammer", corners="square"),       # navy hammertone, square
    "dist_one": dict(colour="#c0c0c0", plate="box"),                             # light grey gloss, black plate
    "distortion": dict(colour="#d89860", lower="#3a2a24", stripe="#a82a22"),     # caramel over black, red band
    "dorvale": dict(colour="#d3a6e6", finish="sparkle", plate="oval"),           # lilac metal flake, oval badge
    "katana": dict(colour="#d8a0a0", finish="brushed", rim="chrome", plate="tag"),  # brushed dusty rose, metal tag
    "modern_dist": dict(colour="#5fd3c8", finish="hammer", corners="square", window="wide"),  # aqua hammertone
    "morning_drive": dict(colour="#f4b04a", lower="#4a4a80", finish="satin", plate="oval"),  # dawn two-tone
    "muff_fuzz": dict(colour="#a8d86a", plate="tag", corners="square"),          # leaf green, metal tag
    "pitch_bender": dict(colour="#f07ad8", window="round"),                      # orchid with a porthole
    "touch_wah": dict(colour="#7fd8f0", lower="#f4f1e6", finish="brushed", plate="box"),  # light cyan over white
    # Modulations.
    "classic_chorus": dict(colour="#5e4b9a", corners="square"),                  # indigo gloss, square
    "st_chorus": dict(colour="#c8b0ec", finish="sparkle"),                       # lavender metal flake
    "ce_2": dict(colour="#285f8a", finish="brushed"),                            # brushed steel blue
    "vibrato": dict(colour="#9a3a7a", finish="hammer"),                          # berry hammertone
    "ce_1": dict(colour="#6e5414", plate="tag", stripe="#c8cfdc"),               # dark bronze, silver band, metal tag
    "detune": dict(colour="#2e6b3f", finish="satin", plate="box"),               # satin forest green
    "flanger": dict(colour="#47474f", finish="brushed", rim="chrome", window="wide"),  # gunmetal with a window
    "harmonist": dict(colour="#3550c8", finish="sparkle", corners="square", plate="oval"),  # royal blue flake
    "phase_90": dict(colour="#a03f14", plate="box"),                             # burnt orange, cream plate
    "phase_100": dict(colour="#8a2230", finish="hammer", corners="square", plate="tag"),  # maroon hammertone
    "rotary": dict(colour="#6b4a2e", finish="satin", rim="chrome", window="round"),  # walnut with a porthole
    "scf": dict(colour="#1a6262", corners="square", stripe="#e6e6e0"),           # petrol with a white band
    "sch_1": dict(colour="#6a3040", lower="#c8c8c4", rim="chrome", plate="oval"),  # wine over light grey, chrome rim
    "suoctave": dict(colour="#426418", finish="hammer", window="wide"),          # olive hammertone, window
    "tremolo": dict(colour="#f6b0b8", finish="sparkle", plate="box"),            # blush pink metal flake
    "u_vibe": dict(colour="#6a2a8a", lower="#2a1a3a", finish="satin"),           # purple over aubergine
    # Delays.
    "digital_delay": dict(colour="#1b676c", rim="chrome", corners="square"),     # teal gloss, chrome rim, square
    "pan_delay": dict(colour="#5a3a8c", finish="sparkle"),                       # purple metal flake
    "tape_echo": dict(colour="#2e6f4a", finish="hammer"),                        # green hammertone
    "analog_delay": dict(colour="#3c4046", finish="brushed", plate="box"),       # brushed charcoal
    "modulation": dict(colour="#2a3f7a", finish="sparkle", corners="square", stripe="#7fb0e0"),  # navy, sky band
    "reverse": dict(colour="#a83232", plate="oval"),                             # red gloss, oval badge
    "phi_delay": dict(colour="#9a5a1e", finish="satin", corners="square", window="wide"),  # satin bronze
    "parvelo": dict(colour="#8a2a6a", lower="#3a1f33", rim="chrome"),            # magenta over plum, chrome rim
    # Reverbs.
    "room": dict(colour="#d4c4a0", rim="chrome"),                                # sand gloss in a chrome rim
    "hall": dict(colour="#3b4fb0", finish="sparkle"),                            # royal blue metal flake
    "plate": dict(colour="#4a5560", finish="brushed", corners="square"),         # brushed slate, square
    "damp": dict(colour="#1f6a50", finish="satin", plate="box"),                 # satin pine
    "shimmer": dict(colour="#6a3f9a", window="wide", stripe="#d8d0f0"),          # violet, lilac band, window
    "spring": dict(colour="#7a3328", finish="hammer", corners="square", plate="tag"),  # rust hammertone
    # Compressors.
    "k_comp": dict(colour="#b4b4b4", finish="brushed", plate="tag"),             # brushed silver, metal tag
    "red_comp": dict(colour="#e0847a", corners="square", plate="box"),           # coral gloss, black plate
    "rose_comp": dict(colour="#f4b0d0", finish="satin", plate="oval"),           # satin rose, oval badge
    # The only stompboxes of their blocks.
    "noise_gate": dict(colour="#4e5c3e"),
    "eq_align": dict(colour="#f4cc10"),
}

# Pedals users took for one another (the same knobs in the same places on the same plate): each
# wears a colour apart from the others' at a glance, whatever else tells them apart.
PEDAL_LOOKALIKES = (("classic_chorus", "st_chorus"), ("t_scream", "full_od", "bravone_od", "turbo_od"),
                    ("hall", "room"), ("rc_boost", "red_dist"), ("vibrato", "tremolo"))

# Amplifier parameter sets: the first parameter also drives the tube display.
AMP_PARAMS = {
    "generic": [knob("AMP_GAIN"), knob("AMP_BASS"), knob("AMP_MIDDLE"), knob("AMP_TREB"), knob("AMP_PRES"),
                knob("AMP_MASTER")],
    # Sixth parameter: the bright switch.
    "bright": [knob("AMP_VOLUME"), knob("AMP_BASS"), knob("AMP_MIDDLE"), knob("AMP_TREB"), knob("AMP_MASTER"),
               toggle("AMP_BRIGHT")],
    "class_a": [knob("AMP_GAIN"), knob("AMP_TREB"), knob("AMP_BASS"), knob("AMP_CUT", 30), knob("AMP_MASTER")],
    "high_gain": [knob("AMP_GAIN", 60), knob("AMP_BASS"), knob("AMP_MIDDLE"), knob("AMP_TREB"), knob("AMP_PRES"),
                  knob("AMP_MASTER"), toggle("AMP_DEEP")],
    "bass": [knob("AMP_GAIN"), knob("AMP_BASS"), knob("AMP_LO MIDS"), knob("AMP_HI MIDS"), knob("AMP_TREB"),
             knob("AMP_MASTER")],
    "agl": [knob("AMP_GAIN"), knob("AMP_BASS"), knob("AMP_LO MIDS"), knob("AMP_HI MIDS"), knob("AMP_TREB"),
            knob("AMP_CONTOUR"), knob("AMP_MASTER")],
    # Third and sixth parameters have three positions.
    "dglass": [knob("AMP_GAIN"), knob("AMP_BASS"), three_way("MID"), knob("AMP_TREB"), knob("AMP_MASTER"),
               three_way("MODE")],
    # Fifth parameter has three positions.
    "starlift": [knob("AMP_GAIN"), knob("AMP_BASS"), knob("AMP_MIDDLE"), knob("AMP_TREB"), three_way("MODE"),
                 knob("AMP_MASTER")],
    "nam": [knob("AMP_GAIN"), knob("AMP_BASS"), knob("AMP_MIDDLE"), knob("AMP_TREB"), knob("AMP_MASTER")],
}


def amp(slug, names, style, params="generic", head_image=None, icon_slug=None, speakers=None):
    """style: "combo" (one picture), "head" (a head picture standing on a cabinet) or "bass".
    speakers: a combo's speakers when no cabinet entry stands for it (otherwise counted from
    the cabinet names; one when neither says)."""
    return dict(slug=slug, names=names, style=style, params=params, head_image=head_image,
                icon_slug=icon_slug or slug, speakers=speakers)


AMPS = {
    "jazz_clean": amp("Jazz_Clean", ["JAZZ CLEAN"], "combo", "bright"),
    "deluxe_rvb": amp("Deluxe_Rvb", ["DELXUE RVB", "DELUXE RVB"], "combo"),
    "bassmate": amp("BassMate", ["BASSMATE", "BASS MATE"], "combo", "bass"),
    "tweedy": amp("Tweedy", ["TWEEDY"], "combo"),
    "twin_rvb": amp("Twin_Rvb", ["TWIN RVB"], "combo", "bright"),
    "hiwire": amp("Hiwire", ["HIWIRE"], "head"),
    "cali_crunch": amp("Cali_Crunch", ["CALI CRUNCH"], "combo"),
    "class_a15": amp("Class_A15", ["CLASS A15"], "combo", "class_a"),
    "class_a30": amp("Class_A30", ["CLASS A30"], "combo", "class_a"),
    "plexi_100": amp("Marshall_Plexi_100", ["PLEXI 100", "PLEXI 100W"], "head"),
    "plexi_45": amp("Marshall_Plexi_45", ["PLEXI 45"], "head"),
    "brit_800": amp("Marshall_Brit_800", ["BRIT 800"], "head"),
    "1987x_50": amp("Marshall_1987X_50", ["1987 X 50", "1987X 50W"], "head"),
    "slo_100": amp("Slo_100", ["SLO 100"], "head", "high_gain"),
    "fireman": amp("Fireman_HBE", ["FIREMAN HBE"], "head", "high_gain"),
    "dual_rect": amp("Dual_Rect", ["DUAL RECT"], "head", "high_gain"),
    "die_vh4": amp("Die_VH4", ["DIE VH4"], "head", "high_gain"),
    "vib_king": amp("Vib_King", ["VIB KING"], "combo"),
    "budda": amp("Budda", ["BUDDA"], "head"),
    "mr_z_38": amp("Mr_Z_38", ["MR.Z 38"], "combo"),
    "super_rvb": amp("Super_Rvb", ["SUPER RVB"], "combo", "bright"),
    "brit_blues": amp("Brit_Blues", ["BRIT BLUES"], "combo"),
    "match_d30": amp("Match_D30", ["MATCH", "MATCH D30"], "combo", "class_a"),
    "brit_2000": amp("Marshall_Brit_2000", ["BRIT 2000"], "head"),
    "uber": amp("Uber", ["UBER", "UBER HIGAIN"], "head", "high_gain"),
    "agl": amp("AGL", ["AGL"], "head", "agl"),
    "bassguy": amp("BassGuy", ["BASSGUY"], "combo", "bass"),
    "mld": amp("MLD", ["MLD"], "head"),
    "velmira_air": amp("Velmira_Air", ["VELMIRA AIR"], "head", head_image="Amp_VELMIRA_AIR_Head_png"),
    "talvero": amp("Talvero", ["TALVERO"], "combo", icon_slug="TalVero"),
    "dglass": amp("DGlass", ["DGLASS"], "head", "dglass"),
    "starlift": amp("Starlift", ["STARLIFT"], "combo", "starlift"),
    "vivo": amp("Vivo", ["VIVO"], "combo"),
    "princetone": amp("Princetone", ["PRINCETONE"], "combo", "bright"),
    "l_star": amp("L_Star", ["L STAR"], "combo"),
    "i_deluxe_rvb": amp("I_Deluxe_Rvb", ["I DELUXE RVB"], "combo"),
    # The second version of the CLASS A30 is a two-speaker combo too.
    "i_class_a30": amp("I_Class_A30", ["I CLASS A30"], "combo", "class_a", speakers=2),
    "i_fireman": amp("I_Fireman", ["I FIREMAN"], "head", "high_gain"),
    "pv_5150": amp("PV_5150", ["PV 5150"], "head", "high_gain"),
    "mb_t_rect": amp("MB_T_Rect_Modern", ["MB T-RECT MODERN"], "head", "high_gain"),
    "ora_rock_lead": amp("Ora_Rock_Lead", ["ORA ROCK LEAD"], "head", "high_gain"),
    "riv_knuckle": amp("Riv_Knuckle", ["RIV KNUCKLE"], "head", "high_gain"),
    "xtc_blue": amp("XTC_Blue", ["XTC BLUE"], "head", "high_gain"),
    "xtc_red": amp("XTC_Red", ["XTC RED"], "head", "high_gain"),
}

# Full names that are a different amplifier from the one their words name: the KR58
# family lists second versions of three amplifiers under the first versions' words.
AMP_BY_FULL_NAME = {
    "36. DELUXE RVB": "i_deluxe_rvb",
    "37. CLASS A30": "i_class_a30",
    "38. FIREMAN HBE": "i_fireman",
}


def cab(picture, same_amp=None, head_y=-65, small_head=0.0, show_mic=1):
    """picture: the cabinet picture's slug (tools/artgen draws a cabinet, with no controls).
    same_amp: the combo amplifier this cabinet is the box of; with that amplifier chosen the
    view shows the combo itself over the cabinet, and such a cabinet takes no head.
    head_y: offset of a head standing on this cabinet; 0 when it takes none."""
    return dict(picture=picture, same_amp=same_amp, head_y=0 if same_amp else head_y, small_head=small_head,
                show_mic=show_mic)


BASS_410 = dict(head_y=-65, small_head=0.45, show_mic=0)
BASS_810 = dict(head_y=-69, small_head=0.35, show_mic=0)
# The TVB-550 shows heads at full size: on its 8 x 10s a head stands as high as on a 4 x 12
# (the cabinet drawn from further down its picture), below the amplifier's panel.
BASS_810_FULL_HEAD = dict(BASS_810, head_y=-60)
ACOUSTIC = dict(head_y=0, show_mic=0)

# How tools/artgen draws each acoustic guitar: body shape, headstock, binding, pickguard, woods.
GUITAR_LOOKS = {
    "Guitar_M_D45": "look=square head=square trim=abalone guard=tortoise colour=#e6c98c neck=#5a3220",
    "Guitar_G_Hbird": "look=square head=openbook trim=white guard=tortoise guardshape=large colour=#eaa440 "
                      "burst=#4e1006 neck=#6a3b22",
    "Guitar_G_J15": "look=slope head=openbook trim=white guard=tortoise colour=#dcb27a burst=#a8743e neck=#5c3a24",
    "Guitar_M_OM28": "look=om head=square trim=herringbone guard=tortoise colour=#e3c48a neck=#4a2a1a",
    "Guitar_T814": "look=cutaway head=taper trim=white guard=none colour=#ecd3a2 neck=#3e2618",
}

# How tools/artgen draws each combo, so that no two look alike: the covering (shell= colour,
# covering= tweed or wood), the grille cloth (cloth= colour, weave=, thread= its second
# colour), the control panel (panel=, controls=top for a panel above the cloth, knobstyle=,
# knobcap=, pointer=, jewel= the pilot light), piping= round the cloth, corners=yes for metal
# corners, and colour= for the name plate's letters and rim. A combo that carries no name (it
# is drawn over a cabinet entry's box, whose name it does not print) has a badge of its own
# shape (badge=) in that colour instead. The box wears the combo's covering and corners.
AMP_LOOKS = {
    # A solid-state clean combo: black vinyl, a fine charcoal weave, brushed steel, metal corners.
    "jazz_clean": "shell=#1b1b1b cloth=#3a3d42 weave=fine thread=#9aa0a8 panel=#c8ccd1 badge=tag colour=#d8dbe0 "
                  "corners=yes jewel=#3fae5a",
    # Black covering, a silver sparkle cloth under a black front panel, white piping.
    "twin_rvb": "shell=#151515 cloth=#a2a4a6 weave=sparkle thread=#ffffff panel=#202020 controls=top "
                "piping=#ece7dc badge=slant colour=#dcdcdc knobcap=#ececec pointer=#1c1c1c",
    # Black covering, a bluish silver cloth over an aluminium panel, a blue pilot light.
    "super_rvb": "shell=#1c1c1c cloth=#7d90a6 weave=sparkle thread=#dfe8f4 panel=#aeb8c4 "
                 "piping=#c0c4c8 badge=circle colour=#5b86c4 jewel=#3d7bd9",
    # A blonde covering over an oxblood cloth, a brown panel with cream knobs.
    "vib_king": "shell=#e4d2a8 cloth=#5a1f1c weave=fine thread=#b88a5a panel=#3a2a20 controls=top piping=#3b2416 "
                "badge=oval colour=#e8e0c8 knobcap=#e9dfc4 pointer=#1c1c1c",
    # Black covering, a salt-and-pepper basket weave, a gold panel, white piping.
    "brit_blues": "shell=#171717 cloth=#7a7468 weave=basket thread=#d8d2c2 panel=#c9a64a piping=#efe9da badge=bar "
                  "colour=#d8b65a",
    # Black covering, a brown diamond cloth, a copper panel on top, cream pointer knobs.
    "class_a30": "shell=#1a1a1a cloth=#5e3f26 weave=diamond thread=#c9a878 panel=#b5713e controls=top "
                 "piping=#d9cfb8 badge=diamond colour=#d9c7a0 knobstyle=chicken knobcap=#e9e2d0 pointer=#1c1c1c",
    # The small one of the same kind in a fawn covering.
    "class_a15": "shell=#d9c9a4 cloth=#5e4128 weave=diamond thread=#c9a878 panel=#b5713e controls=top "
                 "piping=#3a2a1c badge=diamond colour=#3a2a1c knobstyle=chicken knobcap=#e9e2d0 pointer=#1c1c1c",
    # Black covering, a striped grey cloth, an ivory panel, gold piping.
    "match_d30": "shell=#141414 cloth=#8c877c weave=stripes thread=#d6d0c2 panel=#e8e0cc piping=#c9a44a "
                 "badge=shield colour=#c9a44a knobstyle=chicken knobcap=#2a2a2a pointer=#e8e0cc",
    # A hardwood cabinet with a cane grille and a black panel.
    "cali_crunch": "shell=#7a4a28 covering=wood cloth=#c8ad78 weave=cane thread=#2a1c12 panel=#1e1e1e "
                   "colour=#c8c8c8",
    # Black covering, a warm silver sparkle cloth under a black panel on top, white piping.
    "deluxe_rvb": "shell=#161616 cloth=#b0aca2 weave=sparkle thread=#ffffff panel=#202020 controls=top "
                  "piping=#ece7dc badge=slant colour=#dcdcdc knobcap=#ececec pointer=#1c1c1c",
    # An oxblood covering, a salt-and-pepper cloth, a chrome badge.
    "mr_z_38": "shell=#5a1a22 cloth=#9b968c weave=speckle thread=#e8e4dc panel=#1c1c1c piping=#d8d2c4 badge=circle "
               "colour=#c0c4c8 knobstyle=chicken knobcap=#efe6d2 pointer=#1c1c1c",
    # Lacquered tweed, a brown cloth with gold stripes, a chrome panel on top.
    "tweedy": "shell=#cdb07a covering=tweed cloth=#5b3a26 weave=stripes thread=#d8b060 panel=#c8c8c8 controls=top "
              "badge=bar colour=#e8d9a8 knobcap=#3a2a20",
    # The combos that print their name.
    # A red covering, a fine charcoal cloth, a cream panel and piping, metal corners.
    "vivo": "shell=#7e1f1f cloth=#2a2a2e weave=fine thread=#7a7f88 panel=#d8d4cc piping=#e6e0d2 corners=yes "
            "colour=#efe6d0 knobcap=#1c1c1c pointer=#efe6d0",
    # A navy covering, a light basket weave under a black panel on top, white pointer knobs.
    "l_star": "shell=#20324a cloth=#c9c2b0 weave=basket thread=#6a6458 panel=#2a2a2a controls=top piping=#c9c2b0 "
              "colour=#d9dde2 knobstyle=chicken knobcap=#e8e8e8 pointer=#1c1c1c",
    # A dark brown covering, a wheat cloth under a cream panel on top.
    "i_deluxe_rvb": "shell=#3a2418 cloth=#c8b88a weave=fine thread=#7a6a48 panel=#e2d6b8 controls=top piping=#e8dcc0 "
                    "colour=#e8d8a8 knobcap=#3a2418 pointer=#e8d8a8",
    # An olive covering, a dark fine-woven cloth under a grey panel on top, black pointer knobs.
    "i_class_a30": "shell=#5c6b3a cloth=#2c2a26 weave=fine thread=#9a9484 panel=#c0c4c8 controls=top "
                   "piping=#e0dccc colour=#e0dccc knobstyle=chicken knobcap=#202020 pointer=#e0dccc",
    # A light grey covering, a slate blue sparkle cloth, a black panel with a red pilot light.
    "princetone": "shell=#c9c6bf cloth=#3d4a5c weave=sparkle thread=#c8d4e4 panel=#1e1e1e piping=#2a2a2a "
                  "colour=#7fa8e0 jewel=#d93a3a knobcap=#d8d8d8 pointer=#1e1e1e",
    # A teal covering, a grey-green cloth with light stripes, a steel panel, metal corners.
    "starlift": "shell=#0f4a48 cloth=#5e7a78 weave=stripes thread=#b8d4d0 panel=#b8bcc0 piping=#b8bcc0 corners=yes "
                "colour=#cfe4e2 knobcap=#101010 pointer=#e0e0e0",
    # A plum covering, an ochre cloth with cream stripes under a gold panel on top, black pointer knobs.
    "talvero": "shell=#4a2a4a cloth=#8a6a3a weave=stripes thread=#d8c8a0 panel=#d4b060 controls=top piping=#d4b060 "
               "colour=#e8c870 knobstyle=chicken knobcap=#1a1a1a pointer=#e8d8a8",
}

# How tools/artgen draws each head, so that no two look alike on their cabinets: the same
# options as AMP_LOOKS (a head always prints its name), and knobs= the number of its knobs.
HEAD_LOOKS = {
    # Black covering, a grey cloth over a grey panel, white pointer knobs in a short row.
    "hiwire": "shell=#15171a cloth=#4b4e52 weave=fine thread=#9a9ea4 panel=#8d949c piping=#dfe3e8 colour=#f0f0f0 "
              "knobstyle=chicken knobcap=#111111 pointer=#f0f0f0 jewel=#e8e8e8 knobs=4",
    # Black covering, a tan basket weave under a gold panel on top.
    "plexi_100": "shell=#181818 cloth=#6a5a44 weave=basket thread=#cdb894 panel=#d6b04a controls=top piping=#efe9da "
                 "colour=#e8cc72 knobcap=#1a1a1a pointer=#e8e0c8",
    # Lacquered tweed, a light cloth over a pale gold panel, cream pointer knobs.
    "plexi_45": "shell=#d2b984 covering=tweed cloth=#8a7a5c weave=fine thread=#d8cca8 panel=#c9b27c piping=#5b3a26 "
                "colour=#f2e6c4 knobstyle=chicken knobcap=#efe6d2 pointer=#1c1c1c knobs=4",
    # Black covering, a black cloth over a gold panel.
    "brit_800": "shell=#121212 cloth=#262626 weave=fine thread=#6a6a6a panel=#c9a445 piping=#e9e4d6 colour=#e9e4d6 "
                "knobcap=#1a1a1a pointer=#e9e4d6",
    # An oxblood covering, a brown basket weave under a gold panel on top.
    "1987x_50": "shell=#4a1b1e cloth=#3c342c weave=basket thread=#9b8a70 panel=#d9b85a controls=top piping=#efe9da "
                "colour=#e2c46a knobcap=#2a1a14 pointer=#efe9da knobs=5",
    # Black covering and cloth over a black panel, gold piping and knob caps.
    "brit_2000": "shell=#121212 cloth=#1f1f1f weave=fine thread=#505050 panel=#1b1b1b piping=#c9a445 colour=#d6b04a "
                 "knobcap=#c9a445 pointer=#1b1b1b",
    # Black covering, a charcoal cloth under a chrome panel on top, metal corners.
    "slo_100": "shell=#161616 cloth=#2e3034 weave=fine thread=#8a8e94 panel=#dfe3e7 controls=top piping=#c0c4c8 "
               "colour=#dfe3e7 corners=yes knobcap=#151515 pointer=#f0f0f0 knobs=5",
    # Black covering, a salt-and-pepper basket weave over a black panel with white pointer knobs.
    "fireman": "shell=#0f0f0f cloth=#7c7466 weave=basket thread=#d2cab8 panel=#121212 piping=#e0e0e0 colour=#e0e0e0 "
               "knobstyle=chicken knobcap=#e0e0e0 pointer=#121212",
    # A slate blue covering, a striped blue-grey cloth under a steel-blue panel on top.
    "i_fireman": "shell=#202a36 cloth=#39424e weave=stripes thread=#8a96a6 panel=#9aa4b0 controls=top piping=#c8d0da "
                 "colour=#d8e0ea jewel=#3d7bd9",
    # Black covering, a silver diamond lattice over a black panel, metal corners.
    "dual_rect": "shell=#141414 cloth=#7e8388 weave=diamond thread=#e0e4e8 panel=#161616 piping=#9aa0a6 "
                 "colour=#c8ccd0 corners=yes knobcap=#c8ccd0 pointer=#141414",
    # Black covering and cloth over a steel panel with eight knobs, blue letters and light.
    "die_vh4": "shell=#0d0d0d cloth=#1c1c1c weave=stripes thread=#3c3c3c panel=#b9bec4 colour=#5fa8e0 corners=yes "
               "knobcap=#0d0d0d jewel=#3d7bd9 knobs=8",
    # Black covering, a red cloth under a black panel on top, silver knobs.
    "uber": "shell=#1a1a1a cloth=#7a1c1c weave=fine thread=#c84040 panel=#1a1a1a controls=top piping=#8a8a8a "
            "colour=#ff6a5a knobcap=#d0d0d0 pointer=#1a1a1a",
    # A bottle-green covering, a wheat cloth under a black panel on top, a green light.
    "budda": "shell=#1e3b2c cloth=#c8b88a weave=fine thread=#7a6a48 panel=#2a2a2a controls=top piping=#e8dcc0 "
             "colour=#e8d8a8 knobcap=#e8dcc0 pointer=#2a2a2a jewel=#3fae5a",
    # A hardwood cabinet with a cane front over a black panel, an amber light.
    "dglass": "shell=#6f4326 covering=wood cloth=#d8cca8 weave=cane thread=#3a2a1c panel=#1e1e1e piping=#3a2a1c "
              "colour=#e8d8a8 knobstyle=chicken knobcap=#e6dcc6 pointer=#1c1c1c jewel=#d9a03a",
    # A plum covering, a dark sparkle cloth under a steel panel on top, a violet light.
    "mld": "shell=#3a2446 cloth=#1e1e24 weave=sparkle thread=#9a90c0 panel=#c0c4c8 controls=top piping=#b8a8e8 "
           "colour=#b8a8e8 jewel=#9a5ad9",
    # A bass head: black covering and cloth over a graphite panel with eight knobs, blue trim.
    "agl": "shell=#1a1a1a cloth=#101010 weave=fine thread=#404040 panel=#3a3f45 piping=#5b86c4 colour=#8ab4e8 "
           "knobcap=#b8bcc0 pointer=#101010 jewel=#3d7bd9 knobs=8",
    # A powder blue covering, a light basket weave under a cream panel on top.
    "velmira_air": "shell=#7fa0b4 cloth=#e2dccd weave=basket thread=#9a9484 panel=#f0ece2 controls=top piping=#f0ece2 "
                   "colour=#e8eef4 knobcap=#2a2a2a pointer=#f0ece2 jewel=#3fae5a",
}

CABINETS = {
    # KR58 family
    "JZ120": cab("Cab_JZ120", "jazz_clean"),
    "DR112": cab("Cab_DR112", "deluxe_rvb"),
    "BS410": cab("Cab_BS410", "bassmate"),
    "A212": cab("Cab_A212", "class_a30"),
    "TR212": cab("Cab_TR212", "twin_rvb"),
    "1960": cab("Cab_1960"),
    "GB412": cab("Marshall_Plexi_100"),
    "V412": cab("Cab_V412"),
    "SWAMP THANG": cab("Cab_Swamp_Thang"),
    "CANNABIS REX 12": cab("Cab_Cannabis_Rex_12"),
    "LEGEND 1058": cab("Cab_Legend_1058"),
    "CV-75": cab("Cab_CV_75"),
    "AGL DB810": cab("DB810", **BASS_810),
    "AMP SV810": cab("SV810", **BASS_810),
    "AMP SV410": cab("SV410", **BASS_410),
    "AMP SV212": cab("SV212", **BASS_410),
    "MKB 410": cab("MKB410", **BASS_410),
    "TRC 410": cab("TRC410", **BASS_410),
    "EDEN 410": cab("Eden410", **BASS_410),
    "BASSGUY 410": cab("Cab_Bassguy_410", "bassguy", show_mic=0),
    "M-D45": cab("Guitar_M_D45", **ACOUSTIC),
    "G-HBIRD": cab("Guitar_G_Hbird", **ACOUSTIC),
    "G-J15": cab("Guitar_G_J15", **ACOUSTIC),
    # KR916 family and TVB-550
    "JAZZ 212": cab("Cab_Jazz_212", "jazz_clean"),
    "BLACK 112": cab("Cab_Black_112", "deluxe_rvb"),
    "TWEED 410": cab("Cab_Tweed_410", "bassmate"),
    "TWEED 112": cab("Cab_Tweed_112", "tweedy"),
    "TWIN 212": cab("Cab_Twin_212", "twin_rvb"),
    "CUSTOM 412": cab("Cab_Custom_412"),
    "CALI 112": cab("Cab_Cali_112", "cali_crunch"),
    "BLUE 112": cab("Cab_Blue_112", "class_a15"),
    "BLUE 212": cab("Cab_Blue_212", "class_a30"),
    "GREEN 412": cab("Cab_Green_412"),
    "G12L 412": cab("Cab_G12L_412"),
    "T75 412": cab("Cab_T75_412"),
    "V30 412": cab("Cab_V30_412"),
    "SLO 412": cab("Cab_Slo_412"),
    "HBE 412": cab("Cab_HBE_412"),
    "RECT 412": cab("Cab_Rect_412"),
    "BOTM 412": cab("Cab_Botm_412"),
    "VIBRO 212": cab("Cab_Vibro_212", "vib_king"),
    "EVL 112": cab("Cab_EVL_112", "mr_z_38"),
    "BUTQ 212": cab("Cab_Butq_212"),
    "SUPER 212": cab("Cab_Super_212", "super_rvb"),
    "BRIT 212": cab("Cab_Brit_212", "brit_blues"),
    "DC 212": cab("Cab_DC_212", "match_d30"),
    "G12M 412": cab("Cab_G12M_412"),
    "UBER 412": cab("Cab_Uber_412"),
    "T814": cab("Guitar_T814", **ACOUSTIC),
    "M OM28": cab("Guitar_M_OM28", **ACOUSTIC),
    "DB 810": cab("DB810", **BASS_810_FULL_HEAD),
    "SV 810": cab("SV810", **BASS_810_FULL_HEAD),
}

# Cabinets a model draws apart from the table above (model prefix -> cabinet -> entry). The
# TVB-550 pairs cabinet n with amplifier n: its 19 is a cabinet BUDDA's head stands on, its 20
# the box of the MR.Z 38 combo.
MODEL_CABINETS = {
    "KR580": {
        "EVL 112": cab("Cab_EVL_112"),
        "BUTQ 212": cab("Cab_Butq_212", "mr_z_38"),
    },
}

# Cabinets named without a number. The user cabinet prints no name of its own (caption "-"):
# the editor writes the response's name on a blank plate of it.
SPECIAL_CABINETS = {
    "USER": dict(image="_Amp_Custom_png", head_y=-65, show_mic=0, caption="-"),
    "COLLECTION": dict(image="_Amp_Collection_png", head_y=-65, show_mic=0),
    "CT Britv 30": dict(image="_Amp_CT_Britv30_png", head_y=-65, show_mic=1),
    "CT Bogv 30": dict(image="_Amp_CT_Bogv30_png", head_y=-65, show_mic=1),
}

MIC_IMAGES = {
    "DYN421": "_Mic_DYN421_png", "S57": "_Mic_SM57_png", "SM57": "_Mic_SM57_png", "DYNAMIC SM57": "_Mic_SM57_png",
    "U87": "_Mic_U87_png", "COND U87": "_Mic_U87_png", "R122": "_Mic_R122_png", "R121": "_Mic_R121_png",
    "C414": "_Mic_C414_png", "COND C414": "_Mic_C414_png", "C3000": "_Mic_C3000_png", "B52": "_Mic_B52_png",
    "E906": "_Mic_E906_png", "DYNAMIC E906": "_Mic_E906_png",
}
# How each microphone picture draws its microphone (tools/artgen's mic looks), so that each
# model of the list shows its own: dynamic, ribbon and condenser families, and within them
# the head and finish.
MIC_LOOKS = {
    "_Mic_SM57_png": "look=dynamic",
    "_Mic_B52_png": "look=bulb",
    "_Mic_DYN421_png": "look=slotted",
    "_Mic_E906_png": "look=flat colour=#8a8f94",
    "_Mic_R121_png": "look=ribbon",
    "_Mic_R122_png": "look=ribbon colour=#4a4d52",
    "_Mic_U87_png": "look=condenser",
    "_Mic_C414_png": "look=square colour=#7b8086",
    "_Mic_C3000_png": "look=wide colour=#5d6670",
}
