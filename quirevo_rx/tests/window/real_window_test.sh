#!/usr/bin/env bash
# The program in a real X window against the stand-in service: it opens titled and centred at
# 900x700 with that as its minimum, takes the demo credentials typed on the keyboard, and shows
# the first page after login.
#   real_window_test.sh PROGRAM FIXTURE_DIR OUTPUT_DIR
set -euo pipefail
program="${1:?program}"
fixture="${2:?backend fixture dir}"
out="${3:?output dir}"
rm -rf "$out" && mkdir -p "$out"
# Every step with its time, for a run that fails or hangs where nobody watches.
exec 5>"$out/trace.log"
BASH_XTRACEFD=5
PS4='+ $(date +%T.%N) '
set -x

port="$(cat "$fixture/port")"
display=""
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    timeout 10 import -display "$display" -window root "$out/failure.png" 2>/dev/null || true
    echo "--- program log (tail) ---" >&2
    tail -n 40 "$out/program.log" >&2 || true
    exit 1
}

# Xvfb picks a display number no other X server holds and writes it once it accepts clients: a
# number chosen here could belong to another test's server, which may go away mid-test.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
display=":$(cat "$out/display")"
export DISPLAY="$display"

unset QT_QPA_PLATFORM
"$program" --backend-host "localhost:$port" --web-host "localhost:$port" --ca-file "$fixture/ca.pem" \
    --data-dir "$out/data" --log-level fine >"$out/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window=""
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name '^Orbel Quirevo$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled 'Orbel Quirevo'"

[ "$(xdotool getwindowname "$window")" = "Orbel Quirevo" ] || fail "wrong title"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 900 ] && [ "$HEIGHT" -eq 700 ] || fail "size ${WIDTH}x${HEIGHT}, expected 900x700"
# Centred on the 1280x1024 screen (no window manager: no frame).
[ "$X" -eq 190 ] && [ "$Y" -eq 162 ] || fail "position $X,$Y is not centred"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "program specified minimum size: 900 by 700" \
    || fail "minimum size is not 900x700: $(xprop -id "$window" WM_NORMAL_HINTS)"
# The app's icon, at the sizes window managers draw.
icons="$(xprop -id "$window" _NET_WM_ICON)"
for size in 16 32 48 64; do
    grep -q "Icon ($size x $size)" <<<"$icons" || fail "no ${size}x${size} window icon: $(head -n1 <<<"$icons")"
done

# The user-name field has the focus when the login appears: typing goes straight into it.
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
timeout 10 import -display "$display" -window "$window" "$out/login.png"
xdotool type --delay 20 "demo"
xdotool key Tab
xdotool type --delay 20 "demo1234"
xdotool key Return

for _ in $(seq 150); do
    grep -q "showing route /$" "$out/program.log" && break
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended after login"
    sleep 0.1
done
grep -q "showing route /$" "$out/program.log" || fail "the page behind / was not shown after login"
sleep 0.5
timeout 10 import -display "$display" -window "$window" "$out/after-login.png"

# Closing the window (here with the quit shortcut: there is no window manager) ends the program.
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then fail "the program is still running after its window closed"; fi
echo "real window test passed; screenshots in $out"
