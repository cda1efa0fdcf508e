#!/usr/bin/env python3
"""Plays a script headless with --trace onto a data folder whose name is no UTF-8 (a byte of
another encoding, a cut sequence, a control character) and checks that every trace line is valid
JSON by a strict parser, and that the saved picture's path reads back with each stray byte as
U+FFFD and everything else as it was.
Usage: trace-json.py PROGRAM SCRIPT WORK"""
import json
import os
import shutil
import subprocess
import sys

program, script, work = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
name = b"caf\xe9-\xe2\x82-\x01-\xc3\xa9\xe2\x82\xac"   # Latin-1 e, a cut euro sign, ^A, then good UTF-8
data = os.path.join(os.fsencode(work), name)
run = subprocess.run([os.fsencode(program), b"--headless", b"--seed", b"7", b"--data-dir", data,
                      b"--script", os.fsencode(script), b"--trace"], capture_output=True)
if run.returncode != 0:
    sys.exit(f"trace-json: the run ended with {run.returncode}:\n{run.stderr.decode(errors='replace')}")

pictures = []
lines = run.stdout.split(b"\n")
if lines[-1] != b"":
    sys.exit("trace-json: the trace does not end with a whole line")
for number, line in enumerate(lines[:-1], 1):
    try:
        event = json.loads(line.decode("utf-8"))   # strict: no stray bytes, no raw control characters
    except (UnicodeDecodeError, ValueError) as error:
        sys.exit(f"trace-json: line {number} is not JSON ({error}): {line!r}")
    if event.get("event") == "picture":
        pictures.append(event["path"])

expected = os.path.join(work, "caf\ufffd-\ufffd\ufffd-\x01-\u00e9\u20ac", "IMGE_1.png")
if pictures != [expected]:
    sys.exit(f"trace-json: the picture events name {pictures!r}, not [{expected!r}]")
if not os.path.exists(os.path.join(data, b"IMGE_1.png")):
    sys.exit("trace-json: the picture is not in the data folder")
print(f"trace-json: {len(lines) - 1} lines, all JSON; the picture's path reads back as expected")
