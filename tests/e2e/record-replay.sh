#!/bin/bash
# Plays a script headless with --record, then plays the recording (and nothing else: its own
# header lines give the seed and the screen) and checks that both runs were the same game: the
# same trace line for line, the same last frame and the same saved pictures, byte for byte.
# Usage: record-replay.sh PROGRAM SCRIPT SCREEN WORK
set -u
program=$1 script=$2 screen=$3 work=$4
rm -rf "$work"
mkdir -p "$work/played/data" "$work/played/out" "$work/replayed/data" "$work/replayed/out"
fail() { echo "record-replay: $*" >&2; exit 1; }

# The last frame of each run is kept to compare.
{ cat "$script"; echo; echo "screenshot last.png"; } >"$work/played/script"
"$program" --headless --screen "$screen" --data-dir "$work/played/data" --seed 7 --script "$work/played/script" \
    --out "$work/played/out" --trace --record "$work/recording" >"$work/played/trace.jsonl" 2>"$work/played/stderr" ||
    fail "the first run ended with $?; see $work/played/stderr"
grep -q "^seed 7$" "$work/recording" || fail "the recording does not name the seed"
grep -q "^screen $screen$" "$work/recording" || fail "the recording does not name the screen"

{ cat "$work/recording"; echo "screenshot last.png"; } >"$work/replayed/script"
"$program" --headless --data-dir "$work/replayed/data" --script "$work/replayed/script" \
    --out "$work/replayed/out" --trace >"$work/replayed/trace.jsonl" 2>"$work/replayed/stderr" ||
    fail "the replay ended with $?; see $work/replayed/stderr"

# The traces name each run's own data folder; everything else must be the same.
for run in played replayed; do
    sed "s#$work/$run/#RUN/#g" "$work/$run/trace.jsonl" >"$work/$run/trace.norm"
done
[ -s "$work/played/trace.norm" ] || fail "the first run wrote no trace"
diff -u "$work/played/trace.norm" "$work/replayed/trace.norm" >"$work/trace.diff" ||
    fail "the traces differ: $work/trace.diff"
cmp -s "$work/played/out/last.png" "$work/replayed/out/last.png" || fail "the last frames differ"
pictures=0
for file in "$work/played/data"/*.png; do
    [ -e "$file" ] || continue
    cmp -s "$file" "$work/replayed/data/$(basename "$file")" || fail "$(basename "$file") differs"
    pictures=$((pictures + 1))
done
diff <(ls "$work/played/data" | grep '\.png$') <(ls "$work/replayed/data" | grep '\.png$') >/dev/null ||
    fail "the runs saved different pictures"
echo "record-replay: identical traces ($(wc -l <"$work/played/trace.norm") lines), last frames and $pictures saved pictures"
