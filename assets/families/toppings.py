#!/usr/bin/env python3
"""Topping family: one piece (88x88, lit from overhead because the game spins it), one panel
card (190x130, three pieces on cream) per row of data/toppings.tsv, and the four category tabs.

usage: toppings.py OUTDIR
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE  # noqa: E402

SW = 2  # outline of an 88 px picture

FILTERS = (K.top_filter("top", 4, 11, 1.5) + K.top_filter("topS", 1.5, 4, 0.8)
           + K.toon_filter("toon", 6, 4, 1.5))


def T(shape, fill, filt="top", sw=SW):
    return K.toon(shape, fill, sw, filt)


def path(d, extra=""):
    return '<path d="%s" %s/>' % (d, extra) if extra else '<path d="%s"/>' % d


def circle(cx, cy, r):
    return '<circle cx="%.2f" cy="%.2f" r="%.2f"/>' % (cx, cy, r)


def line_detail(d, col, w=1, extra=""):
    return '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" %s/>' % (d, col, w, extra)


def strip(d, fill, width, filt="top", sw=SW, inner=None):
    """A band along an open path: outline stroke under a fill stroke (round ends)."""
    s = '<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-linejoin="round"/>' % (d, OUTLINE, width + 2 * sw)
    s += '<g filter="url(#%s)"><path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-linejoin="round"/></g>' % (filt, d, fill, width)
    if inner:
        s += '<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-opacity="0.9"/>' % (d, inner[0], inner[1])
    return s


def rot(x, y, cx, cy, a):
    a = math.radians(a)
    dx, dy = x - cx, y - cy
    return (cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a))


def ring_d(cx, cy, ro, ri):
    return K.circle_d(cx, cy, ro) + " " + K.circle_d(cx, cy, ri)


# --- the pieces: each returns SVG drawn in an 88x88 box centred on (44, 44) ----------------------

def p_blob(c, rng):
    s = T(path(K.blob(44, 44, 33, 31, 10, 0.09, 3)), c)
    for x, y, r in [(34, 36, 4), (52, 40, 3), (44, 54, 3.5), (56, 54, 2.5), (31, 50, 2.5)]:
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#F2C86A" fill-opacity="0.8"/>' % (x, y, r, r * 0.8)
    return s


def p_shreds(c, rng):
    """Grated cheddar melted into a soft puddle: a lobed golden pool, thin curls still on top
    sinking into it, little bubbles, a toasted spot or two and a shine."""
    sh, lt = K.shade(c, 0.14), K.light(c, 0.35)
    pool = K.blob(44, 44, 31, 29, 17, 0.16, 5, 0.4)
    s = T(path(pool), c)
    s += '<clipPath id="chk"><path d="%s"/></clipPath><g clip-path="url(#chk)">' % pool
    for i in range(7):
        a = rng.uniform(0, 180)
        x, y = 44 + rng.uniform(-14, 14), 44 + rng.uniform(-14, 14)
        pts = [rot(x + dx, y + 3 * math.sin(dx / 3.5 + i), x, y, a) for dx in (-12, -6, 0, 6, 12)]
        s += line_detail(K.smooth_open(pts), sh, 5.5, 'stroke-opacity="0.6"')
        s += line_detail(K.smooth_open(pts), lt, 3.2)
    for i in range(5):
        x, y = 44 + rng.uniform(-20, 20), 44 + rng.uniform(-20, 20)
        s += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="1.2"/>' % (x, y, rng.uniform(1.6, 2.6), lt)
    for i in range(2):
        x, y = 44 + rng.uniform(-16, 16), 44 + rng.uniform(-16, 16)
        s += '<path d="%s" fill="#D9822A" fill-opacity="0.6"/>' % K.blob(x, y, 3.4, 2.6, 6, 0.3, i, rng.uniform(0, 3))
    s += "</g>"
    s += '<ellipse cx="33" cy="32" rx="7" ry="3.2" fill="#FFFFFF" fill-opacity="0.6" transform="rotate(-35 33 32)"/>'
    return s


def p_disc(c, rng):
    s = T(circle(44, 44, 34), c)
    s += line_detail(K.blob(44, 44, 25, 24, 8, 0.05, 5), K.shade(c, 0.12), 1.2)
    s += K.gloss(33, 33, 4)
    return s


def p_holes(c, rng):
    pts = [(44, 8), (80, 72), (8, 72)]
    d = K.smooth_closed([(44, 9), (62, 40), (79, 71), (44, 75), (9, 71), (26, 40)], 0.6)
    s = T(path(d), c)
    for x, y, r in [(44, 34, 6), (32, 58, 5), (56, 60, 7), (60, 46, 3.5), (28, 46, 3)]:
        s += '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (x, y, r, K.shade(c, 0.22), K.shade(c, 0.4), )
    return s


def p_flakes(c, rng, n=4, size=(18, 8)):
    s = ""
    for i in range(n):
        a = rng.uniform(0, 360)
        x, y = 44 + rng.uniform(-14, 14), 44 + rng.uniform(-14, 14)
        pts = [rot(x + size[0] * math.cos(t) * rng.uniform(0.8, 1.1), y + size[1] * math.sin(t) * rng.uniform(0.6, 1.1), x, y, a)
               for t in [i * math.pi / 3 for i in range(6)]]
        s += T(path(K.smooth_closed(pts, 0.5)), c if i % 2 else K.light(c, 0.15), "topS")
    return s


def p_cubes(c, rng):
    s = ""
    for x, y, a in [(30, 34, 12), (58, 36, -8), (44, 60, 25)]:
        s += '<g transform="rotate(%s %s %s)">' % (a, x, y) + T('<rect x="%s" y="%s" width="26" height="26" rx="5"/>' % (x - 13, y - 13), c, "topS") + "</g>"
    return s


def p_pepperoni(c, rng):
    s = T(circle(44, 44, 34), c)
    for x, y, r in [(34, 32, 4), (54, 30, 3), (58, 50, 4.5), (40, 52, 3.5), (28, 46, 2.5), (48, 62, 3), (46, 40, 2)]:
        s += '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#F2B5A0" fill-opacity="0.9"/>' % (x, y, r, r * 0.85)
    return s


def p_ham(c, rng):
    d = K.smooth_closed([(14, 16), (44, 12), (74, 16), (76, 44), (72, 74), (44, 76), (14, 72), (12, 44)], 0.5)
    s = '<g transform="rotate(8 44 44)">' + T(path(d), c)
    flap = "M74,46 L72,74 L46,75 Z"
    s += K.flat(path(K.smooth_closed([(74, 44), (72, 74), (46, 75)], 0.3)), K.light(c, 0.35), 1.2, K.shade(c, 0.3))
    s += line_detail("M22,26 Q40,22 58,28", K.light(c, 0.45), 2)
    s += "</g>"
    return s


def p_bacon(c, rng):
    d = "M12,30 C24,14 34,46 46,30 S66,46 76,30"
    d2 = "M12,56 C24,40 34,72 46,56 S66,72 76,56"
    s = ""
    for dd in (d, d2):
        s += strip(dd, c, 20, inner=("#F6D9C0", 5))
    return s


def p_sausage(c, rng):
    s = T(circle(44, 44, 32), c)
    s += '<circle cx="44" cy="44" r="26" fill="%s"/>' % K.light(c, 0.2)
    for i in range(9):
        x, y = 44 + rng.uniform(-18, 18), 44 + rng.uniform(-18, 18)
        if (x - 44) ** 2 + (y - 44) ** 2 < 20 ** 2:
            s += '<ellipse cx="%.1f" cy="%.1f" rx="2.6" ry="1.8" fill="%s" transform="rotate(%d %.1f %.1f)"/>' % (x, y, K.shade(c, 0.4), rng.uniform(0, 180), x, y)
    return s


def p_meatball(c, rng):
    s = T(path(K.blob(44, 44, 31, 31, 12, 0.04, 8)), c)
    for i in range(6):
        x, y = 44 + rng.uniform(-16, 16), 44 + rng.uniform(-16, 16)
        s += '<circle cx="%.1f" cy="%.1f" r="1.8" fill="%s"/>' % (x, y, K.shade(c, 0.3))
    s += K.gloss(36, 35, 5) + K.gloss(30, 43, 2)
    return s


def p_chicken(c, rng):
    d = K.blob(44, 44, 33, 25, 9, 0.12, 11, 0.3)
    s = '<g transform="rotate(-15 44 44)">' + T(path(d), c)
    s += '<clipPath id="chk"><path d="%s"/></clipPath><g clip-path="url(#chk)">' % d
    for x in (30, 44, 58):
        s += line_detail("M%d,22 L%d,66" % (x, x - 8), "#A0642E", 4, 'stroke-opacity="0.85"')
    s += "</g></g>"
    return s


def p_salami(c, rng):
    s = T(circle(44, 44, 37), c)
    for i in range(12):
        a, r = rng.uniform(0, 2 * math.pi), rng.uniform(0, 26)
        x, y = 44 + r * math.cos(a), 44 + r * math.sin(a)
        s += '<path d="%s" fill="#FBEBE2" fill-opacity="0.95"/>' % K.blob(x, y, 3.2, 2.4, 5, 0.25, i, rng.uniform(0, 3))
    return s


def p_shrimp(c, rng):
    d = "M62,24 C78,40 70,68 46,70 C30,71 20,60 22,48"
    s = strip(d, c, 20)
    for t in [(66, 36, 54, 40), (70, 50, 56, 50), (64, 62, 52, 58), (50, 70, 46, 58), (36, 68, 38, 56)]:
        s += line_detail("M%d,%d L%d,%d" % t, K.shade(c, 0.25), 1.4)
    s += line_detail("M60,30 C70,44 64,60 48,62", "#FFD2B8", 3, 'stroke-opacity="0.8"')
    # tail fan
    s += T(path("M22,48 L10,40 Q12,50 12,58 Z"), K.mix(c, "#D7362A", 0.35), "topS")
    return s


def p_tuna(c, rng):
    s = p_flakes(c, rng, 5, (16, 9))
    for i in range(5):
        x, y = 44 + rng.uniform(-14, 14), 44 + rng.uniform(-14, 14)
        s += line_detail("M%.1f,%.1f l6,3" % (x, y), K.shade(c, 0.25), 1.2)
    return s


def p_hotdog(c, rng):
    s = ""
    for x, y in [(28, 34), (58, 32), (44, 60)]:
        s += T(circle(x, y, 15), c, "topS")
        s += '<circle cx="%s" cy="%s" r="9" fill="%s"/>' % (x, y, K.light(c, 0.25))
    return s


def p_mushroom(c, rng):
    """A thin slice lying flat, seen from above: pale cream flesh in a broad cap-and-stem
    outline, a thin brown skin along the cap's curve, the gills as a darker band under it and a
    short stem; flat overhead light, nothing that stands up."""
    flesh = "#F4E8D2"
    skin = K.shade(c, 0.35)
    d = ("M8,52 C8,22 80,22 80,52 C80,58 72,60 64,58 C63,61 63,63 64,66 C65,71 23,71 24,66 "
         "C25,63 25,61 24,58 C16,60 8,58 8,52 Z")
    s = T(path(d), flesh, "topS")
    s += line_detail("M9.5,51 C10,24 78,24 78.5,51", skin, 3.2)
    s += line_detail("M14,53.5 C30,48 58,48 74,53.5", K.shade(flesh, 0.22), 3, 'stroke-opacity="0.7"')
    for x in (22, 30, 38, 50, 58, 66):
        s += line_detail("M%d,%.1f l%.1f,4" % (x, 50.5 if 28 < x < 60 else 52, (x - 44) / 10.0), K.shade(flesh, 0.25), 1)
    s += '<ellipse cx="44" cy="37" rx="20" ry="5" fill="#FFFFFF" fill-opacity="0.35"/>'
    return s


def p_olive(c, rng, centre=None):
    s = T(path(ring_d(44, 44, 28, 11), 'fill-rule="evenodd"'), c)
    if centre:
        s += T(circle(44, 44, 11), centre, "topS")
    s += K.gloss(32, 33, 3.5)
    return s


def p_greenolive(c, rng):
    return p_olive(c, rng, "#D7362A")


def p_pepperring(c, rng):
    outer = []
    inner = []
    for i in range(60):
        t = 2 * math.pi * i / 60
        r = 33 + 5 * math.cos(3 * t)
        outer.append((44 + r * math.cos(t), 44 + r * math.sin(t)))
        r2 = 23 + 4.5 * math.cos(3 * t)
        inner.append((44 + r2 * math.cos(t), 44 + r2 * math.sin(t)))
    d = K.smooth_closed(outer) + " " + K.smooth_closed(inner[::-1])
    s = T(path(d, 'fill-rule="evenodd"'), c)
    return s


def p_strip(c, rng):
    d = "M16,62 C24,30 54,18 74,24"
    return strip(d, c, 18, inner=(K.light(c, 0.4), 4))


def p_onionring(c, rng):
    s = T(path(ring_d(44, 44, 34, 26), 'fill-rule="evenodd"'), c)
    s += T(path(ring_d(46, 46, 18, 11), 'fill-rule="evenodd"'), K.light(c, 0.2), "topS")
    return s


def p_crescents(c, rng):
    s = ""
    for a in (0, 150):
        d = "M20,50 C22,22 62,14 72,34 C58,26 32,30 28,56 Z"
        s += '<g transform="rotate(%d 44 44)">' % a + T(path(d), c, "topS")
        s += line_detail("M26,48 C30,28 54,22 66,32", K.light(c, 0.5), 2)
        s += "</g>"
    return s


def p_tomato(c, rng):
    s = T(circle(44, 44, 34), c)
    flesh = K.light(c, 0.3)
    for i in range(4):
        a = 45 + 90 * i
        x, y = 44 + 15 * math.cos(math.radians(a)), 44 + 15 * math.sin(math.radians(a))
        s += '<ellipse cx="%.1f" cy="%.1f" rx="10" ry="7" fill="%s" transform="rotate(%d %.1f %.1f)"/>' % (x, y, flesh, a, x, y)
        for k in (-1, 1):
            sx, sy = rot(x + 3 * k, y, x, y, a + 90)
            s += '<ellipse cx="%.1f" cy="%.1f" rx="2" ry="3" fill="#F8E3A0"/>' % (sx, sy)
    s += '<circle cx="44" cy="44" r="4" fill="%s"/>' % flesh
    return s


def p_cherry(c, rng):
    s = T(circle(44, 44, 30), c)
    s += '<circle cx="44" cy="44" r="22" fill="%s"/>' % K.light(c, 0.35)
    for a in (30, 150, 270):
        x, y = 44 + 11 * math.cos(math.radians(a)), 44 + 11 * math.sin(math.radians(a))
        s += '<ellipse cx="%.1f" cy="%.1f" rx="6" ry="4.5" fill="%s" transform="rotate(%d %.1f %.1f)"/>' % (x, y, K.shade(c, 0.05), a, x, y)
        s += '<circle cx="%.1f" cy="%.1f" r="1.8" fill="#F8E3A0"/>' % (x, y)
    s += K.gloss(30, 30, 3)
    return s


def p_corn(c, rng):
    s = ""
    spots = [(44, 44), (30, 36), (58, 36), (30, 54), (58, 54), (44, 26), (44, 62), (20, 45), (68, 45)]
    for x, y in spots:
        x += rng.uniform(-2, 2)
        y += rng.uniform(-2, 2)
        s += '<g transform="rotate(%d %.1f %.1f)">' % (rng.uniform(0, 90), x, y)
        s += T('<rect x="%.1f" y="%.1f" width="15" height="13" rx="5"/>' % (x - 7.5, y - 6.5), c, "topS") + "</g>"
    return s


def p_pineapple(c, rng):
    d = K.smooth_closed([(44, 10), (72, 64), (60, 76), (28, 76), (16, 64)], 0.45)
    s = T(path(d), c)
    s += '<path d="M18,66 Q44,58 70,66 L62,76 L26,76 Z" fill="#E59A22" fill-opacity="0.8"/>'
    s += line_detail("M44,18 L44,58 M34,40 L40,56 M54,40 L48,56", K.shade(c, 0.18), 1.4)
    return s


def p_broccoli(c, rng):
    s = T(path("M38,46 L34,76 Q44,80 54,76 L50,46 Z"), "#86CC6A", "topS")
    for x, y, r in [(28, 38, 13), (60, 38, 13), (44, 26, 14), (44, 44, 13), (33, 24, 9), (56, 24, 9)]:
        s += T(path(K.blob(x, y, r, r, 8, 0.1, x + y)), c, "topS")
    return s


def leaf_d(cx, cy, L, W, a):
    pts = [(-L, 0), (-L * 0.4, -W), (L * 0.5, -W * 0.8), (L, 0), (L * 0.5, W * 0.8), (-L * 0.4, W)]
    return K.smooth_closed([rot(cx + x, cy + y, cx, cy, a) for x, y in pts], 0.9)


def p_leaf(c, rng, vein_col, wavy=False):
    d = leaf_d(44, 44, 36, 20, -30)
    s = T(path(d), c)
    x1, y1 = rot(44 - 32, 44, 44, 44, -30)
    x2, y2 = rot(44 + 30, 44, 44, 44, -30)
    s += line_detail("M%.1f,%.1f L%.1f,%.1f" % (x1, y1, x2, y2), vein_col, 1.6)
    for t in (-14, 0, 14):
        bx, by = rot(44 + t, 44, 44, 44, -30)
        for k in (-1, 1):
            ex, ey = rot(44 + t + 10, 44 + 12 * k, 44, 44, -30)
            s += line_detail("M%.1f,%.1f L%.1f,%.1f" % (bx, by, ex, ey), vein_col, 1.1)
    return s


def p_spinach(c, rng):
    return p_leaf(c, rng, K.light(c, 0.35))


def p_basil(c, rng):
    return p_leaf(c, rng, K.light(c, 0.45)) + K.gloss(36, 36, 2.5)


def p_jalapeno(c, rng):
    s = T(path(ring_d(44, 44, 32, 18), 'fill-rule="evenodd"'), c)
    s += '<circle cx="44" cy="44" r="18" fill="#EAF5C8"/><circle cx="44" cy="44" r="18" fill="none" stroke="%s" stroke-width="1"/>' % K.shade(c, 0.3)
    for a in range(0, 360, 60):
        x, y = 44 + 10 * math.cos(math.radians(a)), 44 + 10 * math.sin(math.radians(a))
        s += '<ellipse cx="%.1f" cy="%.1f" rx="2.5" ry="3.8" fill="#FFF3C4" stroke="%s" stroke-width="0.8" transform="rotate(%d %.1f %.1f)"/>' % (x, y, K.shade("#FFF3C4", 0.3), a, x, y)
    return s


def p_artichoke(c, rng):
    s = ""
    for i, (r, col) in enumerate([(34, K.shade(c, 0.1)), (26, c), (18, K.light(c, 0.25))]):
        d = "M12,74 L%d,74 A%d,%d 0 0,0 12,%d Z" % (12 + r + 8 * (2 - i), r + 8 * (2 - i), r + 8 * (2 - i), 74 - r - 8 * (2 - i))
        s += T(path(d), col, "topS")
    s += '<circle cx="14" cy="72" r="6" fill="#F3E3B5"/>'
    return '<g transform="translate(10,-6)">' + s + "</g>"


def p_courgette(c, rng):
    s = T(circle(44, 44, 33), c)
    s += '<circle cx="44" cy="44" r="27" fill="#F1F5C8"/>'
    s += '<circle cx="44" cy="44" r="16" fill="#E3EBAA"/>'
    for a in range(0, 360, 40):
        x, y = 44 + 11 * math.cos(math.radians(a)), 44 + 11 * math.sin(math.radians(a))
        s += '<ellipse cx="%.1f" cy="%.1f" rx="1.6" ry="2.6" fill="#C9D483" transform="rotate(%d %.1f %.1f)"/>' % (x, y, a, x, y)
    return s


def flecks(cols, n, size, rng, spread=26, sides=5, cx=44, cy=44):
    s = ""
    for i in range(n):
        # denser in the middle: a small pile, not a scatter of specks
        a, r = rng.uniform(0, 2 * math.pi), spread * rng.uniform(0, 1) ** 0.8
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        sz = size * rng.uniform(0.7, 1.2)
        d = K.blob(x, y, sz, sz * rng.uniform(0.5, 0.9), sides, 0.25, rng.randint(0, 999), rng.uniform(0, 6))
        s += T(path(d), cols[i % len(cols)], "topS", 1.5)
    return s


def p_oregano(c, rng):
    return flecks([c, K.light(c, 0.25), "#3F7E35"], 26, 6.5, rng, 28)


def p_chili(c, rng):
    s = flecks([c, "#FF8C3A", "#C73A22"], 22, 6.5, rng, 28)
    for i in range(7):
        a, r = rng.uniform(0, 2 * math.pi), rng.uniform(0, 22)
        x, y = 44 + r * math.cos(a), 44 + r * math.sin(a)
        s += '<ellipse cx="%.1f" cy="%.1f" rx="2.4" ry="1.6" fill="#FFE08A" stroke="%s" stroke-width="0.8"/>' % (x, y, OUTLINE)
    return s


def p_pepper(c, rng):
    return flecks([c, "#2E2420", K.light(c, 0.25)], 44, 4.2, rng, 28, 6)


def p_garlic(c, rng):
    s = ""
    for x, y, a in [(30, 34, -20), (58, 34, 30), (44, 60, 80), (44, 42, 140), (26, 56, 60), (62, 58, -40)]:
        d = K.smooth_closed([rot(x + px, y + py, x, y, a) for px, py in [(-13, 4), (-9, -8), (2, -11), (13, -4), (11, 7), (-2, 9)]], 0.8)
        s += T(path(d), c, "topS")
        s += '<path d="%s" fill="none" stroke="%s" stroke-width="1"/>' % (K.blob(x, y, 6, 4.5, 6, 0.1, x), K.shade(c, 0.2))
    return s


def p_parsley(c, rng):
    return flecks([c, K.light(c, 0.3), "#3F9E3C"], 26, 7, rng, 27, 7)


SHAPES = {k[2:]: v for k, v in globals().items() if k.startswith("p_")}


def piece(row):
    rng = random.Random(row["id"] * 7919 + 17)
    return SHAPES[row["shape"]](row["color"], rng)


def piece_svg(row):
    return K.svg(88, 88, piece(row), FILTERS)


CARD = "#FFF7E6"


def heap(row):
    """A seasoning on its card as one big pile: pieces of it heaped into a mound (the back ones
    higher, the front ones overlapping them), a few loose bits around and a soft shadow."""
    rng = random.Random(row["id"] * 131 + 7)
    s = '<ellipse cx="95" cy="100" rx="70" ry="11" fill="%s" fill-opacity="0.18"/>' % K.SHADOW
    spots = []
    for i in range(16):
        t = rng.uniform(-1, 1)
        top = 44 + 30 * t * t
        spots.append((95 + 62 * t, rng.uniform(top, 96)))
    for x, y in [(30, 108), (160, 106), (48, 112), (140, 112)]:
        spots.append((x, y))
    spots.sort(key=lambda p: p[1])
    for i, (x, y) in enumerate(spots):
        loose = y > 104
        sc = 0.42 if loose else 0.62
        body = piece(row).replace('id="chk"', 'id="hk%d"' % i).replace("url(#chk)", "url(#hk%d)" % i)
        s += at(x, y, sc, body, rng.uniform(0, 360))
    return s


def icon_svg(row):
    body = '<rect x="4" y="4" width="182" height="122" rx="22" fill="%s" stroke="%s" stroke-width="3"/>' % (CARD, OUTLINE)
    body += '<rect x="12" y="100" width="166" height="16" rx="8" fill="%s"/>' % K.shade(CARD, 0.06)
    if row["category"] == "seasonings":
        return K.svg(190, 130, body + heap(row), FILTERS)
    for i, (x, y, a, sc) in enumerate([(52, 70, -20, 0.7), (138, 70, 35, 0.7), (95, 58, 10, 0.78)]):
        body += '<g transform="translate(%s,%s) rotate(%s) scale(%s) translate(-44,-44)">' % (x, y, a, sc)
        body += piece(row).replace('id="chk"', 'id="chk%d"' % i).replace("url(#chk)", "url(#chk%d)" % i) + "</g>"
    return K.svg(190, 130, body, FILTERS)


# --- tabs --------------------------------------------------------------------------------------

def tab_svg(colour, pictogram, scale=1.0):
    d = "M4,-10 L172,-10 L172,84 Q172,114 142,114 L34,114 Q4,114 4,84 Z"
    body = K.toon(path(d), colour, 3, "toon")
    body += '<rect x="14" y="0" width="148" height="10" fill="%s" fill-opacity="0.5"/>' % K.shade(colour, 0.1)
    body += '<g transform="translate(88,62) scale(%s) translate(-88,-62)">%s</g>' % (scale, pictogram)
    return K.svg(176, 120, body, FILTERS)


def at(x, y, sc, inner, a=0):
    return '<g transform="translate(%s,%s) rotate(%s) scale(%s) translate(-44,-44)">%s</g>' % (x, y, a, sc, inner)


def cheese_wedge():
    d = "M56,86 L120,86 L120,52 L56,66 Z"
    s = K.toon(path("M52,88 L126,88 L126,50 L52,68 Z"), "#FFD866", 3, "toon")
    s += K.toon(path("M52,68 L126,50 L104,34 Z"), "#FFE9A0", 3, "toon")
    for x, y, r in [(74, 78, 5), (104, 72, 6), (116, 82, 3), (90, 62, 3)]:
        s += '<circle cx="%s" cy="%s" r="%s" fill="#E59A22" stroke="%s" stroke-width="1.5"/>' % (x, y, r, OUTLINE)
    return s


def shaker(x, col, cap):
    s = K.toon('<rect x="%d" y="42" width="34" height="50" rx="10"/>' % (x - 17), col, 3, "toon")
    s += K.toon('<rect x="%d" y="28" width="30" height="18" rx="7"/>' % (x - 15), cap, 3, "toon")
    for k in (-7, 0, 7):
        s += '<circle cx="%d" cy="34" r="2" fill="%s"/>' % (x + k, OUTLINE)
    return s


def tabs(rows):
    by = {r["shape"]: r for r in rows}
    pep = at(70, 62, 0.62, SHAPES["pepperoni"]("#B83A2E", random.Random(1)))
    ham = at(108, 62, 0.62, SHAPES["ham"]("#F3A3A0", random.Random(2)))
    veg = (at(64, 50, 0.5, SHAPES["tomato"]("#E04A3A", random.Random(5)))
           + at(108, 52, 0.5, SHAPES["mushroom"]("#D8C3A5", random.Random(4)))
           + at(84, 76, 0.46, SHAPES["pepperring"]("#3F9E3C", random.Random(3))))
    sea = shaker(70, "#FFFFFF", "#7E97B8") + shaker(108, "#86CC6A", "#3F9E3C")
    return {
        "cheese.png": tab_svg("#FFD23F", cheese_wedge(), 1.3),
        "meats.png": tab_svg("#F2664C", ham + pep, 1.25),
        "veggies.png": tab_svg("#4CC46B", veg, 1.2),
        "seasoning.png": tab_svg("#FF8C3A", sea, 1.15),
    }


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sys.path.insert(0, os.path.join(HERE, "..", "tools"))
    import items
    rows = items.load(os.path.join(HERE, "..", "data", "toppings.tsv"))
    for r in rows:
        if r["shape"] not in SHAPES:
            sys.stderr.write("asset pipeline: data/toppings.tsv: unknown shape %r for %s\n" % (r["shape"], r["name"]))
            sys.exit(1)
        K.write(out, r["piece"], piece_svg(r))
        K.write(out, r["icon"], icon_svg(r))
    for name, text in tabs(rows).items():
        K.write(out, name, text)


if __name__ == "__main__":
    main()
