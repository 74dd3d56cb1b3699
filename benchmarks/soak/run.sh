#!/usr/bin/env bash
# The copy list held open on a printer of a fresh stand-in service (phone mode): resident memory
# growth while it polls, sampled every SAMPLE seconds after a warm-up. The program runs in a real
# X window on a private Xvfb display, as a user's would (QT_QPA_PLATFORM=offscreen skips Xvfb).
#   benchmarks/soak/run.sh [WARM-UP-S [SOAK-S [SAMPLE-S]]]     defaults 60 600 30
# QUIREVO_SOAK_WRAPPER runs the program under a tool, e.g. "heaptrack -o /tmp/soak".
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUIREVO_BUILD_DIR:-$root/build}"
"$root/scripts/build" quirevo_backend copy_list_soak >/dev/null

dir="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$root/backend/tests/fixture.sh" stop "$dir/backend"
    rm -rf "$dir"
}
trap cleanup EXIT
"$root/backend/tests/fixture.sh" start "$dir/backend" "$build/bin/quirevo_backend" >/dev/null

if [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    # A display number no other X server holds: Xvfb picks it and writes it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$dir/display")"
    export DISPLAY
    unset QT_QPA_PLATFORM
fi

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# shellcheck disable=SC2086
${QUIREVO_SOAK_WRAPPER:-} "$build/bin/copy_list_soak" "$@" \
    --backend-host "localhost:$(cat "$dir/backend/port")" --web-host "localhost:$(cat "$dir/backend/port")" \
    --ca-file "$dir/backend/ca.pem" --data-dir "$dir/client" --spool-dir ""
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
