#!/usr/bin/env python3
"""Cut-choice buttons: one small pizza template with the cut lines of each pattern drawn exactly
where the cutting station cuts (centre lines, diagonals, and lines at half the radius).

usage: cuts.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE  # noqa: E402

C, R = 64, 56


def lines(pattern):
    h = R / 2.0
    v = lambda x: (C + x, C - R - 2, C + x, C + R + 2)
    hz = lambda y: (C - R - 2, C + y, C + R + 2, C + y)
    d = 0.7071 * (R + 2)
    return {
        1: [],
        2: [v(0)],
        3: [v(0), hz(0)],
        4: [v(0), hz(0), (C - d, C - d, C + d, C + d), (C - d, C + d, C + d, C - d)],
        5: [v(-h), v(0), v(h), hz(-h), hz(0), hz(h)],
    }[pattern]


def button(pattern):
    body = '<circle cx="%d" cy="%d" r="%d" fill="#E8F6FB" stroke="%s" stroke-width="3"/>' % (C, C, R + 4, OUTLINE)
    pizza = ('<circle cx="%d" cy="%d" r="%d" fill="#E7A957"/>' % (C, C, R - 4)
             + '<circle cx="%d" cy="%d" r="%d" fill="#D7362A"/>' % (C, C, R - 14)
             + '<circle cx="%d" cy="%d" r="%d" fill="#FFE9A8" fill-opacity="0.9"/>' % (C, C, R - 20))
    for x, y, r, col in [(48, 50, 6, "#B83A2E"), (80, 48, 6, "#B83A2E"), (58, 80, 6, "#B83A2E"), (84, 76, 5, "#B83A2E"),
                         (66, 62, 3.5, "#3F9E3C"), (44, 70, 3, "#3F9E3C"), (72, 40, 3, "#3F9E3C")]:
        pizza += '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (x, y, r, col)
    cuts = ""
    for x1, y1, x2, y2 in lines(pattern):
        cuts += '<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f"/>' % (x1, y1, x2, y2)
    mask = ('<mask id="cut" maskUnits="userSpaceOnUse" x="0" y="0" width="128" height="128">'
            '<rect width="128" height="128" fill="#FFFFFF"/><g stroke="#000000" stroke-width="4" stroke-linecap="round">%s</g></mask>' % cuts)
    body += '<g mask="url(#cut)">%s<circle cx="%d" cy="%d" r="%d" fill="none" stroke="%s" stroke-width="2.5"/></g>' % (pizza, C, C, R - 4, OUTLINE)
    body += '<circle cx="%d" cy="%d" r="%d" fill="none" stroke="#C07A35" stroke-width="1.5" stroke-opacity="0.6" mask="url(#cut)"/>' % (C, C, R - 10)
    return K.svg(128, 128, body, mask)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for p in range(1, 6):
        K.write(out, "btn%d.png" % p, button(p))


if __name__ == "__main__":
    main()
