#!/usr/bin/env python3
"""Stage families drawn from one template each, stepped by a progress parameter:
dough stirring ("ngoay-bot-1..6"), sauce stirring ("tron-nuoc-sot-1..5"), rolling ("l_1..5").
Every member of a family shares canvas and centre so the sprite never jumps when it swaps.

usage: stages.py OUTDIR
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402
from svgkit import OUTLINE  # noqa: E402

DOUGH, DOUGH_SH = "#F6E2B3", "#E3C48A"
FLOUR = "#FFFBF0"
SAUCE, SAUCE_SH, SAUCE_HL = "#D7362A", "#A82820", "#F2664C"

FILTERS = K.top_filter("top", 9, 30, 3) + K.top_filter("topS", 3, 7, 1.2) + K.toon_filter("toon", 16, 10, 3)
# Sauce is glossy but deep: its overhead light is a narrow shine, not a pale wash over the middle,
# so the bowl shows the same tomato red as the sauce spread on the pizza.
SAUCE_FILTER = K.top_filter("sauceTop", 9, 70, 4).replace(
    'values="0.72 0 0 0 0.28  0 0.72 0 0 0.272  0 0 0.72 0 0.254  0 0 0 1 0"',
    'values="0.94 0 0 0 0.06  0 0.94 0 0 0.058  0 0 0.94 0 0.054  0 0 0 1 0"')
FILTERS += SAUCE_FILTER


def spiral(cx, cy, r0, r1, turns, phase):
    pts = []
    n = int(40 * turns)
    for i in range(n + 1):
        t = i / n
        a = phase + 2 * math.pi * turns * t
        r = r0 + (r1 - r0) * t
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return K.smooth_open(pts)


def dough_stage(k):
    """k = 1 (lumpy, flour apart) .. 6 (one smooth shiny ball)."""
    t = (k - 1) / 5.0
    rng = random.Random(100 + k)
    amp = 0.15 * (1 - t) + 0.015
    r = 118 - 22 * t
    body = K.toon('<path d="%s"/>' % K.blob(150, 150, r, r, 16, amp, 7 + k), DOUGH, 4, "top")
    # lumps around the rim fade away as the dough comes together
    for i in range(int(10 * (1 - t) + 0.5)):
        a = rng.uniform(0, 2 * math.pi)
        rr = r * rng.uniform(0.45, 0.85)
        x, y = 150 + rr * math.cos(a), 150 + rr * math.sin(a)
        lr = rng.uniform(14, 24) * (1 - 0.5 * t)
        body += K.toon('<path d="%s"/>' % K.blob(x, y, lr, lr * 0.85, 7, 0.15, i + 10 * k), K.mix(DOUGH, DOUGH_SH, 0.3), 2, "topS")
    # flour patches
    for i in range(int(8 * (1 - t) ** 1.3 + 0.5)):
        a = rng.uniform(0, 2 * math.pi)
        rr = r * rng.uniform(0.1, 0.75)
        x, y = 150 + rr * math.cos(a), 150 + rr * math.sin(a)
        fr = rng.uniform(10, 20)
        body += '<path d="%s" fill="%s" fill-opacity="0.95"/>' % (K.blob(x, y, fr, fr * 0.7, 6, 0.3, i + 50 * k, a), FLOUR)
    if k == 1:
        body += '<path d="%s" fill="#E8B84A" fill-opacity="0.7"/>' % K.blob(112, 178, 28, 16, 7, 0.2, 3, 0.5)
        body += '<path d="%s" fill="#BFE6F5" fill-opacity="0.55"/>' % K.blob(184, 120, 30, 20, 7, 0.2, 4, 0.2)
    # the swirl the spoon leaves
    sw_op = 0.55 if k < 6 else 0.35
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-opacity="%s"/>' % (
        spiral(150, 150, 8, r * 0.72, 1.6, k * 0.7), DOUGH_SH, 5 - 1.5 * t, sw_op)
    if k >= 5:
        body += K.gloss(132, 128, 6 if k == 6 else 4) + '<ellipse cx="150" cy="140" rx="40" ry="22" fill="#FFFFFF" fill-opacity="%s"/>' % (0.25 if k == 6 else 0.12)
    return K.svg(300, 300, body, FILTERS)


def sauce_stage(k):
    """k = 1 (tomato chunks, basil, onion, pepper apart) .. 5 (smooth glossy red)."""
    t = (k - 1) / 4.0
    rng = random.Random(200 + k)
    r = 118 - 8 * t
    body = K.toon('<path d="%s"/>' % K.blob(150, 150, r, r, 18, 0.08 * (1 - t) + 0.015, 30 + k), SAUCE, 4, "sauceTop")
    for i in range(int(14 * (1 - t) + 0.5)):
        a = rng.uniform(0, 2 * math.pi)
        rr = r * rng.uniform(0.1, 0.8)
        x, y = 150 + rr * math.cos(a), 150 + rr * math.sin(a)
        cr = rng.uniform(12, 22) * (1 - 0.6 * t)
        col = [SAUCE_SH, SAUCE_HL, "#9B4F96"][i % 3] if k <= 2 else [SAUCE_SH, SAUCE][i % 2]
        body += K.toon('<path d="%s"/>' % K.blob(x, y, cr, cr * 0.8, 6, 0.2, i + 9 * k, a), col, 2, "topS")
    # green bits stay to the end, pepper flecks too
    for i in range(12):
        a = rng.uniform(0, 2 * math.pi)
        rr = r * math.sqrt(rng.uniform(0.02, 0.7))
        x, y = 150 + rr * math.cos(a), 150 + rr * math.sin(a)
        g = rng.uniform(4, 8) * (1 - 0.4 * t)
        body += '<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (K.blob(x, y, g, g * 0.6, 5, 0.3, i, a), ["#3F9E3C", "#2E6B2B"][i % 2], "#2E4B1B")
    for i in range(10):
        x, y = 150 + rng.uniform(-70, 70), 150 + rng.uniform(-70, 70)
        body += '<circle cx="%.1f" cy="%.1f" r="1.8" fill="#3A2A20" fill-opacity="0.8"/>' % (x, y)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-opacity="0.6"/>' % (
        spiral(150, 150, 6, r * 0.75, 1.7, k), SAUCE_SH, 5)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" stroke-opacity="%s"/>' % (
        spiral(150, 150, 14, r * 0.6, 1.2, k + 1.5), SAUCE_HL, 0.45 - 0.2 * t)
    if k >= 4:
        body += K.gloss(128, 126, 6 if k == 5 else 4)
    return K.svg(300, 300, body, FILTERS)


def roll_stage(k):
    """k = 1 (dough ball, 220 across) .. 5 (thin round base, 440 across)."""
    d = [220, 280, 340, 400, 440][k - 1]
    r = d / 2.0 - 2
    t = (k - 1) / 4.0
    filt = ('<filter id="roll" x="-10%%" y="-10%%" width="120%%" height="120%%" color-interpolation-filters="sRGB">'
            '<feColorMatrix in="SourceGraphic" type="matrix" values="0.84 0 0 0 0.025  0 0.77 0 0 0  0 0 0.74 0 0  0 0 0 1 0" result="dk"/>'
            '<feOffset in="SourceAlpha" dx="-{o}" dy="-{o}" result="o1"/><feGaussianBlur in="o1" stdDeviation="{b}" result="o1b"/>'
            '<feComposite in="dk" in2="o1b" operator="out" result="sh"/>'
            '<feColorMatrix in="SourceGraphic" type="matrix" values="0.72 0 0 0 0.28  0 0.72 0 0 0.272  0 0 0.72 0 0.254  0 0 0 1 0" result="lt"/>'
            '<feOffset in="SourceAlpha" dx="{l}" dy="{l}" result="o2"/><feGaussianBlur in="o2" stdDeviation="{b}" result="o2b"/>'
            '<feComposite in="lt" in2="o2b" operator="out" result="hl"/>'
            '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="sh"/><feMergeNode in="hl"/></feMerge></filter>'
            ).replace("{o}", "%.1f" % (40 - 30 * t)).replace("{l}", "%.1f" % (22 - 16 * t)).replace("{b}", "%.1f" % (8 - 5 * t))
    body = K.contact_shadow(230 + 4, 230 + 8, r * 0.96, r * 0.96, "blur6")
    body += K.toon('<path d="%s"/>' % K.blob(230, 230, r, r * (0.985 if k > 1 else 0.96), 24, 0.0, 60 + k), DOUGH, 4, "roll")
    if k == 1:
        body += '<ellipse cx="205" cy="200" rx="34" ry="22" fill="#FFF8E7" fill-opacity="0.5"/>' + K.gloss(196, 192, 6)
    if k >= 3:
        # the thinner centre reads as a slightly paler disc inside a soft rim
        body += '<circle cx="230" cy="230" r="%.1f" fill="none" stroke="%s" stroke-width="3" stroke-opacity="%.2f"/>' % (r - 22, DOUGH_SH, 0.25 + 0.3 * t)
    rng = random.Random(k)
    for i in range(6 + 2 * k):
        a, rr = rng.uniform(0, 2 * math.pi), r * math.sqrt(rng.uniform(0, 0.7))
        body += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" fill-opacity="0.7"/>' % (
            230 + rr * math.cos(a), 230 + rr * math.sin(a), rng.uniform(6, 14), rng.uniform(3, 6), FLOUR)
    return K.svg(460, 460, body, FILTERS + K.blur_filter("blur6", 6) + filt)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for k in range(1, 7):
        K.write(out, "ngoay-bot-%d.png" % k, dough_stage(k))
    for k in range(1, 6):
        K.write(out, "tron-nuoc-sot-%d.png" % k, sauce_stage(k))
        K.write(out, "l_%d.png" % k, roll_stage(k))


if __name__ == "__main__":
    main()
