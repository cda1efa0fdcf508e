"""Torture cases of one data folder and more than one game, and of links planted in the folder.

  two headless games   a saving game holds the folder; a second game (the program, and a second
                       saver) started meanwhile must refuse with "already open", exit with its own
                       code and write nothing; once the first has ended the second plays and saves
  lock turned off      two savers at once on one folder with the lock off (TORTURE_NO_LOCK): the
                       rename that never replaces a file alone must keep every picture, and the
                       settings merge every game's own change
  window and headless  the game in a window (Xvfb) holds the folder: a headless run is refused;
                       a saver holds it: a window started then shows "already open" in a message
                       box, says it on stderr and exits with the same code
  links                IMGE_2.png, removed/, settings.json and pizza.json links out of the folder:
                       a saving game and the gallery never read, write or move through them

Each try checks what every torture try checks (torture.check_folder, next_launch), and that every
picture any of the games reported is on disk under its own name and no two games reported one name.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

import torture

ALREADY_OPEN = 3   # the program's exit code for a folder another game has open


def game_program(runner):
    """The game itself, at the top of the build the probe belongs to."""
    return os.path.normpath(os.path.join(os.path.dirname(runner.probe), "..", "..", "crustaroo"))


def saver_command(runner, folder, shape, saves, seed):
    return [runner.probe, "saver", folder, shape, str(saves), str(seed)]


def start_saver(runner, folder, shape, saves, seed, key, env=None, name="saver"):
    out = open(os.path.join(runner.work, f"{os.path.basename(folder)}-{name}.out"), "w+")
    err = open(out.name + ".err", "w+")
    process = subprocess.Popen(saver_command(runner, folder, shape, saves, seed),
                               env=dict(env or runner.env, TORTURE_SETTING=key), stdout=out, stderr=err)
    return process, out, err


def finish(process, out, err, timeout=600):
    try:
        code = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        code = "hung"
    out.seek(0)
    err.seek(0)
    return code, out.read(), err.read()


def wait_for_first_picture(folder, process, deadline=120):
    """Until the saver's first picture is on disk (it holds the folder then), or it ended. The
    folder's pictures from before do not count: a game started meanwhile could take the folder
    first."""
    before = set(torture.picture_names(folder))
    end = time.monotonic() + deadline
    while time.monotonic() < end and process.poll() is None and not set(torture.picture_names(folder)) - before:
        time.sleep(0.01)


def settings_keys(folder):
    try:
        with open(os.path.join(folder, "settings.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def check_games(outcome, folder, before, traces, keys):
    """Every game's reported pictures, each under its own name; every game's own setting kept."""
    names = [torture.acknowledged_pictures(trace) for trace in traces]
    everyone = [n for game in names for n in game]
    if len(set(everyone)) != len(everyone):
        twice = sorted({n for n in everyone if everyone.count(n) > 1})
        outcome.fail("two games reported one picture", ", ".join(twice[:3]), lost=len(everyone) - len(set(everyone)))
    whole = torture.check_folder(outcome, folder, before, set(everyone))
    stored = settings_keys(folder)
    for key in keys:
        if stored.get(key) is not True:
            outcome.fail("settings change lost", f"{key} is not in settings.json", lost=1)
    return whole


def two_headless(runner, shape, seed):
    folder = torture.seed_folder(runner, shape)
    before = torture.whole_pictures(folder)
    outcome = torture.Outcome()
    first = start_saver(runner, folder, shape, 6, seed, "torture-first", name="first")
    wait_for_first_picture(folder, first[0])
    program = game_program(runner)
    refused = subprocess.run([program, "--headless", "--data-dir", folder, "--trace"], env=runner.env,
                             capture_output=True, text=True, timeout=120)
    second_try = finish(*start_saver(runner, folder, shape, 3, seed + 1, "torture-refused", name="refused"))
    still_running = first[0].poll() is None
    code, first_trace, first_err = finish(*first)
    if code != 0:
        outcome.fail("first game failed", f"exit {code}: {first_err.strip()[-300:]}")
    if still_running:   # only a refusal while the first game held the folder counts
        if refused.returncode != ALREADY_OPEN or "already open" not in refused.stderr:
            outcome.fail("second game not refused", f"exit {refused.returncode}: {refused.stderr.strip()[-200:]}")
        if refused.stdout.strip():
            outcome.fail("refused game started", refused.stdout.strip()[:200])
        if second_try[0] == 0 or "already open" not in second_try[2]:
            outcome.fail("second saver not refused", f"exit {second_try[0]}")
        if torture.acknowledged_pictures(second_try[1]) or '"flush"' in second_try[1]:
            outcome.fail("refused game wrote", second_try[1].strip()[:200], lost=1)
    later = finish(*start_saver(runner, folder, shape, 3, seed + 2, "torture-second", name="second"))
    if later[0] != 0:
        outcome.fail("second game after the first failed", f"exit {later[0]}: {later[2].strip()[-300:]}")
    whole = check_games(outcome, folder, before, [first_trace, later[1]], ["torture-first", "torture-second"])
    runner.next_launch(outcome, folder, shape, whole)
    return outcome, still_running


def lock_off(runner, shape, seed):
    folder = torture.seed_folder(runner, shape)
    before = torture.whole_pictures(folder)
    outcome = torture.Outcome()
    env = dict(runner.env, TORTURE_NO_LOCK="1")
    games = [start_saver(runner, folder, shape, 8, seed + index, f"torture-game-{index}", env, name=f"game{index}")
             for index in range(2)]
    results = [finish(*game) for game in games]
    for index, (code, _, err) in enumerate(results):
        if code != 0:
            outcome.fail("game failed", f"game {index}: exit {code}: {err.strip()[-300:]}")
    whole = check_games(outcome, folder, before, [r[1] for r in results], ["torture-game-0", "torture-game-1"])
    moved = sum(r[2].count("appeared while this picture was saved") for r in results)
    runner.next_launch(outcome, folder, shape, whole)
    return outcome, moved


def links(runner, shape, seed):
    folder = torture.seed_folder(runner, shape)
    outside = runner.folder("outside")
    shutil.copy(os.path.join(folder, "IMGE_1.png"), os.path.join(outside, "photo.png"))
    for name, text in (("settings.json", '{"image22": 99}'), ("pizza.json", '{"station": "AnBanh"}')):
        with open(os.path.join(outside, name), "w") as f:
            f.write(text)
    os.makedirs(os.path.join(outside, "bin"))
    os.symlink(os.path.join(outside, "photo.png"), os.path.join(folder, "IMGE_9.png"))
    os.symlink(os.path.join(outside, "bin"), os.path.join(folder, "removed"))
    os.replace(os.path.join(folder, "settings.json"), os.path.join(folder, "settings.before"))
    os.symlink(os.path.join(outside, "settings.json"), os.path.join(folder, "settings.json"))
    os.symlink(os.path.join(outside, "pizza.json"), os.path.join(folder, "pizza.json"))
    inventory = {n: torture.digest(os.path.join(outside, n)) for n in os.listdir(outside) if n != "bin"}
    before = {n: d for n, d in torture.whole_pictures(folder).items() if not os.path.islink(os.path.join(folder, n))}
    outcome = torture.Outcome()
    result = runner.run(saver_command(runner, folder, shape, 3, seed)[1:])
    if result.returncode != 0:
        outcome.fail("game failed", f"exit {result.returncode}: {result.stderr.strip()[-300:]}")
    if {n: torture.digest(os.path.join(outside, n)) for n in os.listdir(outside) if n != "bin"} != inventory \
            or os.listdir(os.path.join(outside, "bin")):
        outcome.fail("written through a link", "a file outside the data folder changed", lost=1)
    if "links in the data folder are not followed" not in result.stderr:
        outcome.fail("link not in the log", "no line says a link was refused")
    whole = torture.check_folder(outcome, folder, before, torture.acknowledged_pictures(result.stdout))
    whole.pop("IMGE_9.png", None)   # the link: the gallery must not count it as a page
    runner.next_launch(outcome, folder, shape, whole)
    return outcome


def find_window(title, process, deadline):
    """The id of a window whose title holds `title` (xwininfo sees the message box's, which
    xdotool's search does not), or None once the process ended or the deadline passed."""
    end = time.monotonic() + deadline
    while time.monotonic() < end and process.poll() is None:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
        for line in tree.splitlines():
            if title in line and '"' in line:
                return line.split()[0]
        time.sleep(0.2)
    return None


def window_inside(args):
    """Under xvfb-run: the window and a headless game on one folder, both ways. Prints JSON."""
    runner = torture.Runner(args.release, None, args.work)
    program = game_program(runner)
    folder = torture.seed_folder(runner, args.inner_shape)
    before = torture.whole_pictures(folder)
    outcome = torture.Outcome()
    env = dict(runner.env, ASAN_OPTIONS="detect_leaks=0")

    def xdotool(*words, timeout=60):
        try:
            return subprocess.run(["xdotool", *words], capture_output=True, text=True, timeout=timeout).stdout.split()
        except subprocess.TimeoutExpired:
            return []

    window = subprocess.Popen([program, "--trace", "--data-dir", folder], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    if not xdotool("search", "--sync", "--name", "^Crustaroo$", timeout=120):
        outcome.fail("window did not open", "")
    refused = subprocess.run([program, "--headless", "--data-dir", folder], env=env, capture_output=True, text=True,
                             timeout=120)
    if refused.returncode != ALREADY_OPEN or "already open" not in refused.stderr:
        outcome.fail("headless game not refused", f"exit {refused.returncode}: {refused.stderr.strip()[-200:]}")
    window.kill()
    window.wait()

    saver = start_saver(runner, folder, args.inner_shape, 40, 21, "torture-saver", name="held")
    wait_for_first_picture(folder, saver[0])
    held = saver[0].poll() is None
    # In a session of its own: the message box may be a process of its own, ended with the game.
    second_err_path = os.path.join(runner.work, "second-window.err")
    with open(second_err_path, "w") as second_err_file:
        second = subprocess.Popen([program, "--data-dir", folder], env=env, stdout=subprocess.DEVNULL,
                                  stderr=second_err_file, start_new_session=True)
    box = find_window("already open", second, deadline=120)
    if box:
        xdotool("key", "--window", box, "Return")
    try:
        second.wait(timeout=60)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(second.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    second.wait()
    held = held and saver[0].poll() is None   # the saver held the folder the whole time
    with open(second_err_path) as f:
        second_err = f.read()
    if held and not box:
        outcome.fail("no message in the window", "no message box says the game is already open")
    if held and (second.returncode != ALREADY_OPEN or "already open" not in second_err):
        outcome.fail("window not refused", f"exit {second.returncode}: {second_err.strip()[-200:]}")
    code, trace, err = finish(*saver)
    if code != 0:
        outcome.fail("headless game failed", f"exit {code}: {err.strip()[-300:]}")
    whole = check_games(outcome, folder, before, [trace], ["torture-saver"])
    runner.next_launch(outcome, folder, args.inner_shape, whole)
    print(json.dumps({"failures": outcome.failures, "lost": outcome.lost}))


def window_and_headless(runner, args, shape):
    if not all(shutil.which(tool) for tool in ("xvfb-run", "xdotool", "xwininfo")):
        return None
    # Folders of its own: the run inside numbers its folders from 1 again.
    work = os.path.join(runner.work, f"window-{shape}")
    os.makedirs(work, exist_ok=True)
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
               os.path.join(torture.HERE, "torture.py"), "--release", args.release, "--work", work,
               "--inner", "window", "--inner-shape", shape]
    result = subprocess.run(command, capture_output=True, text=True, env=dict(runner.env, DISPLAY=""), timeout=900)
    outcome = torture.Outcome()
    try:
        found = json.loads(result.stdout.strip().splitlines()[-1])
        outcome.failures = [tuple(f) for f in found["failures"]]
        outcome.lost = found["lost"]
    except (ValueError, IndexError):
        outcome.fail("could not run", result.stderr.strip()[-300:])
    return outcome


def submit(runner, args, pool, plan):
    """Starts the cases on the pool; report() adds their rows once they are done."""
    pairs = max(1, plan["kills"] // 50)
    shapes = torture.SHAPES[:1] if args.smoke else torture.SHAPES
    return dict(
        headless=[pool.submit(two_headless, runner, shapes[i % len(shapes)], 300 + 10 * i) for i in range(pairs)],
        unlocked=[pool.submit(lock_off, runner, shapes[i % len(shapes)], 500 + 10 * i) for i in range(pairs)],
        linked=[pool.submit(links, runner, shape, 700) for shape in shapes],
        window=None if args.smoke else pool.submit(window_and_headless, runner, args, shapes[0]))


def report(cases, table, progress):
    found = [f.result() for f in cases["headless"]]
    overlapping = sum(1 for _, overlapped in found if overlapped)
    table.add("two headless games, one folder", [o for o, _ in found],
              f"{overlapping} of {len(found)} second games started while the first held the folder")
    found = [f.result() for f in cases["unlocked"]]
    table.add("two games, lock turned off", [o for o, _ in found],
              f"{sum(m for _, m in found)} pictures moved on past a number the other game took")
    table.add("links out of the data folder", [f.result() for f in cases["linked"]])
    if cases["window"] is not None:
        outcome = cases["window"].result()
        if outcome is None:
            table.notes.append("window and headless: xvfb-run, xdotool or xwininfo missing, not run")
        else:
            table.add("window and headless, one folder", [outcome])
    progress("shared folder done")
