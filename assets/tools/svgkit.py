"""Shared drawing vocabulary of the picture templates: palette, outlines, the toon-shading
filters, contact shadows, text metrics, round badges and ribbons.

Every family generator builds its SVG text from these so the whole game shares one look.
"""
import os
import struct

OUTLINE = "#4A2C1A"
SHADOW = "#4A2C1A"
FONT_BOLD = "DejaVu Sans"
FONT_FILES = {
    ("DejaVu Sans", "bold"): "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    ("DejaVu Sans", "normal"): "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
}

ACCENT = {
    "green": "#4CC46B", "orange": "#FF8C3A", "blue": "#3FA9F5",
    "pink": "#FF6F9E", "yellow": "#FFD23F", "slate": "#7E97B8",
}


def rgb(hexcol):
    h = hexcol.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in c)


def shade(col, amount=0.18):
    """About 18 % darker with the hue nudged toward red."""
    r, g, b = rgb(col)
    k = 1 - amount
    return hexc((r * k + 6, g * (k - 0.03), b * (k - 0.05)))


def light(col, amount=0.25):
    """About 25 % toward the warm white #FFF8E7."""
    r, g, b = rgb(col)
    t = (255, 248, 231)
    return hexc((r + (t[0] - r) * amount, g + (t[1] - g) * amount, b + (t[2] - b) * amount))


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def outline_width(w, h):
    m = max(w, h)
    return 4 if m >= 300 else 3 if m >= 100 else 2


def toon_filter(fid, dark_off, light_off, soft=1.2):
    """Key light from the upper left: shade crescent lower right, highlight crescent upper left.
    Applied to a fill-only shape; the tones are derived from the shape's own colours."""
    return (
        '<filter id="%s" x="-10%%" y="-10%%" width="120%%" height="120%%" color-interpolation-filters="sRGB">'
        '<feColorMatrix in="SourceGraphic" type="matrix" values="0.84 0 0 0 0.025  0 0.77 0 0 0  0 0 0.74 0 0  0 0 0 1 0" result="dk"/>'
        '<feOffset in="SourceAlpha" dx="-{d}" dy="-{d}" result="o1"/>'
        '<feGaussianBlur in="o1" stdDeviation="{s}" result="o1b"/>'
        '<feComposite in="dk" in2="o1b" operator="out" result="sh"/>'
        '<feColorMatrix in="SourceGraphic" type="matrix" values="0.72 0 0 0 0.28  0 0.72 0 0 0.272  0 0 0.72 0 0.254  0 0 0 1 0" result="lt"/>'
        '<feOffset in="SourceAlpha" dx="{l}" dy="{l}" result="o2"/>'
        '<feGaussianBlur in="o2" stdDeviation="{s}" result="o2b"/>'
        '<feComposite in="lt" in2="o2b" operator="out" result="hl"/>'
        '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="sh"/><feMergeNode in="hl"/></feMerge>'
        '</filter>' % fid
    ).replace("{d}", str(dark_off)).replace("{l}", str(light_off)).replace("{s}", str(soft))


def top_filter(fid, ring, core, soft=1.0):
    """Light from straight overhead (for things the game spins): shade ring at the rim,
    highlight in the middle, symmetric so any rotation looks right."""
    return (
        '<filter id="%s" x="-10%%" y="-10%%" width="120%%" height="120%%" color-interpolation-filters="sRGB">'
        '<feColorMatrix in="SourceGraphic" type="matrix" values="0.84 0 0 0 0.025  0 0.77 0 0 0  0 0 0.74 0 0  0 0 0 1 0" result="dk"/>'
        '<feMorphology in="SourceAlpha" operator="erode" radius="{r}" result="e1"/>'
        '<feGaussianBlur in="e1" stdDeviation="{s}" result="e1b"/>'
        '<feComposite in="dk" in2="e1b" operator="out" result="sh"/>'
        '<feColorMatrix in="SourceGraphic" type="matrix" values="0.72 0 0 0 0.28  0 0.72 0 0 0.272  0 0 0.72 0 0.254  0 0 0 1 0" result="lt"/>'
        '<feMorphology in="SourceAlpha" operator="erode" radius="{c}" result="e2"/>'
        '<feGaussianBlur in="e2" stdDeviation="{s2}" result="e2b"/>'
        '<feComposite in="lt" in2="e2b" operator="in" result="hl"/>'
        '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="sh"/><feMergeNode in="hl"/></feMerge>'
        '</filter>' % fid
    ).replace("{r}", str(ring)).replace("{c}", str(core)).replace("{s}", str(soft)).replace("{s2}", str(soft * 2))


def blur_filter(fid, sd):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, sd))


def svg(w, h, body, defs=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))


def toon(shape, fill, sw, filt="toon", extra=""):
    """A shape (an SVG element string without fill/stroke) filled, shaded and outlined."""
    return ('<g filter="url(#%s)">%s</g>' % (filt, _paint(shape, 'fill="%s"' % fill))
            + extra
            + _paint(shape, 'fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (OUTLINE, sw)))


def _paint(shape, attrs):
    i = shape.index(" ")
    return shape[:i] + " " + attrs + shape[i:]


def flat(shape, fill, sw=None, stroke=OUTLINE, extra_attrs=""):
    a = 'fill="%s"' % fill
    if sw:
        a += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw)
    if extra_attrs:
        a += " " + extra_attrs
    return _paint(shape, a)


def contact_shadow(cx, cy, rx, ry, fid="blur6"):
    return '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" fill-opacity="0.2" filter="url(#%s)"/>' % (
        cx, cy, rx, ry, SHADOW, fid)


def gloss(cx, cy, r):
    return '<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF" fill-opacity="0.8"/>' % (cx, cy, r)


# --- text metrics, read from the TrueType file so layouts fit without a renderer ---------------

_METRICS = {}


def _font(family, weight):
    key = (family, weight)
    if key in _METRICS:
        return _METRICS[key]
    path = FONT_FILES[key]
    with open(path, "rb") as f:
        data = f.read()
    num = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num):
        tag, _cs, off, ln = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = (off, ln)
    upem = struct.unpack(">H", data[tables["head"][0] + 18:tables["head"][0] + 20])[0]
    nh = struct.unpack(">H", data[tables["hhea"][0] + 34:tables["hhea"][0] + 36])[0]
    hm = tables["hmtx"][0]
    adv = [struct.unpack(">H", data[hm + 4 * i:hm + 4 * i + 2])[0] for i in range(nh)]
    cmap_off = tables["cmap"][0]
    n = struct.unpack(">H", data[cmap_off + 2:cmap_off + 4])[0]
    sub = None
    for i in range(n):
        pid, eid, off = struct.unpack(">HHI", data[cmap_off + 4 + 8 * i:cmap_off + 12 + 8 * i])
        if pid == 3 and eid == 1:
            sub = cmap_off + off
    fmt = struct.unpack(">H", data[sub:sub + 2])[0]
    assert fmt == 4, "cmap format 4 expected in " + path
    seg2 = struct.unpack(">H", data[sub + 6:sub + 8])[0]
    ends = struct.unpack(">%dH" % (seg2 // 2), data[sub + 14:sub + 14 + seg2])
    starts = struct.unpack(">%dH" % (seg2 // 2), data[sub + 16 + seg2:sub + 16 + 2 * seg2])
    deltas = struct.unpack(">%dh" % (seg2 // 2), data[sub + 16 + 2 * seg2:sub + 16 + 3 * seg2])
    ro_pos = sub + 16 + 3 * seg2
    ros = struct.unpack(">%dH" % (seg2 // 2), data[ro_pos:ro_pos + seg2])

    def glyph(cp):
        for k, end in enumerate(ends):
            if cp <= end:
                if cp < starts[k]:
                    return 0
                if ros[k] == 0:
                    return (cp + deltas[k]) & 0xFFFF
                p = ro_pos + 2 * k + ros[k] + 2 * (cp - starts[k])
                g = struct.unpack(">H", data[p:p + 2])[0]
                return (g + deltas[k]) & 0xFFFF if g else 0
        return 0

    m = (upem, adv, glyph)
    _METRICS[key] = m
    return m


def text_width(text, size, family=FONT_BOLD, weight="bold"):
    upem, adv, glyph = _font(family, weight)
    total = 0
    for ch in text:
        g = glyph(ord(ch))
        total += adv[min(g, len(adv) - 1)]
    return total * size / upem


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def write(outdir, name, text):
    """Writes one member's source; the name is the asset name with .svg for .png."""
    path = os.path.join(outdir, name[:-4] + ".svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# --- geometry ----------------------------------------------------------------------------------

import math as _m
import random as _r


def smooth_closed(pts, k=1.0):
    """Closed Catmull-Rom spline through the points, as a path 'd'."""
    n = len(pts)
    d = "M%.2f,%.2f" % pts[0]
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * k / 6, p1[1] + (p2[1] - p0[1]) * k / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * k / 6, p2[1] - (p3[1] - p1[1]) * k / 6)
        d += " C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (c1 + c2 + p2)
    return d + " Z"


def smooth_open(pts, k=1.0):
    n = len(pts)
    d = "M%.2f,%.2f" % pts[0]
    for i in range(n - 1):
        p0 = pts[i - 1] if i > 0 else pts[i]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[i + 2] if i + 2 < n else pts[i + 1]
        c1 = (p1[0] + (p2[0] - p0[0]) * k / 6, p1[1] + (p2[1] - p0[1]) * k / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * k / 6, p2[1] - (p3[1] - p1[1]) * k / 6)
        d += " C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (c1 + c2 + p2)
    return d


def blob_pts(cx, cy, rx, ry, n, amp, rng, rot=0.0):
    pts = []
    for i in range(n):
        a = rot + 2 * _m.pi * i / n
        f = 1 + rng.uniform(-amp, amp)
        pts.append((cx + rx * f * _m.cos(a), cy + ry * f * _m.sin(a)))
    return pts


def blob(cx, cy, rx, ry=None, n=9, amp=0.08, seed=1, rot=0.0):
    return smooth_closed(blob_pts(cx, cy, rx, ry if ry is not None else rx, n, amp, _r.Random(seed), rot))


def circle_d(cx, cy, r):
    return "M%.2f,%.2f a%.2f,%.2f 0 1,0 %.2f,0 a%.2f,%.2f 0 1,0 %.2f,0 Z" % (cx - r, cy, r, r, 2 * r, r, r, -2 * r)


def star_d(cx, cy, r_out, r_in, points=5, rot=-90.0, round_k=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = _m.radians(rot + 180.0 * i / points)
        pts.append((cx + r * _m.cos(a), cy + r * _m.sin(a)))
    if round_k:
        return smooth_closed(pts, round_k)
    return "M" + " L".join("%.2f,%.2f" % p for p in pts) + " Z"
