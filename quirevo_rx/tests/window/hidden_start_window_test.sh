#!/usr/bin/env bash
# Printing while the window is closed, in a desktop session of its own (X server, session bus,
# GNOME Keyring, a notification service, a stand-in service): the first start, with the printer's
# spool folder there, writes the autostart entry; the user logs in with "Login merken" and ends
# the program; started as the entry says, it opens no window, takes a document printed with lp to
# the printer "Orbel-Quirevo" (in a cupsd of the test's own), and the job appears at the service
# with its notices; the entry run again leaves it hidden, a start from the menu shows it. Without
# a remembered login the document waits, a notice says so, and a click on it shows the window.
#   hidden_start_window_test.sh PROGRAM BACKEND OUTPUT_DIR CUPS_BACKEND PPD
set -euo pipefail
program="${1:?program}"
backend="${2:?backend program}"
out="${3:?output dir}"
cups_backend="${4:?CUPS backend of the printer}"
ppd="${5:?PPD of the printer}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${QUIREVO_OWN_SESSION:-}" ]; then
    rm -rf "$out" && mkdir -p "$out"
    QUIREVO_OWN_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi
exec 5>"$out/trace.log"
BASH_XTRACEFD=5
PS4='+ $(date +%T.%N) '
set -x

# The printing tests' own scheduler; its fail() gives way to the one below.
source "$here/../../../tools/quirevo_spool/private_cupsd.sh"
pids=()
program_pid=""
source "$(dirname "${BASH_SOURCE[0]}")/signal_own.sh"
cleanup() {
    [ -z "${private_cupsd_pid:-}" ] || signal_own TERM "$private_cupsd_pid"
    signal_own TERM "${pids[@]}"
    sleep 0.5
    signal_own KILL "${pids[@]}"
    [ -z "${XDG_RUNTIME_DIR:-}" ] || rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    timeout 10 import -window root "$out/failure.png" 2>/dev/null || true
    for log in "$out"/run-*.log; do
        echo "--- $log (tail) ---" >&2
        tail -n 25 "$log" >&2 || true
    done
    echo "--- notices ---" >&2
    cat "$out/notices.log" >&2 || true
    exit 1
}
# Polls for up to 20 s.
wait_until() { # WHAT COMMAND...
    local what="$1"
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        [ -z "$program_pid" ] || kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        sleep 0.1
    done
    fail "no $what"
}
visible_windows() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true; }
no_window() { [ -z "$(visible_windows)" ] || fail "a window opened: $(visible_windows)"; }
logged() { grep -q -- "$2" "$out/run-$1.log"; }
noticed() { grep -qs -- "$1" "$out/notices.log"; }
remembered() {
    /usr/bin/python3 -c 'import sqlite3, sys; sys.exit(sqlite3.connect(sys.argv[1]).execute("select count(*) from Users").fetchone()[0] != 1)' \
        "$out/data/quirevo.db" 2>/dev/null
}
end_program() {
    kill -TERM "$program_pid"
    for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end"; fi
    program_pid=""
}
start() { # NAME COMMAND...
    local name="$1"
    shift
    "$@" >"$out/run-$name.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

"$backend" --port 0 --data-dir "$out/backend" --seed demo >"$out/backend.out" 2>"$out/backend.log" &
pids+=($!)
port=""
for _ in $(seq 100); do
    port="$(sed -n 's|^listening on https://127\.0\.0\.1:\([0-9]*\)$|\1|p' "$out/backend.out")"
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the stand-in service did not start"
ca="$out/backend/ca.pem"
api() { curl -sf --max-time 10 --cacert "$ca" --resolve "localhost:$port:127.0.0.1" "$@"; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$out/display")"

# The session's environment, as the desktop hands it to its autostart entries: the program's
# settings come from the environment, not from options the entry would not carry.
export HOME="$out/home" XDG_DATA_HOME="$out/home/data" XDG_CONFIG_HOME="$out/home/config"
# A socket's path has room for 107 bytes, which a deep build folder can exceed.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$out/spool"
export QUIREVO_BACKEND_HOST="localhost:$port" QUIREVO_WEB_HOST="localhost:$port" QUIREVO_CA_FILE="$ca"
export QUIREVO_DATA_DIR="$out/data" QUIREVO_SPOOL_DIR="$out/spool" QUIREVO_LOG=fine
export PATH="$(dirname "$program"):$PATH"
unset QT_QPA_PLATFORM
# A password on stdin creates the login keyring and leaves it unlocked, as a desktop login does.
printf quirevo-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# Debian's Python, which python3-gi extends, whatever else the PATH offers.
/usr/bin/python3 "$here/notification_service.py" "$out/notices.log" &
pids+=($!)
wait_until "notification service" noticed READY

# The printer as scripts/install-printer adds it, in a scheduler of the test's own.
require_cups
user="$(id -un)"
chmod 755 "$out"
mkdir -p "$out/cups/serverbin/backend" "$out/cups/serverbin/filter"
for part in daemon notifier; do ln -s "/usr/lib/cups/$part" "$out/cups/serverbin/$part"; done
for filter in /usr/lib/cups/filter/*; do ln -s "$filter" "$out/cups/serverbin/filter/"; done
install -m 0700 "$cups_backend" "$out/cups/serverbin/backend/quirevo-spool"
start_private_cupsd "$out/cups" "$out/cups/serverbin"
chmod 0755 "$out/spool"
lpadmin -p Orbel-Quirevo -E -v "quirevo-spool:$out/spool" -P "$ppd" || fail "lpadmin could not add the printer"
make_three_pages "$out/document.pdf"
print_document() { # TITLE
    local job
    job="$(submit -d Orbel-Quirevo -t "$1" "$out/document.pdf")"
    wait_for job_completed "$job" Orbel-Quirevo || fail "$job did not complete: $(lpstat -l -o -p Orbel-Quirevo)"
}
spooled() { [ -n "$(find "$out/spool/$user" -maxdepth 1 -name '*.pdf' 2>/dev/null)" ]; }

# 1. The first start, with the window, writes the autostart entry: the printer is installed.
entry="$XDG_CONFIG_HOME/autostart/de.dadevavarad.OrbelQuirevo.desktop"
start first quirevo_rx
window=""
for _ in $(seq 100); do
    window="$(visible_windows | head -n1)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window at the first start"
wait_until "autostart entry" test -f "$entry"
grep -qx 'Exec=quirevo_rx --hidden' "$entry" || fail "the entry does not start the program hidden: $(cat "$entry")"
desktop-file-validate "$entry" || fail "the desktop's validator refuses the entry"

# Logging in with "Login merken" (the box after the password), then ending the program.
# Keys typed before the window has the focus would be lost.
wait_until "login screen" logged first "currentToken: null"
for _ in $(seq 50); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
    sleep 0.1
done
sleep 1
# Into the user-name field, wherever the focus is.
xdotool mousemove --window "$window" 450 266 click 1
xdotool type --delay 20 "demo"
xdotool key Tab
xdotool type --delay 20 "demo1234"
xdotool key Tab space shift+Tab Return
wait_until "job list after the login" logged first "showing route /$"
wait_until "remembered login" remembered
end_program

# 2. Started as the entry says, with the remembered login: no window, and what is printed arrives.
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
start hidden $exec_line
wait_until "job list of the hidden start" logged hidden "showing route /$"
wait_until "spool watcher" logged hidden "watcher ready"
no_window
print_document "Brief an Anna"
wait_until "notice of the new job" noticed "summary=Neuer Druckjob body=Brief an Anna: 3 Seiten, "
noticed 'summary=Neuer Druckjob body="Brief an Anna" wird hochgeladen' || fail "no notice of the taken document"
noticed "desktop-entry=de.dadevavarad.OrbelQuirevo summary=Neuer" || fail "the notices do not name the program"
token="$(api -u demo:demo1234 -d '' "https://localhost:$port/api/v1/user/tokens" | tr -d '"')"
[ -n "$token" ] || fail "no login at the service's API"
jobs="$(api -H "X-Api-Key: $token" "https://localhost:$port/api/v1/jobs")"
grep -q '"filename":"Brief an Anna"' <<<"$jobs" || fail "the service has no job of the printed document: $jobs"
wait_until "spool folder emptied" eval '! spooled'
no_window
# The entry once more (a second desktop login, a session that restored the program): it ends at
# once and leaves the running program hidden. A start from the menu brings the window.
timeout 20 $exec_line >"$out/run-again.log" 2>&1 || fail "a second hidden start failed: $(cat "$out/run-again.log")"
no_window
timeout 20 quirevo_rx >"$out/run-menu.log" 2>&1 || fail "a start from the menu failed: $(cat "$out/run-menu.log")"
wait_until "window brought by a later start" test -n "$(visible_windows)"
end_program

# 3. Without a remembered login: the document waits, a notice says so, its click shows the window.
rm -rf "$out/data"
: >"$out/notices.log"
print_document "Wartet"
start waiting $exec_line
wait_until "notice of the missing login" noticed "summary=Nicht eingeloggt body=Gedruckte Dokumente warten, bis du dich einloggst."
no_window
spooled || fail "the waiting document was taken without a login"
id="$(sed -n 's/^NOTIFY id=\([0-9]*\) .*summary=Nicht eingeloggt.*/\1/p' "$out/notices.log" | head -n1)"
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.Click "$id" >/dev/null
wait_until "window after the click" test -n "$(visible_windows)"
sleep 0.5
timeout 10 import -window "$(visible_windows | head -n1)" "$out/login-after-click.png"
end_program
echo "hidden start window test passed; screenshots in $out"
