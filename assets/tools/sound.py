#!/usr/bin/env python3
"""Makes one sound: runs its recipe (sounds/NAME.sh, or sounds/music.py) to a WAV master,
checks the master's length and peak, levels it to the mix (every effect at one loudness, the
music well under them; see loudness.py for the measure), then ships it as WAV or encodes it
with lame.

usage: sound.py RECIPE OUT.(mp3|wav) SECONDS WORKDIR
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loudness  # noqa: E402

# The mix, as loudness.py measures it (the loudest 400 ms, K-weighted, as heard on both speakers):
# every effect at one level, so a click is as clear as a jingle and the stirring is not buried,
# and the music 11 dB under them (it also steps back under the jingles in the game).
EFFECT_LOUDNESS = -18.0
MUSIC_LOUDNESS = -29.0
MAX_PEAK_DB = -1.5  # decoded MP3 can overshoot the master slightly; shipped files stay under -1 dBFS
# MP3 decoders that ignore the encoder's gapless header hold back the last ~20 ms and smear the fade; a little silence
# at the end keeps that from cutting the fade-out into a click. Not for the loops: it would be a gap.
TAIL_PAD = 0.05
LOOPS = ("music.mp3", "milk_pour.mp3")


def fail(src, msg):
    sys.stderr.write("asset pipeline: %s: %s\n" % (src, msg))
    sys.exit(1)


def stats(path):
    res = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    out = {}
    for line in res.stderr.splitlines():
        m = re.match(r"(Pk lev dB|RMS lev dB|Length s)\s+(-?[\d.]+|-inf)", line)
        if m:
            out[m.group(1)] = float(m.group(2)) if m.group(2) != "-inf" else float("-inf")
    return out


def level(recipe, master, tmp, target):
    """Brings the master to the mix's loudness with one gain (a loop's seam stays as it was)."""
    try:
        now = loudness.measure(master)["loudness"]
    except loudness.LoudnessError as e:
        fail(recipe, str(e))
    if now == float("-inf"):
        fail(recipe, "master is silent")
    gain = target - now
    raw = os.path.join(tmp, "unlevelled.wav")
    os.replace(master, raw)
    res = subprocess.run(["sox", raw, master, "gain", "%.2f" % gain], capture_output=True, text=True)
    if res.returncode != 0:
        fail(recipe, "sox gain failed: " + res.stderr.strip())
    peak = stats(master).get("Pk lev dB", 0.0)
    if peak > MAX_PEAK_DB:
        fail(recipe, "at the mix's loudness (%.1f dB, %+.1f dB) it peaks at %.2f dBFS (limit %.1f): "
             "make it denser or soften its peaks in the recipe" % (target, gain, peak, MAX_PEAK_DB))


def main():
    recipe, out, secs, work = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
    name = os.path.basename(out)
    tmp = os.path.join(work, name.rsplit(".", 1)[0])
    os.makedirs(tmp, exist_ok=True)
    master = os.path.join(tmp, "master.wav")
    if os.path.exists(master):
        os.remove(master)
    cmd = [sys.executable, recipe, master, tmp] if recipe.endswith(".py") else ["bash", "-e", recipe, master, tmp]
    res = subprocess.run(cmd, capture_output=True, text=True, cwd=tmp)
    if res.returncode != 0 or not os.path.exists(master):
        fail(recipe, "recipe failed: " + " ".join((res.stderr or res.stdout).split())[-400:])
    if name not in LOOPS:
        # One steep low-pass for every effect: nothing above about 12 kHz (the loops filter their own
        # layers; filtering a loop's ends here would break its seam).
        raw = os.path.join(tmp, "raw.wav")
        os.replace(master, raw)
        res = subprocess.run(["sox", raw, master, "sinc", "-12k"], capture_output=True, text=True)
        if res.returncode != 0:
            fail(recipe, "sox sinc failed: " + res.stderr.strip())
    info = subprocess.run(["soxi", "-D", master], capture_output=True, text=True)
    try:
        length = float(info.stdout.strip())
    except ValueError:
        fail(recipe, "master is not a readable WAV")
    if abs(length - secs) > 0.01:
        fail(recipe, "master lasts %.3f s, the manifest says %.3f s" % (length, secs))
    st = stats(master)
    if st.get("Pk lev dB", 0.0) > MAX_PEAK_DB:
        fail(recipe, "master peaks at %.2f dBFS (limit %.1f)" % (st["Pk lev dB"], MAX_PEAK_DB))
    level(recipe, master, tmp, MUSIC_LOUDNESS if loudness.kind_of(name) == "music" else EFFECT_LOUDNESS)
    channels = int(subprocess.run(["soxi", "-c", master], capture_output=True, text=True).stdout.strip() or 0)
    if out.endswith(".wav"):
        shutil.copyfile(master, out)
        return
    args = ["-m", "j", "-b", "160"] if channels == 2 else ["-m", "m", "-b", "96"]
    src = master
    if name not in LOOPS:
        src = os.path.join(tmp, "padded.wav")
        res = subprocess.run(["sox", master, src, "pad", "0", str(TAIL_PAD)], capture_output=True, text=True)
        if res.returncode != 0:
            fail(recipe, "sox pad failed: " + res.stderr.strip())
    res = subprocess.run(["lame", "--quiet", "--cbr"] + args + [src, out], capture_output=True, text=True)
    if res.returncode != 0:
        fail(recipe, "lame failed: " + res.stderr.strip())


if __name__ == "__main__":
    main()
