"""Effect-model name lists of every model, as the program's catalogue holds them.

Each model lists its modules' names in the catalogue's order; entry 0 of every list but
the microphones is "BYPASS". The TVB-550 amplifier and cabinet lists are given as
(device number, name) pairs because the device numbers them with gaps.

Module numbers: 0 WAH, 1 CMP, 2 EFX, 3 AMP, 4 EQ, 5 NR, 6 MOD, 7 DLY, 8 RVB, 9 IR,
10 SR (KR58 family) or patch level (the others), 11 patch level (KR58 family).
"""

WAH, CMP, EFX, AMP, EQ, NR, MOD, DLY, RVB, IR = range(10)

KR58_WAH = ["BYPASS", "1. CLYDE", "2. CRY BB", "3. V847", "4. HORSE WAH", "5. OCTAVE-SHIFT"]
KR58_CMP = ["BYPASS", "1. ROSE COMP", "2. K COMP", "3. STUDIO COMP"]
KR58_EFX = ["BYPASS", "1. DISTORTION+", "2. RC BOOST", "3. AC BOOST", "4. DIST ONE", "5. T SCREAM",
            "6. BLUES DRV", "7. MORNING DRV", "8. EAT DIST", "9. RED DIRT", "10. CRUNCH", "11. MUFF FUZZ",
            "12. KATANA", "13. DORVALE", "14. RED FUZZ", "15. TOUCH WAH", "16. FULL-OD HP", "17. BRAVONE OD",
            "18. NOB PDR", "19. RIV BLUEFLOG", "20. TURBO OD"]
KR58_EFX2 = ["BYPASS", "1. DISTORTION+", "2. RC BOOST", "3. AC BOOST", "4. DIST ONE", "5. T SCREAM",
             "6. BLUES DRV", "7. MORNING DRV", "8. EAT DIST", "9. RED DIRT", "10. CRUNCH", "11. MUFF FUZZ",
             "12. KATANA", "13. DORVALE", "14. RED FUZZ", "15. FULL-OD HP", "16. BRAVONE OD", "17. NOB PDR",
             "18. RIV BLUEFLOG", "19. TURBO OD"]
KR58_AMP = ["BYPASS", "1. JAZZ CLEAN", "2. DELXUE RVB", "3. BASSMATE", "4. TWEEDY", "5. TWIN RVB", "6. HIWIRE",
            "7. CALI CRUNCH", "8. CLASS A15", "9. CLASS A30", "10. PLEXI 100", "11. PLEXI 45", "12. BRIT 800",
            "13. 1987 X 50", "14. SLO 100", "15. FIREMAN HBE", "16. DUAL RECT", "17. DIE VH4", "18. VIB KING",
            "19. BUDDA", "20. MR.Z 38", "21. SUPER RVB", "22. BRIT BLUES", "23. MATCH", "24. BRIT 2000",
            "25. UBER", "26. AGL", "27. BASSGUY", "28. MLD", "29. VELMIRA AIR", "30. TALVERO", "31. DGLASS",
            "32. STARLIFT", "33. VIVO", "34. PRINCETONE", "35. L STAR", "36. DELUXE RVB", "37. CLASS A30",
            "38. FIREMAN HBE"]
KR58MK2_AMP = KR58_AMP + ["39. PV 5150", "40. MB T-RECT MODERN", "41. ORA ROCK LEAD", "42. RIV KNUCKLE",
                          "43. XTC BLUE", "44. XTC RED"]
KR58_CAB = ["BYPASS", "1. JZ120", "2. DR112", "3. BS410", "4. A212", "5. TR212", "6. 1960", "7. GB412", "8. V412",
            "9. SWAMP THANG", "10. CANNABIS REX 12", "11. LEGEND 1058", "12. CV-75", "13. AGL DB810",
            "14. AMP SV810", "15. AMP SV410", "16. AMP SV212", "17. MKB 410", "18. TRC 410", "19. EDEN 410",
            "20. BASSGUY 410", "21. M-D45", "22. G-HBIRD", "23. G-J15", "USER", "COLLECTION"]
KR58_MIC = ["1. DYN421", "2. S57", "3. U87", "4. R122", "5. R121", "6. C414", "7. C3000", "8. B52"]
KR58_EQ = ["BYPASS", "1. 6-BAND EQ", "2. ALIGN EQ", "3. 10-BAND EQ", "4. PARA EQ"]
KR58_NR = ["BYPASS", "1. NOISE GATE"]
KR58_MOD = ["BYPASS", "1. CE-1", "2. CE-2", "3. ST.CHORUS", "4. VIBRATOR", "5. DETUNE", "6. FLANGER", "7. PHASE 90",
            "8. PHASE 100", "9. S.C.F", "10. U-VIBE", "11. TREMOLO", "12. ROTARY SPEAKER", "13. HARMONIST",
            "14. SCH-1", "15. SUOCTAVE"]
KR58_DLY = ["BYPASS", "1. ANALOG DELAY", "2. DIGITAL DELAY", "3. MODULATION", "4. TAPE ECHO", "5. REVERSE",
            "6. PAN DELAY", "7. PARVELO", "8. PHI DELAY"]
KR58_DLY2 = ["BYPASS", "1. ANALOG DELAY", "2. DIGITAL DELAY", "3. MODULATION", "4. TAPE ECHO", "5. REVERSE",
             "6. PAN DELAY", "7. PHI DELAY"]
KR58_RVB = ["BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING", "5. SHIMMER", "6. DAMP"]
KR58_SR = ["BYPASS", "1. SEND/RETURN"]
VOL = ["BYPASS", "1. PATCH LEVEL"]

KR916_CMP = ["BYPASS", "1. RED COMP", "2. ROSE COMP", "3. STUDIO COMP"]
KR916_EFX = ["BYPASS", "1. DIST+", "2. RC BST", "3. AC BST", "4. DIST UNO", "5. T SCREAMER", "6. BLUES DRIVE",
             "7. MORNING DRIVE", "8. MODERN DIST", "9. RED DIST", "10. CRUNCH", "11. MUF DIST", "12. KATANA",
             "13. DORVALE", "14. RED FUZZ", "15. TOUCH WAH", "16. FULL-OD HP", "17. BRAVONE OD", "18. NOB PDR",
             "19. RIV BLUEFLOG", "20. TURBO OD"]
KR916_EFX2 = ["BYPASS", "1. DIST+", "2. RC BST", "3. AC BST", "4. DIST UNO", "5. T SCREAMER", "6. BLUES DRIVE",
              "7. MORNING DRIVE", "8. MODERN DIST", "9. RED DIST", "10. CRUNCH", "11. MUF DIST", "12. KATANA",
              "13. DORVALE", "14. RED FUZZ", "15. FULL-OD HP", "16. BRAVONE OD", "17. NOB PDR",
              "18. RIV BLUEFLOG", "19. TURBO OD"]
KR916_AMP = ["BYPASS", "1. JAZZ CLEAN", "2. DELUXE RVB", "3. BASS MATE", "4. TWEEDY", "5. TWIN RVB", "6. HIWIRE",
             "7. CALI CRUNCH", "8. CLASS A15", "9. CLASS A30", "10. PLEXI 100", "11. PLEXI 45", "12. BRIT 800",
             "13. 1987X 50W", "14. SLO 100", "15. FIREMAN HBE", "16. DUAL RECT", "17. DIE VH4", "18. VIB KING",
             "19. BUDDA", "20. MR.Z 38", "21. SUPER RVB", "22. BRIT BLUES", "23. MATCH D30", "24. BRIT 2000",
             "25. UBER HIGAIN", "26. MLD", "27. TALVERO", "28. VIVO", "29. L STAR", "30. I DELUXE RVB",
             "31. I CLASS A30", "32. I FIREMAN"]
KR916_CAB = ["BYPASS", "1. JAZZ 212", "2. BLACK 112", "3. TWEED 410", "4. TWEED 112", "5. TWIN 212",
             "6. CUSTOM 412", "7. CALI 112", "8. BLUE 112", "9. BLUE 212", "10. GREEN 412", "11. G12L 412",
             "12. T75 412", "13. V30 412", "14. SLO 412", "15. HBE 412", "16. RECT 412", "17. BOTM 412",
             "18. VIBRO 212", "19. EVL 112", "20. BUTQ 212", "21. SUPER 212", "22. BRIT 212", "23. DC 212",
             "24. G12M 412", "25. UBER 412", "26. AGL DB810", "27. AMP SV212", "28. AMP SV410", "29. AMP SV810",
             "30. BASSGUY 410", "31. EDEN 410", "32. MKB 410", "33. TRC 410", "34. G-HBIRD", "35. G-J15",
             "36. M-D45", "USER", "COLLECTION"]
KR916_MIC = ["1. C414", "2. E906", "3. U87", "4. SM57"]
KR916_EQ = ["BYPASS", "1. 6-EQ", "2. 10-EQ"]
KR916_NR = ["BYPASS", "1. NR"]
KR916_MOD = ["BYPASS", "1. CE-1", "2. CLASSIC CHORUS", "3. ST.CHORUS", "4. VIBRATO", "5. DETUNE", "6. FLANGE",
             "7. PH 90", "8. PHASE 100", "9. CHORUS+", "10. U-VIBE", "11. TREM", "12. RTY SPK", "13. HARMONY",
             "14. SCH-1"]
KR916_DLY = ["BYPASS", "1. ANALOG DELAY", "2. DIGI DELAY", "3. MODULATE", "4. TAPE ECHO", "5. REVERSE", "6. PAN",
             "7. PHI DELAY"]

KR580MK2_CMP = ["BYPASS", "1. RED COMP", "2. ROSE COMP"]
KR580MK2_EFX = ["BYPASS", "1. DIST+", "2. RC BST", "3. AC BST", "4. DIST UNO", "5. T SCREAMER", "6. BLUES DRIVE",
                "7. MORNING DRIVE", "8. MODERN DIST", "9. RED DIST", "10. CRUNCH", "11. MUF DIST", "12. KATANA",
                "13. RED FUZZ", "14. TOUCH WAH"]
KR580MK2_EFX2 = KR580MK2_EFX[:-1]
KR580MK2_AMP = ["BYPASS", "1. JAZZ CLEAN", "2. DELUXE RVB", "3. BASS MATE", "4. TWEEDY", "5. TWIN RVB",
                "6. HIWIRE", "7. CALI CRUNCH", "8. CLASS A15", "9. CLASS A30", "10. PLEXI 100", "11. PLEXI 45",
                "12. BRIT 800", "13. 1987X 50W", "14. SLO 100", "15. FIREMAN HBE", "16. DUAL RECT",
                "17. DIE VH4", "18. VIB KING", "19. BUDDA", "20. MR.Z 38", "21. SUPER RVB", "22. BRIT BLUES",
                "23. MATCH D30", "24. BRIT 2000", "25. UBER HIGAIN", "26. MLD", "27. TALVERO",
                "28. I DELUXE RVB", "29. I CLASS A30", "30. I FIREMAN"]
KR580MK2_MOD2 = ["BYPASS", "1. CE-1", "2. CLASSIC CHORUS", "3. ST.CHORUS", "4. VIBRATO", "5. DETUNE", "6. FLANGE",
                 "7. PH 90", "8. PHASE 100", "9. CHORUS+", "10. U-VIBE", "11. TREM", "12. HARMONY", "13. SCH-1"]
KR580MK2_RVB = ["BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING", "5. SHIMMER"]

KR212_AMP = KR580MK2_AMP[:26]
KR212_CAB = KR916_CAB[:26] + ["USER", "COLLECTION"]

TVB_CMP = ["BYPASS", "1. RED COMP"]
TVB_EFX = ["BYPASS", "1. DIST+", "2. RC BST", "3. AC BST", "4. DIST UNO", "5. T SCREAMER", "6. BLUES DRIVE",
           "7. MORNING DRIVE", "8. MODERN DIST", "9. RED DIST", "10. CRUNCH", "11. MUF DIST", "12. PITCH BENDER"]
TVB_AMP = [(0, "BYPASS"), (1, "1. JAZZ CLEAN"), (2, "2. DELUXE RVB"), (3, "3. BASS MATE"), (4, "4. TWEEDY"),
           (5, "5. TWIN RVB"), (6, "6. HIWIRE"), (7, "7. CALI CRUNCH"), (8, "8. CLASS A15"), (9, "9. CLASS A30"),
           (10, "10. PLEXI 100W"), (11, "11. PLEXI 45"), (12, "12. BRIT 800"), (13, "13. 1987X 50W"),
           (14, "14. SLO 100"), (15, "15. FIREMAN HBE"), (16, "16. DUAL RECT"), (17, "17. DIE VH4"),
           (18, "18. VIB KING"), (19, "19. BUDDA"), (20, "20. MR.Z 38"), (21, "21. SUPER RVB"),
           (22, "22. BRIT BLUES"), (23, "23. MATCH D30"), (24, "24. BRIT 2000"), (25, "25. UBER HIGAIN"),
           (40, "26. TALVERO"), (60, "27. MLD")]
TVB_CAB = [(i, name) for i, name in enumerate(KR916_CAB[:26])] + [
    (40, "26. T814"), (41, "27. M OM28"), (60, "28. TRC 410"), (61, "29. DB 810"), (62, "30. SV 810"), (100, "USER")]
TVB_MIC = ["1. DYNAMIC E906", "2. DYNAMIC SM57", "3. COND U87", "4. COND C414"]
TVB_EQ = ["BYPASS", "1. 6-BAND EQ"]
TVB_MOD = KR916_MOD[:14]
TVB_DLY = KR916_DLY[:7]
TVB_RVB = ["BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING"]
# The names the TVB-550 gives the user cabinet while a custom-cabinet preset is current.
TVB_CUSTOM_CABINETS = ["CT Britv 30", "CT Bogv 30"]


def numbered(pairs):
    """The names of a (device number, name) list."""
    return [name for _, name in pairs]


# Per model: file prefix, device type, flavour and the module lists. "lists" holds
# (module, names, host module) rows: the host is the block that shows the list, which
# differs from the module for the lists a swapped block shows (a CMP block holding a
# drive effect has only the CMP module's parameters). The microphone: mic_edge_first when
# its position 0 is the speaker's edge (else the speaker's centre), the cabinet types 1 ..
# mic_cabinet_end - 1 that show it, and the cabinet type whose microphone places lie 60
# pixels further right (None: none).
MODELS = [
    dict(prefix="KR580", device=2, family="tvb", amp_cab_suffix="AmpCabinetDisplayConfig",
         lists=[(CMP, TVB_CMP, CMP), (EFX, TVB_EFX, EFX), (AMP, numbered(TVB_AMP), AMP), (EQ, TVB_EQ, EQ),
                (NR, KR916_NR, NR), (MOD, TVB_MOD, MOD), (DLY, TVB_DLY, DLY), (RVB, TVB_RVB, RVB)],
         amps=numbered(TVB_AMP), amp_numbers=dict((n, i) for i, n in TVB_AMP),
         cab_numbers=dict((n, i) for i, n in TVB_CAB),
         cabs=numbered(TVB_CAB) + TVB_CUSTOM_CABINETS, mics=TVB_MIC, mic_edge_first=True, mic_cabinet_end=26,
         mic_shifted_cabinet=None,
         patch_level_module=None, send_return_module=None, has_nam=False, tubes=False),
    dict(prefix="KR58", device=1, family="kr58", amp_cab_suffix="AmpCabinetDisplayConfig",
         lists=[(WAH, KR58_WAH, WAH), (CMP, KR58_CMP, CMP), (EFX, KR58_EFX, EFX), (AMP, KR58_AMP, AMP),
                (EQ, KR58_EQ, EQ), (NR, KR58_NR, NR), (MOD, KR58_MOD, MOD), (DLY, KR58_DLY, DLY),
                (RVB, KR58_RVB, RVB), (EFX, KR58_EFX2, CMP), (DLY, KR58_DLY2, RVB), (10, KR58_SR, 10),
                (11, VOL, 11)],
         amps=KR58_AMP, cabs=KR58_CAB, mics=KR58_MIC, mic_edge_first=False, mic_cabinet_end=9,
         mic_shifted_cabinet=2,
         patch_level_module=11, send_return_module=10, has_nam=True, tubes=True),
    dict(prefix="KR58MK2", device=7, family="kr58", amp_cab_suffix="AmpCabinetConfig",
         lists=[(WAH, KR58_WAH, WAH), (CMP, KR58_CMP, CMP), (EFX, KR58_EFX, EFX), (AMP, KR58MK2_AMP, AMP),
                (EQ, KR58_EQ, EQ), (NR, KR58_NR, NR), (MOD, KR58_MOD, MOD), (DLY, KR58_DLY, DLY),
                (RVB, KR58_RVB, RVB), (EFX, KR58_EFX2, CMP), (DLY, KR58_DLY2, RVB), (10, KR58_SR, 10),
                (11, VOL, 11)],
         # The amplifier pictures hold the KR58 amplifiers only; the later amplifiers have
         # parameter editors but no picture entry, so the view shows their cabinet alone.
         amps=KR58MK2_AMP, amp_pictures=KR58_AMP, cabs=KR58_CAB, mics=KR58_MIC, mic_edge_first=False,
         mic_cabinet_end=9, mic_shifted_cabinet=2,
         patch_level_module=11, send_return_module=10, has_nam=True, tubes=True),
    dict(prefix="KR916", device=3, family="kr916", amp_cab_suffix="AmpCabinetDisplayConfig",
         lists=[(CMP, KR916_CMP, CMP), (EFX, KR916_EFX, EFX), (AMP, KR916_AMP, AMP), (EQ, KR916_EQ, EQ),
                (NR, KR916_NR, NR), (MOD, KR916_MOD, MOD), (DLY, KR916_DLY, DLY), (RVB, KR58_RVB, RVB),
                (EFX, KR916_EFX2, CMP), (EFX, KR916_EFX, MOD), (MOD, KR916_MOD, EFX), (DLY, KR916_DLY, RVB),
                (10, VOL, 10)],
         amps=KR916_AMP, cabs=KR916_CAB, mics=KR916_MIC, mic_edge_first=True, mic_cabinet_end=26,
         mic_shifted_cabinet=2,
         patch_level_module=10, send_return_module=None, has_nam=True, tubes=False),
    dict(prefix="KR212", device=5, family="kr212", amp_cab_suffix="AmpCabinetDisplayConfig",
         lists=[(CMP, KR580MK2_CMP, CMP), (EFX, KR580MK2_EFX, EFX), (AMP, KR212_AMP, AMP), (EQ, KR916_EQ, EQ),
                (NR, KR916_NR, NR), (MOD, KR916_MOD, MOD), (DLY, KR916_DLY, DLY), (RVB, KR580MK2_RVB, RVB),
                (DLY, KR916_DLY, DLY), (10, VOL, 10)],
         amps=KR212_AMP, cabs=KR212_CAB, mics=KR916_MIC, mic_edge_first=True, mic_cabinet_end=26,
         mic_shifted_cabinet=2,
         patch_level_module=10, send_return_module=None, has_nam=False, tubes=False),
    dict(prefix="KR580MK2", device=6, family="kr580mk2", amp_cab_suffix="AmpCabinetConfig",
         lists=[(CMP, KR580MK2_CMP, CMP), (EFX, KR580MK2_EFX, EFX), (AMP, KR580MK2_AMP, AMP), (EQ, KR916_EQ, EQ),
                (NR, KR916_NR, NR), (MOD, KR916_MOD, MOD), (DLY, KR916_DLY, DLY), (RVB, KR580MK2_RVB, RVB),
                (EFX, KR580MK2_EFX2, CMP), (MOD, KR580MK2_MOD2, EFX), (DLY, KR916_DLY, RVB), (10, VOL, 10)],
         amps=KR580MK2_AMP, cabs=KR916_CAB, mics=KR916_MIC, mic_edge_first=True, mic_cabinet_end=26,
         mic_shifted_cabinet=2,
         patch_level_module=10, send_return_module=None, has_nam=True, tubes=False),
]

# Parameters each module has on the KR family (the controller table's blocks); the
# TVB-550 gives every module six parameter ids.
PARAMETER_COUNT = {WAH: 2, CMP: 4, EFX: 6, AMP: 8, EQ: 12, NR: 4, MOD: 6, DLY: 8, RVB: 4, IR: 6}
TVB_PARAMETERS_PER_MODULE = 6
TVB_FIRST_PARAMETER_ID = 11
TVB_PATCH_LEVEL_ID = 74


def tvb_parameter_id(module, index):
    """The TVB-550 parameter id of parameter index of module 1-8."""
    return TVB_FIRST_PARAMETER_ID + TVB_PARAMETERS_PER_MODULE * (module - 1) + index
