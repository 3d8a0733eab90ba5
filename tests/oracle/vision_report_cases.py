#!/usr/bin/python3
# Prints the expected "vision" objects of render_report_test.cpp's hand-made
# picture, worked out with colorspacious (the colours as each kind sees them,
# clipped and rounded to bytes) and scikit-image (rgb2lab, deltaE_ciede2000),
# both Debian packages (python3-colorspacious, python3-skimage).
#   tests/oracle/vision_report_cases.py
import math

import numpy as np
from colorspacious import cspace_convert
from skimage.color import deltaE_ciede2000, rgb2lab

# (red, green, blue), pixels: 400 in all.
PICTURE = [((110, 125, 40), 160), ((200, 70, 50), 100), ((0, 0, 0), 79), ((255, 255, 255), 40),
           ((250, 130, 20), 16), ((60, 80, 200), 2), ((120, 70, 160), 2), ((1, 2, 3), 1)]
KINDS = [("protan", "protanomaly"), ("deutan", "deuteranomaly"), ("tritan", "tritanomaly")]
CASES = [(100, 10, 5, 0.5), (64, 20, 25, 1)]  # severity, distinct, confused, min area


def seen(rgb, cvd, severity):
    space = {"name": "sRGB1+CVD", "cvd_type": cvd, "severity": severity}
    out = cspace_convert(np.array(rgb, dtype=float) / 255.0, space, "sRGB1")
    return tuple(int(math.floor(min(1.0, max(0.0, v)) * 255.0 + 0.5)) for v in out)


def lab(rgb):
    return rgb2lab(np.array([[rgb]], dtype=np.uint8))[0, 0]


def hexrgb(rgb):
    return "#%02X%02X%02X" % rgb


def short(x):
    return repr(float(x)).rstrip("0").rstrip(".") if "." in repr(float(x)) else repr(x)


total = sum(n for _, n in PICTURE)
for severity, distinct, confused, min_area in CASES:
    main = [(rgb, n) for rgb, n in PICTURE if 100.0 * n >= min_area * total]
    main.sort(key=lambda c: (-c[1], c[0][0] + 256 * c[0][1] + 65536 * c[0][2]))
    main = main[:32]
    lines = ['{"severity": %d, "distinct_de": %s, "confused_de": %s, "min_area_percent": %s,'
             % (severity, short(distinct), short(confused), short(min_area)), ' "colours": [']
    colours = []
    for rgb, n in main:
        s = ", ".join('"%s": "%s"' % (name, hexrgb(seen(rgb, cvd, severity))) for name, cvd in KINDS)
        colours.append('   {"rgb": "%s", "percent": %.3f, "seen": {%s}}' % (hexrgb(rgb), 100.0 * n / total, s))
    confusions = []
    for i in range(len(main)):
        for j in range(i + 1, len(main)):
            a, b = main[i][0], main[j][0]
            d0 = float(deltaE_ciede2000(lab(a), lab(b)))
            if d0 < distinct:
                continue
            for name, cvd in KINDS:
                d1 = float(deltaE_ciede2000(lab(seen(a, cvd, severity)), lab(seen(b, cvd, severity))))
                if d1 < confused:
                    confusions.append((d1, name, a, b, d0))
    confusions.sort(key=lambda c: c[0])
    text = "\n".join(lines) + "\n" + ",\n".join(colours) + "],\n" + ' "confusions": ['
    text += ",\n".join(('\n' if k == 0 else '') + '   {"vision": "%s", "a": "%s", "b": "%s", "delta_e": %.2f, "delta_e_seen": %.2f}'
                       % (name, hexrgb(a), hexrgb(b), d0, d1) for k, (d1, name, a, b, d0) in enumerate(confusions))
    text += "]}"
    print("// severity %d, distinct %s, confused %s, min area %s" % (severity, distinct, confused, min_area))
    print(text)
    for d1, name, a, b, d0 in confusions:
        print("#   %s %s %s %.6f %.6f" % (name, hexrgb(a), hexrgb(b), d0, d1))
