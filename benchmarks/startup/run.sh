#!/usr/bin/env bash
# Start-up of quirevo_rx against a bare Qt Widgets window (bare_window), measured alternately on
# one private Xvfb display: the time from starting a program until its window is mapped, its
# resident memory one second later (ours then shows the login screen), and the CPU time it had
# used when it asked for the window to be mapped (map_probe, preloaded; all threads, and the main
# thread alone). Ours gets a fresh data folder each run, so its database is created every time.
#
# Two set-ups, their rounds interleaved, each with a first round that warms the caches and is not
# counted:
#   no bus       no session bus, as on a bare X server: a program that talks to the session bus
#                before its window is mapped (Qt's accessibility bridge does at the first text set
#                on a widget) first waits for dbus-launch to start one;
#   session bus  a private session bus, as in a desktop session: both programs connect to it, and
#                within the second before the memory is read the bare window's accessibility
#                bridge is loaded as well.
#   benchmarks/startup/run.sh [RUNS]
# QUIREVO_RX overrides the program measured as ours (a saved earlier build, with LD_LIBRARY_PATH
# naming its library). On a busy machine `chrt -f 10 benchmarks/startup/run.sh` (as root) keeps
# other work off the CPU while a program starts.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-10}"
build="${QUIREVO_BUILD_DIR:-$root/build}"
"$root/scripts/build" quirevo_rx bare_window map_probe -j2 >/dev/null
ours="${QUIREVO_RX:-$build/bin/quirevo_rx}"
bare="$build/bin/bare_window"
probe="$build/lib/libmap_probe.so"

data="$(mktemp -d)"
# A display number no other X server holds: Xvfb picks it and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$data/display" >/dev/null 2>&1 &
xvfb=$!
bus_pid=""
trap 'kill $xvfb $bus_pid 2>/dev/null || true; rm -rf "$data"' EXIT
for _ in $(seq 50); do [ -s "$data/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$data/display")"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
# The session bus of the second set-up; its address is given only to the runs of that set-up.
bus_address="$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 3>"$data/bus.pid")"
bus_pid="$(cat "$data/bus.pid")"

# measure SETUP NAME TITLE COMMAND...: appends "window-ms resident-kB cpu-ms main-thread-cpu-ms" to
# $data/SETUP.NAME, except in the warm-up round
measure() {
    local setup="$1" name="$2" title="$3"
    shift 3
    local start shown pid rss cpu
    rm -f "$data/probe"
    start=$(date +%s%N)
    if [ "$setup" = bus ]; then
        DBUS_SESSION_BUS_ADDRESS="$bus_address" LD_PRELOAD="$probe" MAP_PROBE_OUT="$data/probe" "$@" >"$data/output" 2>&1 &
    else
        LD_PRELOAD="$probe" MAP_PROBE_OUT="$data/probe" "$@" >"$data/output" 2>&1 &
    fi
    pid=$!
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$name ended before its window appeared on $DISPLAY:" >&2
            tail -n 20 "$data/output" >&2
            exit 1
        fi
        sleep 0.005
    done
    shown=$(date +%s%N)
    sleep 1
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    cpu=$(cat "$data/probe")
    ((i > 0)) && echo "$(((shown - start) / 1000000)) $rss $cpu" >>"$data/$setup.$name"
    echo "run $i $setup $name: window after $(((shown - start) / 1000000)) ms, resident $rss kB, CPU time $cpu ms"
}

run_ours() {
    rm -rf "$data/home"
    measure "$1" ours "Orbel Quirevo" "$ours" --backend-host localhost:1 --data-dir "$data/home" --spool-dir ""
}
run_bare() { measure "$1" bare "Bare Window" "$bare"; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq 0 "$runs"); do
    for setup in nobus bus; do
        # Each goes first in every other run, so neither always finds the caches warmer.
        if ((i % 2)); then run_bare $setup; run_ours $setup; else run_ours $setup; run_bare $setup; fi
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# summary NAME: median, minimum and maximum of each column
summary() {
    for column in 1 2 3 4; do
        cut -d' ' -f"$column" "$data/$1" | sort -n | awk '{v[NR] = $1} END {
            printf "%s %s %s ", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'
    done
}
report() {
    { echo "bare_window $(summary "$1.bare")"; echo "quirevo_rx $(summary "$1.ours")"; } | awk -v runs="$runs" -v setup="$2" '
    { name[NR] = $1; for (c = 2; c <= NF; c++) v[NR, c] = $c }
    END {
        printf "\n%s: %d runs each after a warm-up round, median (range)\n", setup, runs
        printf "%-12s  %-22s  %-24s  %-22s  %s\n", "", "window", "resident memory", "CPU time to map", "main thread"
        for (i = 1; i <= 2; i++)
            printf "%-12s  %4.0f ms (%.0f-%.0f)  %5.1f MiB (%.1f-%.1f)  %5.1f ms (%.1f-%.1f)  %5.1f ms (%.1f-%.1f)\n", name[i],
                v[i, 2], v[i, 3], v[i, 4], v[i, 5] / 1024, v[i, 6] / 1024, v[i, 7] / 1024,
                v[i, 8], v[i, 9], v[i, 10], v[i, 11], v[i, 12], v[i, 13]
        printf "ratio quirevo_rx/bare_window: window %.2f, memory %.2f, CPU time %.2f, main thread %.2f\n",
            v[2, 2] / v[1, 2], v[2, 5] / v[1, 5], v[2, 8] / v[1, 8], v[2, 11] / v[1, 11]
    }'
}
report nobus "No session bus"
report bus "Session bus"
