#!/usr/bin/env python3
"""A broken source must stop the asset pipeline with a message naming the file, and a good one
must come out at the exact size and alpha rule asked for.

usage: check_pipeline.py ASSETS_SRC_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

src, work = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
tools = os.path.join(src, "tools")
sys.path.insert(0, tools)
import pngio  # noqa: E402

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)


def put(name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def run(*args):
    return subprocess.run([sys.executable] + list(args), capture_output=True, text=True)


SVG_OK = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><circle cx="20" cy="10" r="8" fill="#D7362A"/></svg>'
bad_svg = put("broken picture.svg", '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect')
ok_svg = put("good.svg", SVG_OK)
bad_tsv = put("toppings.tsv", "0\tcheese\t0\tMozzarella\tD_Phomai0.png\n")
bad_plist = put("particles.tsv", "key\ttype\tOne\nmaxParticles\tinteger\tlots\n")
bad_recipe = put("noise.sh", "sox -n -r 44100 -c 1 -b 16 \"$1\" synth 0.2 pinknoise norm 0\n")
long_recipe = put("long.sh", "sox -n -r 44100 -c 1 -b 16 \"$1\" synth 0.5 sine 440 norm -6\n")

cases = [
    ("broken SVG", [os.path.join(tools, "render.py"), bad_svg, os.path.join(work, "x.png"), "10", "10", "alpha"], bad_svg),
    ("missing SVG", [os.path.join(tools, "render.py"), os.path.join(work, "nope.svg"), os.path.join(work, "y.png"), "10", "10", "alpha"], "nope.svg"),
    ("opaque rule broken", [os.path.join(tools, "render.py"), ok_svg, os.path.join(work, "z.png"), "40", "20", "opaque"], ok_svg),
    ("short topping row", [os.path.join(tools, "items.py"), bad_tsv, os.path.join(work, "items.json")], bad_tsv),
    ("bad particle number", [os.path.join(tools, "particles.py"), bad_plist, work], bad_plist),
    ("clipping sound", [os.path.join(tools, "sound.py"), bad_recipe, os.path.join(work, "n.mp3"), "0.2", work], bad_recipe),
    ("wrong length", [os.path.join(tools, "sound.py"), long_recipe, os.path.join(work, "l.mp3"), "0.3", work], long_recipe),
]
failures = 0
for label, args, must_name in cases:
    res = run(*args)
    if res.returncode == 0 or must_name not in res.stderr:
        failures += 1
        print("FAIL %s: exit %d, stderr %r (should fail naming %s)" % (label, res.returncode, res.stderr.strip(), must_name))

good = os.path.join(work, "good.png")
res = run(os.path.join(tools, "render.py"), ok_svg, good, "40", "20", "alpha")
if res.returncode != 0:
    failures += 1
    print("FAIL good SVG: %s" % res.stderr.strip())
else:
    w, h, ch, px = pngio.read(good)
    alpha = px[3::4]
    if (w, h, ch) != (40, 20, 4) or alpha[0] != 0 or alpha[10 * 40 + 20] != 255 or any(0 < a < 8 for a in alpha):
        failures += 1
        print("FAIL good SVG: rendered %dx%d/%d with corner alpha %d, centre %d" % (w, h, ch, alpha[0], alpha[10 * 40 + 20]))
    elif px[0:3] == b"\x00\x00\x00" and px[4 * 12:4 * 12 + 3] == b"\x00\x00\x00":
        failures += 1
        print("FAIL good SVG: transparent pixels beside the art carry black (halo)")

# The name scan: comments and fragments ignored, patterns matched against the manifest.
game = os.path.join(work, "game")
os.makedirs(game)
put(os.path.join("game", "Scene.cpp"),
    '// "commented.png" is not used\n'
    'auto a = "bg.png"; auto b = "D_Rau%d.png"; auto c = "x" "-btn.png"; auto d = "IMGE_%d.png";\n'
    '/* "block.png" */ auto e = "missing_thing.mp3"; auto f = "D_Nope%02d.png"; auto g = "img/star_3.png";\n')
res = run(os.path.join(HERE, "check_assets.py"), "names", os.path.join(src, "manifest.tsv"), game)
got = sorted(line.split(":")[0][5:] for line in res.stdout.splitlines() if line.startswith("FAIL "))
if res.returncode != 1 or got != ["D_Nope%02d.png", "missing_thing.mp3"]:
    failures += 1
    print("FAIL name scan: exit %d, reported %s" % (res.returncode, got))
res = run(os.path.join(HERE, "check_assets.py"), "names", os.path.join(src, "manifest.tsv"), os.path.join(work, "none"))
if res.returncode != 77:
    failures += 1
    print("FAIL name scan without game sources: exit %d, expected the skip code 77" % res.returncode)

total = len(cases) + 3
print("%d passed, %d failed" % (total - failures, failures))
sys.exit(1 if failures else 0)
