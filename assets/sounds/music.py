#!/usr/bin/env python3
"""The game's music: a gentle 90 bpm tune in C major, 12 bars (C-Am-F-G three times), marimba-like
plucked melody on pentatonic notes, plucked bass, soft sine pad and a quiet shaker, in stereo.
Rendered twice in a row with its reverb and the second pass kept, so the loop's end already
carries its own tail into the start: it loops without a gap or a click.

usage: music.py OUT.wav WORKDIR
"""
import os
import random
import subprocess
import sys

RATE = 44100
EIGHTH = 14700            # samples: 1/3 s at 90 bpm
BAR = 8 * EIGHTH          # 8/3 s
BARS = 12
CHORDS = [(48, "C"), (45, "Am"), (41, "F"), (43, "G")]   # bass roots (MIDI)
TRIADS = {"C": [60, 64, 67], "Am": [57, 60, 64], "F": [53, 57, 60], "G": [55, 59, 62]}
PENTA = [60, 62, 64, 67, 69, 72, 74, 76]


def freq(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def sox(*args):
    res = subprocess.run(["sox"] + [str(a) for a in args], capture_output=True, text=True)
    if res.returncode != 0:
        raise SystemExit("sox failed: %s\n%s" % (" ".join(map(str, args)), res.stderr))


class Notes:
    """Caches one file per distinct note so a layer is a plain concatenation of slots."""

    def __init__(self, work):
        self.work = work
        self.cache = {}

    def get(self, kind, midi, slots):
        key = (kind, midi, slots)
        if key in self.cache:
            return self.cache[key]
        path = os.path.join(self.work, "%s_%s_%d.wav" % (kind, midi, slots))
        n = slots * EIGHTH
        dur = "%ds" % n
        secs = n / RATE
        base = ["-r", RATE, "-n", "-r", RATE, "-c", 1, "-b", 16, path]
        if midi is None:
            sox(*base, "trim", 0, dur)
        elif kind == "mel":
            f = freq(midi)
            sox(*base, "synth", dur, "pluck", "%.3f" % f, "synth", dur, "sine", "mix", "%.3f" % (f * 2),
                "lowpass", 5000, "fade", "q", 0.004, dur, "%.3f" % (secs * 0.85), "gain", -10)
        elif kind == "bass":
            f = freq(midi)
            sox(*base, "synth", dur, "pluck", "%.3f" % f, "lowpass", 900, "highpass", 55,
                "fade", "q", 0.006, dur, "%.3f" % (secs * 0.7), "gain", -8)
        elif kind == "pad":
            fs = [freq(m) for m in TRIADS[midi]]
            sox(*base, "synth", dur, "sine", "%.3f" % fs[0], "sine", "%.3f" % fs[1], "sine", "%.3f" % fs[2],
                "remix", "-", "tremolo", 0.375, 20, "fade", "q", 0.5, dur, 0.5, "gain", -24)
        elif kind == "shaker":
            sox(*base, "synth", 0.05, "whitenoise", "highpass", 4500, "lowpass", 10000,
                "fade", "q", 0.002, 0.05, 0.045, "pad", 0, "%ds" % (n - int(0.05 * RATE)), "gain", -30 if midi == 0 else -24)
        self.cache[key] = path
        return path


def melody(rng):
    """One 12-bar melody: a 4-bar phrase, varied on repeat, ending home on C."""
    phrase = []
    for bar in range(4):
        chord = TRIADS[CHORDS[bar][1]]
        slots = []
        pattern = [2, 1, 1, 2, 2] if bar % 2 == 0 else [1, 1, 2, 1, 1, 2]
        for i, length in enumerate(pattern):
            if i == 0:
                m = chord[rng.randrange(3)] + 12 if chord[0] < 60 else chord[rng.randrange(3)]
                while m not in PENTA and m - 12 not in PENTA:
                    m += 2
            else:
                m = rng.choice(PENTA[:7])
            slots.append((m, length))
        phrase.append(slots)
    tune = []
    for rep in range(3):
        for bar in range(4):
            slots = list(phrase[bar])
            if rep == 1 and bar in (1, 3):
                slots = [(m + 2 if m + 2 in PENTA else m, l) for m, l in slots]
            if rep == 2 and bar == 3:
                slots = [(67, 2), (64, 2), (62, 2), (60, 2)]
            if rep == 0 and bar == 3:
                slots = slots[:-1] + [(None, slots[-1][1])]
            tune.append(slots)
    return tune


def layer(notes, kind, seq, out):
    files = [notes.get(kind, m, l) for m, l in seq]
    sox(*files, out)


def main():
    out, work = sys.argv[1], sys.argv[2]
    nw = os.path.join(work, "notes")
    os.makedirs(nw, exist_ok=True)
    notes = Notes(nw)
    rng = random.Random(2024)
    tune = melody(rng)
    passes = 2
    mel = [s for _ in range(passes) for bar in tune for s in bar]
    bass, pad, shaker = [], [], []
    for _ in range(passes):
        for bar in range(BARS):
            root = CHORDS[bar % 4][0]
            bass += [(root, 3), (root + 7 if root + 7 < 55 else root - 5, 1), (root, 2), (root + 12, 2)]
            pad.append((CHORDS[bar % 4][1], 8))
            shaker += [(0, 1), (1, 1)] * 4
    paths = {}
    for kind, seq in (("mel", mel), ("bass", bass), ("pad", pad), ("shaker", shaker)):
        p = os.path.join(work, kind + ".wav")
        layer(notes, kind, seq, p)
        paths[kind] = p
    # stereo placement: melody a little left, shaker a little right, bass and pad centred
    st = {}
    for kind, (l, r) in {"mel": (1.0, 0.7), "bass": (0.9, 0.9), "pad": (0.85, 0.85), "shaker": (0.6, 1.0)}.items():
        st[kind] = os.path.join(work, kind + "_st.wav")
        sox(paths[kind], st[kind], "remix", "1v%s" % l, "1v%s" % r)
    mix = os.path.join(work, "mix.wav")
    sox("-m", "-v", 1, st["mel"], "-v", 1, st["bass"], "-v", 1, st["pad"], "-v", 1, st["shaker"], mix)
    wet = os.path.join(work, "wet.wav")
    sox(mix, wet, "reverb", 35, 50, 70, "lowpass", 9000)
    loop = os.path.join(work, "loop.wav")
    sox(wet, loop, "trim", "%ds" % (BARS * BAR), "%ds" % (BARS * BAR))
    # A master at a sane level (RMS -24 dBFS, the peak at -3 dBFS at most); the asset pipeline
    # then sets its place in the mix with one gain.
    res = subprocess.run(["sox", loop, "-n", "stats"], capture_output=True, text=True)
    rms = pk = None
    for line in res.stderr.splitlines():
        if line.startswith("RMS lev dB"):
            rms = float(line.split()[3])
        if line.startswith("Pk lev dB"):
            pk = float(line.split()[3])
    gain = min(-24.0 - rms, -3.0 - pk)
    sox(loop, "-b", 16, out, "gain", "%.2f" % gain)


if __name__ == "__main__":
    main()
