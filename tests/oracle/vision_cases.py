#!/usr/bin/python3
# Prints the table of vision_test.cpp: colours through each colour-vision
# model, worked out with colorspacious (Debian python3-colorspacious), whose
# "sRGB1+CVD" space holds the same published matrices and interpolates them
# the same way. colorspacious does not clip; the clip to 0..1 and the
# rounding to the nearest byte are done here. Mono is the luminance blend in
# linear light, through colorspacious's own sRGB curves.
#   tests/oracle/vision_cases.py > /tmp/rows.txt
import math

import numpy as np
from colorspacious import cspace_convert
from colorspacious.basics import C_linear, C_srgb

COLOURS = [
    (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
    (255, 0, 255), (255, 255, 255), (0, 0, 0), (128, 128, 128), (200, 30, 40),
    (30, 160, 60), (250, 130, 20), (10, 20, 200), (1, 2, 3), (90, 200, 250),
]
KINDS = {"Protan": "protanomaly", "Deutan": "deuteranomaly", "Tritan": "tritanomaly"}
SEVERITIES = [33, 64, 95, 100]


def to_byte(unit):
    return int(math.floor(min(1.0, max(0.0, unit)) * 255.0 + 0.5))


def seen(kind, severity, rgb):
    unit = np.array(rgb, dtype=float) / 255.0
    if kind == "Mono":
        lin = C_linear(unit)
        s = severity / 100.0
        y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
        out = C_srgb(np.clip((1 - s) * lin + s * y, 0.0, 1.0))
    else:
        space = {"name": "sRGB1+CVD", "cvd_type": KINDS[kind], "severity": severity}
        out = cspace_convert(unit, space, "sRGB1")
    return tuple(to_byte(v) for v in out)


for kind in list(KINDS) + ["Mono"]:
    for severity in SEVERITIES:
        for rgb in COLOURS:
            r, g, b = seen(kind, severity, rgb)
            print("    {VisionKind::%s, %d, {%d, %d, %d}, {%d, %d, %d}}," % ((kind, severity) + rgb + (r, g, b)))
