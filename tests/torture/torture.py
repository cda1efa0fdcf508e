#!/usr/bin/env python3
"""The torture runs of the game: kills at random moments, power cuts and I/O errors at every
counted file call, a full disk and a read-only data folder, a monkey under the sanitizers and a
soak. Prints one table (case, tries, failures, data lost) and exits 1 when any case failed.

  torture.py --release BUILD --sanitize BUILD [--quick | --smoke] [--jobs N] [--work DIR]

The Release build runs the kills, cuts, disk cases and the soak; the sanitizer build runs the
monkey. What a case counts as data lost: a picture that is torn, changed or gone though it was on
disk before (or the game said it was saved), or settings that are neither readable nor kept aside.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import random
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import savedgame
import shared_folder
import signals as signal_cases
import gate

SHAPES = ["768x1024", "768x1366"]
HERE = os.path.dirname(os.path.abspath(__file__))

# How much each form of the run does. "smoke" is the CTest entry, "quick" what CI may run in
# ten minutes, "full" the run before a release.
PLANS = {
    "smoke": dict(kills=6, cut_saves=1, error_calls="write", monkey_events=1000, soak_minutes=0),
    "quick": dict(kills=120, cut_saves=2, error_calls="all", monkey_events=20000, soak_minutes=4.0),
    "full": dict(kills=1000, cut_saves=2, error_calls="all", monkey_events=200000, soak_minutes=60.0),
}


# ---------------------------------------------------------------------------------------------
# What is on disk

def png_problem(path):
    """None when the file is a whole PNG that decodes (every chunk's CRC, the image data inflates
    to exactly the rows IHDR promises, valid row filters, IEND last); otherwise what is wrong."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        return f"unreadable ({error.strerror})"
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return f"no PNG signature ({len(data)} bytes)"
    pos, header, idat, ended = 8, None, [], False
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            return f"chunk {kind!r} cut short"
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return f"bad CRC in chunk {kind!r}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            ended = pos + 12 + length == len(data)
            break
        pos += 12 + length
    if not header or not ended:
        return "no IHDR or no IEND at the end"
    width, height, depth, colour = header[:4]
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if channels is None or depth not in (1, 2, 4, 8, 16) or header[6] != 0:
        return "unexpected IHDR"
    row = (width * channels * depth + 7) // 8
    try:
        pixels = zlib.decompress(b"".join(idat))
    except zlib.error as error:
        return f"image data does not inflate ({error})"
    if len(pixels) != height * (row + 1):
        return f"image data has {len(pixels)} bytes, not {height * (row + 1)}"
    if any(pixels[y * (row + 1)] > 4 for y in range(height)):
        return "bad row filter"
    return None


def picture_names(folder):
    try:
        names = os.listdir(folder)
    except OSError:
        return []
    return sorted(n for n in names if n.startswith("IMGE_") and n.endswith(".png"))


def temporary_names(folder):
    try:
        return sorted(n for n in os.listdir(folder) if ".tmp." in n)
    except OSError:
        return []


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def whole_pictures(folder):
    """{name: sha256} of the pictures that are whole PNGs."""
    return {n: digest(os.path.join(folder, n)) for n in picture_names(folder)
            if png_problem(os.path.join(folder, n)) is None}


def settings_problem(folder):
    path = os.path.join(folder, "settings.json")
    kept = [n for n in os.listdir(folder) if n.startswith("settings.json.corrupt")]
    if not os.path.exists(path):
        return None
    try:
        with open(path, "rb") as f:
            value = json.loads(f.read().decode("utf-8"))
        if isinstance(value, dict):
            return None
        why = "not a JSON object"
    except (ValueError, UnicodeDecodeError) as error:
        why = f"not JSON ({error})"
    return None if kept else f"settings.json is {why} and nothing was kept aside"


class Outcome:
    """What one try found: failures by check, and how many files were lost."""

    def __init__(self):
        self.failures = []   # (check, detail)
        self.lost = 0

    def fail(self, check, detail, lost=0):
        self.failures.append((check, detail))
        self.lost += lost


def check_folder(outcome, folder, before, acknowledged):
    """The checks every try makes on the data folder after the run, before the next launch.
    before: {name: sha256} of the pictures on disk before the run; acknowledged: names the game
    reported as written."""
    now = {}
    for name in picture_names(folder):
        problem = png_problem(os.path.join(folder, name))
        if problem:
            outcome.fail("torn picture", f"{name}: {problem}", lost=1)
        else:
            now[name] = digest(os.path.join(folder, name))
    for name, sha in before.items():
        if name not in now:
            outcome.fail("earlier picture lost", f"{name} is gone or torn", lost=1)
        elif now[name] != sha:
            outcome.fail("earlier picture lost", f"{name} changed", lost=1)
    for name in acknowledged:
        if name not in now and name not in before:
            outcome.fail("saved picture lost", f"{name} was reported written but is not whole on disk", lost=1)
    problem = settings_problem(folder)
    if problem:
        outcome.fail("settings lost", problem, lost=1)
    return now


# ---------------------------------------------------------------------------------------------
# Running the game

def run_until(command, env, out_path, deadline):
    """Runs a long try with its output into out_path; stops it at the deadline (monotonic
    seconds, or None). Returns (exit code or None when stopped, output, stderr tail)."""
    with open(out_path, "w") as out, open(out_path + ".err", "w") as err:
        process = subprocess.Popen(command, env=env, stdout=out, stderr=err)
        stopped = False
        while process.poll() is None:
            if deadline is not None and time.monotonic() > deadline:
                process.kill()
                stopped = True
                break
            time.sleep(1)
        code = process.wait()
    with open(out_path) as f:
        output = f.read()
    with open(out_path + ".err", errors="replace") as f:
        error = f.read()[-2000:]
    return (None if stopped else code), output, error


class Runner:
    def __init__(self, release, sanitize, work):
        self.probe = os.path.join(release, "tests", "torture", "torture_probe")
        self.sanitized_probe = os.path.join(sanitize, "tests", "torture", "torture_probe") if sanitize else None
        self.shim = os.path.join(release, "tests", "torture", "powercut.so")
        self.work = work
        self.deadline = None
        self.counter = 0
        self.lock = threading.Lock()
        self.env = dict(os.environ, EGL_PLATFORM="surfaceless", LP_NUM_THREADS="2")
        self.env.pop("LD_PRELOAD", None)

    def past_deadline(self):
        return self.deadline is not None and time.monotonic() > self.deadline

    def folder(self, what):
        with self.lock:
            self.counter += 1
            path = os.path.join(self.work, f"{what}-{self.counter}")
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def run(self, args, env=None, timeout=600):
        """A hung run counts as a failed one (exit code "hung"), it does not end the torture run."""
        try:
            return subprocess.run([self.probe] + args, env=env or self.env, capture_output=True,
                                  text=True, errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired as hung:
            def text(data):
                return data.decode(errors="replace") if isinstance(data, bytes) else (data or "")
            return subprocess.CompletedProcess(hung.cmd, f"hung for {timeout} s", text(hung.stdout), text(hung.stderr))

    def next_launch(self, outcome, folder, shape, whole, old_temporaries=()):
        """The launch after the try: it must reach the title and the gallery, and the gallery
        must show exactly the whole pictures (no temporary or torn file as a picture)."""
        result = self.run(["gallery", folder, shape], timeout=300)
        if result.returncode != 0:
            outcome.fail("next launch", f"exit {result.returncode}: {result.stdout.strip()[-200:]} {result.stderr.strip()[-300:]}")
            return
        pages = int(next((l.split()[1] for l in result.stdout.splitlines() if l.startswith("pages ")), -1))
        if pages != len(whole):
            check = "gallery shows wrong pictures" if pages > len(whole) else "gallery hides pictures"
            outcome.fail(check, f"{pages} pages for {len(whole)} whole pictures", lost=max(0, len(whole) - pages))
        left = [n for n in temporary_names(folder) if n not in old_temporaries]
        if left:
            outcome.fail("temporary files left after launch", ", ".join(left[:3]))


def acknowledged_pictures(trace):
    names = []
    for line in trace.splitlines():
        if line.startswith("{") and '"picture"' in line:
            try:
                names.append(os.path.basename(json.loads(line)["path"]))
            except (ValueError, KeyError):
                pass
    return names


def seed_folder(runner, shape, saves=2):
    """A data folder with pictures and settings already on disk, made by a normal run."""
    folder = runner.folder("seed")
    result = runner.run(["saver", folder, shape, str(saves), "3"])
    if result.returncode != 0 or len(whole_pictures(folder)) != saves:
        raise RuntimeError(f"cannot make a seed folder: {result.stdout[-300:]} {result.stderr[-300:]}")
    return folder


# ---------------------------------------------------------------------------------------------
# Kills

def kill_batch(runner, count, seed):
    """`count` SIGKILLs, each at a random moment of a saving run: a third of them the moment a
    temporary file appears (a write in progress), the rest anywhere in the run."""
    rng = random.Random(seed)
    outcomes, killed, clicks_lost, during_write = [], 0, 0, 0
    folder = None
    tries_in_folder = 0
    while killed < count and not runner.past_deadline():
        if folder is None or tries_in_folder >= 25:
            folder = runner.folder("kill")
            tries_in_folder = 0
        shape = rng.choice(SHAPES)
        before = whole_pictures(folder)
        old_temporaries = set(temporary_names(folder))
        saves = rng.randint(3, 12)
        trace_path = os.path.join(runner.work, f"kill-trace-{seed}.txt")
        with open(trace_path, "w") as trace_file:
            process = subprocess.Popen([runner.probe, "saver", folder, shape, str(saves), str(rng.randrange(1 << 30))],
                                       env=runner.env, stdout=trace_file, stderr=subprocess.DEVNULL)
            started = time.monotonic()
            if rng.random() < 1 / 3:
                # In the middle of a write: a temporary file is there.
                deadline = started + 30
                while process.poll() is None and time.monotonic() < deadline and not temporary_names(folder):
                    time.sleep(0.0005)
                time.sleep(rng.uniform(0, 0.004))
            else:
                time.sleep(rng.uniform(0.05, 0.35 + 0.12 * saves))
            alive = process.poll() is None
            if alive:
                process.send_signal(signal.SIGKILL)
            code = process.wait()
        if not alive or code != -signal.SIGKILL:
            continue   # ended before the kill: not a try
        killed += 1
        tries_in_folder += 1
        during_write += bool(set(temporary_names(folder)) - old_temporaries)
        with open(trace_path) as f:
            trace = f.read()
        outcome = Outcome()
        acknowledged = acknowledged_pictures(trace)
        clicks_lost += max(0, trace.count("\nclick") + trace.startswith("click") - len(acknowledged))
        whole = check_folder(outcome, folder, before, acknowledged)
        runner.next_launch(outcome, folder, shape, whole, old_temporaries)
        outcomes.append(outcome)
    return outcomes, clicks_lost, during_write


# ---------------------------------------------------------------------------------------------
# Power cuts and I/O errors at every counted call

def shim_env(runner, folder, mode, n, log=None):
    keep = folder + ".kept"
    os.makedirs(keep, exist_ok=True)
    # The sanitizer runtime need not come first when the file layer is put in front of it.
    asan = runner.env.get("ASAN_OPTIONS", "")
    env = dict(runner.env, ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0", LD_PRELOAD=runner.shim, TORTURE_DIR=folder, TORTURE_KEEP=keep,
               TORTURE_MODE=mode, TORTURE_N=str(n))
    if log:
        env["TORTURE_LOG"] = log
    return env


def count_calls(runner, shape, seed, saves):
    folder = runner.folder("count")
    shutil.rmtree(folder)
    shutil.copytree(seed, folder)
    log = folder + ".calls"
    if os.path.exists(log):
        os.remove(log)   # the file layer appends
    result = runner.run(["saver", folder, shape, str(saves), "11"], env=shim_env(runner, folder, "count", 0, log))
    if result.returncode != 0:
        raise RuntimeError(f"the counting run failed: {result.stderr[-300:]}")
    with open(log) as f:
        return [line.split(" ", 2) for line in f.read().splitlines()]


def cut_try(runner, shape, seed, saves, mode, n, call):
    if runner.past_deadline():
        return None
    folder = runner.folder(mode)
    shutil.rmtree(folder)
    shutil.copytree(seed, folder)
    before = whole_pictures(folder)
    result = runner.run(["saver", folder, shape, str(saves), "11"], env=shim_env(runner, folder, mode, n))
    outcome = Outcome()
    where = f"call {n} ({call[1]} {os.path.basename(call[2])})"
    if mode == "cut":
        if result.returncode != -signal.SIGKILL:
            outcome.fail("cut did not happen", f"{where}: exit {result.returncode}")
    else:
        if result.returncode != 0:
            outcome.fail("game stopped on an I/O error", f"{where}: exit {result.returncode} {result.stdout[-200:]}")
        text = {"enospc": "No space left on device", "eio": "Input/output error"}[mode]
        if text not in result.stderr:
            outcome.fail("I/O error not in the log", where)
        left = temporary_names(folder)
        if left:
            outcome.fail("temporary file left by a failed write", f"{where}: {left[0]}")
        # A picture that could not be written must not use up its number.
        numbers = sorted(int(n[5:-4]) for n in whole_pictures(folder))
        if call[2].split("/")[-1].startswith("IMGE_") and numbers and numbers != list(range(1, len(numbers) + 1)):
            outcome.fail("failed save burns a number", f"{where}: pictures {numbers}")
    whole = check_folder(outcome, folder, before, acknowledged_pictures(result.stdout))
    for detail in list(outcome.failures):
        if detail[0] in ("torn picture", "earlier picture lost", "saved picture lost", "settings lost"):
            outcome.failures[outcome.failures.index(detail)] = (detail[0], f"{where}: {detail[1]}")
    runner.next_launch(outcome, folder, shape, whole)
    return outcome


# ---------------------------------------------------------------------------------------------
# A full disk and a read-only folder (a private mount namespace: a real tmpfs and a read-only
# bind mount, no root needed)

def inside_namespace(args):
    """Runs in `unshare -rm`: mounts, plays, checks; prints the outcome as JSON."""
    runner = Runner(args.release, None, args.work)
    folder = args.inner_folder
    seed = args.inner_seed
    shape = args.inner_shape
    before = whole_pictures(seed)
    if args.inner == "full":
        size = sum(os.path.getsize(os.path.join(seed, n)) for n in os.listdir(seed)) + 160 * 1024
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder], check=True)
        for name in os.listdir(seed):
            shutil.copy2(os.path.join(seed, name), folder)
        before = whole_pictures(folder)
        saves, text = 5, "No space left on device"
    else:
        for name in os.listdir(seed):
            shutil.copy2(os.path.join(seed, name), folder)
        before = whole_pictures(folder)
        subprocess.run(["mount", "--bind", folder, folder], check=True)
        subprocess.run(["mount", "-o", "remount,ro,bind", folder], check=True)
        saves, text = 3, "Read-only file system"
    settings_before = open(os.path.join(folder, "settings.json"), "rb").read()
    result = runner.run(["saver", folder, shape, str(saves), "5"])
    outcome = Outcome()
    if result.returncode != 0:
        outcome.fail("game did not go on", f"exit {result.returncode}: {result.stdout[-200:]}")
    if text not in result.stderr:
        outcome.fail("not in the log", f"no '{text}' in the log")
    whole = check_folder(outcome, folder, before, acknowledged_pictures(result.stdout))
    if args.inner == "readonly" and open(os.path.join(folder, "settings.json"), "rb").read() != settings_before:
        outcome.fail("settings lost", "settings.json changed in a read-only folder", lost=1)
    runner.next_launch(outcome, folder, shape, whole)
    print(json.dumps({"failures": outcome.failures, "lost": outcome.lost}))


def namespace_try(runner, args, kind, shape):
    seed = seed_folder(runner, shape)
    folder = runner.folder(kind)
    command = ["unshare", "-rm", sys.executable, os.path.abspath(__file__), "--release", args.release,
               "--work", runner.work, "--inner", kind, "--inner-folder", folder, "--inner-seed", seed,
               "--inner-shape", shape]
    result = subprocess.run(command, capture_output=True, text=True, env=runner.env, timeout=600)
    outcome = Outcome()
    try:
        found = json.loads(result.stdout.strip().splitlines()[-1])
        outcome.failures = [tuple(f) for f in found["failures"]]
        outcome.lost = found["lost"]
    except (ValueError, IndexError):
        outcome.fail("could not run", f"{result.stderr.strip()[-300:]}")
    return outcome


def full_by_shim(runner, shape):
    """The same full disk through the file layer: every write from the next picture on fails."""
    seed = seed_folder(runner, shape)
    calls = count_calls(runner, shape, seed, 1)
    first_picture = next(int(c[0]) for c in calls if c[1] == "write" and "/IMGE_" in c[2])
    folder = runner.folder("full")
    shutil.rmtree(folder)
    shutil.copytree(seed, folder)
    before = whole_pictures(folder)
    result = runner.run(["saver", folder, shape, "4", "11"], env=shim_env(runner, folder, "full", first_picture))
    outcome = Outcome()
    if result.returncode != 0:
        outcome.fail("game did not go on", f"exit {result.returncode}")
    if "No space left on device" not in result.stderr:
        outcome.fail("not in the log", "no 'No space left on device' in the log")
    whole = check_folder(outcome, folder, before, acknowledged_pictures(result.stdout))
    runner.next_launch(outcome, folder, shape, whole)
    return outcome


# ---------------------------------------------------------------------------------------------
# Monkey and soak

def grows(samples, slack_kb, share):
    """True when the late samples sit clearly above the settled ones."""
    if len(samples) < 6:
        return False
    settled = statistics.median(samples[len(samples) // 5: 2 * len(samples) // 5 + 1])
    late = statistics.median(samples[-max(2, len(samples) // 5):])
    return late > settled * (1 + share) + slack_kb


def monkey_try(runner, shape, events, seed):
    folder = runner.folder("monkey")
    env = dict(runner.env)
    # A small quarantine, so resident memory shows the game's own use.
    env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0") + ":quarantine_size_mb=16"
    env.setdefault("LSAN_OPTIONS", f"suppressions={os.path.join(HERE, '..', 'lsan.supp')}:print_suppressions=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    code, output, error = run_until([runner.sanitized_probe, "monkey", folder, shape, str(events), str(seed)], env,
                                    folder + ".out", runner.deadline)
    outcome = Outcome()
    summary = next((l for l in output.splitlines() if l.startswith("monkey ")), "")
    if code is not None and code != 0:
        stuck = next((l for l in output.splitlines() if l.startswith("stuck")), "")
        outcome.fail("monkey", stuck or f"exit {code}: {error.strip()[-600:]}")
    rss = [int(l.split()[2]) for l in output.splitlines() if l.startswith("rss ")]
    if code is None:
        last = ([l for l in output.splitlines() if l.startswith("rss ")] or ["rss 0 0 0"])[-1].split()
        summary = f"monkey events {last[1]} scenes {last[3] if len(last) > 3 else '?'} stopped-at-the-time-limit yes"
    # A short run still meets scenes for the first time late in it: flatness needs a long one.
    if events >= 20000 and grows(rss, 24 * 1024, 0.10):
        outcome.fail("resident memory grows", f"{rss[len(rss) // 5] // 1024} MB settled, {rss[-1] // 1024} MB at the end")
    fields = summary.split()
    info = dict(zip(fields[1::2], fields[2::2]))
    return outcome, info, rss


def soak_try(runner, shape, minutes):
    folder = runner.folder("soak")
    script = os.path.join(runner.work, "soak.script")
    with open(os.path.join(HERE, "..", "e2e", "whole-game.script")) as f:
        lines = [l for l in f.read().splitlines() if not l.strip().startswith("screenshot")]
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    code, output, error = run_until([runner.probe, "soak", folder, shape, str(minutes), script], runner.env,
                                    folder + ".out", runner.deadline)
    outcome = Outcome()
    if code is not None and code != 0:
        outcome.fail("soak", f"exit {code}: {output.strip()[-300:]} {error.strip()[-300:]}")
    samples = [tuple(int(x) for x in l.split()[1:]) for l in output.splitlines() if l.startswith("sample ")]
    rss = [s[1] for s in samples]
    fds = [s[2] for s in samples]
    # Over a long soak the minutes' medians smooth out where in a game they fall.
    if len(rss) >= 30 and grows(rss, 8 * 1024, 0.05):
        outcome.fail("resident memory grows", f"{rss[len(rss) // 5] // 1024} MB settled, {rss[-1] // 1024} MB at the end")
    # A game's own memory rises and falls by tens of MB between its stations, and the minutes fall
    # at a different station in each game; what a game leaves behind shows at the same moment of
    # every game, back at the title after it. The first game warms caches: the second is the base.
    ends = [tuple(int(x) for x in l.split()[1:]) for l in output.splitlines() if re.fullmatch(r"game \d+ \d+ \d+", l)]
    end_rss = [e[1] for e in ends]
    if len(end_rss) >= 3:
        settled = end_rss[1]
        late = statistics.median(end_rss[-max(1, len(end_rss) // 5):])
        if late > settled * 1.05 + 8 * 1024:
            outcome.fail("resident memory grows after each game", f"{settled // 1024} MB after game 2, {late // 1024} MB after the last games")
    settled_fds = fds[min(2, len(fds) - 1):] if fds else []
    if settled_fds and max(settled_fds) > min(settled_fds):
        outcome.fail("open files grow", f"{min(settled_fds)} to {max(settled_fds)} descriptors")
    games = next((l.split()[2] for l in output.splitlines() if l.startswith("soak games")), None)
    if code is None:
        games = f"stopped at the time limit after {len(samples) - 1} minutes of game time;"
    return outcome, samples, games or "?", end_rss


# ---------------------------------------------------------------------------------------------

class Table:
    def __init__(self, known):
        self.rows = []
        self.notes = []
        self.known = known    # "case: check" that fail for faults being mended elsewhere
        self.seen = set()

    def add(self, case, outcomes, note=None):
        failures = sum(1 for o in outcomes if o.failures)
        unknown = sum(1 for o in outcomes if any(f"{case}: {c}" not in self.known for c, _ in o.failures))
        lost = sum(o.lost for o in outcomes)
        self.rows.append((case, len(outcomes), failures, lost, unknown))
        checks = {}
        for o in outcomes:
            for check, detail in o.failures:
                checks.setdefault(check, []).append(detail)
        for check, details in sorted(checks.items()):
            known = f"{case}: {check}" in self.known
            if known:
                self.seen.add(f"{case}: {check}")
            self.notes.append(f"{case}: {check} x{len(details)}{' (known)' if known else ''}, e.g. {details[0]}")
        if note:
            self.notes.append(f"{case}: {note}")

    def print(self, out=sys.stdout):
        width = max(len(r[0]) for r in self.rows)
        out.write(f"{'case':<{width}}  {'tries':>7}  {'failures':>8}  {'data lost':>9}  {'not known':>9}\n")
        for case, tries, failures, lost, unknown in self.rows:
            out.write(f"{case:<{width}}  {tries:>7}  {failures:>8}  {lost:>9}  {unknown:>9}\n")
        for note in self.notes:
            out.write(f"  - {note}\n")
        cases = {r[0] for r in self.rows if r[1]}
        for gone in sorted(k for k in self.known - self.seen if k.split(": ")[0] in cases):
            out.write(f"  - known fault no longer seen, take it out of known-faults.txt: {gone}\n")

    def failed(self):
        return any(r[4] for r in self.rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--release", required=True)
    parser.add_argument("--sanitize")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--work")
    parser.add_argument("--time-limit", type=float,
                        help="after this many seconds the monkey and the soak stop and no new try starts; "
                             "the table shows what was done")
    parser.add_argument("--strict", action="store_true", help="known faults fail the run too")
    parser.add_argument("--only", help="comma-separated suites: kill,cut,disk,monkey,soak,savedgame,folder,gate,signal")
    parser.add_argument("--inner", help=argparse.SUPPRESS)
    parser.add_argument("--inner-folder", help=argparse.SUPPRESS)
    parser.add_argument("--inner-seed", help=argparse.SUPPRESS)
    parser.add_argument("--inner-shape", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inner == "window":
        return shared_folder.window_inside(args)
    if args.inner:
        return inside_namespace(args)

    form = "smoke" if args.smoke else "quick" if args.quick else "full"
    plan = PLANS[form]
    suites = set((args.only or "kill,cut,disk,monkey,soak,savedgame,folder,gate,signal").split(","))
    work = args.work or tempfile.mkdtemp(prefix="crustaroo-torture-")
    os.makedirs(work, exist_ok=True)
    runner = Runner(args.release, args.sanitize, work)
    if args.time_limit:
        runner.deadline = time.monotonic() + args.time_limit
    with open(os.path.join(HERE, "known-faults.txt")) as f:
        known = {l.strip() for l in f if l.strip() and not l.startswith("#")}
    table = Table(set() if args.strict else known)
    began = time.monotonic()
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)

    def progress(message):
        sys.stderr.write(f"[{time.monotonic() - began:7.1f} s] {message}\n")
        sys.stderr.flush()

    # The long ones first, so the short ones fill the gaps.
    monkeys = {}
    if "monkey" in suites and args.sanitize:
        for index, shape in enumerate(SHAPES[:1] if args.smoke else SHAPES):
            monkeys[shape] = pool.submit(monkey_try, runner, shape, plan["monkey_events"], 1000 + index)
    soak = pool.submit(soak_try, runner, "768x1366", plan["soak_minutes"]) if "soak" in suites and plan["soak_minutes"] else None
    gates = gate.submit(pool, runner, form) if "gate" in suites else None

    # Disk cases first (few), then kill batches and cut tries in turn, so that every suite has
    # tries in the table when a time limit stops the run.
    disk = {}
    if "disk" in suites:
        for shape in SHAPES[:1] if args.smoke else SHAPES:
            disk.setdefault("full disk (tmpfs)", []).append(pool.submit(namespace_try, runner, args, "full", shape))
            if not args.smoke:
                disk.setdefault("full disk (file layer)", []).append(pool.submit(full_by_shim, runner, shape))
            disk.setdefault("read-only data folder", []).append(pool.submit(namespace_try, runner, args, "readonly", shape))

    cut_tasks = []
    if "cut" in suites:
        for shape in SHAPES if not args.smoke else SHAPES[:1]:
            seed = seed_folder(runner, shape)
            calls = count_calls(runner, shape, seed, plan["cut_saves"])
            progress(f"{shape}: {len(calls)} counted file calls in a run of {plan['cut_saves']} saves")
            for mode in ("cut", "enospc", "eio"):
                # The short form makes only the writes fail; every form cuts at every call.
                chosen = [c for c in calls if mode == "cut" or plan["error_calls"] == "all" or c[1] == plan["error_calls"]]
                cut_tasks += [(mode, (runner, shape, seed, plan["cut_saves"], mode, int(call[0]), call)) for call in chosen]
    saved_game_rows = savedgame.run_suite(pool, Outcome, args.release, work, args.smoke) if "savedgame" in suites else None
    kill_tasks = []
    if "kill" in suites:
        batch = 10
        kill_tasks = [(runner, min(batch, plan["kills"] - start), 5000 + start) for start in range(0, plan["kills"], batch)]

    folder_cases = shared_folder.submit(runner, args, pool, plan) if "folder" in suites else None
    signal_tries = signal_cases.submit(runner, args.release, form, pool, args.jobs) if "signal" in suites else None

    kills, cuts = [], {}
    per_batch = max(1, -(-len(cut_tasks) // max(1, len(kill_tasks))))
    for index in range(max(len(kill_tasks), 1)):
        if index < len(kill_tasks):
            kills.append(pool.submit(kill_batch, *kill_tasks[index]))
        for mode, task in cut_tasks[index * per_batch:(index + 1) * per_batch]:
            cuts.setdefault(mode, []).append(pool.submit(cut_try, *task))

    if kills:
        outcomes, clicks_lost, during_write = [], 0, 0
        for future in kills:
            found, lost, writing = future.result()
            outcomes += found
            clicks_lost += lost
            during_write += writing
        table.add("kill at a random moment", outcomes,
                  f"{during_write} kills left a temporary file (cut a write short); {clicks_lost} clicked saves "
                  "were not on disk at the kill (still queued or being written)")
        progress("kills done")
    names = {"cut": "power cut at call N", "enospc": "ENOSPC at call N", "eio": "EIO at call N"}
    for mode, futures in cuts.items():
        table.add(names[mode], [o for o in (f.result() for f in futures) if o is not None],
                  None if all(f.result() for f in futures) else "stopped at the time limit before every call was tried")
    if cuts:
        progress("cuts done")
    for case, futures in disk.items():
        table.add(case, [f.result() for f in futures])
    if saved_game_rows:
        saved_game_rows(table)
    if signal_tries:
        signal_cases.report(table, signal_tries)
        progress("signals done")
    for shape, future in monkeys.items():
        outcome, info, rss = future.result()
        table.add(f"monkey {shape} (ASan, UBSan)", [outcome],
                  f"{info.get('events', '?')} events{' (stopped at the time limit)' if 'stopped-at-the-time-limit' in info else ''}, "
                  f"{info.get('scenes', '?')} scene changes checked; resident "
                  f"{rss[len(rss) // 5] // 1024 if rss else '?'} MB settled, {rss[-1] // 1024 if rss else '?'} MB at the end")
        progress(f"monkey {shape} done")
    if soak:
        outcome, samples, games, end_rss = soak.result()
        ends = [kb // 1024 for kb in end_rss]
        rss = [s[1] // 1024 for s in samples]
        fds = [s[2] for s in samples]
        table.add(f"soak {plan['soak_minutes']:g} min game time", [outcome],
                  f"{games} whole games, {len(samples)} samples; resident MB min {min(rss) if rss else '?'} "
                  f"max {max(rss) if rss else '?'}, first {rss[0] if rss else '?'} last {rss[-1] if rss else '?'}; "
                  f"open files {min(fds) if fds else '?'}..{max(fds) if fds else '?'}; back at the title after "
                  f"game 2 {ends[1] if len(ends) > 1 else '?'} MB, after the last {ends[-1] if ends else '?'} MB")
    if folder_cases:
        shared_folder.report(folder_cases, table, progress)
    if gates:
        gate.report(table, gates, Outcome)
        progress("gate monkey done")
    pool.shutdown()
    progress(f"all done in {time.monotonic() - began:.0f} s")
    table.print()
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if table.failed() else 0


if __name__ == "__main__":
    sys.exit(main())
