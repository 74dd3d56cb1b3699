#!/usr/bin/env bash
# Time from starting the program to its window on screen, and its resident memory once the login
# screen is drawn; a fresh data folder each run (first start: the database is created).
#   benchmarks/startup/run.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-10}"
"$root/scripts/build" quirevo_rx >/dev/null
export DISPLAY=":$((150 + RANDOM % 50))"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
data="$(mktemp -d)"
for i in $(seq "$runs"); do
    rm -rf "$data/run"
    start=$(date +%s%N)
    "$root/build/bin/quirevo_rx" --backend-host localhost:1 --data-dir "$data/run" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Orbel Quirevo$' >/dev/null 2>&1; do sleep 0.005; done
    shown=$(date +%s%N)
    sleep 1
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    echo "run $i: window after $(((shown - start) / 1000000)) ms, resident ${rss} kB"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
rm -rf "$data"
