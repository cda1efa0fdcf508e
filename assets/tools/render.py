#!/usr/bin/env python3
"""Renders one SVG source to a PNG of an exact size and applies the export rules.

usage: render.py SOURCE.svg OUT.png WIDTH HEIGHT MODE   (MODE: opaque | alpha | stamp)
Any failure prints one line naming the source and exits non-zero, so the build stops there.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngio  # noqa: E402

FLECK = 8  # alpha below this in the surround is noise, not art


def fail(src, msg):
    sys.stderr.write("asset pipeline: %s: %s\n" % (src, msg))
    sys.exit(1)


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        sys.exit(2)
    src, out, w, h, mode = sys.argv[1:]
    w, h = int(w), int(h)
    if not os.path.exists(src):
        fail(src, "source file missing")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp = out + ".tmp.png"
    res = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", tmp, src],
                         capture_output=True, text=True)
    if res.returncode != 0:
        fail(src, "rsvg-convert failed: " + " ".join(res.stderr.split()))
    try:
        rw, rh, ch, px = pngio.read(tmp)
    except pngio.PngError as e:
        fail(src, "unreadable render: %s" % e)
    os.remove(tmp)
    if (rw, rh) != (w, h):
        fail(src, "rendered %dx%d, expected %dx%d" % (rw, rh, w, h))
    if ch == 3:
        if mode != "opaque":
            fail(src, "picture has no transparent surround (mode %s)" % mode)
        pngio.write(out, w, h, 3, px)
        return
    if ch != 4:
        fail(src, "unexpected render with %d channels" % ch)
    alpha = px[3::4]
    if mode == "opaque":
        if alpha.count(255) != w * h:
            fail(src, "opaque picture has %d transparent pixels (paint the whole canvas)" % (w * h - alpha.count(255)))
        rgb = bytearray(w * h * 3)
        rgb[0::3] = px[0::4]
        rgb[1::3] = px[1::4]
        rgb[2::3] = px[2::4]
        pngio.write(out, w, h, 3, rgb)
        return
    if mode not in ("alpha", "stamp"):
        fail(src, "unknown mode %r" % mode)
    table = bytes(0 if a < FLECK else a for a in range(256))
    alpha = alpha.translate(table)
    px[3::4] = alpha
    # Transparent pixels: colour of the nearest art (two rings), else the mean art colour.
    opaque_rgb = [0, 0, 0]
    n = 0
    for _ in range(2):
        src_px = bytes(px)
        filled = bytearray(alpha)
        for y in range(h):
            row = y * w
            for x in range(w):
                i = row + x
                if alpha[i]:
                    continue
                r = g = b = c = 0
                if x > 0 and alpha[i - 1]:
                    k = 4 * (i - 1); r += src_px[k]; g += src_px[k + 1]; b += src_px[k + 2]; c += 1
                if x < w - 1 and alpha[i + 1]:
                    k = 4 * (i + 1); r += src_px[k]; g += src_px[k + 1]; b += src_px[k + 2]; c += 1
                if y > 0 and alpha[i - w]:
                    k = 4 * (i - w); r += src_px[k]; g += src_px[k + 1]; b += src_px[k + 2]; c += 1
                if y < h - 1 and alpha[i + w]:
                    k = 4 * (i + w); r += src_px[k]; g += src_px[k + 1]; b += src_px[k + 2]; c += 1
                if c:
                    k = 4 * i
                    px[k] = r // c; px[k + 1] = g // c; px[k + 2] = b // c
                    opaque_rgb[0] += px[k]; opaque_rgb[1] += px[k + 1]; opaque_rgb[2] += px[k + 2]
                    n += 1
                    filled[i] = 1
        alpha = filled
    if n:
        mean = bytes((opaque_rgb[0] // n, opaque_rgb[1] // n, opaque_rgb[2] // n))
        for i in range(w * h):
            if alpha[i] == 0:
                px[4 * i:4 * i + 3] = mean
    px[3::4] = px[3::4].translate(table)  # the ring markers (alpha 1) go back to 0
    if px[3::4].count(0) == w * h:
        fail(src, "picture is fully transparent")
    pngio.write(out, w, h, 4, px)


if __name__ == "__main__":
    main()
