#!/usr/bin/env python3
"""Kills headless runs of a whole game with SIGKILL at random points and checks what the next run
finds: it never crashes on the saved game; Play continues at the station the killed run had
saved (a pizza station only with its base picture whole) or, with nothing saved, starts a fresh
pizza at the first station; a saved game that cannot be read is kept aside as pizza.json.corrupt.

Usage: resume-kills.py PROGRAM SCRIPT WORK [--kills N] [--seed S] [--screen WxH] [--jobs J]
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import zlib

PIZZA_STATIONS = {"VeBanhScene", "NuongBanhScene", "CutScene", "AnBanh"}
STATIONS = {"TronBanhScene", "RollScene", "TronBanhScene2", "SotCaChua"} | PIZZA_STATIONS
RESUME_SCRIPT = "wait 1.5\ntap @play-button\nwait 1\n"


def png_is_whole(path):
    """Every chunk's CRC checks out and the file ends with IEND: a picture cut short would not."""
    try:
        with open(path, "rb") as picture:
            data = picture.read()
    except OSError:
        return False
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return False
    at = 8
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length] or b"\0\0\0\0")
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return False
        if kind == b"IEND":
            return True
        at += 12 + length
    return False


def saved_station(data):
    """(station or None, kept aside expected) for the saved game the killed run left."""
    path = os.path.join(data, "pizza.json")
    if not os.path.exists(path):
        return None, False
    try:
        with open(path) as saved:
            station = json.load(saved).get("station")
    except (ValueError, AttributeError):
        return None, True
    if station not in STATIONS:
        return None, True
    if station in PIZZA_STATIONS and not png_is_whole(os.path.join(data, "pizza-base.png")):
        return None, True
    return station, False


def one_kill(args, index, kill_at):
    work = os.path.join(args.work, str(index))
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    out = os.path.join(work, "out")
    os.makedirs(data)
    os.makedirs(out)
    command = [args.program, "--headless", "--screen", args.screen, "--data-dir", data, "--seed", "7", "--out", out]
    run = subprocess.Popen(command + ["--script", args.script, "--trace"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
    killed = False
    for line in run.stdout:
        try:
            if json.loads(line).get("t", 0) >= kill_at:
                run.send_signal(signal.SIGKILL)
                killed = True
                break
        except ValueError:
            continue
    run.stdout.close()
    errors = run.stderr.read()
    run.stderr.close()
    if run.wait() != 0 and not killed:
        return f"kill {index}: the whole game itself ended with {run.returncode}: {errors[-2000:]}"

    station, kept_aside = saved_station(data)
    resume_script = os.path.join(work, "resume.script")
    with open(resume_script, "w") as script:
        script.write(RESUME_SCRIPT)
    resumed = subprocess.run(command + ["--script", resume_script, "--trace"], capture_output=True, text=True)
    where = f"kill {index} at t={kill_at:.2f}" + ("" if killed else " (the run ended first)")
    if resumed.returncode != 0:
        return f"{where}: the next run ended with {resumed.returncode}: {resumed.stderr[-2000:]}"
    scenes = [event["name"] for event in map(json.loads, resumed.stdout.splitlines()) if event.get("event") == "scene"]
    expected = station or "TronBanhScene"
    if scenes[:2] != ["HomeScene", expected]:
        return f"{where}: saved {station!r}, Play led through {scenes}, expected {expected}"
    if kept_aside and not os.path.exists(os.path.join(data, "pizza.json.corrupt")):
        return f"{where}: an unusable saved game was not kept aside"
    if args.verbose:
        print(f"resume-kills: {where}: saved {station!r}{' (kept aside)' if kept_aside else ''}, resumed at {expected}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("script")
    parser.add_argument("work")
    parser.add_argument("--kills", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--screen", default="768x1366")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--verbose", action="store_true", help="one line per kill")
    parser.add_argument("--game-seconds", type=float, default=104.0, help="kill points are drawn in [0, this): the whole game lasts about 104 s")
    args = parser.parse_args()
    if args.kills < 1 or args.jobs < 1:
        parser.error("--kills and --jobs must be at least 1")
    for path in (args.program, args.script):
        if not os.path.exists(path):
            parser.error(f"no such file: {path}")
    chooser = random.Random(args.seed)
    points = [chooser.uniform(0, args.game_seconds) for _ in range(args.kills)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        problems = [p for p in pool.map(lambda item: one_kill(args, *item), enumerate(points)) if p]
    for problem in problems:
        print("resume-kills:", problem, file=sys.stderr)
    print(f"resume-kills: {args.kills - len(problems)} of {args.kills} kills resumed as they should")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
