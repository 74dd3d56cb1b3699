#!/usr/bin/env bash
# The program on Wayland, in weston: on its headless back end, a compositor without a seat (no
# keyboard, no pointer), and on its X11 back end inside Xvfb, with a seat. In both it shows the
# login screen and stays up, and later starts, one with an activation token, hand over to it.
#   wayland_window_test.sh PROGRAM OUTPUT_DIR
set -euo pipefail
program="${1:?program}"
out="${2:?output dir}"
# Under LeakSanitizer: libwayland-client and Qt's Wayland plug-in (unloaded at exit, so its frames
# have no names to suppress by) keep allocations to the end; what this test checks is the window.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
rm -rf "$out" && mkdir -p "$out"
exec 5>"$out/trace.log"
BASH_XTRACEFD=5
PS4='+ $(date +%T.%N) '
set -x

pids=()
runtime_dirs=()
source "$(dirname "${BASH_SOURCE[0]}")/signal_own.sh"
cleanup() {
    signal_own TERM "${pids[@]}"
    sleep 0.5
    signal_own KILL "${pids[@]}"
    for dir in "${runtime_dirs[@]}"; do rm -rf "$dir"; done
}
trap cleanup EXIT
log=""
fail() {
    echo "FAIL: $*" >&2
    [ -n "$log" ] && { echo "--- program log (tail) ---" >&2; tail -n 30 "$log" >&2 || true; }
    exit 1
}

run_in() { # NAME WESTON-BACKEND-OPTIONS...
    local name="$1"
    shift
    local dir="$out/$name"
    # A socket's path has room for 107 bytes, which a deep build folder can exceed.
    local run
    run="$(mktemp -d)"
    runtime_dirs+=("$run")
    mkdir -p "$dir/home"
    export XDG_RUNTIME_DIR="$run" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config"
    weston "$@" --socket=quirevo-test --idle-time=0 >"$dir/weston.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -S "$run/quirevo-test" ] && break; sleep 0.1; done
    [ -S "$run/quirevo-test" ] || fail "$name: weston did not start: $(tail -n 5 "$dir/weston.log")"

    log="$dir/program.log"
    local start=(env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quirevo-test
        "$program" --backend-host 127.0.0.1:9 --data-dir "$dir/data" --log-level fine)
    "${start[@]}" >"$log" 2>&1 &
    local program_pid=$!
    pids+=($program_pid)
    # The root screen starts the theme unit after it has built the login screen.
    for _ in $(seq 150); do
        grep -q "ThemeBloc: Transition to" "$log" && break
        kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended at start"
        sleep 0.1
    done
    grep -q "ThemeBloc: Transition to" "$log" || fail "$name: no login screen"

    # A later start with a launcher's token, and one more: the first came through the showing.
    XDG_ACTIVATION_TOKEN="quirevo-test-token" timeout 20 "${start[@]}" >"$dir/second.log" 2>&1 \
        || fail "$name: the second start did not hand over: $(cat "$dir/second.log")"
    timeout 20 "${start[@]}" >"$dir/third.log" 2>&1 \
        || fail "$name: the third start did not hand over: $(cat "$dir/third.log")"
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended after a later start"
    kill "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -ne 139 ] && [ "$status" -ne 134 ] || fail "$name: the program crashed (status $status)"
    echo "$name: passed"
}

run_in headless --backend=headless-backend.so

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$out/display")" run_in seat --backend=x11-backend.so --use-pixman --width=1024 --height=768
echo "wayland window test passed"
