#!/usr/bin/env python3
"""Writes items.json, the topping catalogue, from data/toppings.tsv.
usage: items.py toppings.tsv OUT.json"""
import json
import re
import sys

CATEGORIES = ("cheese", "meat", "vegetables", "seasonings")


def load(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 8:
                raise ValueError("%s:%d: expected 8 tab-separated fields, got %d" % (path, n, len(parts)))
            rid, cat, idx, name, icon, piece, color, shape = parts
            if cat not in CATEGORIES or not re.fullmatch(r"#[0-9A-Fa-f]{6}", color):
                raise ValueError("%s:%d: bad category or colour" % (path, n))
            rows.append({"id": int(rid), "category": cat, "index": int(idx), "name": name,
                         "icon": icon, "piece": piece, "color": color.upper(), "shape": shape})
    ids = [r["id"] for r in rows]
    if ids != list(range(len(rows))):
        raise ValueError("%s: ids must run 0..%d in order" % (path, len(rows) - 1))
    return rows


def main():
    src, out = sys.argv[1:3]
    try:
        rows = load(src)
    except (ValueError, OSError) as e:
        sys.stderr.write("asset pipeline: %s\n" % e)
        sys.exit(1)
    items = [{k: r[k] for k in ("id", "category", "index", "name", "icon", "piece", "color")} for r in rows]
    with open(out, "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join("  " + json.dumps(i) for i in items) + "\n]\n")


if __name__ == "__main__":
    main()
