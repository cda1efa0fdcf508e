#!/usr/bin/env python3
"""Packs the built assets into the page's assets.data and its loader assets.js (emscripten's
file packager), so that the game finds them at /assets/NAME. The contact sheet and the loudness
table stay out: they are for people, not the game. A pack that is already up to date is left alone.
Usage: pack_assets.py FILE_PACKAGER ASSET_DIR SITE_DIR"""
import hashlib
import os
import subprocess
import sys

REVIEW_ONLY = ("contact-sheet.png", "loudness.tsv")

def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    packager, assets, site = sys.argv[1:]
    names = sorted(n for n in os.listdir(assets)
                   if os.path.isfile(os.path.join(assets, n)) and n not in REVIEW_ONLY)
    if not names:
        sys.exit("pack_assets: no assets in %s" % assets)
    digest = hashlib.sha256()
    for name in names:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(assets, name), "rb") as f:
            digest.update(f.read())
    os.makedirs(site, exist_ok=True)
    stamp = os.path.join(site, ".assets.sha256")
    data, loader = os.path.join(site, "assets.data"), os.path.join(site, "assets.js")
    if (os.path.exists(data) and os.path.exists(loader) and os.path.exists(stamp)
            and open(stamp).read() == digest.hexdigest()):
        return
    command = [sys.executable, packager, data, "--js-output=" + loader, "--no-node",
               *[a for n in REVIEW_ONLY for a in ("--exclude", n)], "--preload", assets + "@/assets"]
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    subprocess.run(command, check=True, env=env, cwd=site)
    with open(stamp, "w") as f:
        f.write(digest.hexdigest())


if __name__ == "__main__":
    main()
