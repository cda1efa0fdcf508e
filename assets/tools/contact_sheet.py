#!/usr/bin/env python3
"""Contact sheet of every picture in the manifest: thumbnails on a checkerboard with their names.
usage: contact_sheet.py manifest.tsv ASSET_DIR WORK_DIR OUT.png
(Pictures that ship only embedded are taken from WORK_DIR/loose.)"""
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svgkit as K  # noqa: E402

CELL_W, CELL_H, THUMB, COLS = 200, 226, 180, 10


def pictures(manifest):
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t") or not line.strip():
                continue
            name, kind, size, alpha, source, ship = line.rstrip("\n").split("\t")
            if kind == "png":
                w, h = (int(v) for v in size.split("x"))
                yield name, w, h, ship == "yes"


def main():
    manifest, asset_dir, work, out = sys.argv[1:5]
    pics = list(pictures(manifest))
    rows = (len(pics) + COLS - 1) // COLS
    W, H = COLS * CELL_W, rows * CELL_H + 40
    parts = ['<rect width="%d" height="%d" fill="#FFFFFF"/>' % (W, H),
             '<text x="10" y="28" font-family="DejaVu Sans" font-weight="bold" font-size="20" fill="#4A2C1A">'
             'Crustaroo pictures: %d</text>' % len(pics)]
    for i, (name, w, h, shipped) in enumerate(pics):
        path = os.path.join(asset_dir if shipped else os.path.join(work, "loose"), name)
        x0, y0 = (i % COLS) * CELL_W, 40 + (i // COLS) * CELL_H
        s = min(THUMB / w, THUMB / h, 2.0)
        tw, th = w * s, h * s
        tx, ty = x0 + (CELL_W - tw) / 2, y0 + 10 + (THUMB - th) / 2
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="url(#chk)" stroke="#BBBBBB"/>' % (x0 + 10, y0 + 10, THUMB, THUMB))
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        parts.append('<image x="%.1f" y="%.1f" width="%.1f" height="%.1f" preserveAspectRatio="none" '
                     'xlink:href="data:image/png;base64,%s"/>' % (tx, ty, tw, th, data))
        label = name if shipped else name + " (embedded)"
        parts.append('<text x="%d" y="%d" text-anchor="middle" font-family="DejaVu Sans" font-size="12" fill="#222">%s</text>'
                     % (x0 + CELL_W / 2, y0 + THUMB + 26, K.esc(label)))
        parts.append('<text x="%d" y="%d" text-anchor="middle" font-family="DejaVu Sans" font-size="10" fill="#777">%dx%d</text>'
                     % (x0 + CELL_W / 2, y0 + THUMB + 40, w, h))
    defs = ('<pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
            '<rect width="16" height="16" fill="#E6E6E6"/><rect width="8" height="8" fill="#C8C8C8"/>'
            '<rect x="8" y="8" width="8" height="8" fill="#C8C8C8"/></pattern>')
    svg_path = os.path.join(work, "contact-sheet.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(K.svg(W, H, "\n".join(parts), defs))
    res = subprocess.run(["rsvg-convert", "-o", out, svg_path], capture_output=True, text=True)
    if res.returncode != 0:
        sys.stderr.write("asset pipeline: %s: %s\n" % (svg_path, res.stderr.strip()))
        sys.exit(1)


if __name__ == "__main__":
    main()
