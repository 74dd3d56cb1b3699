#!/usr/bin/env bash
# Start-up of quirevo_rx against a bare Qt Widgets window (bare_window), measured alternately on
# one private Xvfb display: the time from starting a program until its window is mapped, and its
# resident memory one second later (ours then shows the login screen). Ours gets a fresh data
# folder each run, so its database is created every time.
#   benchmarks/startup/run.sh [RUNS]
# QUIREVO_RX overrides the program measured as ours (e.g. a saved earlier build).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-10}"
build="${QUIREVO_BUILD_DIR:-$root/build}"
"$root/scripts/build" quirevo_rx bare_window -j2 >/dev/null
ours="${QUIREVO_RX:-$build/bin/quirevo_rx}"
bare="$build/bin/bare_window"

export DISPLAY=":$((150 + RANDOM % 50))"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
data="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

# measure NAME TITLE COMMAND...: appends "ms kB" to $data/NAME
measure() {
    local name="$1" title="$2"
    shift 2
    local start shown pid rss
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "$name ended before its window appeared" >&2; exit 1; }
        sleep 0.005
    done
    shown=$(date +%s%N)
    sleep 1
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((shown - start) / 1000000)) $rss" >>"$data/$name"
    echo "run $i $name: window after $(((shown - start) / 1000000)) ms, resident $rss kB"
}

run_ours() {
    rm -rf "$data/home"
    measure ours "Orbel Quirevo" "$ours" --backend-host localhost:1 --data-dir "$data/home"
}
run_bare() { measure bare "Bare Window" "$bare"; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$runs"); do
    # Each goes first in every other run, so neither always finds the caches warmer.
    if ((i % 2)); then run_bare; run_ours; else run_ours; run_bare; fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# summary NAME: median, minimum and maximum of the time (ms) and of the memory (kB)
summary() {
    for column in 1 2; do
        cut -d' ' -f"$column" "$data/$1" | sort -n | awk '{v[NR] = $1} END {
            printf "%s %s %s ", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'
    done
}
{ echo "bare_window $(summary bare)"; echo "quirevo_rx $(summary ours)"; } | awk -v runs="$runs" '
    { name[NR] = $1; t[NR] = $2; t0[NR] = $3; t1[NR] = $4; m[NR] = $5; m0[NR] = $6; m1[NR] = $7 }
    END {
        printf "\n%d runs each     window: median (range)       resident memory: median (range)\n", runs
        for (i = 1; i <= 2; i++)
            printf "%-12s  %6.0f ms (%.0f-%.0f ms)     %6.1f MiB (%.1f-%.1f MiB)\n", name[i], t[i], t0[i], t1[i],
                m[i] / 1024, m0[i] / 1024, m1[i] / 1024
        printf "ratio quirevo_rx/bare_window: window %.2f, memory %.2f\n", t[2] / t[1], m[2] / m[1]
    }'
