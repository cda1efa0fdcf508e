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

# The loudness measure: a short burst counts for its share of the 400 ms window, and a mono sound
# (heard on both speakers) reads as the same sound in stereo.
import loudness  # noqa: E402
import sound  # noqa: E402


def sox(*args):
    res = subprocess.run(["sox"] + [str(a) for a in args], capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit("sox failed: %s" % res.stderr)


def measured(path):
    return loudness.measure(path)["loudness"]


sox("-n", "-r", 44100, "-c", 1, "-b", 16, os.path.join(work, "long.wav"), "synth", 0.4, "sine", 1000, "gain", -20)
sox("-n", "-r", 44100, "-c", 1, "-b", 16, os.path.join(work, "burst.wav"), "synth", 0.1, "sine", 1000, "gain", -20)
sox(os.path.join(work, "long.wav"), "-c", 2, os.path.join(work, "dual.wav"))
long_db, burst_db, dual_db = (measured(os.path.join(work, n)) for n in ("long.wav", "burst.wav", "dual.wav"))
measure_cases = 3
if abs((long_db - burst_db) - 6.02) > 0.2:
    failures += 1
    print("FAIL loudness: a 0.1 s burst reads %.2f dB under the same 0.4 s tone, expected 6.0" % (long_db - burst_db))
if abs(long_db - dual_db) > 0.1:
    failures += 1
    print("FAIL loudness: mono reads %.2f dB, the same on two channels %.2f dB" % (long_db, dual_db))
if not -20.8 < long_db < -19.7:
    failures += 1
    print("FAIL loudness: a 1 kHz tone peaking at -20 dBFS reads %.2f dB, expected about -20.3" % long_db)

# Levelling: a soft tick and a loud noise both come out at the effects' loudness; a click train
# too sparse to get there without clipping stops the pipeline, naming its recipe.
soft = put("soft.sh", "sox -n -r 44100 -c 1 -b 16 \"$1\" synth 0.09 pluck A5 fade q 0.002 0.09 0.06 norm -30\n")
loud = put("loud.sh", "sox -n -r 44100 -c 1 -b 16 \"$1\" synth 0.5 pinknoise fade q 0.01 0.5 0.2 norm -2\n")
sparse = put("sparse.sh", "sox -n -r 44100 -c 1 -b 16 \"$1\" synth 0.95 square 15 gain -20 highpass 2500 "
                          "fade q 0.005 0.95 0.02 norm -3\n")
for recipe, secs in ((soft, "0.09"), (loud, "0.5")):
    out = os.path.join(work, os.path.basename(recipe).replace(".sh", ".wav"))
    res = run(os.path.join(tools, "sound.py"), recipe, out, secs, work)
    level = measured(out) if res.returncode == 0 else None
    if level is None or abs(level - sound.EFFECT_LOUDNESS) > 0.3:
        failures += 1
        print("FAIL levelling %s: exit %d, %s dB (the effects sit at %.1f): %s"
              % (recipe, res.returncode, level, sound.EFFECT_LOUDNESS, res.stderr.strip()))
res = run(os.path.join(tools, "sound.py"), sparse, os.path.join(work, "sparse.wav"), "0.95", work)
if res.returncode == 0 or sparse not in res.stderr or "peaks" not in res.stderr:
    failures += 1
    print("FAIL sparse click train: exit %d, stderr %r (should fail naming %s)" % (res.returncode, res.stderr.strip(), sparse))

# The mix check on a small asset folder: one effect 4 dB over the other and the music only 5 dB
# under the quieter one are both named; levelled, the folder passes.
mixdir = os.path.join(work, "mix")
os.makedirs(mixdir)
mix_manifest = put("mix-manifest.tsv", "".join("%s\t%s\t0.5s\t-\tsound:x\tyes\n" % (n, n[-3:])
                                               for n in ("tick.wav", "bell.wav", "music.mp3")))


def make_mix(tick_gain, bell_gain, music_gain):
    for name, gain in (("tick", tick_gain), ("bell", bell_gain)):
        sox("-n", "-r", 44100, "-c", 1, "-b", 16, os.path.join(mixdir, name + ".wav"), "synth", 0.5, "sine", 880, "gain", gain)
    sox("-n", "-r", 44100, "-c", 2, "-b", 16, os.path.join(work, "music.wav"), "synth", 0.5, "sine", 440, "gain", music_gain)
    res = subprocess.run(["lame", "--quiet", "--cbr", "-m", "j", "-b", "160", os.path.join(work, "music.wav"),
                          os.path.join(mixdir, "music.mp3")], capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit("lame failed: %s" % res.stderr)
    loudness.write_table(os.path.join(mixdir, "loudness.tsv"), [os.path.join(mixdir, n) for n in ("tick.wav", "bell.wav", "music.mp3")])
    res = run(os.path.join(HERE, "check_assets.py"), "mix", mix_manifest, mixdir)
    return res.returncode, sorted(line.split(":")[0][5:] for line in res.stdout.splitlines() if line.startswith("FAIL "))


got = make_mix(-20, -16, -23)
if got != (1, ["bell.wav", "music.mp3"]):
    failures += 1
    print("FAIL mix check on an unlevelled folder: exit %d, reported %s (expected bell.wav and music.mp3)" % got)
got = make_mix(-20, -18, -32)
if got != (0, []):
    failures += 1
    print("FAIL mix check on a levelled folder: exit %d, reported %s" % got)
sox("-n", "-r", 44100, "-c", 1, "-b", 16, os.path.join(mixdir, "tick.wav"), "synth", 0.5, "sine", 880, "gain", -26)
got = run(os.path.join(HERE, "check_assets.py"), "mix", mix_manifest, mixdir)
if got.returncode != 1 or "stale" not in got.stdout:
    failures += 1
    print("FAIL mix check with a sound changed after the table: exit %d, %s" % (got.returncode, got.stdout.strip()))

total = len(cases) + 3 + measure_cases + 3 + 3
print("%d passed, %d failed" % (total - failures, failures))
sys.exit(1 if failures else 0)
