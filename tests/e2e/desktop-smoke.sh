#!/bin/bash
# The desktop host in a virtual X display: the window opens with the screen's shape, a click on
# the play button reaches the game as a touch, hiding the window sends the app to the background
# (settings flushed), and SIGTERM (a session ending) ends it as a closed window does, with the
# settings on disk, and exit code 128 + 15. Usage: desktop-smoke.sh PROGRAM (runs itself under xvfb-run when needed).
set -u
program=$1
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "desktop-smoke: $*" >&2; echo "--- stdout" >&2; cat "$work/out" >&2; echo "--- stderr" >&2; cat "$work/err" >&2; exit 1; }
# Waits for a line of the trace: as long as a loaded machine needs, up to a deadline.
wait_for_trace() {
    for _ in $(seq 1 900); do
        grep -q "$1" "$work/out" && return 0
        sleep 0.1
    done
    return 1
}

"$program" --trace --screen 768x1024 --data-dir "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
window=""
for _ in $(seq 1 900); do
    window=$(xdotool search --onlyvisible --name '^Crustaroo$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { kill -TERM $pid; fail "no window appeared"; }
wait_for_trace '"name":"DemoHomeScene"' || { kill -TERM $pid; fail "the first scene never came"; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# 1280x1024 display: 90% of 1024 high, 768:1024 wide.
[ "$HEIGHT" -eq 921 ] && [ "$WIDTH" -eq 691 ] || { kill -TERM $pid; fail "window is ${WIDTH}x${HEIGHT}, expected 691x921"; }

# The demo's play button sits at half the width, 12% up from the bottom. On a loaded machine the
# window manager-less display may take the first click before the window takes input: the click
# is given again until the scene changes.
clicked=""
for _ in $(seq 1 30); do
    xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - HEIGHT * 12 / 100)) click 1
    for _ in $(seq 1 30); do
        grep -q '"name":"DemoPlayScene"' "$work/out" && { clicked=yes; break; }
        sleep 0.1
    done
    [ -n "$clicked" ] && break
done
[ -n "$clicked" ] || { kill -TERM $pid; fail "the click did not reach the play button"; }

# Unmapping the window hides it: background, and the settings go to disk.
xdotool windowunmap "$window"
wait_for_trace '"event":"flush"' || { kill -TERM $pid; fail "hiding the window did not flush the settings"; }
xdotool windowmap "$window"

kill -TERM $pid
wait $pid
code=$?
[ $code -eq 143 ] || fail "exit code $code after SIGTERM, expected 143"
[ -f "$work/data/settings.json" ] || fail "no settings.json after closing"
grep -q 'demo-launches' "$work/data/settings.json" || fail "settings.json lacks what the app wrote"
echo "desktop-smoke: ok"
