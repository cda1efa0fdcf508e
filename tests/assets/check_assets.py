#!/usr/bin/env python3
"""Checks the built game assets against assets/manifest.tsv.

usage: check_assets.py files    MANIFEST ASSET_DIR   every listed file is there, decodes, has its size
       check_assets.py rules    MANIFEST ASSET_DIR   sizes, alpha and registration the game's logic needs
       check_assets.py names    MANIFEST GAME_DIR    every asset name the game's code uses is listed
       check_assets.py mix      MANIFEST ASSET_DIR   the loudness table covers every sound, holds what the
                                                     files measure, and the effects and music sit as mixed
Exits 0 on success, 1 listing every failure (each naming its file), 77 when there is nothing to check.
"""
import base64
import gzip
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "tools"))
import pngio  # noqa: E402
import loudness  # noqa: E402

SKIP = 77
failures = []


def fail(name, msg):
    failures.append("%s: %s" % (name, msg))


def load_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t") or not line.strip():
                continue
            name, kind, size, alpha, source, ship = line.rstrip("\n").split("\t")
            rows.append({"name": name, "kind": kind, "size": size, "alpha": alpha, "source": source, "ship": ship})
    return rows


def pic_size(row):
    w, h = row["size"].split("x")
    return int(w), int(h)


def seconds(row):
    return float(row["size"].rstrip("s"))


# --- decoders ------------------------------------------------------------------------------------

MP3_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}
MP3_BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]


def mp3_info(path):
    """Walks every MPEG-1 Layer III frame; returns (seconds, rate, channels, bitrates)."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        pos = 10 + size
    frames, rate, chans, rates = 0, None, None, set()
    while pos + 4 <= len(data):
        hdr = struct.unpack(">I", data[pos:pos + 4])[0]
        if (hdr >> 21) & 0x7FF != 0x7FF:
            if data[pos:pos + 3] == b"TAG" and len(data) - pos == 128:
                break
            raise ValueError("lost frame sync at byte %d" % pos)
        version = (hdr >> 19) & 3
        layer = (hdr >> 17) & 3
        if version != 3 or layer != 1:
            raise ValueError("not MPEG-1 Layer III at byte %d" % pos)
        br = MP3_BITRATES[(hdr >> 12) & 15]
        sr = MP3_RATES[version][(hdr >> 10) & 3]
        pad = (hdr >> 9) & 1
        mode = (hdr >> 6) & 3
        length = 144000 * br // sr + pad
        if br == 0 or length < 4:
            raise ValueError("bad frame header at byte %d" % pos)
        if pos + length > len(data):
            raise ValueError("truncated last frame")
        rate, chans = sr, (1 if mode == 3 else 2)
        rates.add(br)
        side = (17 if chans == 1 else 32) + 4
        if not (frames == 0 and data[pos + side:pos + side + 4] in (b"Xing", b"Info")):
            frames += 1  # the encoder's header frame carries no sound
        pos += length
    if frames == 0:
        raise ValueError("no MP3 frames")
    return frames * 1152.0 / rate, rate, chans, rates


def sox_peak(path):
    if not shutil.which("sox"):
        return None
    res = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    for line in res.stderr.splitlines():
        if line.startswith("Pk lev dB"):
            return float(line.split()[3])
    return None


def plist_dict(path):
    root = ET.parse(path).getroot()
    if root.tag != "plist" or len(root) != 1 or root[0].tag != "dict":
        raise ValueError("root must be <plist> holding one <dict>")
    items = list(root[0])
    if len(items) % 2:
        raise ValueError("a key without a value")
    out = {}
    for k, v in zip(items[0::2], items[1::2]):
        if k.tag != "key":
            raise ValueError("expected <key>, got <%s>" % k.tag)
        if v.tag in ("real", "integer"):
            val = float((v.text or "").strip())
            if not math.isfinite(val):
                raise ValueError("%s is not finite" % k.text)
        elif v.tag == "string":
            val = v.text or ""
        elif v.tag in ("true", "false"):
            val = v.tag == "true"
        else:
            raise ValueError("unexpected value <%s> for %s" % (v.tag, k.text))
        out[k.text] = val
    return out


def embedded_png(text):
    raw = base64.b64decode("".join(text.split()), validate=True)
    png = gzip.decompress(raw)
    if not png.startswith(pngio.SIGNATURE):
        raise ValueError("embedded data is not a gzip-compressed PNG")
    w, h = struct.unpack(">II", png[16:24])
    return png, w, h


# --- checks ----------------------------------------------------------------------------------------

def check_files(rows, adir):
    names = [r["name"] for r in rows]
    for n in set(names):
        if names.count(n) > 1:
            fail(n, "listed %d times in the manifest" % names.count(n))
    by = {r["name"]: r for r in rows}
    embedded = {}
    for r in rows:
        name = r["name"]
        if r["ship"] != "yes":
            m = re.match(r"in (.+\.plist)$", r["ship"])
            if not m:
                fail(name, "unknown ship value %r" % r["ship"])
            embedded[name] = m.group(1)
            if os.path.exists(os.path.join(adir, name)):
                fail(name, "ships only inside %s but a loose copy is in the asset folder" % m.group(1))
            continue
        path = os.path.join(adir, name)
        if not os.path.isfile(path):
            fail(name, "missing from %s" % adir)
            continue
        try:
            if r["kind"] == "png":
                w, h, ctype = pngio.check(path)
                if (w, h) != pic_size(r):
                    fail(name, "is %dx%d, manifest says %s" % (w, h, r["size"]))
            elif r["kind"] == "mp3":
                secs, rate, chans, rates = mp3_info(path)
                want_ch = 2 if name == "music.mp3" else 1
                if rate != 44100 or chans != want_ch:
                    fail(name, "is %d Hz with %d channels, expected 44100 Hz with %d" % (rate, chans, want_ch))
                if len(rates) != 1:
                    fail(name, "is not constant bit rate (%s)" % sorted(rates))
                # lame's delay and padding and our 50 ms tail stay under 0.12 s
                if not seconds(r) <= secs <= seconds(r) + 0.12:
                    fail(name, "decodes to %.3f s, manifest says %s" % (secs, r["size"]))
            elif r["kind"] == "wav":
                with wave.open(path) as wv:
                    secs = wv.getnframes() / float(wv.getframerate())
                    if (wv.getnchannels(), wv.getframerate(), wv.getsampwidth()) != (1, 44100, 2):
                        fail(name, "is not 16-bit mono 44.1 kHz PCM")
                if not seconds(r) - 0.01 <= secs <= seconds(r):
                    fail(name, "lasts %.4f s, manifest says at most %s" % (secs, r["size"]))
            elif r["kind"] == "plist":
                d = plist_dict(path)
                for key in ("maxParticles", "particleLifespan"):
                    if key not in d:
                        fail(name, "has no %s" % key)
                tex = d.get("textureFileName", "")
                if tex and tex not in by:
                    fail(name, "names texture %s that the manifest does not list" % tex)
                if not tex and not d.get("textureImageData"):
                    fail(name, "has no texture")
                if d.get("textureImageData"):
                    png, w, h = embedded_png(d["textureImageData"])
                    row = by.get(tex)
                    if row and (w, h) != pic_size(row):
                        fail(name, "embedded %s is %dx%d, manifest says %s" % (tex, w, h, row["size"]))
                    embedded.pop(tex, None)
            elif r["kind"] == "json":
                check_items(path, by)
            elif r["kind"] == "ttf":
                with open(path, "rb") as f:
                    if f.read(4) not in (b"\x00\x01\x00\x00", b"true", b"OTTO"):
                        fail(name, "is not a TrueType or OpenType font")
            else:
                fail(name, "unknown kind %s" % r["kind"])
        except (ValueError, pngio.PngError, ET.ParseError, wave.Error, EOFError, OSError, struct.error) as e:
            fail(name, "does not decode: %s" % e)
            continue
        if r["kind"] in ("mp3", "wav"):
            pk = sox_peak(path)
            if pk is not None and pk > -1.0:
                fail(name, "decoded peak %.2f dBFS is above -1 dBFS" % pk)
    for tex, plist in embedded.items():
        fail(tex, "is not embedded in %s" % plist)
    # CMake's own files appear here when the asset folder doubles as the subdirectory's build folder.
    listed = set(names) | {"contact-sheet.png", "loudness.tsv", "Makefile", "cmake_install.cmake", "CTestTestfile.cmake"}
    for f in sorted(os.listdir(adir)):
        if f not in listed and not os.path.isdir(os.path.join(adir, f)):
            fail(f, "is in the asset folder but not in the manifest")


def check_items(path, by):
    with open(path, encoding="utf-8") as f:
        items = json.load(f)
    if not isinstance(items, list) or not items or not isinstance(items[0], dict):
        raise ValueError("must be an array whose first element is an object")
    per_cat = {}
    for i, it in enumerate(items):
        if it.get("id") != i:
            fail("items.json", "element %d has id %r" % (i, it.get("id")))
        for key in ("icon", "piece"):
            if it.get(key) not in by:
                fail("items.json", "element %d names %r, not in the manifest" % (i, it.get(key)))
        per_cat.setdefault(it.get("category"), []).append(it.get("index"))
    want = {"cheese": 6, "meat": 10, "vegetables": 18, "seasonings": 5}
    for cat, n in want.items():
        if per_cat.get(cat) != list(range(n)):
            fail("items.json", "category %s has indices %s, expected 0..%d" % (cat, per_cat.get(cat), n - 1))


# --- rules the game's logic depends on -------------------------------------------------------------

def rgba(adir, name):
    w, h, ch, px = pngio.read(os.path.join(adir, name))
    if ch == 3:
        alpha = bytearray(b"\xff" * (w * h))
    elif ch == 4:
        alpha = px[3::4]
    else:
        raise ValueError("unexpected channel count %d" % ch)
    return w, h, ch, px, alpha


def alpha_centroid(w, h, alpha, threshold=128):
    sx = sy = n = 0
    for y in range(h):
        row = alpha[y * w:(y + 1) * w]
        for x, a in enumerate(row):
            if a >= threshold:
                sx += x
                sy += y
                n += 1
    return (sx / n, sy / n) if n else (None, None)


def median_red(adir, name):
    """The median colour of a picture's clearly red opaque pixels (its sauce); None if it has few."""
    w, h, ch, px, alpha = rgba(adir, name)
    reds = [(px[ch * i], px[ch * i + 1], px[ch * i + 2]) for i in range(w * h)
            if alpha[i] == 255 and px[ch * i] > px[ch * i + 1] + 60 and px[ch * i] > px[ch * i + 2] + 60]
    if len(reds) < 200:
        return None
    return tuple(sorted(c[k] for c in reds)[len(reds) // 2] for k in range(3))


def components(w, h, alpha):
    """Number of 8-connected groups of pixels with alpha > 0."""
    seen = bytearray(w * h)
    count = 0
    for start in range(w * h):
        if alpha[start] == 0 or seen[start]:
            continue
        count += 1
        stack = [start]
        seen[start] = 1
        while stack:
            i = stack.pop()
            x, y = i % w, i // w
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < w and 0 <= ny < h:
                        j = ny * w + nx
                        if alpha[j] and not seen[j]:
                            seen[j] = 1
                            stack.append(j)
    return count


def outside_disc_max(w, h, alpha, cx, cy, r):
    worst = 0
    for y in range(h):
        for x in range(w):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
                worst = max(worst, alpha[y * w + x])
    return worst


def inside_disc_min(w, h, alpha, cx, cy, r):
    worst = 255
    for y in range(int(cy - r), int(cy + r) + 1):
        for x in range(int(cx - r), int(cx + r) + 1):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                worst = min(worst, alpha[y * w + x])
    return worst


def check_rules(rows, adir):
    by = {r["name"]: r for r in rows}
    shipped = [r for r in rows if r["ship"] == "yes"]

    def have(name):
        if not os.path.isfile(os.path.join(adir, name)):
            fail(name, "missing, cannot check its rules")
            return False
        return True

    # Alpha classes: opaque pictures carry no transparency; the rest have a clear surround and no flecks.
    for r in shipped:
        if r["kind"] != "png" or not have(r["name"]):
            continue
        w, h, ch, px, alpha = rgba(adir, r["name"])
        if r["alpha"] == "opaque":
            if alpha.count(255) != w * h:
                fail(r["name"], "must be fully opaque")
            continue
        corners = [alpha[0], alpha[w - 1], alpha[(h - 1) * w], alpha[h * w - 1]]
        if r["name"] not in ("cheese.png", "meats.png", "veggies.png", "seasoning.png") and any(corners):
            fail(r["name"], "corners are not transparent (%s)" % corners)
        flecks = sum(1 for a in alpha if 0 < a < 8)
        if flecks:
            fail(r["name"], "%d nearly transparent flecks (0 < alpha < 8)" % flecks)

    # Sizes that come from the game's arithmetic, not from taste.
    fixed = {"dia.png": (620, 620), "vobanh.png": (600, 600), "sau_nuong.png": (600, 600),
             "khay_1.png": (500, 330), "img3.png": (16, 680), "thia2.png": pic_size(by["thia.png"]),
             "khay_2.png": (718, 680), "bg.png": (768, 1366), "bg_2.png": (768, 1366), "bg4.png": (768, 1366),
             "Galllery_Screen.png": (768, 1152)}
    for name, size in fixed.items():
        if have(name) and pngio.header(os.path.join(adir, name))[:2] != size:
            fail(name, "must be %dx%d" % size)
    if have("bg-xxx.png"):
        w, h = pngio.header(os.path.join(adir, "bg-xxx.png"))[:2]
        if h != 1366 or w < 1025:
            fail("bg-xxx.png", "must be at least 1025 wide at height 1366 (is %dx%d)" % (w, h))
    if have("privacyText.png"):
        w, h = pngio.header(os.path.join(adir, "privacyText.png"))[:2]
        if w != 768 or not 1266 < h <= 2048:
            fail("privacyText.png", "must be 768 wide and 1267..2048 high (is %dx%d)" % (w, h))
    for name in ("Roll out dough.png", "Slide tray into oven.png"):
        if have(name) and pngio.header(os.path.join(adir, name))[1] > 70:
            fail(name, "must be at most 70 high")
    for name in ("lo-nuong.png", "title.png"):
        if have(name) and pngio.header(os.path.join(adir, name))[0] > 647:
            fail(name, "must be at most 647 wide")
    if have("cheese.png") and pngio.header(os.path.join(adir, "cheese.png"))[0] > 192:
        fail("cheese.png", "tabs must be at most 192 wide")

    # One size per set: each set shares its first member's size.
    sets = {
        "panel icons": [r["name"] for r in rows if r["name"].startswith("D_")],
        "topping pieces": [r["name"] for r in rows if re.fullmatch(r"(phomai|meat|rau|seasoning)\d+\.png", r["name"])],
        "tabs": ["cheese.png", "meats.png", "veggies.png", "seasoning.png"],
        "star frames": ["star_%d.png" % i for i in range(1, 7)],
        "dough stages": ["ngoay-bot-%d.png" % i for i in range(1, 7)],
        "sauce stages": ["tron-nuoc-sot-%d.png" % i for i in range(1, 6)],
        "rolling stages": ["l_%d.png" % i for i in range(1, 6)],
        "spoons": ["thia.png", "thia2.png"],
        "cut buttons": ["btn%d.png" % i for i in range(1, 6)],
    }
    for label, names in sets.items():
        sizes = {n: pngio.header(os.path.join(adir, n))[:2] for n in names if have(n)}
        if len(set(sizes.values())) > 1:
            fail(label, "members differ in size: %s" % sizes)
    for name in ["star_%d.png" % i for i in range(1, 7)]:
        if name in by and pic_size(by[name]) != (104, 80):
            fail(name, "star frames must be 104x80")

    # Stamps: what the code erases or reveals with them.
    if have("thia3.png"):
        w, h, ch, px, alpha = rgba(adir, "thia3.png")
        if components(w, h, alpha) != 1:
            fail("thia3.png", "alpha must be one blob with exactly 0 everywhere else (found %d groups)" % components(w, h, alpha))
        border = [alpha[i] for i in range(w)] + [alpha[(h - 1) * w + i] for i in range(w)]
        if any(border):
            fail("thia3.png", "blob touches the canvas edge")
        if max(alpha) != 255:
            fail("thia3.png", "blob is not opaque")
    if have("img3.png"):
        w, h, ch, px, alpha = rgba(adir, "img3.png")
        core = [alpha[y * w + x] for y in range(12, h - 12) for x in range(3, 13)]
        if min(core) != 255:
            fail("img3.png", "the 10 px core must be alpha 255 (min %d)" % min(core))
        edge = [alpha[y * w + x] for y in range(12, h - 12) for x in (0, 15)]
        if max(edge) == 255:
            fail("img3.png", "the outer columns must be the soft edge, not opaque")
        if alpha[w // 2] == 255 or alpha[(h - 1) * w + w // 2] == 255:
            fail("img3.png", "ends must be rounded")
    if have("brush_eat-hd.png"):
        w, h, ch, px, alpha = rgba(adir, "brush_eat-hd.png")
        if inside_disc_min(w, h, alpha, 70, 70, 48) != 255:
            fail("brush_eat-hd.png", "bite core must be alpha 255")
        if outside_disc_max(w, h, alpha, 70, 70, 69) != 0:
            fail("brush_eat-hd.png", "must be clear at the canvas edge")
    for name, r_clear, r_full in (("vobanh.png", 295, 288), ("sau_nuong.png", 295, None), ("sotcachua.png", 266, 230)):
        if not have(name):
            continue
        w, h, ch, px, alpha = rgba(adir, name)
        if outside_disc_max(w, h, alpha, 300, 300, r_clear) != 0:
            fail(name, "alpha must be 0 outside the %d px disc" % (2 * r_clear))
        if r_full and inside_disc_min(w, h, alpha, 300, 300, r_full) != 255:
            fail(name, "must be opaque inside radius %d" % r_full)
    if have("sau_nuong.png"):
        w, h, ch, px, alpha = rgba(adir, "sau_nuong.png")
        if max(alpha) == 255 or max(alpha) == 0:
            fail("sau_nuong.png", "the baked overlay must be translucent (max alpha %d)" % max(alpha))
    if have("nuoc.png"):
        w, h, ch, px, alpha = rgba(adir, "nuoc.png")
        if max(alpha) > 200:
            fail("nuoc.png", "water must stay see-through (max alpha %d)" % max(alpha))

    # Families that swap on one sprite: same centre, so nothing jumps.
    for label, names, centre, tol in (("dough stages", sets["dough stages"], (150, 150), 8),
                                      ("sauce stages", sets["sauce stages"], (150, 150), 8),
                                      ("rolling stages", sets["rolling stages"], (230, 230), 6)):
        for n in names:
            if not have(n):
                continue
            w, h, ch, px, alpha = rgba(adir, n)
            cx, cy = alpha_centroid(w, h, alpha)
            if cx is None or abs(cx - centre[0]) > tol or abs(cy - centre[1]) > tol:
                fail(n, "%s must share the centre %s (content centre %s)" % (label, centre, (cx, cy)))
    for k, diameter in enumerate((220, 280, 340, 400, 440), 1):
        n = "l_%d.png" % k
        if not have(n):
            continue
        w, h, ch, px, alpha = rgba(adir, n)
        row = alpha[230 * w:231 * w]
        xs = [x for x, a in enumerate(row) if a >= 128]
        span = xs[-1] - xs[0] + 1 if xs else 0
        if abs(span - diameter) > 12:
            fail(n, "dough should be about %d across (is %d)" % (diameter, span))
    # Star frames: the yellow star keeps one registration through the loop.
    cents = {}
    for n in sets["star frames"]:
        if not have(n):
            continue
        w, h, ch, px, alpha = rgba(adir, n)
        sx = sy = c = 0
        for i in range(w * h):
            r_, g_, b_ = px[4 * i], px[4 * i + 1], px[4 * i + 2]
            if alpha[i] > 200 and r_ > 200 and g_ > 150 and b_ < 120:
                sx += i % w
                sy += i // w
                c += 1
        cents[n] = (sx / c, sy / c) if c else None
    ref = cents.get("star_1.png")
    for n, c in cents.items():
        if c is None or ref is None or abs(c[0] - ref[0]) > 1.5 or abs(c[1] - ref[1]) > 1.5:
            fail(n, "star is not registered with star_1.png (%s vs %s)" % (c, ref))
    # Tray items: the lowest one is placed from its height, so 8 px stay clear at the bottom.
    for n in ("oliverOil.png", "sugar.png", "salt.png", "flour.png", "water.png",
              "basil.png", "hattieu.png", "hanh.png", "cachua.png"):
        if not have(n):
            continue
        w, h, ch, px, alpha = rgba(adir, n)
        solid = [y for y in range(h) if max(alpha[y * w:(y + 1) * w]) >= 128]
        if not solid or solid[0] < 3 or solid[-1] > h - 9:
            fail(n, "content must sit in rows 3..%d (has rows %s..%s)" % (h - 9, solid[:1], solid[-1:]))
    # On a tall screen the lowest tray item's picture reaches 5 px below the tray's outer edge, and
    # the tray's rim is 20 px: the oil bottle must leave that much clear to stand inside the tray.
    if have("oliverOil.png"):
        w, h, ch, px, alpha = rgba(adir, "oliverOil.png")
        solid = [y for y in range(h) if max(alpha[y * w:(y + 1) * w]) >= 128]
        if solid and solid[-1] > h - 26:
            fail("oliverOil.png", "the lowest tray item must keep 25 rows clear at the bottom (content ends at row %d)" % solid[-1])
    # The sauce in the mixing bowl is the sauce spread on the pizza: one tomato red.
    if have("sotcachua.png"):
        spread = median_red(adir, "sotcachua.png")
        for name in ("tron-nuoc-sot-5.png", "tron-nuoc-sot-1.png", "iconSotCaChua.png", "thia2.png"):
            if not have(name):
                continue
            red = median_red(adir, name)
            if red is None or spread is None or max(abs(a - b) for a, b in zip(red, spread)) > 20:
                fail(name, "its sauce must be the spread sauce's red %s (is %s)" % (spread, red))
    # The game tints the bite picture for the bitten edge, so its opaque core is white.
    if have("brush_eat-hd.png"):
        w, h, ch, px, alpha = rgba(adir, "brush_eat-hd.png")
        core = [px[ch * (y * w + x) + k] for y in range(50, 90) for x in range(50, 90) for k in range(3)]
        if min(core) < 250:
            fail("brush_eat-hd.png", "the bite's core must be white (darkest channel %d)" % min(core))
    # Backgrounds end at the screen's edge without a border line: the outer 2 px are no darker than
    # the pixels just inside them.
    for name in ("bg.png", "bg4.png", "bg_2.png", "bg-xxx.png"):
        if not have(name):
            continue
        w, h, ch, px, alpha = rgba(adir, name)

        def lum(x, y):
            i = ch * (y * w + x)
            return 0.299 * px[i] + 0.587 * px[i + 1] + 0.114 * px[i + 2]

        sides = {
            "top": [(x, d) for x in range(w) for d in range(4)],
            "bottom": [(x, h - 1 - d) for x in range(w) for d in range(4)],
            "left": [(d, y) for y in range(h) for d in range(4)],
            "right": [(w - 1 - d, y) for y in range(h) for d in range(4)],
        }
        for side, points in sides.items():
            depth = (lambda p: p[1]) if side == "top" else (lambda p: h - 1 - p[1]) if side == "bottom" \
                else (lambda p: p[0]) if side == "left" else (lambda p: w - 1 - p[0])
            edge = [lum(*p) for p in points if depth(p) < 2]
            inner = [lum(*p) for p in points if depth(p) >= 2]
            darker = sum(inner) / len(inner) - sum(edge) / len(edge)
            if darker > 3:
                fail(name, "a darker line runs along its %s edge (%.1f levels darker than inside)" % (side, darker))
    # Chained sounds never outlast their period.
    for name, period in (("cup_oven.wav", 1.0), ("cf_sound_stirring.mp3", 3.0), ("rollersound.mp3", 5.0),
                         ("Scooping_dough_into_liner.mp3", 0.5)):
        if name in by and seconds(by[name]) > period:
            fail(name, "chained every %.1f s, so it may last at most that long" % period)


# --- the mix ---------------------------------------------------------------------------------------

EFFECT_SPREAD_DB = 3.0      # the loudest effect at most this much over the quietest
MUSIC_UNDER_DB = 8.0        # the music at least this much under the quietest effect
TABLE_MATCH_DB = 0.15       # the table against a fresh measure of the file


def read_loudness_table(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t") or not line.strip():
                continue
            name, kind, loud, peak, rms100 = line.rstrip("\n").split("\t")
            rows[name] = {"kind": kind, "loudness": float(loud), "peak": float(peak), "rms100": float(rms100)}
    return rows


def check_mix(rows, adir):
    table_path = os.path.join(adir, "loudness.tsv")
    if not os.path.isfile(table_path):
        fail("loudness.tsv", "missing from %s: the assets build writes it" % adir)
        return
    table = read_loudness_table(table_path)
    sounds = [r["name"] for r in rows if r["kind"] in ("mp3", "wav") and r["ship"] == "yes"]
    for name in sounds:
        if name not in table:
            fail(name, "has no row in loudness.tsv")
    for name in table:
        if name not in sounds:
            fail(name, "is in loudness.tsv but is not a shipped sound")
    for name in sorted(set(sounds) & set(table)):
        row = table[name]
        if row["kind"] != loudness.kind_of(name):
            fail(name, "is listed as %s, should be %s" % (row["kind"], loudness.kind_of(name)))
        path = os.path.join(adir, name)
        if not os.path.isfile(path):
            continue   # reported by the files check
        now = loudness.measure(path)["loudness"]
        if abs(now - row["loudness"]) > TABLE_MATCH_DB:
            fail(name, "measures %.1f dB, loudness.tsv says %.1f: the table is stale" % (now, row["loudness"]))
    effects = {n: r["loudness"] for n, r in table.items() if r["kind"] == "effect" and n in sounds}
    music = {n: r["loudness"] for n, r in table.items() if r["kind"] == "music" and n in sounds}
    if not effects:
        fail("loudness.tsv", "lists no effects")
        return
    quiet = min(effects, key=effects.get)
    loud = max(effects, key=effects.get)
    if effects[loud] - effects[quiet] > EFFECT_SPREAD_DB:
        fail(loud, "at %.1f dB is %.1f dB louder than %s (%.1f dB); effects stay within %.0f dB"
             % (effects[loud], effects[loud] - effects[quiet], quiet, effects[quiet], EFFECT_SPREAD_DB))
    for name, level in music.items():
        if level > effects[quiet] - MUSIC_UNDER_DB:
            fail(name, "at %.1f dB is only %.1f dB under %s (%.1f dB); the music sits at least %.0f dB under every effect"
                 % (level, effects[quiet] - level, quiet, effects[quiet], MUSIC_UNDER_DB))


# --- names used by the game's code -------------------------------------------------------------------

SOURCE_EXT = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".inl", ".ipp", ".java", ".kt", ".mm", ".m")
ASSET_EXT = (".png", ".mp3", ".wav", ".plist", ".json")
# Files the game writes or reads in its writable folder at run time, not assets.
RUNTIME_OUTPUTS = {"IMGE_%d.png", "product.json", "pizza.json", "pizza-base.png", "pizza-station.png"}
FORMAT = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?[diuxX]")


def string_literals(text):
    """Yields (line, literal) for every string literal outside comments."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
            continue
        elif c == "'":
            m = re.match(r"'(?:[^'\\\n]|\\.)*'", text[i:])
            if m:
                i += m.end()
                continue
        elif c == '"':
            m = re.match(r'"((?:[^"\\\n]|\\.)*)"', text[i:])
            if m:
                yield line, m.group(1)
                i += m.end()
                continue
        i += 1


def game_names(gdir):
    found = {}
    for root, _dirs, files in os.walk(gdir):
        for f in files:
            if not f.endswith(SOURCE_EXT):
                continue
            path = os.path.join(root, f)
            with open(path, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
            for n, lit in string_literals(text):
                if lit.lower().endswith(ASSET_EXT):
                    found.setdefault(lit, "%s:%d" % (os.path.relpath(path, gdir), n))
    return found


def has_sources(gdir):
    if not os.path.isdir(gdir):
        return False
    return any(f.endswith(SOURCE_EXT) for _r, _d, fs in os.walk(gdir) for f in fs)


def check_names(rows, gdir):
    listed = {r["name"] for r in rows}
    found = game_names(gdir)
    for lit, where in sorted(found.items()):
        name = lit.replace("\\\\", "/").rsplit("/", 1)[-1]
        if name in RUNTIME_OUTPUTS or lit in RUNTIME_OUTPUTS:
            continue
        if not name or name[0] in "-_.%" and not FORMAT.match(name):
            continue  # a fragment joined to a prefix at run time, e.g. "-btn.png"
        if FORMAT.search(name):
            pattern = re.compile("^" + FORMAT.sub(r"\\d+", re.escape(name)) + "$")
            if not any(pattern.match(n) for n in listed):
                fail(name, "pattern used at %s matches no asset in the manifest" % where)
        elif name not in listed:
            fail(name, "used at %s but not in the manifest" % where)
    return len(found)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("files", "rules", "names", "mix"):
        sys.stderr.write(__doc__)
        return 2
    mode, manifest, target = sys.argv[1:]
    rows = load_manifest(manifest)
    if mode == "names":
        if not has_sources(target):
            print("no game sources in %s yet: nothing to check" % target)
            return SKIP
        n = check_names(rows, target)
        checked = "%d asset names in the game's code" % n
    else:
        if not os.path.isdir(target):
            print("asset folder %s missing: build the 'assets' target first" % target)
            return 1
        {"files": check_files, "rules": check_rules, "mix": check_mix}[mode](rows, target)
        checked = "%d manifest entries" % len(rows)
    for f in failures:
        print("FAIL " + f)
    print("%s: %s, %d failures" % (mode, checked, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
