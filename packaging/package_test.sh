#!/usr/bin/env bash
# The package as a user gets it, on this machine: installs it with apt-get, where it is never the
# default program of a type (xdg-mime, GIO, mailcap) and brings what it needs at run time; starts
# the installed program under Xvfb against a stand-in service with a PDF on its command line, logs
# in through the window and sees the PDF become a job; a second start hands another file to the
# first program (one window, two new jobs); each program is hardened and answers --help and
# --version without a display; adds the camera module's package; then purges it and
# checks that nothing of it is left. The printer's life with CUPS: with the scheduler stopped and
# policy-rc.d forbidding its start, installing starts nothing and adds the printer once CUPS's
# trigger fires with the scheduler running; purging while the scheduler is stopped takes the queue
# out of its files; purging after CUPS (its commands and files hidden in a mount namespace) leaves
# neither spool folder nor group. The machine is left as it was: the test refuses to run where the
# package, its printer, spool folder or group are there already, and stops a CUPS scheduler that
# it started.
#   package_test.sh DEB BACKEND OUTPUT_DIR    (the camera module's package lies beside DEB)
# Exit 77: skipped (not root, or the package or its printer is in use here).
set -euo pipefail
deb="$(realpath "${1:?package}")"
camera_deb="$(ls "$(dirname "$deb")"/orbel-quirevo-camera_*.deb)"
backend="${2:?stand-in service program}"
out="${3:?output dir}"
rm -rf "$out" && mkdir -p "$out"
out="$(realpath "$out")"
exec 5>"$out/trace.log"
BASH_XTRACEFD=5
PS4='+ $(date +%T.%N) '
set -x
export LC_ALL=C

skip() {
    echo "SKIP: $*" >&2
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
! dpkg-query -W -f='${Status}' orbel-quirevo 2>/dev/null | grep -q "ok installed" ||
    skip "the package orbel-quirevo is installed here: this test would remove it"
[ ! -e /var/spool/orbelprint ] || skip "/var/spool/orbelprint exists: the test would remove it"
! getent group orbelprint >/dev/null || skip "the group orbelprint exists: the test would remove it"
! lpstat -p Orbel-Quirevo >/dev/null 2>&1 || skip "the printer Orbel-Quirevo exists: the test would remove it"
[ ! -e /usr/lib/cups/backend/quirevo-spool ] || skip "a CUPS backend quirevo-spool is installed by hand"
scheduler_runs() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
scheduler_ran=false
scheduler_runs && scheduler_ran=true
# A policy-rc.d that forbids starting services, as in image builds: the machine's or the test's own.
policy=/usr/sbin/policy-rc.d
own_policy=false
if ! $scheduler_ran && [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod 0755 "$policy"
    own_policy=true
fi
policy_forbids=false
if ! $scheduler_ran && [ -x "$policy" ]; then
    status=0
    "$policy" cups start >/dev/null 2>&1 || status=$?
    [ "$status" -ne 101 ] || policy_forbids=true
fi

display=""
pids=()
installed=false
cleanup() {
    status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    if $installed; then
        apt-get purge -y -q orbel-quirevo orbel-quirevo-camera >>"$out/apt.log" 2>&1 || true
    fi
    # Left in CUPS by a failed step: the test refused to start where this printer was there.
    if scheduler_runs && lpstat -p Orbel-Quirevo >/dev/null 2>&1; then
        lpadmin -x Orbel-Quirevo || true
    fi
    if ! $scheduler_ran && scheduler_runs; then
        service cups stop >/dev/null 2>&1 || pkill -x cupsd || true
    fi
    ! $own_policy || rm -f "$policy"
    exit "$status"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -z "$display" ] || timeout 10 import -display "$display" -window root "$out/failure.png" 2>/dev/null || true
    for log in apt program backend; do
        echo "--- $log log (tail) ---" >&2
        tail -n 30 "$out/$log.log" >&2 2>/dev/null || true
    done
    exit 1
}
wait_for() { # WHAT COMMAND...
    local what="$1"
    shift
    for _ in $(seq 150); do
        "$@" && return 0
        sleep 0.1
    done
    fail "no $what"
}
# The test's own scheduler, started and stopped directly, as an administrator would.
start_scheduler() {
    scheduler_runs || service cups start >/dev/null 2>&1 || true
    wait_for "CUPS scheduler" scheduler_runs
}
stop_scheduler() {
    service cups stop >/dev/null 2>&1 || pkill -x cupsd || true
    wait_for "stop of the CUPS scheduler" eval '! scheduler_runs'
}
printers_conf=/etc/cups/printers.conf
queue_in_conf() { grep -q '^<\(Default\)\{0,1\}Printer Orbel-Quirevo>$' "$printers_conf" 2>/dev/null; }
pending=/var/lib/orbel-quirevo/printer-pending
# Installed with what it depends on, as users do; recommended packages would change the machine.
export DEBIAN_FRONTEND=noninteractive
install_package() { # DEB...
    apt-get install -y -q --no-install-recommends "$@" >>"$out/apt.log" 2>&1 || fail "apt-get install $*"
    installed=true
}
# Nothing of the package is left outside the users' data: FILES are those it installed.
check_purged() { # WHEN FILES
    local when="$1" files="$2" left="" f
    ! dpkg-query -W -f='${Status}' orbel-quirevo 2>/dev/null | grep -q "ok installed" || fail "still installed $when"
    while read -r f; do
        [ -d "$f" ] || { [ ! -e "$f" ] || left="$left $f"; }
    done <<<"$files"
    [ -z "$left" ] || fail "left $when:$left"
    for f in /usr/lib/x86_64-linux-gnu/orbel-quirevo /usr/share/ppd/orbel-quirevo /usr/share/doc/orbel-quirevo \
        /usr/share/doc/orbel-quirevo-camera /var/spool/orbelprint /var/lib/orbel-quirevo /etc/cups/ppd/Orbel-Quirevo.ppd; do
        [ ! -e "$f" ] || fail "$f is left $when"
    done
    ! queue_in_conf || fail "the printer Orbel-Quirevo is left in $printers_conf $when"
    ! getent group orbelprint >/dev/null || fail "the group orbelprint is left $when"
}
: >"$out/apt.log"

if $policy_forbids; then
    # No scheduler, and policy-rc.d forbids starting one: installing starts nothing, says so, and
    # the printer comes with CUPS's next installation or upgrade (its trigger) while one runs.
    install_package "$deb"
    ! scheduler_runs || fail "installing started the CUPS scheduler that policy-rc.d forbids starting"
    grep -q "the printer Orbel-Quirevo is added when CUPS is installed or upgraded" "$out/apt.log" ||
        fail "installing did not say when the printer comes"
    [ -e "$pending" ] && ! queue_in_conf && [ ! -e /var/spool/orbelprint ] && ! getent group orbelprint >/dev/null ||
        fail "a printer half added: $(ls -ld "$pending" /var/spool/orbelprint 2>&1)"
    start_scheduler
    dpkg-trigger --no-await /usr/lib/cups/backend
    dpkg --triggers-only --pending >>"$out/apt.log" 2>&1 || fail "the package's trigger"
    [ ! -e "$pending" ] || fail "the trigger did not add the printer: $(tail -n 5 "$out/apt.log")"
else
    echo "not checked: the scheduler runs already or policy-rc.d allows starting it" >&2
    start_scheduler
    install_package "$deb"
fi
files="$(dpkg -L orbel-quirevo)"
for f in /usr/bin/quirevo_rx /usr/bin/quirevo_pdf /usr/share/applications/de.dadevavarad.OrbelQuirevo.desktop \
    /usr/share/metainfo/de.dadevavarad.OrbelQuirevo.metainfo.xml /usr/share/man/man1/quirevo_rx.1.gz \
    /usr/share/icons/hicolor/scalable/apps/de.dadevavarad.OrbelQuirevo.svg /usr/lib/cups/backend/quirevo-spool; do
    [ -e "$f" ] || fail "$f is not installed"
done
lpstat -p Orbel-Quirevo >/dev/null 2>&1 || fail "installing did not add the printer Orbel-Quirevo"
[ "$(stat -c %G /var/spool/orbelprint)" = orbelprint ] || fail "no spool folder of the printer"
man -w quirevo_rx >/dev/null 2>&1 || [ -e /usr/share/man/man1/quirevo_rx.1.gz ] || fail "no man page"

# ---- What the programs need at run time comes with the package's dependencies ----
# The packages that its dependencies bring, recursively (either side of an alternative).
declared="$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances orbel-quirevo | sed -n 's/^<\{0,1\}\([^ <>]*\)>\{0,1\}$/\1/p' | sort -u)"
elf_files=()
while read -r f; do
    [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] && elf_files+=("$f")
done <<<"$files"
[ "${#elf_files[@]}" -ge 5 ] || fail "not the package's programs and libraries: ${elf_files[*]}"
# What Qt loads by name: the X11 window system, the settings' database, TLS, TIFF and WebP.
qt_plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins
needed=("${elf_files[@]}" "$qt_plugins/platforms/libqxcb.so" "$qt_plugins/sqldrivers/libqsqlite.so"
    "$qt_plugins/tls/libqopensslbackend.so" "$qt_plugins/imageformats/libqtiff.so"
    "$qt_plugins/imageformats/libqwebp.so")
libraries="$(for f in "${needed[@]}"; do
    [ -e "$f" ] || echo "missing $f"
    ldd "$f" | sed -n -e 's/.*=> not found.*/missing &/p' -e 's/.*=> \(\/[^ ]*\) .*/\1/p'
    echo "$f"
done | sort -u)"
! grep -q "^missing" <<<"$libraries" || fail "not installed with the package: $(grep "^missing" <<<"$libraries")"
# dpkg knows the files of merged /usr by their /lib names.
owners="$(while read -r lib; do
    real="$(readlink -f "$lib")"
    echo "$real"
    [[ "$real" != /usr/lib/* ]] || echo "${real#/usr}"
done <<<"$libraries" | { xargs dpkg -S 2>/dev/null || true; } | sed -n 's/^\([^:,]*\)\(:[a-z0-9]*\)\{0,1\}: .*/\1/p' | sort -u)"
[ -n "$owners" ] || fail "dpkg names no package of the libraries"
undeclared="$(comm -23 <(echo "$owners") <(printf '%s\n' $declared orbel-quirevo | sort -u) | tr '\n' ' ')"
[ -z "$undeclared" ] || fail "needed at run time but not among the dependencies: $undeclared"
grep -qx ca-certificates <<<"$declared" || fail "the CA certificates are no dependency"
# The camera module's Qt Multimedia comes with its own package only.
! dpkg-deb -f "$deb" Depends | grep -qi multimedia || fail "the program depends on Qt Multimedia: $(dpkg-deb -f "$deb" Depends)"
! grep -q camera <<<"$files" || fail "the camera module is in the program's package"

# ---- Built with Debian's hardening ----
# Stack protector, checked functions where a program uses protectable ones, read-only relocations
# bound at the start, position-independent code. Debian 12's own C start files carry no
# control-flow protection, so no program linked with them can.
command -v hardening-check >/dev/null || fail "no hardening-check (scripts/setup installs devscripts)"
hardened() { # FILE...
    local f
    for f in "$@"; do
        hardening-check --nocfprotection "$f" >"$out/hardening.log" 2>&1 || fail "not hardened: $(cat "$out/hardening.log")"
    done
}
hardened "${elf_files[@]}"

# ---- Each program answers --help and --version by its installed name, also without a display ----
version="$(dpkg-deb -f "$deb" Version)"
for program in quirevo_rx quirevo_pdf orbel-quirevo-printer /usr/lib/cups/backend/quirevo-spool; do
    name="$(basename "$program")"
    for option in --help --version; do
        status=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" </dev/null >"$out/answer.out" \
            2>"$out/answer.err" || status=$?
        [ "$status" -eq 0 ] && [ -s "$out/answer.out" ] && [ ! -s "$out/answer.err" ] ||
            fail "$program $option: status $status, $(cat "$out/answer.err")"
        grep -q "$name" "$out/answer.out" || fail "$program $option names itself otherwise: $(head -n 2 "$out/answer.out")"
    done
    [ "$(cat "$out/answer.out")" = "$name $version" ] || fail "$program --version: $(cat "$out/answer.out")"
done
env -u DISPLAY -u WAYLAND_DISPLAY quirevo_rx --help-all 2>&1 | grep -q -- "-platform <name>" || fail "quirevo_rx --help-all"
# Called by CUPS without arguments, the backend names the device it offers.
/usr/lib/cups/backend/quirevo-spool | grep -q '^file quirevo-spool:/var/spool/orbelprint ' || fail "no device of the backend"
runuser -u nobody -- orbel-quirevo-printer --help >"$out/answer.out" 2>&1 || fail "orbel-quirevo-printer --help needs root"
! grep -q "install-printer" "$out/answer.out" "$out/apt.log" || fail "the printer command calls itself install-printer"

# ---- Never the default program for a type, reachable from "Open with" ----
# Where no mimeapps.list names a default, xdg-mime and GIO take the first entry that a folder's
# mimeinfo.cache lists for the type: asked on the installed system, in a folder with our entry
# alone, and in one where a PDF viewer and an image viewer come after ours in that order.
app_id=de.dadevavarad.OrbelQuirevo
types=(application/pdf image/png image/jpeg image/tiff application/postscript text/plain text/csv text/markdown)
mime="$out/mime"
mkdir -p "$mime"/{home,config,data,etc-xdg}
cat >"$mime/org.example.PdfViewer.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=PDF Viewer
Exec=true %U
MimeType=application/pdf;application/postscript;
EOF
cat >"$mime/org.example.ImageViewer.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Image Viewer
Exec=true %U
MimeType=image/png;image/jpeg;image/tiff;
EOF
data_dir() { # DIR DESKTOP-ENTRY...: a data folder with these entries and their cache
    local dir="$1"
    shift
    mkdir -p "$dir/applications"
    ln -s /usr/share/mime "$dir/mime" # the types' parents: text/markdown is a text/plain
    cp "$@" "$dir/applications/"
    update-desktop-database "$dir/applications" || fail "update-desktop-database $dir"
}
installed_entry=/usr/share/applications/$app_id.desktop
alone="$mime/alone"
viewers="$mime/viewers"
data_dir "$alone" "$installed_entry"
data_dir "$viewers" "$installed_entry" "$mime"/org.example.*.desktop
# As a user without choices of their own would ask on each desktop (GNOME, XFCE and xdg-mime's
# generic lookup read the same files; xdg-mime on KDE asks ktraderclient5 where KDE is installed).
ask() { # DATA-DIRS DESKTOP COMMAND...
    local dirs="$1" desktop="$2"
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$mime/home" \
        XDG_CONFIG_HOME="$mime/config" XDG_DATA_HOME="$mime/data" XDG_CONFIG_DIRS="$mime/etc-xdg" \
        XDG_DATA_DIRS="$dirs" XDG_CURRENT_DESKTOP="$desktop" "$@" 2>&1
}
for dirs in /usr/local/share:/usr/share "$alone" "$viewers"; do
    for desktop in "" GNOME KDE XFCE; do
        for type in "${types[@]}"; do
            answer="$(ask "$dirs" "$desktop" xdg-mime query default "$type")"
            [[ "$answer" != *"$app_id"* ]] ||
                fail "xdg-mime (${desktop:-generic}) makes the program the default for $type in $dirs"
            answer="$(ask "$dirs" "$desktop" gio mime "$type")"
            [[ "$answer" != *"$app_id"* ]] ||
                fail "GIO (${desktop:-no desktop}) offers the program for $type in $dirs: $answer"
        done
    done
done
# The viewers are found where they come after ours: the lookups above did look.
[ "$(ask "$viewers" GNOME xdg-mime query default application/pdf)" = org.example.PdfViewer.desktop ] ||
    fail "xdg-mime does not find the PDF viewer: $(ask "$viewers" GNOME xdg-mime query default application/pdf)"
ask "$viewers" XFCE gio mime image/tiff | grep -q "^Default application.*org.example.ImageViewer.desktop" ||
    fail "GIO does not find the image viewer: $(ask "$viewers" XFCE gio mime image/tiff)"
! grep -q "$app_id" /usr/share/applications/mimeinfo.cache 2>/dev/null || fail "the program is in the desktop's MIME cache"
# "Open with" lists every application that takes files; KDE's and Thunar's "Send to" name the types.
grep -qx 'Exec=quirevo_rx %F' "$installed_entry" || fail "the desktop entry takes no files"
! grep -qE '^(NoDisplay|Hidden)=true' "$installed_entry" || fail "the desktop entry is hidden"
for action in /usr/share/kio/servicemenus/$app_id.desktop /usr/share/Thunar/sendto/$app_id.desktop; do
    grep -q '^MimeType=application/pdf;' "$action" && grep -q '^Exec=quirevo_rx %F' "$action" ||
        fail "no file-manager action $action"
done
# Nor in mailcap, which mail readers and run-mailcap follow.
[ -e "/usr/lib/mime/packages/$app_id" ] || fail "no mailcap file of the package's own"
! grep -q quirevo /etc/mailcap 2>/dev/null || fail "mailcap entries: $(grep quirevo /etc/mailcap)"
if command -v run-mailcap >/dev/null; then
    for type in application/pdf image/png text/plain; do
        answer="$(run-mailcap --norun --action=view "$type:$out/nothing" 2>&1 || true)"
        [[ "$answer" != *quirevo* ]] || fail "run-mailcap views $type with the program: $answer"
    done
fi

# Documents made by the installed quirevo_pdf, which finds its module in the private folder.
mkdir -p "$out/docs"
echo "Erstes Dokument" >"$out/docs/eins.txt"
echo "Zweites Dokument" >"$out/docs/zwei.txt"
QUIREVO_LOG=fine /usr/bin/quirevo_pdf text "$out/docs/eins.txt" "$out/docs/eins.pdf" 2>"$out/pdf.log" || fail "quirevo_pdf"
/usr/bin/quirevo_pdf text "$out/docs/zwei.txt" "$out/docs/zwei.pdf" || fail "quirevo_pdf"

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
token="$(api -u demo:demo1234 -d '' "https://localhost:$port/api/v1/user/tokens" | tr -d '"')"
[ -n "$token" ] || fail "no login at the service's API"
job_names() { api -H "X-Api-Key: $token" "https://localhost:$port/api/v1/jobs" | grep -o '"filename":"[^"]*"' || true; }
has_job() { job_names | grep -q "\"filename\":\"$1\""; }
[ "$(job_names | wc -l)" -eq 5 ] || fail "the demo account does not start with 5 jobs"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
[ -s "$out/display" ] || fail "Xvfb did not start"
display=":$(cat "$out/display")"
export DISPLAY="$display"
unset QT_QPA_PLATFORM
# A runtime folder of the test's own: the lock and socket of the running program.
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
options=(--backend-host "localhost:$port" --web-host "localhost:$port" --ca-file "$ca" --data-dir "$out/data"
    --spool-dir "" --log-level fine)

cd "$out/docs" # a relative path, as a file manager's "Open with" may give
/usr/bin/quirevo_rx "${options[@]}" eins.pdf >"$out/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
windows() { xdotool search --onlyvisible --name '^Orbel Quirevo$' 2>/dev/null || true; }
has_window() { [ -n "$(windows)" ]; }
wait_for "window" has_window
window="$(windows | head -n1)"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool type --delay 20 "demo"
xdotool key Tab
xdotool type --delay 20 "demo1234"
xdotool key Return
wait_for "job eins.pdf at the service after the login" has_job eins.pdf
timeout 10 import -display "$display" -window "$window" "$out/first.png" || true

# A second start hands its file over and ends; the first program uploads it.
timeout 20 /usr/bin/quirevo_rx "${options[@]}" "$out/docs/zwei.pdf" >"$out/second.log" 2>&1 ||
    fail "the second start did not end at once: $(cat "$out/second.log")"
wait_for "job zwei.pdf at the service after the second start" has_job zwei.pdf
[ "$(windows | wc -l)" -eq 1 ] || fail "more than one window: $(windows | wc -l)"
kill -0 "$program_pid" || fail "the first program ended"
[ "$(job_names | wc -l)" -eq 7 ] || fail "not 7 jobs: $(job_names)"
timeout 10 import -display "$display" -window "$window" "$out/second.png" || true
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done

# The camera module's package: what it links is there.
install_package "$camera_deb"
camera_files="$(dpkg -L orbel-quirevo-camera)"
module="$(grep '\.so$' <<<"$camera_files")"
[ -f "$module" ] && ! ldd "$module" | grep -q "not found" || fail "the camera module does not load: $(ldd "$module")"
hardened "$module"

# Purged while the scheduler is stopped: the queue goes from its files too, or its next start
# would bring it back without a backend.
if ! $scheduler_ran; then
    stop_scheduler
    queue_in_conf || fail "the stopped scheduler's $printers_conf has no printer Orbel-Quirevo to remove"
fi
apt-get purge -y -q orbel-quirevo >>"$out/apt.log" 2>&1 || fail "apt-get purge"
installed=false
check_purged "after the purge" "$files"$'\n'"$camera_files"
start_scheduler
! lpstat -p Orbel-Quirevo >/dev/null 2>&1 || fail "the printer Orbel-Quirevo is back after the purge"

# Purged after CUPS, whose commands and files are hidden from the package's scripts in a mount
# namespace: no queue is left to remove, but the spool folder, with a document not yet uploaded,
# and its group go too.
if unshare --mount --propagation private true 2>/dev/null; then
    install_package "$deb"
    lpstat -p Orbel-Quirevo >/dev/null 2>&1 || fail "installing again did not add the printer"
    install -d -o nobody -m 0700 /var/spool/orbelprint/nobody
    install -o nobody -m 0600 "$out/docs/eins.pdf" /var/spool/orbelprint/nobody/job-1-left.pdf
    printf '#!/bin/sh\necho "$0: not found" >&2\nexit 127\n' >"$out/not-installed"
    chmod 0755 "$out/not-installed"
    status=0
    unshare --mount --propagation private bash -c '
        set -e
        for tool in /usr/sbin/lpadmin /usr/sbin/cupsd /usr/bin/lpstat /usr/bin/lp /usr/sbin/cupsctl; do
            [ ! -e "$tool" ] || mount --bind "$1" "$tool"
        done
        mount -t tmpfs -o mode=0755 tmpfs /etc/cups
        apt-get purge -y -q orbel-quirevo' sh "$out/not-installed" >>"$out/apt.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "apt-get purge after CUPS"
    installed=false
    # CUPS's own purge took its printers.conf; here it is still there.
    lpadmin -x Orbel-Quirevo
    check_purged "after purging CUPS first" "$files"
else
    echo "not checked: purging after CUPS (no mount namespace)" >&2
fi
echo "package test passed: $(basename "$deb"); screenshots in $out"
