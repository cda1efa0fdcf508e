#!/usr/bin/env python3
"""Rating star animation: six 104x80 frames of one plump star with a sparkle travelling round it.
All frames share one registration (star centre at 52,44), and frame 6 leads back into frame 1.

usage: stars.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402

STAR, SHADE = "#FFD23F", "#E59A22"
CX, CY = 52, 44

# (star scale, sparkle x, y, sparkle size, sparkle opacity, glow ring)
FRAMES = [
    (1.00, 88, 16, 6, 1.0, 0),
    (1.02, 89, 14, 9, 1.0, 0),
    (1.00, 74, 8, 9, 1.0, 1),
    (1.05, 15, 14, 8, 1.0, 0),
    (1.02, 17, 16, 5, 0.6, 0),
    (1.00, 86, 17, 4, 0.8, 0),
]


def frame(scale, sx, sy, ss, so, glow):
    body = ""
    if glow:
        body += '<circle cx="%d" cy="%d" r="36" fill="none" stroke="#FFE88A" stroke-width="5" stroke-opacity="0.8" filter="url(#soft)"/>' % (CX, CY)
    star = K.star_d(0, 0, 31, 16, 5, -90, 0.35)
    body += '<g transform="translate(%d,%d) scale(%s)">' % (CX, CY, scale)
    body += K.toon('<path d="%s"/>' % star, STAR, 2, "toon")
    body += '<path d="%s" fill="#FFF3B8" fill-opacity="0.9"/>' % K.star_d(-4, -5, 9, 5, 5, -90, 0.4)
    body += K.gloss(-9, -10, 2.5) + "</g>"
    body += '<path d="%s" fill="#FFFFFF" fill-opacity="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>' % (
        K.star_d(sx, sy, ss, ss * 0.35, 4, -90), so, K.OUTLINE)
    return K.svg(104, 80, body, K.toon_filter("toon", 5, 3, 1.2) + K.blur_filter("soft", 2))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i, f in enumerate(FRAMES, 1):
        K.write(out, "star_%d.png" % i, frame(*f))


if __name__ == "__main__":
    main()
