#!/usr/bin/env bash
# The program in a real X window against a stand-in service of its own: it opens titled and
# centred at 900x700 with that as its minimum, takes the demo credentials typed on the keyboard,
# shows the demo account's jobs and credit, selects jobs with Ctrl+click and deletes one with the
# Delete key, which the service confirms.
#   real_window_test.sh PROGRAM BACKEND OUTPUT_DIR
set -euo pipefail
program="${1:?program}"
backend="${2:?backend program}"
out="${3:?output dir}"
rm -rf "$out" && mkdir -p "$out"
# Every step with its time, for a run that fails or hangs where nobody watches.
exec 5>"$out/trace.log"
BASH_XTRACEFD=5
PS4='+ $(date +%T.%N) '
set -x

display=""
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/signal_own.sh"
cleanup() {
    signal_own TERM "${pids[@]}"
    sleep 0.5
    signal_own KILL "${pids[@]}"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    timeout 10 import -display "$display" -window root "$out/failure.png" 2>/dev/null || true
    echo "--- program log (tail) ---" >&2
    tail -n 40 "$out/program.log" >&2 || true
    echo "--- service log (tail) ---" >&2
    tail -n 20 "$out/backend.log" >&2 || true
    exit 1
}
wait_for_log() { # FILE PATTERN WHAT
    for _ in $(seq 100); do
        grep -q -- "$2" "$1" && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for $3"
        sleep 0.1
    done
    fail "no $3 (pattern: $2)"
}

# The demo account with its five seeded jobs, in a data folder of this test alone: the jobs it
# deletes are nobody else's.
"$backend" --port 0 --data-dir "$out/backend" --seed demo >"$out/backend.out" 2>"$out/backend.log" &
pids+=($!)
port=""
for _ in $(seq 100); do
    port="$(sed -n 's|^listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$out/backend.out")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the stand-in service did not start"
ca="$out/backend/ca.pem"

# Xvfb picks a display number no other X server holds and writes it once it accepts clients: a
# number chosen here could belong to another test's server, which may go away mid-test.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
display=":$(cat "$out/display")"
export DISPLAY="$display"

unset QT_QPA_PLATFORM
"$program" --backend-host "localhost:$port" --web-host "localhost:$port" --ca-file "$ca" \
    --data-dir "$out/data" --spool-dir "$out/spool" --log-level fine >"$out/program.log" 2>&1 &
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
# The seeded jobs, newest first, and the credit of the demo account.
wait_for_log "$out/program.log" "showing 5 jobs, newest: Skript Analysis I.pdf" "list of the seeded jobs"
wait_for_log "$out/program.log" "credit: 2000" "credit of the demo account"
sleep 0.5
timeout 10 import -display "$display" -window "$window" "$out/after-login.png"

# Rows are 72 pixels high below the app bar (56) and the list's header (74).
row() { echo "$((X + 500)) $((Y + 56 + 74 + 36 + 72 * $1))"; }
xdotool mousemove $(row 0) keydown ctrl click 1 mousemove $(row 2) click 1 keyup ctrl
wait_for_log "$out/program.log" "app bar: 2 Jobs ausgewählt, Summe: " "selection of two jobs"
timeout 10 import -display "$display" -window "$window" "$out/two-selected.png"
xdotool keydown ctrl click 1 keyup ctrl # row 2 again: only the newest job stays selected
wait_for_log "$out/program.log" "app bar: 1 Job ausgewählt, Summe: 1.20 €" "selection of the newest job"
xdotool key Delete
wait_for_log "$out/backend.log" "^DELETE /api/v1/jobs/[0-9]* 2" "deletion at the service"
[ "$(grep -c '^DELETE ' "$out/backend.log")" -eq 1 ] || fail "more than one deletion: $(grep '^DELETE ' "$out/backend.log")"
api() { curl -sf --max-time 10 --cacert "$ca" --resolve "localhost:$port:127.0.0.1" "$@"; }
token="$(api -u demo:demo1234 -d '' "https://localhost:$port/api/v1/user/tokens" | tr -d '"')"
[ -n "$token" ] || fail "no login at the service's API"
jobs="$(api -H "X-Api-Key: $token" "https://localhost:$port/api/v1/jobs")"
[ "$(grep -o '"filename":"[^"]*"' <<<"$jobs" | wc -l)" -eq 4 ] || fail "the service does not list 4 jobs: $jobs"
if grep -q 'Skript Analysis I.pdf' <<<"$jobs"; then fail "the selected job is still there: $jobs"; fi

# Closing the window (here with the quit shortcut: there is no window manager) ends the program.
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then fail "the program is still running after its window closed"; fi
echo "real window test passed; screenshots in $out"
