#!/usr/bin/env python3
"""Ingredient pairs: the tray picture (120x120, container standing on the tray, key light,
8 px clear at the bottom) and the bowl picture (300x300, the ingredient in its own part of a
276 disc round the bowl centre, overhead light because the bowl contents spin).

usage: ingredients.py OUTDIR
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE  # noqa: E402

SW = 3
TRAY_FILTERS = K.toon_filter("toon", 7, 4, 1.5) + K.toon_filter("toonS", 3, 2, 0.8) + K.blur_filter("blur6", 2)
BOWL_FILTERS = K.top_filter("top", 8, 24, 2.5) + K.top_filter("topS", 2, 5, 1)


def T(d, fill, filt="toon", sw=SW):
    return K.toon('<path d="%s"/>' % d, fill, sw, filt)


def shadow(w=38):
    return K.contact_shadow(60, 107, w, 3, "blur6")


# --- tray pictures: content inside y 6..112, bottom 8 px clear ----------------------------------

def olive_oil():
    # Drawn at 0.8 and raised: the bottle is the lowest item of the tray, which on a tall screen
    # puts its picture's bottom 5 px below the tray's outer edge; kept 28 px clear at the bottom it
    # stands on the tray's floor, inside its rim.
    s = '<g transform="translate(12,3) scale(0.8)">'
    s += shadow(26)
    s += T("M50,20 L70,20 L70,34 Q86,44 86,62 L86,104 Q86,110 80,110 L40,110 Q34,110 34,104 L34,62 Q34,44 50,34 Z", "#B8C94A")
    s += T("M48,8 L72,8 L72,22 L48,22 Z", "#3F9E3C", "toonS")
    s += '<rect x="40" y="62" width="40" height="32" rx="6" fill="#FFF4E0" stroke="%s" stroke-width="2"/>' % OUTLINE
    s += '<path d="M50,86 Q54,68 70,70 Q66,84 50,86 Z" fill="#3F9E3C" stroke="%s" stroke-width="1.5"/>' % OUTLINE
    s += '<path d="M52,84 L64,74" stroke="#86CC6A" stroke-width="1.5"/>'
    s += K.gloss(44, 52, 3.5)
    s += "</g>"
    return K.svg(120, 120, s, TRAY_FILTERS)


def jar(fill_col, lid, label_pic):
    s = shadow(34)
    s += T("M28,36 L92,36 L92,102 Q92,110 84,110 L36,110 Q28,110 28,102 Z", "#E6F5FB")
    s += '<path d="M32,50 L88,50 L88,100 Q88,106 82,106 L38,106 Q32,106 32,100 Z" fill="%s"/>' % fill_col
    s += T("M24,20 L96,20 Q100,20 100,26 L100,34 Q100,40 94,40 L26,40 Q20,40 20,34 L20,26 Q20,20 24,20 Z", lid, "toonS")
    s += label_pic
    s += K.gloss(38, 56, 3.5)
    return K.svg(120, 120, s, TRAY_FILTERS)


def sugar():
    cubes = ""
    for x, y in [(46, 74), (64, 74), (55, 60)]:
        cubes += '<rect x="%d" y="%d" width="16" height="14" rx="3" fill="#FFFFFF" stroke="%s" stroke-width="2"/>' % (x, y, OUTLINE)
    return jar("#FFFDF7", "#FF6F9E", '<rect x="38" y="54" width="44" height="40" rx="8" fill="#FFF4E0" stroke="%s" stroke-width="2"/>' % OUTLINE + cubes)


def salt():
    s = shadow(26)
    s += T("M38,40 L82,40 L86,104 Q86,110 80,110 L40,110 Q34,110 34,104 Z", "#FFFFFF")
    s += T("M40,14 Q60,4 80,14 L82,40 L38,40 Z", "#3FA9F5", "toonS")
    for x, y in [(52, 20), (60, 16), (68, 20), (60, 26)]:
        s += '<circle cx="%d" cy="%d" r="2" fill="%s"/>' % (x, y, OUTLINE)
    s += '<path d="M48,70 L72,70 M48,80 L72,80" stroke="#C7D1D8" stroke-width="3" stroke-linecap="round"/>'
    s += '<circle cx="60" cy="92" r="6" fill="#C7D1D8"/>'
    s += K.gloss(44, 52, 3)
    return K.svg(120, 120, s, TRAY_FILTERS)


def flour():
    s = shadow(38)
    s += T("M26,30 Q20,70 24,104 Q26,110 34,110 L86,110 Q94,110 96,104 Q100,70 94,30 Z", "#F3E3C0")
    s += T("M28,32 Q40,12 60,22 Q80,12 92,32 Q76,26 60,32 Q44,26 28,32 Z", "#E3C48A", "toonS")
    s += '<path d="M40,14 Q50,4 56,14 Q62,4 72,12" fill="none" stroke="#FFFBF0" stroke-width="5" stroke-linecap="round"/>'
    s += '<ellipse cx="60" cy="72" rx="22" ry="18" fill="#FFFFFF" stroke="%s" stroke-width="2"/>' % OUTLINE
    s += '<path d="M52,80 L60,62 L68,80 M56,72 L64,72" fill="none" stroke="#E7A957" stroke-width="3" stroke-linecap="round"/>'
    for x, y in [(56, 64), (60, 60), (64, 64)]:
        s += '<ellipse cx="%d" cy="%d" rx="2.5" ry="4" fill="#E7A957"/>' % (x, y)
    return K.svg(120, 120, s, TRAY_FILTERS)


def water_jug():
    s = shadow(30)
    # spout on the upper left, handle on the right
    s += '<path d="M84,40 Q106,44 102,70 Q98,88 82,90" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round"/>' % OUTLINE
    s += '<path d="M84,40 Q106,44 102,70 Q98,88 82,90" fill="none" stroke="#7FC4E8" stroke-width="6" stroke-linecap="round"/>'
    s += T("M16,22 L34,30 L86,26 Q90,60 88,100 Q88,110 78,110 L40,110 Q30,110 30,100 Q28,70 34,42 Z", "#BFE6F5")
    s += '<path d="M34,56 Q58,62 86,56 L88,100 Q88,106 80,106 L40,106 Q34,106 34,100 Z" fill="#7FD0F5" fill-opacity="0.85"/>'
    s += '<path d="M40,66 Q58,70 80,66" fill="none" stroke="#FFFFFF" stroke-width="2.5" stroke-linecap="round" stroke-opacity="0.8"/>'
    s += K.gloss(44, 44, 4)
    return K.svg(120, 120, s, TRAY_FILTERS)


def basil_pot():
    s = shadow(30)
    s += T("M32,70 L88,70 L82,106 Q80,110 74,110 L46,110 Q40,110 38,106 Z", "#C9573F")
    s += T("M28,64 L92,64 L92,76 L28,76 Z", "#E07A5F", "toonS")
    for x, y, a in [(46, 40, -30), (60, 28, 0), (74, 40, 30), (52, 54, -60), (68, 54, 60), (60, 46, 0)]:
        d = K.smooth_closed([(x, y - 16), (x + 10, y - 4), (x, y + 10), (x - 10, y - 4)], 0.9)
        s += '<g transform="rotate(%d %d %d)">' % (a, x, y) + T(d, "#3F9E3C", "toonS", 2)
        s += '<path d="M%d,%d L%d,%d" stroke="#86CC6A" stroke-width="1.5"/>' % (x, y - 12, x, y + 6) + "</g>"
    return K.svg(120, 120, s, TRAY_FILTERS)


def pepper_grinder():
    s = shadow(22)
    s += T("M44,52 Q38,80 42,104 Q44,110 50,110 L70,110 Q76,110 78,104 Q82,80 76,52 Z", "#8A5529")
    s += T("M46,20 Q60,10 74,20 L76,54 L44,54 Z", "#B97A41", "toonS")
    s += T("M54,9 L66,9 L66,17 L54,17 Z", "#4A2C1A", "toonS", 2)
    s += '<circle cx="60" cy="9" r="4" fill="#8A5529" stroke="%s" stroke-width="2"/>' % OUTLINE
    s += '<path d="M50,70 L70,70 M49,86 L71,86" stroke="#5E3A1C" stroke-width="3" stroke-linecap="round"/>'
    s += K.gloss(52, 30, 3)
    return K.svg(120, 120, s, TRAY_FILTERS)


def onion():
    s = shadow(32)
    d = "M60,18 Q62,34 80,44 Q98,58 92,82 Q86,108 60,108 Q34,108 28,82 Q22,58 40,44 Q58,34 60,18 Z"
    s += T(d, "#9B4F96")
    s += '<path d="M60,30 Q50,60 56,104 M60,30 Q74,60 68,104" fill="none" stroke="%s" stroke-width="2" stroke-opacity="0.7"/>' % K.shade("#9B4F96", 0.3)
    s += '<path d="M58,18 Q56,10 52,6 M60,18 Q62,8 68,6" fill="none" stroke="#86CC6A" stroke-width="4" stroke-linecap="round"/>'
    s += '<path d="M54,106 L55,110 M60,107 L60,111 M66,106 L65,110" stroke="#E3C48A" stroke-width="2" stroke-linecap="round"/>'
    s += K.gloss(42, 62, 4)
    return K.svg(120, 120, s, TRAY_FILTERS)


def tomato(cx=60, cy=70, r=40):
    s = shadow(34)
    s += T(K.blob(cx, cy, r, r * 0.9, 10, 0.03, 5), "#D7362A")
    s += T("M60,30 L52,22 L58,30 L46,32 L58,36 L54,44 L62,37 L70,44 L66,35 L76,32 L63,30 L68,22 Z", "#3F9E3C", "toonS", 2)
    s += '<path d="M60,30 L62,18" stroke="#2E6B2B" stroke-width="4" stroke-linecap="round"/>'
    s += K.gloss(42, 56, 5)
    return K.svg(120, 120, s, TRAY_FILTERS)


def sauce_icon():
    s = shadow(44)
    s += T("M12,54 L108,54 Q106,102 60,104 Q14,102 12,54 Z", "#FDFBF7")
    s += '<path d="M12,54 L108,54" stroke="#9ED3EA" stroke-width="6"/>'
    s += '<ellipse cx="60" cy="54" rx="48" ry="14" fill="#D7362A" stroke="%s" stroke-width="3"/>' % OUTLINE
    s += '<path d="M30,52 Q50,42 76,50" fill="none" stroke="#F2664C" stroke-width="4" stroke-linecap="round"/>'
    s += '<path d="M80,46 Q94,20 104,12 Q110,10 108,18 Q98,30 86,52" fill="#E0AE72" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % OUTLINE
    s += '<path d="M38,80 Q60,90 86,78" fill="none" stroke="#9ED3EA" stroke-width="3" stroke-linecap="round"/>'
    s += K.gloss(26, 68, 3.5)
    return K.svg(120, 120, s, TRAY_FILTERS)


# --- bowl pictures: centre (150,150), keep content inside the 276 disc (radius 138) ---------------

def bowl(body):
    return K.svg(300, 300, body, BOWL_FILTERS)


def at_polar(a_deg, r):
    a = math.radians(a_deg)
    return 150 + r * math.cos(a), 150 + r * math.sin(a)


def oil_puddle():
    x, y = at_polar(135, 60)
    s = K.toon('<path d="%s"/>' % K.blob(x, y, 52, 44, 10, 0.1, 3), "#E8B84A", 3, "top")
    s += '<path d="%s" fill="#F6D77A" fill-opacity="0.8"/>' % K.blob(x - 4, y - 4, 26, 18, 7, 0.15, 4)
    return bowl(s + K.gloss(x - 14, y - 12, 6))


def heap(cx, cy, r, col, grains, seed, grain_col=None):
    rng = random.Random(seed)
    s = K.toon('<path d="%s"/>' % K.blob(cx, cy, r, r * 0.9, 11, 0.12, seed), col, 3, "top")
    for i in range(grains):
        a, rr = rng.uniform(0, 2 * math.pi), r * math.sqrt(rng.uniform(0, 0.8))
        s += '<rect x="%.1f" y="%.1f" width="5" height="5" rx="1" fill="%s" fill-opacity="0.9" transform="rotate(%d %.1f %.1f)"/>' % (
            cx + rr * math.cos(a), cy + rr * math.sin(a), grain_col or K.shade(col, 0.12), rng.uniform(0, 90),
            cx + rr * math.cos(a), cy + rr * math.sin(a))
    return s


def sugar_heap():
    x, y = at_polar(225, 64)
    return bowl(heap(x, y, 46, "#FFFFFF", 24, 11, "#E6EEF2"))


def salt_pinch():
    x, y = at_polar(0, 82)
    return bowl(heap(x, y, 34, "#F4F8FA", 16, 12, "#C7D1D8"))


def flour_mound():
    s = K.toon('<path d="%s"/>' % K.blob(150, 150, 62, 56, 12, 0.08, 13), "#FFFBF0", 3, "top")
    s += '<path d="%s" fill="#FFFFFF"/>' % K.blob(146, 144, 30, 24, 8, 0.12, 14)
    for x, y in [(120, 176), (186, 130), (170, 186)]:
        s += '<circle cx="%d" cy="%d" r="5" fill="#F3E3C0"/>' % (x, y)
    return bowl(s)


def water_pool():
    # Clear water over the flour: a faint sheen with a few ripples and glints, so the bowl and
    # what lies in it keep their own colours.
    s = '<circle cx="150" cy="150" r="136" fill="#E6F6FC" fill-opacity="0.22"/>'
    s += '<circle cx="150" cy="150" r="134" fill="none" stroke="#9ED8F0" stroke-width="3" stroke-opacity="0.35"/>'
    for rx, ry, op in ((46, 30, 0.35), (80, 54, 0.22)):
        s += '<ellipse cx="162" cy="160" rx="%d" ry="%d" fill="none" stroke="#9ED8F0" stroke-width="2.5" stroke-opacity="%s"/>' % (rx, ry, op)
    s += '<path d="M80,110 Q110,90 140,100" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-opacity="0.55"/>'
    s += '<path d="M170,214 Q200,204 214,180" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" stroke-opacity="0.45"/>'
    s += '<circle cx="112" cy="128" r="4" fill="#FFFFFF" fill-opacity="0.6"/>'
    return bowl(s)


def chopped_basil():
    rng = random.Random(21)
    s = ""
    for i in range(9):
        x, y = at_polar(rng.uniform(280, 350), rng.uniform(50, 110))
        d = K.blob(x, y, rng.uniform(10, 15), rng.uniform(6, 9), 6, 0.2, i, rng.uniform(0, 3))
        s += K.toon('<path d="%s"/>' % d, ["#3F9E3C", "#86CC6A", "#2E6B2B"][i % 3], 2, "topS")
    return bowl(s)


def pepper_flecks():
    rng = random.Random(22)
    s = ""
    for i in range(40):
        a, r = rng.uniform(0, 2 * math.pi), 125 * math.sqrt(rng.uniform(0, 1))
        x, y = 150 + r * math.cos(a), 150 + r * math.sin(a)
        s += '<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (K.blob(x, y, 3.5, 3, 5, 0.3, i), ["#4A3A32", "#2E2420"][i % 2], OUTLINE)
    return bowl(s)


def onion_bits():
    rng = random.Random(23)
    s = ""
    for i in range(12):
        x, y = at_polar(rng.uniform(150, 215), rng.uniform(40, 108))
        d = K.blob(x, y, rng.uniform(9, 13), rng.uniform(7, 10), 5, 0.2, i, rng.uniform(0, 3))
        s += K.toon('<path d="%s"/>' % d, ["#9B4F96", "#C58AC0", "#EADCF0"][i % 3], 2, "topS")
    return bowl(s)


def crushed_tomato():
    rng = random.Random(24)
    s = K.toon('<path d="%s"/>' % K.blob(150, 150, 58, 52, 12, 0.14, 25), "#D7362A", 3, "top")
    for i in range(7):
        a, r = rng.uniform(0, 2 * math.pi), rng.uniform(10, 40)
        x, y = 150 + r * math.cos(a), 150 + r * math.sin(a)
        s += K.toon('<path d="%s"/>' % K.blob(x, y, 13, 10, 6, 0.2, i + 30), ["#F2664C", "#A82820"][i % 2], 2, "topS")
    for i in range(8):
        a, r = rng.uniform(0, 2 * math.pi), rng.uniform(5, 45)
        s += '<ellipse cx="%.1f" cy="%.1f" rx="2.5" ry="3.5" fill="#F8E3A0"/>' % (150 + r * math.cos(a), 150 + r * math.sin(a))
    return bowl(s + K.gloss(130, 128, 5))


MEMBERS = {
    "oliverOil.png": olive_oil, "sugar.png": sugar, "salt.png": salt, "flour.png": flour,
    "water.png": water_jug, "basil.png": basil_pot, "hattieu.png": pepper_grinder,
    "hanh.png": onion, "cachua.png": tomato, "iconSotCaChua.png": sauce_icon,
    "dau-olive.png": oil_puddle, "duong.png": sugar_heap, "muoi.png": salt_pinch,
    "bot-mi.png": flour_mound, "nuoc.png": water_pool, "bot-bac-ha.png": chopped_basil,
    "hat-tieu.png": pepper_flecks, "hanh-tim.png": onion_bits, "ca-chua.png": crushed_tomato,
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, fn in MEMBERS.items():
        K.write(out, name, fn())


if __name__ == "__main__":
    main()
