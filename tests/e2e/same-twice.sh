#!/bin/bash
# Plays one script twice at the same time (each run loads the machine for the other) and checks
# that both runs saw the same game: the same trace, line for line with the same times, and the
# same screenshots and saved pictures, byte for byte. Flags after WORK go to the second run only:
# a run that draws every frame must see the same game as one that draws only the shown frames.
# Usage: same-twice.sh PROGRAM SCRIPT SCREEN [WORK [FLAG...]]
set -u
program=$1 script=$2 screen=$3
work=${4:-$(mktemp -d)}
shift $(($# < 4 ? $# : 4))
second_flags=("$@")
rm -rf "$work"
mkdir -p "$work"
fail() { echo "same-twice: $*" >&2; exit 1; }

for run in a b; do
    mkdir -p "$work/$run/data" "$work/$run/out"
    flags=()
    [ "$run" = b ] && flags=("${second_flags[@]}")
    "$program" --headless --screen "$screen" --data-dir "$work/$run/data" --seed 7 --script "$script" \
        --out "$work/$run/out" --trace "${flags[@]}" >"$work/$run/trace.jsonl" 2>"$work/$run/stderr" &
    pids+=($!)
done
for index in 0 1; do
    wait "${pids[$index]}" || fail "run $index ended with $?; see $work/*/stderr"
done

# The traces name each run's own data folder; everything else must be the same.
sed "s#$work/a/#RUN/#g" "$work/a/trace.jsonl" >"$work/a/trace.norm"
sed "s#$work/b/#RUN/#g" "$work/b/trace.jsonl" >"$work/b/trace.norm"
[ -s "$work/a/trace.norm" ] || fail "the run wrote no trace"
diff -u "$work/a/trace.norm" "$work/b/trace.norm" >"$work/trace.diff" || fail "the traces differ: $work/trace.diff"

files=0
for folder in out data; do
    for file in "$work/a/$folder"/*.png; do
        [ -e "$file" ] || continue
        name=$(basename "$file")
        cmp -s "$file" "$work/b/$folder/$name" || fail "$folder/$name differs between the runs"
        files=$((files + 1))
    done
    diff <(ls "$work/a/$folder" | grep '\.png$') <(ls "$work/b/$folder" | grep '\.png$') >/dev/null ||
        fail "the runs left different pictures in $folder"
done
[ "$files" -gt 0 ] || fail "the script left no pictures to compare"
echo "same-twice: identical traces ($(wc -l <"$work/a/trace.norm") lines) and $files identical pictures"
