#!/usr/bin/env python3
"""How loud a sound is, the way the mix is levelled: short-term loudness, K-weighted.

The sound is decoded by sox to 32-bit float at 44.1 kHz and K-weighted with sox's biquads at the
corner frequencies of the broadcast loudness meter (a +4 dB high shelf at 1682 Hz, Q 0.707, then a
high-pass at 38 Hz, Q 0.5). Its loudness is the loudest 400 ms window, stepped every 100 ms:
-0.691 + 10 log10 of the window's mean square, summed over the two speakers as the game plays it:
a mono effect sounds on both, so it counts twice, as the stereo music's two channels do (a
full-scale 1 kHz sine in mono reads about 0.0). A sound shorter than the window is measured as
if silence followed it, so a short click counts for as little as a listener hears of it.

usage: loudness.py FILE...            prints one line per file: loudness, peak, loudest 0.1 s RMS
       loudness.py --table OUT FILE... writes the table the asset checks read (see write_table)
"""
import array
import math
import os
import subprocess
import sys

RATE = 44100
WINDOW = 0.4
STEP = 0.1
K_WEIGHTING = ["treble", "+4", "1681.97", "0.7071q", "highpass", "38.13", "0.5003q"]
MUSIC = ("music.mp3",)   # the rest are effects


class LoudnessError(Exception):
    pass


def decode(path, weighted):
    """The samples of each channel as float arrays, K-weighted or not."""
    chans = subprocess.run(["soxi", "-c", path], capture_output=True, text=True)
    try:
        channels = int(chans.stdout.strip())
    except ValueError:
        raise LoudnessError("%s: not a sound sox can read (%s)" % (path, chans.stderr.strip()))
    # -D: no dither, so silence stays silent and the numbers repeat exactly.
    cmd = ["sox", "-D", path, "-t", "f32", "-r", str(RATE), "-"]
    if weighted:
        cmd += K_WEIGHTING
    res = subprocess.run(cmd, capture_output=True)
    if res.returncode != 0:
        raise LoudnessError("%s: sox could not decode it: %s" % (path, res.stderr.decode(errors="replace").strip()))
    data = array.array("f")
    data.frombytes(res.stdout[:len(res.stdout) // 4 * 4])
    if sys.byteorder != "little":
        data.byteswap()
    return [data[c::channels] for c in range(channels)]


def _block_energy(channels, block):
    """Sum of squares per block of `block` samples, summed over the channels."""
    n = max(len(c) for c in channels)
    blocks = [0.0] * ((n + block - 1) // block)
    for samples in channels:
        for b in range(len(blocks)):
            part = samples[b * block:(b + 1) * block]
            blocks[b] += math.fsum(x * x for x in part)
    return blocks


def _db(mean_square, offset=0.0):
    return offset + 10 * math.log10(mean_square) if mean_square > 0 else float("-inf")


def loudest_window(channels, seconds, step, offset=0.0):
    """The loudest window of `seconds`, in steps of `step`, as dB of its mean square."""
    block = int(round(step * RATE))
    per_window = int(round(seconds / step))
    energy = _block_energy(channels, block)
    energy += [0.0] * max(0, per_window - len(energy))   # silence after a short sound
    best = 0.0
    for start in range(len(energy) - per_window + 1):
        best = max(best, math.fsum(energy[start:start + per_window]))
    return _db(best / (per_window * block), offset)


def measure(path):
    """{'loudness': K-weighted loudest 400 ms, 'peak': sample peak dBFS, 'rms100': loudest 0.1 s RMS dBFS}"""
    weighted = decode(path, True)
    plain = decode(path, False)
    peak = max((max(abs(x) for x in c) for c in plain if len(c)), default=0.0)
    # The unweighted 0.1 s figure is per channel (the mean over them), as sox's stats would say.
    rms100 = loudest_window(plain, 0.1, 0.01, -10 * math.log10(len(plain)))
    return {
        "loudness": loudest_window(weighted, WINDOW, STEP, -0.691 + (10 * math.log10(2) if len(weighted) == 1 else 0)),
        "peak": 20 * math.log10(peak) if peak > 0 else float("-inf"),
        "rms100": rms100,
    }


def kind_of(name):
    return "music" if name in MUSIC else "effect"


def write_table(out, paths):
    """name, kind (effect or music), loudness, peak and loudest 0.1 s RMS, one sound a line."""
    rows = []
    for path in sorted(paths, key=os.path.basename):
        m = measure(path)
        name = os.path.basename(path)
        rows.append("%s\t%s\t%.1f\t%.1f\t%.1f" % (name, kind_of(name), m["loudness"], m["peak"], m["rms100"]))
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("# K-weighted loudest 400 ms (dB), sample peak (dBFS), loudest 0.1 s RMS (dBFS); see tools/loudness.py\n")
        f.write("name\tkind\tloudness\tpeak\trms100\n")
        f.write("".join(r + "\n" for r in rows))
    os.replace(tmp, out)


def main(argv):
    try:
        if len(argv) >= 3 and argv[1] == "--table":
            write_table(argv[2], argv[3:])
            return 0
        if len(argv) < 2 or argv[1].startswith("-"):
            sys.stderr.write(__doc__)
            return 2
        for path in argv[1:]:
            m = measure(path)
            print("%-40s %7.1f %7.1f %7.1f" % (os.path.basename(path), m["loudness"], m["peak"], m["rms100"]))
    except LoudnessError as e:
        sys.stderr.write("loudness: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
