#!/usr/bin/env python3
"""Wooden spoon template: "thia.png" empty, "thia2.png" the same drawing with sauce in the scoop.
The scoop sits at the left end, its pivot on the left edge at mid-height.

usage: spoons.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402

WOOD, WOOD_DK = "#E0AE72", "#B97A41"


def spoon(sauce):
    d_handle = "M92,36 L286,38 Q296,39 296,45 Q296,51 286,52 L92,54 Z"
    d_scoop = K.smooth_closed([(4, 45), (14, 14), (54, 4), (92, 18), (104, 45), (92, 72), (54, 86), (14, 76)], 0.9)
    body = K.toon('<path d="%s"/>' % d_handle, WOOD, 3, "toon")
    body += K.toon('<path d="%s"/>' % d_scoop, WOOD, 3, "toon")
    body += '<path d="%s" fill="%s"/>' % (K.smooth_closed([(14, 45), (22, 22), (54, 13), (84, 24), (92, 45), (84, 66), (54, 77), (22, 68)], 0.9), WOOD_DK)
    if sauce:
        body += K.toon('<path d="%s"/>' % K.smooth_closed([(16, 46), (24, 25), (54, 16), (82, 27), (90, 46), (80, 64), (54, 74), (24, 66)], 0.9), "#D7362A", 2, "toonS")
        body += K.gloss(40, 32, 5) + '<ellipse cx="62" cy="30" rx="12" ry="4" fill="#F2664C"/>'
    else:
        body += '<ellipse cx="46" cy="34" rx="18" ry="8" fill="%s" fill-opacity="0.6"/>' % WOOD
    body += '<path d="M120,42 L280,43" stroke="#FBE3B0" stroke-width="3" stroke-linecap="round"/>'
    body += '<path d="M150,49 L200,49 M230,48 L262,48" stroke="%s" stroke-width="1.5" stroke-linecap="round"/>' % WOOD_DK
    filters = K.toon_filter("toon", 6, 4, 1.5) + K.toon_filter("toonS", 5, 3, 1.2)
    return K.svg(300, 90, body, filters)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    K.write(out, "thia.png", spoon(False))
    K.write(out, "thia2.png", spoon(True))


if __name__ == "__main__":
    main()
