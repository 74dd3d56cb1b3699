#!/usr/bin/env bash
# Opening the job details with four previews from the stand-in service: the longest event-loop stall.
#   benchmarks/jobdetails/run.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUIREVO_BUILD_DIR:-$root/build}"
"$root/scripts/build" quirevo_backend jobdetails_benchmark >/dev/null
dir="$(mktemp -d)"
trap '"$root/backend/tests/fixture.sh" stop "$dir"; rm -rf "$dir"' EXIT
"$root/backend/tests/fixture.sh" start "$dir" "$build/bin/quirevo_backend" >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QUIREVO_BACKEND_FIXTURE_DIR="$dir" \
    "$build/bin/jobdetails_benchmark" "${1:-20}"
