#!/usr/bin/env bash
# A backend shared by integration tests (ctest fixture "quirevo_backend").
#   fixture.sh start DIR BINARY [OPTION...]   fresh data in DIR; writes DIR/port and DIR/pid once it listens;
#                                            options go to the service
#   fixture.sh stop DIR           stops it
set -euo pipefail
command="${1:?start or stop}"
dir="${2:?data directory}"

# Whether process `pid` is the service on this fixture's data. Process ids are reused, and a
# parallel test run goes through all of them within seconds (every in-process test service has
# hundreds of threads): once the service has ended, its id may belong to a test.
is_fixture() {
    tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null |
        D="$dir" awk 'previous == "--data-dir" && $0 == ENVIRON["D"] { found = 1 } { previous = $0 } END { exit !found }'
}

stop() {
    [ -f "$dir/pid" ] || return 0
    local pid
    pid="$(cat "$dir/pid")"
    if is_fixture "$pid" && kill -TERM "$pid" 2>/dev/null; then
        for _ in $(seq 100); do
            is_fixture "$pid" || break
            sleep 0.1
        done
        if is_fixture "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$dir/pid" "$dir/port"
}

case "$command" in
start)
    binary="${3:?backend binary}"
    shift 3
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    # Own session and no inherited pipes, so that ctest does not wait for it. Every test of a
    # parallel run connects from 127.0.0.1, so that address gets more connections than a client would.
    setsid "$binary" --port 0 --data-dir "$dir" --seed demo --admin-key fixture-admin-key \
        --processing-delay-ms 200 --max-connections-per-client 512 "$@" </dev/null >"$dir/stdout.log" 2>"$dir/backend.log" &
    echo $! >"$dir/pid"
    for _ in $(seq 300); do
        port="$(sed -n 's|^listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$dir/stdout.log")"
        if [ -n "$port" ]; then
            echo "$port" >"$dir/port"
            echo "backend fixture on https://127.0.0.1:$port (data in $dir)"
            exit 0
        fi
        if ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
            echo "backend fixture did not start:" >&2
            cat "$dir/backend.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "backend fixture did not report its port in time" >&2
    stop
    exit 1
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start DIR BINARY | stop DIR" >&2
    exit 2
    ;;
esac
