#!/usr/bin/env python3
"""Instruction banners: cream ribbon, orange inner border, a pictogram at the left end and the
text in a bold rounded face, sized from the font's own metrics so it always fits.

usage: banners.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE  # noqa: E402

RIBBON = "#FFF4E0"
BORDER = "#FF8C3A"
TEXT = "#4A2C1A"


def p(d, fill, sw=2.5, extra=""):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round" %s/>' % (
        d, fill, OUTLINE, sw, extra)


# Pictograms in a 56 x 56 box centred on (0, 0).
def hand_up():
    """Pointing hand, index finger straight up on the thumb side, other fingers curled."""
    skin, line = "#FFD8B8", K.shade("#FFD8B8", 0.35)
    return ('<circle cx="5" cy="-2" r="5" fill="%s" stroke="%s" stroke-width="2.5"/>' % (skin, OUTLINE)
            + '<circle cx="13" cy="0" r="5" fill="%s" stroke="%s" stroke-width="2.5"/>' % (skin, OUTLINE)
            + p("M-14,-2 L16,-2 Q21,-2 21,5 L21,14 Q21,28 6,28 L-6,28 Q-19,28 -19,16 L-19,4 Q-19,-2 -14,-2 Z", skin)
            + p("M-14,2 L-14,-26 Q-14,-32 -8,-32 Q-2,-32 -2,-26 L-2,2", skin)
            + '<path d="M-2,-2 L-2,4" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % OUTLINE
            + p("M-19,10 Q-8,6 4,12 Q6,16 2,18 Q-8,17 -19,19", skin, 2.5)
            + '<path d="M6,6 L16,6" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % line)


def bottle_drag():
    return ('<g transform="rotate(-20) translate(-4,0)">'
            + p("M-6,-26 L6,-26 L6,-16 Q16,-10 16,2 L16,22 Q16,26 12,26 L-12,26 Q-16,26 -16,22 L-16,2 Q-16,-10 -6,-16 Z", "#9CCB4A")
            + '<rect x="-10" y="0" width="20" height="14" rx="3" fill="#FFF4E0" stroke="%s" stroke-width="1.5"/>' % OUTLINE
            + '<path d="M-4,10 Q0,0 5,4 Q2,10 -4,10 Z" fill="#3F9E3C"/>'
            + p("M-7,-30 L7,-30 L7,-25 L-7,-25 Z", "#B97A41", 2)
            + "</g>"
            + '<path d="M14,24 Q24,20 26,8" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-dasharray="1 6"/>' % OUTLINE)


def rolling_pin():
    return ('<g transform="rotate(-25)">'
            + p("M-28,-3 L-18,-3 L-18,3 L-28,3 Z", "#8A5529", 2)
            + p("M18,-3 L28,-3 L28,3 L18,3 Z", "#8A5529", 2)
            + p("M-18,-9 L18,-9 Q21,-9 21,-6 L21,6 Q21,9 18,9 L-18,9 Q-21,9 -21,6 L-21,-6 Q-21,-9 -18,-9 Z", "#E0AE72")
            + '<path d="M-16,-5 L16,-5" stroke="#FBE3B0" stroke-width="2.5" stroke-linecap="round"/>'
            + "</g>"
            + '<ellipse cx="0" cy="20" rx="22" ry="6" fill="#F6E2B3" stroke="%s" stroke-width="2"/>' % OUTLINE)


def up_arrow():
    return (p("M0,-28 L22,-4 L9,-4 L9,26 L-9,26 L-9,-4 L-22,-4 Z", "#4CC46B", 3)
            + '<path d="M-3,-18 L-12,-8" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-opacity="0.7"/>')


def tapping_finger():
    return ('<g transform="translate(2,6)">' + hand_up() + "</g>"
            + '<path d="M-16,-24 A16,10 0 0,1 20,-24" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % BORDER
            + '<path d="M-22,-16 A24,14 0 0,1 26,-16" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round" stroke-opacity="0.6"/>' % BORDER)


def pointing_cut():
    return ('<g transform="rotate(60) translate(0,4)">' + hand_up() + "</g>")


def bowl(cx, cy, s=1.0):
    return ('<g transform="translate(%s,%s) scale(%s)">' % (cx, cy, s)
            + p("M-22,-4 L22,-4 Q20,18 0,18 Q-20,18 -22,-4 Z", "#FFFFFF")
            + '<ellipse cx="0" cy="-4" rx="22" ry="6" fill="#D7362A" stroke="%s" stroke-width="2.5"/>' % OUTLINE
            + '<ellipse cx="-6" cy="-6" rx="5" ry="1.6" fill="#F2664C"/>'
            + "</g>")


def pizza(cx, cy, r):
    return ('<circle cx="%s" cy="%s" r="%s" fill="#F6E2B3" stroke="%s" stroke-width="2.5"/>' % (cx, cy, r, OUTLINE)
            + '<circle cx="%s" cy="%s" r="%s" fill="#D7362A" fill-opacity="0.95"/>' % (cx + 2, cy - 1, r * 0.62))


def spoon(cx, cy, s=1.0, rot=0, sauce=True):
    return ('<g transform="translate(%s,%s) rotate(%s) scale(%s)">' % (cx, cy, rot, s)
            + p("M-6,-3 L30,-3 Q34,0 30,3 L-6,3 Z", "#E0AE72", 2)
            + '<ellipse cx="-14" cy="0" rx="12" ry="9" fill="#E0AE72" stroke="%s" stroke-width="2"/>' % OUTLINE
            + ('<ellipse cx="-14" cy="0" rx="8" ry="5.5" fill="#D7362A"/>' if sauce else "")
            + "</g>")


def arrow(x, y):
    return p("M%s,%s l12,0 l0,-6 l12,10 l-12,10 l0,-6 l-12,0 Z" % (x, y - 4), "#FF8C3A", 2)


def ribbon(w, h):
    r = (h - 6) / 2.0
    return ('<rect x="3" y="3" width="%s" height="%s" rx="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (w - 6, h - 6, r, RIBBON, OUTLINE)
            + '<rect x="9" y="9" width="%s" height="%s" rx="%s" fill="none" stroke="%s" stroke-width="4"/>' % (w - 18, h - 18, r - 6, BORDER)
            + '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="#FFFFFF" fill-opacity="0.5"/>' % (r, 12, w - 2 * r, (h - 24) * 0.3, (h - 24) * 0.15))


def banner(w, h, text, picto, target):
    ps = (h - 22) / 56.0
    px = 14 + 28 * ps + 6
    left = px + 28 * ps + 8
    avail = w - left - (h - 6) / 2.0 - 4
    fs = min(target, avail / K.text_width(text, 1))
    tw = K.text_width(text, fs)
    tx = left + (avail - tw) / 2
    body = ribbon(w, h)
    body += '<g transform="translate(%s,%s) scale(%s)">%s</g>' % (px, h / 2.0, ps, picto)
    body += ('<text x="%.1f" y="%.1f" font-family="%s" font-weight="bold" font-size="%.1f" fill="%s">%s</text>'
             % (tx, h / 2.0 + fs * 0.36, K.FONT_BOLD, fs, TEXT, K.esc(text)))
    return K.svg(w, h, body)


def tip():
    """The sauce station's two steps. The station's own hint hand starts over the left third of
    this picture, so the steps and their words keep to the right two thirds."""
    w, h = 480, 120
    body = ('<rect x="3" y="3" width="474" height="114" rx="30" fill="%s" stroke="%s" stroke-width="3"/>' % (RIBBON, OUTLINE)
            + '<rect x="9" y="9" width="462" height="102" rx="24" fill="none" stroke="%s" stroke-width="4"/>' % BORDER)
    body += spoon(262, 40, 1.0, -20, False) + arrow(296, 40) + bowl(348, 40) + arrow(384, 40)
    body += spoon(420, 34, 0.8, -20, True) + pizza(448, 44, 18)
    text = "Dip, then spread!"
    fs = min(32, 280 / K.text_width(text, 1))
    body += ('<text x="330" y="98" text-anchor="middle" font-family="%s" font-weight="bold" font-size="%.1f" fill="%s">%s</text>'
             % (K.FONT_BOLD, fs, TEXT, K.esc(text)))
    return K.svg(w, h, body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    members = {
        "Add_Each_Ingredient.png": banner(530, 90, "Add each ingredient", bottle_drag(), 38),
        "Roll out dough.png": banner(480, 70, "Roll out the dough", rolling_pin(), 36),
        "Slide tray into oven.png": banner(630, 70, "Slide the tray into the oven", up_arrow(), 36),
        "pick_cut.png": banner(360, 90, "Pick a cut", pointing_cut(), 40),
        "Touch_to_Eat.png": banner(400, 90, "Touch to eat!", tapping_finger(), 38),
        "tip1.png": tip(),
    }
    for name, text in members.items():
        K.write(out, name, text)


if __name__ == "__main__":
    main()
