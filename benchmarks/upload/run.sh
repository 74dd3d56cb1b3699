#!/usr/bin/env bash
# A 100 MB PDF sent by the uploads unit against curl sending the same file, alternating, on loopback
# TLS to the stand-in service; then a 12-megapixel photo converted and sent while the event loop is
# watched. Figures go to docs/benchmarks.md.
#   benchmarks/upload/run.sh [RUNS] [SIZE_MB]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUIREVO_BUILD_DIR:-$root/build}"
runs="${1:-5}"
megabytes="${2:-100}"
"$root/scripts/build" quirevo_backend upload_benchmark >/dev/null
for tool in curl convert python3; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool missing (scripts/setup)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap '"$root/backend/tests/fixture.sh" stop "$work/service"; rm -rf "$work"' EXIT
"$root/backend/tests/fixture.sh" start "$work/service" "$build/bin/quirevo_backend" \
    --max-body-bytes $(((megabytes + 16) * 1024 * 1024)) >/dev/null
host="localhost:$(cat "$work/service/port")"
ca="$work/service/ca.pem"
token="$(curl -sS --cacert "$ca" --data-binary "" -u demo:demo1234 "https://$host/api/v1/user/tokens" |
    python3 -c 'import json, sys; print(json.load(sys.stdin))')"

python3 "$root/benchmarks/upload/make_pdf.py" "$work/big.pdf" "$megabytes"
convert -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 -quality 90 "$work/photo.jpg"
bytes="$(stat -c %s "$work/big.pdf")"

# The service checks and queues each document; let it finish before the next one is sent.
wait_for_empty_queue() {
    for _ in $(seq 600); do
        [ "$(curl -sS --cacert "$ca" -H "X-Api-Key: $token" "https://$host/api/v1/jobs/queue")" = "[]" ] && return
        sleep 0.5
    done
}

echo "file: $bytes bytes; $runs runs each, alternating"
client_times=()
curl_times=()
for run in $(seq "$runs"); do
    wait_for_empty_queue
    line="$(QT_QPA_PLATFORM=offscreen "$build/bin/upload_benchmark" document "$host" "$ca" "$token" "$work/big.pdf")"
    echo "run $run client: $line"
    client_times+=("$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")")
    wait_for_empty_queue
    seconds="$(curl -sS -o /dev/null --cacert "$ca" -H "X-Api-Key: $token" -H "Content-Type: application/pdf" \
        --data-binary "@$work/big.pdf" -w '%{time_total}' "https://$host/api/v1/jobs/queue?filename=benchmark.pdf")"
    echo "run $run curl:   seconds=$seconds"
    curl_times+=("$seconds")
done
python3 - "$bytes" "${client_times[*]}" "${curl_times[*]}" <<'PY'
import statistics, sys
size = int(sys.argv[1])
client = [float(t) for t in sys.argv[2].split()]
peer = [float(t) for t in sys.argv[3].split()]
c, p = statistics.median(client), statistics.median(peer)
print(f"median: client {c:.3f} s ({size / c / 1e6:.0f} MB/s), curl {p:.3f} s ({size / p / 1e6:.0f} MB/s); "
      f"client throughput = {p / c:.2f}x curl")
PY

wait_for_empty_queue
echo "photo: $(stat -c %s "$work/photo.jpg") bytes, 4000 x 3000"
for run in $(seq "$runs"); do
    echo "run $run: $(QT_QPA_PLATFORM=offscreen "$build/bin/upload_benchmark" photo "$host" "$ca" "$token" "$work/photo.jpg")"
done
