#!/usr/bin/env python3
"""Writes the particle files (XML property lists) from data/particles.tsv, one column per effect,
embedding a texture as base64 of its gzip-compressed PNG where the table says "embed".

usage: particles.py particles.tsv OUTDIR EMBED_TEXTURE_DIR_OR_FILE...
Textures are looked up in OUTDIR, then beside any extra PNG path given.
"""
import base64
import gzip
import math
import os
import sys
import textwrap
from xml.sax.saxutils import escape

TYPES = ("real", "integer", "string", "bool")


def fail(msg):
    sys.stderr.write("asset pipeline: %s\n" % msg)
    sys.exit(1)


def load(path):
    rows, effects = [], None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            cells = line.rstrip("\n").split("\t")
            if effects is None:
                if cells[:2] != ["key", "type"]:
                    fail("%s:%d: header must start with key, type" % (path, n))
                effects = cells[2:]
                continue
            if len(cells) != 2 + len(effects):
                fail("%s:%d: expected %d fields" % (path, n, 2 + len(effects)))
            if cells[1] not in TYPES:
                fail("%s:%d: unknown type %r" % (path, n, cells[1]))
            rows.append((n, cells[0], cells[1], cells[2:]))
    return effects, rows


def value(path, n, key, typ, text):
    if typ == "bool":
        if text not in ("true", "false"):
            fail("%s:%d: %s must be true or false" % (path, n, key))
        return "<%s/>" % text
    if typ in ("real", "integer"):
        try:
            v = float(text)
        except ValueError:
            fail("%s:%d: %s is not a number: %r" % (path, n, key, text))
        if not math.isfinite(v) or (typ == "integer" and v != int(v)):
            fail("%s:%d: bad %s value for %s: %r" % (path, n, typ, key, text))
        return "<%s>%s</%s>" % (typ, text, typ)
    return "<string>%s</string>" % escape(text)


def main():
    table, outdir = sys.argv[1], sys.argv[2]
    extra = [os.path.dirname(p) for p in sys.argv[3:]]
    effects, rows = load(table)
    for col, effect in enumerate(effects):
        for n, key, typ, vals in rows:
            if key != "textureImageData":
                value(table, n, key, typ, vals[col])
        texture = next((r[3][col] for r in rows if r[1] == "textureFileName"), "")
        if not texture:
            fail("%s: %s has no textureFileName" % (table, effect))
        lines = []
        for n, key, typ, vals in rows:
            text = vals[col]
            if key == "textureImageData":
                if text == "-":
                    continue
                if text != "embed":
                    fail("%s:%d: textureImageData must be embed or -" % (table, n))
                src = None
                for d in [outdir] + extra:
                    if os.path.exists(os.path.join(d, texture)):
                        src = os.path.join(d, texture)
                        break
                if src is None:
                    fail("%s: texture %s to embed was not found" % (table, texture))
                with open(src, "rb") as f:
                    packed = gzip.compress(f.read(), 9, mtime=0)
                b64 = base64.b64encode(packed).decode()
                text_block = "\n".join(textwrap.wrap(b64, 76))
                lines.append("    <key>textureImageData</key><string>\n%s\n    </string>" % text_block)
                continue
            lines.append("    <key>%s</key>%s" % (key, value(table, n, key, typ, text)))
        xml = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<plist version="1.0">\n<dict>\n' + "\n".join(lines) + "\n</dict>\n</plist>\n")
        with open(os.path.join(outdir, effect + ".plist"), "w", encoding="utf-8") as f:
            f.write(xml)


if __name__ == "__main__":
    main()
