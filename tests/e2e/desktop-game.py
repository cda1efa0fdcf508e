#!/usr/bin/env python3
"""The real game in a window under a virtual X display with a window manager, driven by xdotool.

usage: desktop-game.py lifecycle PROGRAM WORK
       desktop-game.py record PROGRAM WORK SCRIPT
       desktop-game.py keep PROGRAM WORK PREFIX SCRIPT

lifecycle: minimising the window holds the sound and writes the settings; restoring it lets the
  sound go on; F11 switches full screen; a resized window keeps the picture's shape, and a click
  on the play button in it still reaches the game; closing the window ends the run with 0.
record: a game played with the mouse (the title's play button, the five ingredients of the dough
  dragged into the bowl, stirring, into the rolling station) with --record, then the recording
  played headless: the same scenes and sounds at the same game times.

keep: the window plays PREFIX (the game to the cutting station) with --record, then the mouse
  cuts, carries on to eating, takes two bites, saves, goes home and opens the gallery as fast as
  it can click: the new picture must be on its page. The recording played headless reaches the
  same scenes and sounds and saves the same picture, byte for byte.

Where to click comes from a headless run of SCRIPT recorded first: its touches, in design units,
are where the game's own nodes are. Every wait polls the trace for the event it waits for, under
one generous deadline; nothing relies on a fixed sleep being long enough.
"""
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import subprocess
import sys
import time

SCREEN = (768, 1024)          # the screen's shape; the design area is as high as it is (768 wide)
DEADLINE_SECONDS = 540        # for the whole test: a loaded machine is slow, a stuck one is stuck
RETRY_SECONDS = 3             # how long one attempt waits for its event before it is tried again


class Failure(Exception):
    pass


class Deadline:
    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def left(self):
        return self.end - time.monotonic()


def xdotool(*args, timeout=30):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_window_to_close(window):
    """What a window manager sends when the player closes a window: a WM_DELETE_WINDOW message."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display to close the window")
    event = _Event()
    event.client.type = 33   # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Game:
    """The program running in a window, its trace read as it grows."""

    def __init__(self, program, work, deadline, extra):
        self.work = work
        self.deadline = deadline
        self.trace_path = os.path.join(work, "trace.jsonl")
        self.err_path = os.path.join(work, "stderr")
        self.data = os.path.join(work, "data")
        with open(self.trace_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen(
                [program, "--trace", "--screen", "%dx%d" % SCREEN, "--data-dir", self.data, *extra],
                stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        self.window = xdotool("search", "--sync", "--name", "^Crustaroo$", timeout=max(5, deadline.left())).split()[0]

    def events(self):
        with open(self.trace_path) as trace:
            lines = trace.read().splitlines()
        return [json.loads(line) for line in lines if line.endswith("}")]

    def wait_for(self, what, found, seconds=None):
        """Polls the trace until found(events) holds; False after `seconds` (None: the deadline)."""
        limit = Deadline(min(seconds, self.deadline.left()) if seconds else self.deadline.left())
        while limit.left() > 0:
            if self.process.poll() is not None:
                raise Failure("the game ended (%s) while waiting for %s" % (self.process.returncode, what))
            if found(self.events()):
                return True
            time.sleep(0.05)
        if seconds is None or self.deadline.left() <= 0:
            raise Failure("gave up waiting for " + what)
        return False

    def geometry(self):
        values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_for_geometry(self, what, good):
        while self.deadline.left() > 0:
            size = self.geometry()
            if good(size):
                return size
            time.sleep(0.05)
        raise Failure("the window never became " + what + "; it is %dx%d" % self.geometry())

    def to_window(self, point):
        """Design units to window pixels, through the picture's place in the window (bars beside it)."""
        wide, high = self.geometry()
        sw, sh = SCREEN
        if wide * sh <= high * sw:
            view_w, view_h = wide, (2 * wide * sh + sw) // (2 * sw)
        else:
            view_w, view_h = (2 * high * sw + sh) // (2 * sh), high
        x0, y0 = (wide - view_w) // 2, (high - view_h) // 2
        visible_h = -(-768 * sh // sw)
        x, y = point
        return round(x0 + x * view_w / 768), round(y0 + (visible_h - y) * view_h / visible_h)

    def pointer_to(self, x, y):
        """The xdotool arguments that bring the pointer to (x, y) and wait until it is there. A move
        onto the pixel it is already on would wait for a movement that never comes: step aside first."""
        return ["mousemove", "--window", self.window, x + 1, y, "mousemove", "--window", self.window, "--sync", x, y]

    def click(self, point):
        xdotool(*self.pointer_to(*self.to_window(point)), "click", "1")

    def drag(self, start, end, moves=12):
        (x0, y0), (x1, y1) = self.to_window(start), self.to_window(end)
        args = self.pointer_to(x0, y0) + ["mousedown", "1"]
        for step in range(1, moves + 1):
            args += ["mousemove", "--window", self.window, "--sync",
                     round(x0 + (x1 - x0) * step / moves), round(y0 + (y1 - y0) * step / moves)]
        xdotool(*args, "mouseup", "1")

    def close(self):
        """The window closed as a window manager closes it (WM_DELETE_WINDOW): the run must end
        normally, with 0."""
        ask_window_to_close(int(self.window))
        try:
            code = self.process.wait(timeout=max(10, self.deadline.left()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the game did not end after its window was closed")
        if code != 0:
            raise Failure("exit code %d after closing, expected 0" % code)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def keep_trying(game, what, found, attempt):
    """Makes the attempt, and again each time its event has not come within RETRY_SECONDS (the game
    was not ready for it yet). Only attempts that cannot harm when repeated belong here."""
    attempt()
    while not game.wait_for(what, found, RETRY_SECONDS):
        attempt()


def event_index(events, **fields):
    for index, event in enumerate(events):
        if all(event.get(key) == value for key, value in fields.items()):
            return index
    return -1


def has(**fields):
    return lambda events: event_index(events, **fields) >= 0


def touches_of(program, work, script):
    """The down/up points of a headless run of the script, in order: [(down, up), ...]."""
    recording = os.path.join(work, "positions.script")
    subprocess.run([program, "--headless", "--screen", "%dx%d" % SCREEN, "--seed", "7",
                    "--data-dir", os.path.join(work, "positions-data"), "--script", script, "--record", recording],
                   check=True, capture_output=True, timeout=600)
    touches, down = [], None
    for line in open(recording):
        words = line.split()
        if words and words[0] in ("down", "up"):
            point = (float(words[2]), float(words[3]))
            if words[0] == "down":
                down = point
            else:
                touches.append((down, point))
    return touches


def start_window_manager(work):
    """Minimising needs a window manager; openbox says when it is ready through --startup."""
    ready = os.path.join(work, "wm-ready")
    manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready],
                               stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "wm.log"), "w"))
    limit = Deadline(60)
    while not os.path.exists(ready):
        if limit.left() <= 0 or manager.poll() is not None:
            raise Failure("the window manager did not start; see " + os.path.join(work, "wm.log"))
        time.sleep(0.05)
    return manager


def lifecycle(program, work, deadline):
    play = touches_of(program, work, os.path.join(work, "play.script"))[0][0]
    game = Game(program, work, deadline, [])
    try:
        game.wait_for("the title with its music", lambda e: has(event="scene", name="HomeScene")(e)
                      and has(event="music", op="play")(e))

        # Minimised: the background, as with a device's home button.
        xdotool("windowminimize", game.window)
        game.wait_for("the sound held and the settings written",
                      lambda e: event_index(e, event="audio", op="pause-all") >= 0 and
                      any(x["event"] == "flush" for x in e[event_index(e, event="audio", op="pause-all"):]))
        settings = os.path.join(game.data, "settings.json")
        if not os.path.exists(settings):
            raise Failure("minimising did not write settings.json")
        json.load(open(settings))

        xdotool("windowmap", game.window)
        xdotool("windowactivate", "--sync", game.window)
        game.wait_for("the sound going on", has(event="audio", op="resume-all"))
        events = game.events()
        if event_index(events, event="music", op="pause") >= 0 or event_index(events, event="music", op="resume") >= 0:
            raise Failure("the game itself paused or resumed the music; the host holds the sound")

        # F11: full screen on the whole 1280x1024 display, and back.
        normal = game.geometry()
        xdotool("key", "F11")   # to the window with the focus, as a keyboard does
        game.wait_for_geometry("full screen", lambda size: size == (1280, 1024))
        xdotool("key", "F11")
        game.wait_for_geometry("a window again", lambda size: size != (1280, 1024))

        # A wide window: bars left and right, and the play button is still where it shows.
        xdotool("windowsize", game.window, 1000, 600)
        game.wait_for_geometry("1000x600", lambda size: size == (1000, 600))
        keep_trying(game, "the dough station after a click on play", has(event="scene", name="TronBanhScene"),
                    lambda: game.click(play))

        game.close()
        if not os.path.exists(settings):
            raise Failure("no settings.json after closing")
        print("desktop-game lifecycle: ok (window %dx%d)" % normal)
    finally:
        game.stop()


def record(program, work, deadline, script):
    touches = touches_of(program, work, script)
    if len(touches) < 7:
        raise Failure("the positions script gave %d touches, expected the play button, five ingredients and the spoon"
                      % len(touches))
    play, ingredients, spoon = touches[0][0], touches[1:6], touches[6][0]
    recording = os.path.join(work, "desktop.script")
    game = Game(program, work, deadline, ["--record", recording])
    try:
        keep_trying(game, "the dough station", has(event="scene", name="TronBanhScene"), lambda: game.click(play))

        def sounds_in_station(events):
            return sum(1 for e in events[event_index(events, event="scene", name="TronBanhScene"):]
                       if e["event"] == "sound")

        # Each ingredient makes one sound as it lands; while the jug pours, picking waits.
        for index, (start, end) in enumerate(ingredients):
            keep_trying(game, "ingredient %d in the bowl" % index, lambda e: sounds_in_station(e) > index,
                        lambda: game.drag(start, end))

        # The spoon comes in once all are there: hold it (its sound starts), then stir.
        x, y = game.to_window(spoon)
        stirring = lambda events: any(event.get("file") == "cf_sound_stirring.mp3" for event in events)
        while True:
            xdotool(*game.pointer_to(x, y), "mousedown", "1")
            if game.wait_for("stirring to start", stirring, RETRY_SECONDS):
                break
            xdotool("mouseup", "1")
        corners = [(0, 0), (4, 0), (4, 4), (0, 4)]   # every move goes to another pixel, so every one counts
        step = 0
        while not game.wait_for("the rolling station", has(event="scene", name="RollScene"), 0.2):
            args = []
            for _ in range(40):
                dx, dy = corners[step % 4]
                args += ["mousemove", "--window", game.window, x + dx, y + dy]
                step += 1
            xdotool(*args)
        xdotool("mouseup", "1")
        game.close()
    finally:
        game.stop()

    # The recording played headless: the same game, frame for frame.
    replayed = os.path.join(work, "replayed.jsonl")
    with open(replayed, "w") as out:
        result = subprocess.run([program, "--headless", "--data-dir", os.path.join(work, "replay-data"),
                                 "--script", recording, "--trace"], stdout=out, stderr=subprocess.PIPE, text=True,
                                timeout=max(60, deadline.left()))
    if result.returncode != 0:
        raise Failure("the replay ended with %d: %s" % (result.returncode, result.stderr[-2000:]))

    played, again = compare_seen_and_heard(work, game.trace_path, replayed)
    if not any('"name":"RollScene"' in line for line in again):
        raise Failure("the replay did not reach the rolling station")
    print("desktop-game record: ok (%d scene and sound events the same, %d moves stirred)" % (len(played), step))


def keep(program, work, deadline, prefix, script):
    cut, forward, bite_1, bite_2, save, home, gallery = [down for down, _ in touches_of(program, work, script)[-7:]]
    recording = os.path.join(work, "desktop.script")
    # The rating dialog, offered on the way home, is answered by the flag: a message box would
    # hold the window until someone clicked it.
    game = Game(program, work, deadline, ["--seed", "7", "--script", prefix, "--record", recording,
                                          "--rate-answer", "no"])
    try:
        game.wait_for("the cutting station (the script played in the window)", has(event="scene", name="CutScene"))

        def after(scene, **fields):
            def found(events):
                start = event_index(events, event="scene", name=scene)
                return start >= 0 and event_index(events[start:], **fields) >= 0
            return found

        # The player's clicks count once the script is done: until then they are held back.
        keep_trying(game, "the cut", after("CutScene", event="sound"), lambda: game.click(cut))
        keep_trying(game, "the eating station", has(event="scene", name="AnBanh"), lambda: game.click(forward))
        eating = lambda count: lambda events: sum(
            1 for e in events[event_index(events, event="scene", name="AnBanh"):]
            if e.get("file") == "gb_sound_eating.mp3") >= count
        keep_trying(game, "a first bite", eating(1), lambda: game.click(bite_1))
        keep_trying(game, "a second bite", eating(2), lambda: game.click(bite_2))

        # Save, home and the gallery, each click as soon as the game can take it.
        xdotool(*game.pointer_to(*game.to_window(save)), "click", "1",
                *game.pointer_to(*game.to_window(home)), "click", "1")
        game.wait_for("the title after saving", lambda e: event_index(e, event="setting", key="image22") >= 0
                      and after("AnBanh", event="scene", name="HomeScene")(e))
        keep_trying(game, "the gallery", after("AnBanh", event="scene", name="GalleryScene"),
                    lambda: game.click(gallery))
        game.wait_for("the saved picture on its page", after("AnBanh", event="page", number=1))
        game.close()
    finally:
        game.stop()

    saved = os.path.join(game.data, "IMGE_1.png")
    if not os.path.exists(saved):
        raise Failure("the window's game left no IMGE_1.png")

    # The recording played headless: the same scenes and sounds, the same picture.
    replay_data = os.path.join(work, "replay-data")
    replayed = os.path.join(work, "replayed.jsonl")
    with open(replayed, "w") as out:
        result = subprocess.run([program, "--headless", "--data-dir", replay_data, "--script", recording, "--trace",
                                 "--rate-answer", "no"],
                                stdout=out, stderr=subprocess.PIPE, text=True, timeout=max(60, deadline.left()))
    if result.returncode != 0:
        raise Failure("the replay ended with %d: %s" % (result.returncode, result.stderr[-2000:]))
    compare_seen_and_heard(work, game.trace_path, replayed)
    again = os.path.join(replay_data, "IMGE_1.png")
    if not os.path.exists(again) or open(saved, "rb").read() != open(again, "rb").read():
        raise Failure("the replay did not save the same picture as the window (%s, %s)" % (saved, again))
    print("desktop-game keep: ok (the picture on its page at once; the replay saved the same %d bytes)"
          % os.path.getsize(saved))


def compare_seen_and_heard(work, played_path, replayed_path):
    def seen_and_heard(path):
        return [line for line in open(path).read().splitlines()
                if re.search(r'"event":"(scene|sound|sound-stop|music|page)"', line)]

    played, again = seen_and_heard(played_path), seen_and_heard(replayed_path)
    if played != again:
        with open(os.path.join(work, "difference"), "w") as out:
            out.write("played:\n%s\nreplayed:\n%s\n" % ("\n".join(played), "\n".join(again)))
        raise Failure("the replay differs from the game played; see " + os.path.join(work, "difference"))
    return played, again


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("lifecycle", "record", "keep"):
        sys.stderr.write(__doc__)
        return 2
    if not os.environ.get("DISPLAY"):
        xvfb = shutil.which("xvfb-run")
        os.execv(xvfb, [xvfb, "-a", "-s", "-screen 0 1280x1024x24", sys.executable, *sys.argv])
    mode, program, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    deadline = Deadline(DEADLINE_SECONDS)
    manager = None
    try:
        manager = start_window_manager(work)
        if mode == "lifecycle":
            with open(os.path.join(work, "play.script"), "w") as out:
                out.write("wait 0.1\ntap @play-button\n")
            lifecycle(program, work, deadline)
        elif mode == "record":
            record(program, work, deadline, sys.argv[4])
        else:
            keep(program, work, deadline, sys.argv[4], sys.argv[5])
    except (Failure, subprocess.SubprocessError) as failure:
        sys.stderr.write("desktop-game %s: %s\n" % (mode, failure))
        for name in ("trace.jsonl", "stderr"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                sys.stderr.write("--- %s\n%s\n" % (name, open(path).read()[-4000:]))
        return 1
    finally:
        if manager:
            manager.terminate()
            manager.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
