#!/usr/bin/env python3
"""The grown-ups' privacy page as one tall picture, laid out from data/privacy.txt
(lines starting with "# " are headings, "• " bullets) and wrapped with the font's own metrics.

usage: privacy.py OUTDIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import svgkit as K  # noqa: E402

W, H = 768, 1950
MARGIN, TOP = 40, 48
BODY, PITCH = 27, 38
HEAD, HEAD_PITCH = 32, 46
BODY_COL, HEAD_COL = "#3A2A20", "#C9573F"


def wrap(text, size, width, weight):
    words, lines, cur = text.split(), [], ""
    for w in words:
        cand = (cur + " " + w).strip()
        if K.text_width(cand, size, K.FONT_BOLD, weight) <= width or not cur:
            cur = cand
        else:
            lines.append(cur)
            cur = w
    if cur:
        lines.append(cur)
    return lines


def layout(paragraphs):
    y = TOP
    out = []
    col = W - 2 * MARGIN
    for kind, text in paragraphs:
        if kind == "gap":
            y += PITCH * 0.5
            continue
        if kind == "head":
            y += 10
            for ln in wrap(text, HEAD, col, "bold"):
                y += HEAD_PITCH
                out.append('<text x="%d" y="%.0f" font-family="%s" font-weight="bold" font-size="%d" fill="%s">%s</text>'
                           % (MARGIN, y - 10, K.FONT_BOLD, HEAD, HEAD_COL, K.esc(ln)))
            continue
        indent = 0
        if text.startswith("• "):
            indent = 28
            text = text[2:]
            out.append('<circle cx="%d" cy="%.0f" r="6" fill="%s"/>' % (MARGIN + 9, y + PITCH - 18, HEAD_COL))
        for ln in wrap(text, BODY, col - indent, "normal"):
            y += PITCH
            out.append('<text x="%d" y="%.0f" font-family="%s" font-size="%d" fill="%s">%s</text>'
                       % (MARGIN + indent, y - 9, K.FONT_BOLD, BODY, BODY_COL, K.esc(ln)))
    return y, out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    src = os.path.join(HERE, "..", "data", "privacy.txt")
    paragraphs = []
    with open(src, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                paragraphs.append(("gap", ""))
            elif line.startswith("# "):
                paragraphs.append(("head", line[2:]))
            else:
                paragraphs.append(("body", line))
    height, parts = layout(paragraphs)
    if height > H - 40:
        sys.stderr.write("asset pipeline: %s: text needs %d px, more than the %d px page\n" % (src, height, H - 40))
        sys.exit(1)
    body = '<rect width="%d" height="%d" fill="#FFFFFF"/>' % (W, H) + "\n".join(parts)
    K.write(out, "privacyText.png", K.svg(W, H, body))
    print("privacy text: %d px of %d" % (height, H))


if __name__ == "__main__":
    main()
