"""The waiting pizza's bad files: each is put into a fresh data folder, then the Release game runs
headless, presses Play and plays a few seconds. For a file the game cannot have written it must
start a fresh pizza at the first station, keep the file aside as pizza.json.corrupt and not crash;
for progress that is no number it must go on at the saved station without writing pizza.json again
and again; an oversized product.json must not keep the game from its title. The renames onto
pizza.json are counted by powercut.so in its counting mode."""
import json
import os
import struct
import subprocess
import time
import zlib

RESUME_SCRIPT = "wait 1.5\ntap @play-button\nwait 3\n"
PIECE = {"picture": "rau3.png", "name": "piece-1", "x": 400.0, "y": 380.0, "z": 99, "rotation": 12.5,
         "scaleX": 1.0, "scaleY": 1.0, "opacity": 255, "tag": -1}


def png(width, height):
    """A solid brown picture of that size."""
    row = b"\0" + b"\x80\x50\x20\xff" * width
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b"")


def pizza(pieces, station="VeBanhScene", progress=None):
    saved = {"station": station, "pizza": {"toppings": pieces, "baked": False, "cut": 0}}
    if progress is not None:
        saved["progress"] = progress
    return json.dumps(saved).encode()


def piece(**changes):
    return dict(PIECE, **changes)


def cases(smoke):
    """(name, files, what the game must do: "aside", "resumed" or "title")."""
    whole = png(768, 1024)
    found = [
        ("pizza.json of 38 MiB", {"pizza.json": b'{"station": "RollScene", "pad": "' + b"x" * (38 << 20) + b'"}'}, "aside"),
        ("1,000,000 bites", {"pizza.json": pizza([], "AnBanh", {"bites": [400.0, 400.0, 10.0] * 333334}),
                             "pizza-base.png": whole}, "aside"),
        ("200,000 toppings", {"pizza.json": pizza([piece()] * 200000), "pizza-base.png": whole}, "aside"),
        ("501 toppings", {"pizza.json": pizza([piece()] * 501), "pizza-base.png": whole}, "aside"),
        ("a topping outside the folders", {"pizza.json": pizza([piece(picture="../../../../usr/share/pixmaps/a.png")]),
                                           "pizza-base.png": whole}, "aside"),
        ("a topping by a full path", {"pizza.json": pizza([piece(picture="/tmp/a.png")]), "pizza-base.png": whole}, "aside"),
        ("a base picture of 1x1", {"pizza.json": pizza([piece()]), "pizza-base.png": png(1, 1)}, "aside"),
        ("a base picture of 100x3000", {"pizza.json": pizza([piece()]), "pizza-base.png": png(100, 3000)}, "aside"),
        ("\"nan\" in the saved progress",
         {"pizza.json": json.dumps({"station": "TronBanhScene", "progress": {
             "added": [0, 1, 2, 3, 4], "anchors": ["nan", "nan", "inf", "nan", "-inf"], "stirs": 30,
             "spoon": "nan"}}).encode()}, "resumed"),
        ("product.json of 38 MiB", {"product.json": b'{"storeAddress": "' + b"x" * (38 << 20) + b'"}'}, "title"),
    ]
    return found[:3] + found[-2:] if smoke else found


def try_case(outcome_type, game, shim, work, name, files, expected):
    outcome = outcome_type()
    folder = os.path.join(work, "savedgame-" + "".join(c if c.isalnum() else "-" for c in name))
    os.makedirs(folder, exist_ok=True)
    for file, data in files.items():
        with open(os.path.join(folder, file), "wb") as out:
            out.write(data)
    script = os.path.join(folder + "-resume.script")
    with open(script, "w") as out:
        out.write(RESUME_SCRIPT)
    log = folder + "-calls.log"
    if os.path.exists(log):
        os.remove(log)   # the shim appends: a second run on the same work folder counts only its own calls
    asan = os.environ.get("ASAN_OPTIONS", "")
    env = dict(os.environ, EGL_PLATFORM="surfaceless", LD_PRELOAD=shim, TORTURE_MODE="count",
               TORTURE_DIR=os.path.realpath(folder), TORTURE_LOG=log,
               ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")
    began = time.monotonic()
    # Hang detection only: a healthy run takes a few seconds; the time is reported, not judged.
    try:
        run = subprocess.run([game, "--headless", "--data-dir", folder, "--seed", "7", "--script", script, "--trace"],
                             capture_output=True, text=True, env=env, timeout=600)
    except subprocess.TimeoutExpired:
        outcome.fail("hang", "no end in 600 s")
        return outcome, 600.0, 0
    seconds = time.monotonic() - began
    if run.returncode != 0:
        outcome.fail("exit", f"exit {run.returncode}: {run.stderr.strip()[-300:]}")
        return outcome, seconds, 0
    scenes = [event["name"] for event in map(json.loads, [l for l in run.stdout.splitlines() if l.startswith("{")])
              if event.get("event") == "scene"]
    renames = 0
    if os.path.exists(log):
        renames = sum(1 for line in open(log) if " rename " in line and line.rstrip().endswith("/pizza.json"))
    aside = os.path.exists(os.path.join(folder, "pizza.json.corrupt"))
    if expected == "aside":
        if scenes[:2] != ["HomeScene", "TronBanhScene"]:
            outcome.fail("fresh pizza", f"Play led through {scenes}")
        if not aside:
            outcome.fail("kept aside", "no pizza.json.corrupt")
    elif expected == "resumed":
        if scenes[:2] != ["HomeScene", "TronBanhScene"] or aside:
            outcome.fail("resumed", f"Play led through {scenes}, kept aside: {aside}")
        if renames > 3:
            outcome.fail("written again and again", f"{renames} renames onto pizza.json in a few seconds")
    elif scenes[:1] != ["HomeScene"]:
        outcome.fail("title", f"the game showed {scenes}")
    return outcome, seconds, renames


def run_suite(pool, outcome_type, release, work, smoke):
    """Submits every case; returns a function that adds the rows to the table once they are done."""
    game = os.path.join(release, "crustaroo")
    shim = os.path.join(release, "tests", "torture", "powercut.so")
    futures = [(name, pool.submit(try_case, outcome_type, game, shim, work, name, files, expected))
               for name, files, expected in cases(smoke)]

    def add_rows(table):
        for name, future in futures:
            outcome, seconds, renames = future.result()
            table.add(f"waiting pizza: {name}", [outcome], f"{seconds:.1f} s to the end of the run, "
                      f"{renames} renames onto pizza.json")
    return add_rows
