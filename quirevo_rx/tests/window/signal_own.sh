# Sourced by the window tests.
# signal_own SIGNAL PID...: signals those of the processes this script started that still run.
# The id of one that has ended may already be another's, a test's of the same run, say: a
# parallel run goes through the ids in seconds.
signal_own() {
    local signal="$1" pid
    shift
    for pid in "$@"; do
        if [ "$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ')" = "$$" ]; then
            kill "-$signal" "$pid" 2>/dev/null || true
        fi
    done
}
