#!/usr/bin/env bash
# Load without loss: CLIENTS clients for SECONDS seconds against a fresh stand-in on loopback.
#   benchmarks/load/run.sh [CLIENTS [SECONDS]]
# QUIREVO_LOAD_OPTIONS: further options of the stand-in, e.g. "--threads 64 --keep-alive-s 60".
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUIREVO_BUILD_DIR:-$root/build}"
"$root/scripts/build" quirevo_backend load_benchmark >/dev/null
dir="$(mktemp -d)"
key="load-admin-key"
# Every client connects from 127.0.0.1, so that address may hold what all of them hold together.
"$build/bin/quirevo_backend" --port 0 --data-dir "$dir" --seed demo --admin-key "$key" --quiet \
    --processing-delay-ms 200 --max-connections-per-client 2000 ${QUIREVO_LOAD_OPTIONS:-} \
    </dev/null >"$dir/stdout.log" 2>"$dir/backend.log" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
port=""
for _ in $(seq 300); do
    port="$(sed -n 's|^listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$dir/stdout.log")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "the stand-in did not start" >&2; exit 1; }
"$build/bin/load_benchmark" --host "localhost:$port" --ca "$dir/ca.pem" --admin-key "$key" --pid "$pid" \
    --clients "${1:-50}" --seconds "${2:-60}"
