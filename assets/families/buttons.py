#!/usr/bin/env python3
"""Button family: one badge template (accent disc, lip, gloss, white pictogram), lit from straight
above so "back-btn.png" also works mirrored; plus the title's pill, gallery and grown-ups buttons.

usage: buttons.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE, ACCENT  # noqa: E402

WHITE = "#FFFFFF"


def icon(d, sw=3, fill=WHITE, extra=""):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round" %s/>' % (
        d, fill, OUTLINE, sw, extra)


def pizza_mini(cx, cy, r):
    s = '<circle cx="%s" cy="%s" r="%s" fill="#E7A957" stroke="%s" stroke-width="2.5"/>' % (cx, cy, r, OUTLINE)
    s += '<circle cx="%s" cy="%s" r="%s" fill="#D7362A"/>' % (cx, cy, r * 0.74)
    s += '<circle cx="%s" cy="%s" r="%s" fill="#FFF6DC" fill-opacity="0.9"/>' % (cx - r * 0.25, cy - r * 0.2, r * 0.22)
    s += '<circle cx="%s" cy="%s" r="%s" fill="#FFF6DC" fill-opacity="0.9"/>' % (cx + r * 0.3, cy + r * 0.25, r * 0.18)
    s += '<circle cx="%s" cy="%s" r="%s" fill="#3F9E3C"/>' % (cx + r * 0.25, cy - r * 0.32, r * 0.12)
    return s


# Pictograms drawn in a box centred on (0, 0), about 66 across (55 % of the 120 disc).
PICTO = {
    "back": icon("M-30,0 L-4,-26 L-4,-12 L28,-12 Q32,-12 32,-8 L32,8 Q32,12 28,12 L-4,12 L-4,26 Z"),
    "done": icon("M-30,2 L-18,-10 L-6,2 L20,-24 L32,-12 L-6,26 Z"),
    "undo": icon("M-28,-14 L-6,-34 L-6,-22 C22,-24 36,-2 28,18 C22,30 8,34 -4,32 L-4,18 C10,20 18,12 16,4 C14,-6 4,-10 -6,-8 L-6,4 Z"),
    "home": icon("M0,-32 L34,-2 L24,-2 L24,28 L8,28 L8,10 L-8,10 L-8,28 L-24,28 L-24,-2 L-34,-2 Z"),
    "save": (icon("M-30,-30 L30,-30 L30,10 L-30,10 Z")
             + '<path d="M-24,4 L-10,-12 L0,-2 L10,-14 L24,4 Z" fill="#86CC6A" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % OUTLINE
             + '<circle cx="-14" cy="-20" r="4" fill="#FFD23F" stroke="%s" stroke-width="2"/>' % OUTLINE
             + icon("M-8,6 L8,6 L8,18 L18,18 L0,34 L-18,18 L-8,18 Z")),
    "again": (icon("M-26,-10 A28,28 0 0,1 24,-16 L32,-22 L32,2 L10,2 L17,-7 A18,18 0 0,0 -16,-6 Z")
              + icon("M26,10 A28,28 0 0,1 -24,16 L-32,22 L-32,-2 L-10,-2 L-17,7 A18,18 0 0,0 16,6 Z")
              + pizza_mini(0, 0, 11)),
    "clear": ('<g transform="rotate(-18)">' + icon("M-26,-4 Q-26,-14 -16,-14 L16,-14 Q26,-14 26,-4 L26,14 Q26,24 16,24 L-16,24 Q-26,24 -26,14 Z", 3, "#FFE27A")
              + '<path d="M-26,2 L26,2" stroke="%s" stroke-width="2"/><rect x="-24" y="2" width="48" height="20" rx="8" fill="#6FCF7F"/>' % OUTLINE
              + '<path d="M-26,-4 Q-26,-14 -16,-14 L16,-14 Q26,-14 26,-4 L26,14 Q26,24 16,24 L-16,24 Q-26,24 -26,14 Z" fill="none" stroke="%s" stroke-width="3"/>' % OUTLINE
              + "</g>"
              + icon(K.star_d(-22, -26, 11, 4.5, 4, -90), 2)
              + icon(K.star_d(26, -22, 8, 3.2, 4, -90), 2)
              + icon(K.star_d(30, 20, 6, 2.4, 4, -90), 2, WHITE, 'fill-opacity="0.8"')),
}


def badge(size, accent, picto, picto_scale=1.0):
    """Round badge in a size x size canvas (template drawn at 120 and scaled)."""
    col = ACCENT[accent]
    dark = K.shade(col, 0.25)
    body = ('<g transform="scale(%s)">' % (size / 120.0)
            + '<circle cx="60" cy="63" r="50" fill="%s" stroke="%s" stroke-width="3"/>' % (dark, OUTLINE)
            + '<circle cx="60" cy="56" r="50" fill="%s"/>' % col
            + '<ellipse cx="60" cy="98" rx="36" ry="6" fill="%s" fill-opacity="0.35"/>' % dark
            + '<circle cx="60" cy="56" r="50" fill="none" stroke="%s" stroke-width="3"/>' % OUTLINE
            + '<ellipse cx="60" cy="30" rx="36" ry="17" fill="#FFFFFF" fill-opacity="0.3"/>'
            + '<g transform="translate(60,57) scale(%s)">%s</g>' % (picto_scale * 0.95, picto)
            + "</g>")
    return K.svg(size, size, body)


def pill():
    col = ACCENT["green"]
    dark = K.shade(col, 0.25)
    body = ('<rect x="6" y="14" width="268" height="120" rx="60" fill="%s" stroke="%s" stroke-width="3"/>' % (dark, OUTLINE)
            + '<rect x="6" y="5" width="268" height="120" rx="60" fill="%s" stroke="%s" stroke-width="3"/>' % (col, OUTLINE)
            + '<rect x="40" y="14" width="200" height="40" rx="20" fill="#FFFFFF" fill-opacity="0.3"/>'
            + icon("M118,34 Q118,26 126,30 L178,60 Q184,65 178,70 L126,100 Q118,104 118,96 Z", 4))
    return K.svg(280, 140, body)


def gallery_button():
    col = ACCENT["blue"]
    dark = K.shade(col, 0.25)
    body = ('<rect x="5" y="13" width="170" height="102" rx="30" fill="%s" stroke="%s" stroke-width="3"/>' % (dark, OUTLINE)
            + '<rect x="5" y="5" width="170" height="102" rx="30" fill="%s" stroke="%s" stroke-width="3"/>' % (col, OUTLINE)
            + '<rect x="30" y="12" width="120" height="28" rx="14" fill="#FFFFFF" fill-opacity="0.3"/>'
            + '<rect x="50" y="22" width="80" height="68" rx="6" fill="#E0AE72" stroke="%s" stroke-width="3"/>' % OUTLINE
            + '<rect x="60" y="32" width="60" height="48" rx="3" fill="#FFFFFF" stroke="%s" stroke-width="2"/>' % OUTLINE
            + pizza_mini(90, 56, 19)
            + '<path d="M80,22 L90,12 L100,22" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>' % OUTLINE)
    return K.svg(180, 120, body)


def privacy_button():
    shield = icon("M0,-32 C12,-24 22,-22 30,-22 C30,6 20,24 0,34 C-20,24 -30,6 -30,-22 C-22,-22 -12,-24 0,-32 Z")
    lock = ('<path d="M-8,-2 L-8,-8 A8,8 0 0,1 8,-8 L8,-2" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>' % OUTLINE
            + '<rect x="-12" y="-2" width="24" height="19" rx="4" fill="%s" stroke="%s" stroke-width="2.5"/>' % (ACCENT["slate"], OUTLINE)
            + '<circle cx="0" cy="6" r="3" fill="%s"/>' % OUTLINE)
    return badge(100, "slate", shield + lock, 0.95)


def parents_button():
    """The grown-ups' settings: three sliders on a slate badge, small beside the privacy button."""
    sliders = ""
    for y, knob in ((-18, -8), (0, 10), (18, -2)):
        sliders += ('<path d="M-22,%d L22,%d" stroke="%s" stroke-width="9" stroke-linecap="round"/>' % (y, y, OUTLINE)
                    + '<path d="M-22,%d L22,%d" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>' % (y, y)
                    + '<circle cx="%d" cy="%d" r="8" fill="%s" stroke="%s" stroke-width="3"/>' % (knob, y, ACCENT["yellow"], OUTLINE))
    return badge(64, "slate", sliders, 0.95)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    members = {
        "back-btn.png": badge(120, "orange", PICTO["back"]),
        "clear-btn.png": badge(120, "pink", PICTO["clear"]),
        "done-btn.png": badge(120, "green", PICTO["done"]),
        "Redo-btn.png": badge(120, "blue", PICTO["undo"]),
        "home-btn.png": badge(120, "orange", PICTO["home"]),
        "save-btn.png": badge(120, "blue", PICTO["save"]),
        "eat_again.png": badge(120, "green", PICTO["again"]),
        "btnPP.png": privacy_button(),
        "btnParents.png": parents_button(),
        "btnPlay.png": pill(),
        "btnGalery.png": gallery_button(),
    }
    for name, text in members.items():
        K.write(out, name, text)


if __name__ == "__main__":
    main()
