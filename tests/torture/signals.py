"""Every signal at every moment of a save: SIGTERM, SIGINT and SIGHUP sent to the game program while
it saves pictures at the eating table, headless and in a window under a virtual X display. The
program must end as when its window closes: every picture it reported or whose save was tapped
whole on disk, no temporary file, settings and the waiting game readable, an exit code of 128 + the
first signal (a second one, sent while the game ends, changes nothing), and, on a Release build,
out within a second of the signal.

Used by torture.py (suite "signal"): submit() starts the tries on its pool, report() adds the rows.
"""
import json
import os
import random
import re
import shutil
import signal
import subprocess
import threading
import time

import torture

SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
# Tries of each host, by the torture run's form.
TRIES = {"smoke": {"headless": 6, "window": 2}, "quick": {"headless": 60, "window": 24},
         "full": {"headless": 480, "window": 160}}
WINDOW_SHAPE = "768x1024"       # fits the virtual display's 1280x1024
END_LIMIT = 1.0                 # seconds from the signal to the process's end (Release builds)
HUNG = 30.0                     # a run still there this long after its signal is stuck
ENDING = re.compile(r"host: SIG[A-Z]+: the game ends")


def sanitized(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            return any(line.strip() == "CRUSTAROO_SANITIZE:BOOL=ON" for line in cache)
    except OSError:
        return False


SEEDS = {}
SEEDS_LOCK = threading.Lock()


def seed_folder(runner, program, shape):
    """A game left at the eating table with a cut pizza: each try's Play resumes there. One for
    each shape, made by the first batch that needs it."""
    with SEEDS_LOCK:
        if shape not in SEEDS:
            SEEDS[shape] = make_seed(runner, program, shape)
        return SEEDS[shape]


def make_seed(runner, program, shape):
    folder = runner.folder("signal-seed")
    script = os.path.join(folder + ".script")
    with open(os.path.join(torture.HERE, "..", "e2e", "to-the-table.script")) as prefix, open(script, "w") as out:
        out.write(prefix.read() + "tap @cut-button-3\nwait 0.2\ntap @forward-button\nwait 1\nexpect scene AnBanh\n")
    result = subprocess.run([program, "--headless", "--screen", shape, "--seed", "7", "--data-dir", folder,
                             "--script", script], env=runner.env, capture_output=True, text=True, timeout=600)
    if result.returncode != 0 or not os.path.exists(os.path.join(folder, "pizza.json")):
        raise RuntimeError(f"cannot bring the game to the table: {result.stderr[-300:]}")
    return folder


def saving_script(rng, path):
    """Play (back at the table), then saves at a child's pace with bites between them, then home."""
    lines = ["expect scene HomeScene", "wait 1.5", "tap @play-button", "wait 1", "expect scene AnBanh"]
    for save in range(rng.randint(2, 5)):
        lines += [f"tap @pizza-picture+{rng.randint(-150, 150)},{rng.randint(-150, 150)}",
                  f"wait {rng.uniform(0.05, 0.5):.2f}", "tap @save-button", f"wait {rng.uniform(0.05, 0.7):.2f}"]
        if save % 3 == 2:
            lines += ["tap @eat-again-button", "wait 0.1"]
    # Then the title for four days of game time: a headless run's undrawn frames at the title take
    # microseconds each, and every run must end by its signal, none by itself.
    lines += ["wait 0.5", "tap @home-button", "wait 1", "expect scene HomeScene"] + ["wait 86400"] * 4
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def tapped_pictures(trace):
    """The pictures whose save was started: each rise of the counter names the next one."""
    names = []
    for line in trace.splitlines():
        if '"key":"image22"' in line:
            try:
                names.append(f"IMGE_{int(json.loads(line)['value'])}.png")
            except (ValueError, KeyError):
                pass
    return names


def json_problem(path):
    if not os.path.exists(path):
        return None
    try:
        with open(path, "rb") as f:
            return None if isinstance(json.loads(f.read().decode("utf-8")), dict) else "not a JSON object"
    except (ValueError, UnicodeDecodeError) as error:
        return f"not JSON ({error})"


def hear_signals():
    """In the child before the game starts: signals this run was started with ignored (nohup) are
    heard again."""
    for number in SIGNALS:
        signal.signal(number, signal.SIG_DFL)


def signal_try(runner, program, host, shape, seed, folder, rng, display, judge_time):
    """One run, one moment, one or two signals. Returns (outcome, moment, seconds from the signal
    to the end)."""
    # The pictures and settings of the earlier tries stay; the waiting game is the seed's again.
    for name in ("pizza.json", "pizza-base.png", "pizza-station.png"):
        if os.path.exists(os.path.join(seed, name)):
            shutil.copy2(os.path.join(seed, name), folder)
    before = torture.whole_pictures(folder)
    old_temporaries = set(torture.temporary_names(folder))
    script = folder + ".script"
    saving_script(rng, script)
    trace_path, err_path = folder + ".trace", folder + ".err"
    command = [program, "--screen", shape, "--seed", str(rng.randrange(1 << 30)), "--data-dir", folder,
               "--script", script, "--trace", "--rate-answer", "no"]
    env = dict(runner.env)
    if host == "headless":
        command.insert(1, "--headless")
    else:
        env["DISPLAY"] = display
        # SDL's D-Bus connection outlives SDL_Quit on this SDL version (as in the window's CTest runs).
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    first = rng.choice(SIGNALS)
    second = rng.choice(SIGNALS) if rng.random() < 1 / 3 else None
    moment = rng.choice(["a temporary file appears", "a save starts", "a save is under way", "anywhere"])
    with open(trace_path, "w") as out, open(err_path, "w") as err:
        process = subprocess.Popen(command, env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                   preexec_fn=hear_signals)
        started = time.monotonic()
        deadline = started + 120
        saves_seen = rng.randint(1, 2)

        def running():
            return process.poll() is None and time.monotonic() < deadline

        if moment == "a temporary file appears":
            while running() and not set(torture.temporary_names(folder)) - old_temporaries:
                time.sleep(0.0005)
            time.sleep(rng.uniform(0, 0.002))
        elif moment in ("a save starts", "a save is under way"):
            while running() and len(tapped_pictures(read(trace_path))) < saves_seen:
                time.sleep(0.001)
            if moment == "a save is under way":   # its pixels being read back, encoded or renamed
                time.sleep(rng.uniform(0, 0.25))
        else:
            # The title and the way to the table take about 2.5 s of game time.
            time.sleep(rng.uniform(0.2, 6.0 if host == "window" else 1.0))
        alive = process.poll() is None
        if alive:
            process.send_signal(first)
        sent = time.monotonic()
        if alive and second is not None:
            # The second comes while the game ends: once it has said so.
            while process.poll() is None and time.monotonic() < sent + HUNG and not ENDING.search(read(err_path)):
                time.sleep(0.0005)
            time.sleep(rng.uniform(0, 0.003))
            if process.poll() is None:
                process.send_signal(second)
        try:
            code = process.wait(timeout=HUNG)
        except subprocess.TimeoutExpired:
            process.kill()
            code = "hung"
        took = time.monotonic() - sent
    trace, log = read(trace_path), read(err_path)
    outcome = torture.Outcome()
    name = signal.Signals(first).name
    if not alive:
        outcome.fail("ended before its signal", f"{name} at '{moment}': exit {code}: {log.strip()[-300:]}")
        return outcome, moment, None
    if code == "hung":
        outcome.fail("did not end", f"{name} at '{moment}': still running {HUNG:.0f} s later")
    elif code == 0:
        outcome.fail("exit 0 after a signal", f"{name} at '{moment}'")
    elif code < 0:
        outcome.fail("killed by the signal", f"{signal.Signals(-code).name} at '{moment}'")
    elif code != 128 + first:
        outcome.fail("wrong exit code", f"{name} at '{moment}': exit {code}: {log.strip()[-300:]}")
    if judge_time and code != "hung" and took > END_LIMIT:
        outcome.fail("slow to end", f"{name} at '{moment}': {took:.2f} s")
    acknowledged = sorted(set(torture.acknowledged_pictures(trace)) | set(tapped_pictures(trace)))
    left = set(torture.temporary_names(folder)) - old_temporaries
    if left:
        outcome.fail("temporary file left", f"{name} at '{moment}': {sorted(left)[0]}")
    for kept in ("pizza.json",):
        problem = json_problem(os.path.join(folder, kept))
        if problem or os.path.exists(os.path.join(folder, kept + ".corrupt")):
            outcome.fail("waiting game unreadable", f"{name} at '{moment}': {kept} {problem or 'kept aside'}", lost=1)
    whole = torture.check_folder(outcome, folder, before, acknowledged)
    outcome.failures = [(check, detail if "at '" in detail else f"{name} at '{moment}': {detail}")
                        for check, detail in outcome.failures]
    runner.next_launch(outcome, folder, shape, whole, old_temporaries)
    return outcome, moment, took


def batch(runner, program, host, shape, count, seed_number, display, judge_time):
    rng = random.Random(seed_number)
    seed = seed_folder(runner, program, shape)
    results, folder, in_folder = [], None, 0
    while len(results) < count and not runner.past_deadline():
        if folder is None or in_folder >= 12:
            folder = runner.folder(f"signal-{host}")
            shutil.rmtree(folder)
            shutil.copytree(seed, folder)
            in_folder = 0
        results.append(signal_try(runner, program, host, shape, seed, folder, rng, display, judge_time))
        in_folder += 1
    return results


class VirtualDisplay:
    """An X server of its own for the window tries; it names its display when it is ready."""

    def __init__(self):
        self.process = None
        self.display = None
        if not shutil.which("Xvfb"):
            return
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp"], pass_fds=(write_end,),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as named:
            number = named.readline().strip()
        if number.isdigit():
            self.display = ":" + number
        else:
            self.stop()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def submit(runner, release, form, pool, jobs):
    """Starts the tries on the pool; returns what report() needs."""
    program = os.path.join(release, "crustaroo")
    judge_time = not sanitized(release)
    tries = TRIES[form]
    display = VirtualDisplay() if tries["window"] else None
    batches = {"headless": [], "window": []}
    size = max(1, -(-tries["headless"] // max(1, jobs)))
    for start in range(0, tries["headless"], size):
        shape = torture.SHAPES[(start // size) % len(torture.SHAPES)]
        batches["headless"].append(pool.submit(batch, runner, program, "headless", shape,
                                               min(size, tries["headless"] - start), 7000 + start, None, judge_time))
    if display and display.display:
        size = max(1, -(-tries["window"] // max(1, jobs)))
        for start in range(0, tries["window"], size):
            batches["window"].append(pool.submit(batch, runner, program, "window", WINDOW_SHAPE,
                                                 min(size, tries["window"] - start), 8000 + start, display.display,
                                                 judge_time))
    return {"batches": batches, "display": display, "judge_time": judge_time}


def report(table, submitted):
    names = {"headless": "signal at every moment of a save (headless)",
             "window": "signal at every moment of a save (window, Xvfb)"}
    try:
        for host, futures in submitted["batches"].items():
            if not futures:
                if host == "window":
                    table.notes.append(f"{names[host]}: not run (no Xvfb)")
                continue
            results = [r for f in futures for r in f.result()]
            moments = {}
            for _, moment, _ in results:
                moments[moment] = moments.get(moment, 0) + 1
            times = sorted(t for _, _, t in results if t is not None)
            note = ", ".join(f"{n} at '{m}'" for m, n in sorted(moments.items()))
            if times:
                note += (f"; signal to exit: median {times[len(times) // 2] * 1000:.0f} ms, slowest "
                         f"{times[-1] * 1000:.0f} ms" + ("" if submitted["judge_time"] else " (sanitizer build: not judged)"))
            table.add(names[host], [o for o, _, _ in results], note)
    finally:
        if submitted["display"]:
            submitted["display"].stop()
