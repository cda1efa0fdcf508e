#!/usr/bin/env python3
"""Gathers the page's own files into the site folder beside the program and the packed assets,
then writes the service worker with the list of every file of the site and a version made from
their contents: a new build is a new version, which the browser takes whole, never mixed with
the files of the one before.
Usage: make_site.py PAGE_DIR SITE_DIR"""
import hashlib
import json
import os
import shutil
import sys

# Files of the site the page needs; anything else there (stamps, logs) is not offered.
SKIP = {".assets.sha256", "sw.js", "version.json"}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page, site = sys.argv[1:]
    for name in sorted(os.listdir(page)):
        if name == "sw.js.in":
            continue
        shutil.copyfile(os.path.join(page, name), os.path.join(site, name))
    needed = ["crustaroo.js", "crustaroo.wasm", "crustaroo.worker.js", "assets.js", "assets.data", "index.html"]
    for name in needed:
        if not os.path.isfile(os.path.join(site, name)):
            sys.exit("make_site: %s is missing from %s" % (name, site))
    files = sorted(n for n in os.listdir(site) if os.path.isfile(os.path.join(site, n))
                   and n not in SKIP and not n.startswith("."))
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0")
        with open(os.path.join(site, name), "rb") as f:
            digest.update(f.read())
    version = digest.hexdigest()[:16]
    with open(os.path.join(page, "sw.js.in")) as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", json.dumps(version)).replace("@FILES@", json.dumps(files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)
    with open(os.path.join(site, "version.json"), "w") as f:
        json.dump({"version": version, "files": files}, f)


if __name__ == "__main__":
    main()
