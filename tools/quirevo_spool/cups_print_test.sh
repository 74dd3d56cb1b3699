#!/usr/bin/env bash
# Prints through the "Orbel-Quirevo" queue in a cupsd of its own (private configuration, spool,
# cache, logs and socket; nothing system-wide changes) and checks what lands in the spool folder:
# a PDF with its options file in the printing user's own folder, text turned into PDF by CUPS's
# filters, a safe name for a hostile title, a document over the size limit cancelled, and a full or
# unwritable folder that stops the queue with the job kept instead of lost. As root, with two local
# users: whatever one of them does to their own job (signals to its backend, their folder closed,
# a file of the job removed, a file system mounted on their folder, the job cancelled) ends that
# job at most, and the other's job is printed after it; nobody moves another's job into the queue.
#   cups_print_test.sh BACKEND PPD RESULTS-DIR
# Exit status 77: skipped (the reason is printed).
set -euo pipefail
backend="$1" ppd="$2" results="$3"
export LC_ALL=C
source "$(dirname "$0")/private_cupsd.sh"
require_cups

# As root, a mount namespace of our own holds the small file system that plays the full disk.
if [ "$(id -u)" -eq 0 ] && [ -z "${QUIREVO_CUPS_TEST_NAMESPACE:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    QUIREVO_CUPS_TEST_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quirevo-cups.XXXXXX")"
chmod 755 "$work" # the backend and filters run as CUPS's user
attacker=quirevo-anna other=quirevo-ben
finish() {
    status=$?
    stop_private_cupsd "$work" "$results" "$status"
    mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
    mountpoint -q "$work/locked" 2>/dev/null && umount "$work/locked"
    mountpoint -q "$work/spool/$attacker" 2>/dev/null && umount "$work/spool/$attacker"
    [ ! -d "$work/etc" ] || umount /etc 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

me="$(id -un)" # who prints, and whose folder the jobs go to
# Two local users, in a private /etc: one who turns their own jobs against the queue, one who prints.
two_users=false
if [ "$(id -u)" -eq 0 ] && [ -n "${QUIREVO_CUPS_TEST_NAMESPACE:-}" ] && command -v useradd runuser >/dev/null; then
    cp -a /etc "$work/etc"
    mount --bind "$work/etc" /etc
    useradd --no-create-home --shell /bin/sh "$attacker"
    useradd --no-create-home --shell /bin/sh "$other"
    two_users=true
fi
mkdir -p "$work/serverbin/backend" "$work/serverbin/filter"
for part in daemon notifier; do
    ln -s "/usr/lib/cups/$part" "$work/serverbin/$part"
done
for filter in /usr/lib/cups/filter/*; do
    ln -s "$filter" "$work/serverbin/filter/"
done
# Holds a job titled "Angriff ..." until the test lets it through, so that its backend is caught
# waiting for the document; every other job passes unchanged.
mkfifo -m 0600 "$work/hold"
[ "$(id -u)" -ne 0 ] || chown lp "$work/hold"
cat >"$work/serverbin/filter/quirevo-hold" <<EOF
#!/bin/sh
case "\$3" in
Angriff*) read -r _ <"$work/hold" ;;
esac
if [ -n "\$6" ]; then exec cat "\$6"; fi
exec cat
EOF
chmod 0755 "$work/serverbin/filter/quirevo-hold"
sed 's|^\*cupsFilter2: .*|*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 quirevo-hold"|' "$ppd" >"$work/hold.ppd"
# The scheduler runs only programs that nobody but root (or its own user) may change; with 0700
# one started as root runs the backend as root.
install -m 0700 "$backend" "$work/serverbin/backend/quirevo-spool"
start_private_cupsd "$work" "$work/serverbin"

# A spool folder as scripts/install-printer makes it: root's (or, without root, ours) alone to change.
spool_folder() {
    mkdir -p "$1"
    chmod 0755 "$1"
}
add_queue() {
    local out
    out="$(lpadmin -p "$1" -E -v "quirevo-spool:$2" -P "$ppd" 2>&1)" || fail "lpadmin could not add $1: $out"
}
spool_folder "$work/spool"
add_queue Orbel-Quirevo "$work/spool"

job_pending() { lpstat -o "$2" | grep -q "^$1 "; }
queue_stopped_with() { lpstat -p "$1" -l | grep -q "disabled" && lpstat -p "$1" -l | grep -qF "$2"; }
only_pdf_in() {
    local found
    found="$(find "$1" -maxdepth 1 -type f -name '*.pdf')"
    [ "$(wc -l <<<"$found")" -eq 1 ] && [ -n "$found" ] && echo "$found"
}
options_of() { cat "$1.options"; }
# Takes the one new document out of the folder, as the program does after its upload.
take() {
    local pdf
    pdf="$(only_pdf_in "$1")" || fail "expected one PDF in $1, found: $(ls -A "$1")"
    echo "$pdf"
}
clear_folder() { find "$1" -mindepth 1 -delete; }

# ---- A three-page PDF, two copies, long edge, black and white, titled "Bericht" ----
make_three_pages "$work/three.pdf"

job="$(submit -d Orbel-Quirevo -n 2 -o sides=two-sided-long-edge -o ColorModel=Gray -t "Bericht" "$work/three.pdf")"
wait_for job_completed "$job" Orbel-Quirevo || fail "$job did not complete: $(lpstat -l -o -p Orbel-Quirevo)"
pdf="$(take "$work/spool/$me")"
[ -z "$(find "$work/spool" -maxdepth 1 -type f)" ] || fail "a document outside the user's folder: $(ls -A "$work/spool")"
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
[ "$pages" = 3 ] || fail "the spooled PDF has $pages pages, not 3 (copies belong in the options file)"
options="$(options_of "$pdf")"
[ "$options" = '{"a3":false,"color":false,"copies":2,"duplex":1,"filename":"Bericht"}' ] ||
    fail "options file of the PDF job: $options"
case "$(basename "$pdf")" in .*) fail "the document has a hidden name: $pdf" ;; esac
[ -z "$(find "$work/spool" -name '.*')" ] || fail "temporary files left: $(ls -A "$work/spool/$me")"
echo "ok: PDF job -> $(basename "$pdf") with $pages pages, options $options"
clear_folder "$work/spool"

# ---- Plain text becomes a PDF through CUPS's own filters; A3 and colour come through ----
printf 'Hallo Welt\nZweite Zeile\n' >"$work/brief.txt"
job="$(submit -d Orbel-Quirevo -o media=A3 -o ColorModel=RGB "$work/brief.txt")"
wait_for job_completed "$job" Orbel-Quirevo || fail "$job did not complete"
pdf="$(take "$work/spool/$me")"
head -c 5 "$pdf" | grep -q '%PDF-' || fail "the text job did not arrive as a PDF"
# texttopdf's fonts carry no text mapping, so the page is judged by its size and its font.
info="$(pdfinfo "$pdf")" || fail "the text job's PDF does not open"
grep -q '^Pages: *1$' <<<"$info" || fail "the text job has not one page: $info"
grep -q '^Page size: *842 x 1191 pts' <<<"$info" || fail "the text job is not on A3: $info"
[ "$(pdffonts "$pdf" | tail -n +3 | wc -l)" -ge 1 ] || fail "no text set in the text job's PDF"
options="$(options_of "$pdf")"
[ "$options" = '{"a3":true,"color":true,"copies":1,"duplex":0,"filename":"brief.txt"}' ] ||
    fail "options file of the text job: $options"
echo "ok: text job -> PDF, options $options"
clear_folder "$work/spool"

# ---- Hostile titles give safe file names ----
# The scheduler itself refuses a title with control characters (the job is then "Untitled");
# slashes, quotes and dots come through to the backend.
safe_name() {
    local name="$1"
    [ -n "$name" ] && [ "${name:0:1}" != . ] && ! grep -q '[/"\\[:cntrl:]]' <<<"$name"
}
for title in '../a/b "q"' $'../a/b "q"\x01'; do
    job="$(submit -d Orbel-Quirevo -t "$title" "$work/three.pdf")"
    wait_for job_completed "$job" Orbel-Quirevo || fail "$job did not complete"
    pdf="$(take "$work/spool/$me")"
    [ "$(dirname "$pdf")" = "$work/spool/$me" ] || fail "the document left the folder: $pdf"
    options="$(options_of "$pdf")"
    filename="$(sed -n 's/.*"filename":"\(.*\)"}$/\1/p' <<<"$options")"
    safe_name "$filename" || fail "title $(printf %q "$title") became an unsafe name: $options"
    [ -z "$(find "$work" -path "$work/spool" -prune -o -name 'b*q*' -print)" ] || fail "a file outside the folder"
    [ "$title" != '../a/b "q"' ] || [ "$filename" = "_a_b _q_" ] || fail "title $title became: $options"
    echo "ok: title $(printf %q "$title") -> \"$filename\""
    clear_folder "$work/spool"
done

# ---- A full folder stops the queue visibly; the job waits and goes through once there is room ----
if [ "$(id -u)" -eq 0 ] && [ -n "${QUIREVO_CUPS_TEST_NAMESPACE:-}" ]; then
    mkdir -p "$work/full"
    mount -t tmpfs -o size=64k,mode=0755 tmpfs "$work/full"
    dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null || true # until the disk is full
    add_queue Orbel-Quirevo-Full "$work/full"
    job="$(submit -d Orbel-Quirevo-Full -t "Voll" "$work/three.pdf")"
    wait_for queue_stopped_with Orbel-Quirevo-Full "is full" ||
        fail "a full folder did not stop the queue: $(lpstat -l -p Orbel-Quirevo-Full)"
    job_pending "$job" Orbel-Quirevo-Full || fail "the job was lost: $(lpstat -W all -o Orbel-Quirevo-Full)"
    [ "$(find "$work/full" -type f)" = "$work/full/filler" ] || fail "half-written files left: $(ls -AR "$work/full")"
    echo "ok: full folder -> $(lpstat -p Orbel-Quirevo-Full -l | tr -s ' \n' ' ')"
    rm "$work/full/filler"
    cupsenable Orbel-Quirevo-Full
    wait_for job_completed "$job" Orbel-Quirevo-Full || fail "$job did not complete once there was room"
    pdf="$(take "$work/full/$me")"
    grep -q '"filename":"Voll"' "$pdf.options" || fail "the waiting job arrived without its options"
    echo "ok: the waiting job arrived once there was room"
else
    echo "note: full folder not checked (needs root and a mount namespace)"
fi

# ---- A document over the size limit is cancelled, with the reason shown, and leaves nothing ----
add_queue Orbel-Quirevo-Small "$work/spool?max-mib=1"
{
    printf '%%PDF-1.4\n'
    head -c $((1024 * 1024)) /dev/zero
} >"$work/large.pdf"
chmod 0644 "$work/large.pdf"
clear_folder "$work/spool"
# Raw: straight to the backend, as a large document would come out of the filters.
job="$(submit -d Orbel-Quirevo-Small -o raw -t "Zu gross" "$work/large.pdf")"
wait_for job_completed "$job" Orbel-Quirevo-Small || fail "$job did not end: $(lpstat -l -p Orbel-Quirevo-Small)"
lpstat -p Orbel-Quirevo-Small -l | grep -qF "the document is larger than 1 MiB" ||
    fail "no reason shown: $(lpstat -p Orbel-Quirevo-Small -l)"
lpstat -p Orbel-Quirevo-Small | grep -q enabled || fail "the queue stopped: $(lpstat -p Orbel-Quirevo-Small -l)"
[ -z "$(find "$work/spool" -type f)" ] || fail "files left: $(ls -AR "$work/spool")"
echo "ok: a document over the limit -> $(lpstat -p Orbel-Quirevo-Small -l | tr -s ' \n' ' ')"

# ---- A folder the backend may not write into stops the queue as well ----
if [ "$(id -u)" -eq 0 ] && [ -n "${QUIREVO_CUPS_TEST_NAMESPACE:-}" ]; then
    # Read-only: the backend runs as root, which no folder's mode stops.
    mkdir -p "$work/locked"
    chmod 0755 "$work/locked"
    mount --bind "$work/locked" "$work/locked"
    mount -o remount,bind,ro "$work/locked"
    add_queue Orbel-Quirevo-Locked "$work/locked"
    job="$(submit -d Orbel-Quirevo-Locked -t "Gesperrt" "$work/three.pdf")"
    wait_for queue_stopped_with Orbel-Quirevo-Locked "no permission to write" ||
        fail "an unwritable folder did not stop the queue: $(lpstat -l -p Orbel-Quirevo-Locked)"
    job_pending "$job" Orbel-Quirevo-Locked || fail "the job was lost"
    [ -z "$(ls -A "$work/locked")" ] || fail "files left: $(ls -A "$work/locked")"
    echo "ok: unwritable folder -> queue stopped, job kept"
fi

if ! $two_users; then
    echo "note: attacks of one user on the queue not checked (needs root, a mount namespace, useradd and runuser)"
    echo "PASS"
    exit 0
fi

# ---- A user's own job can fail, and only that job: the next user's job is printed after it ----
# The queue as scripts/install-printer sets it up; its filter holds the attacker's job, so that the
# attack happens while the backend waits for the document in the attacker's folder.
out="$(lpadmin -p Orbel-Quirevo -P "$work/hold.ppd" -o printer-error-policy=stop-printer \
    -o printer-op-policy=authenticated -o printer-is-shared=false 2>&1)" || fail "lpadmin could not set up the queue: $out"
clear_folder "$work/spool"
own="$work/spool/$attacker"
writing() { [ -n "$(find "$own" -maxdepth 1 -name '.*.part' 2>/dev/null)" ]; }
# The attacker's backend, as they see it: CUPS names it by its device address, the job and its user.
backend_of() {
    local proc args
    for proc in /proc/[0-9]*; do
        mapfile -d '' args <"$proc/cmdline" 2>/dev/null || continue
        if [ "${#args[@]}" -ge 3 ] && [[ "${args[0]}" == quirevo-spool:* ]] && [ "${args[1]}" = "${1##*-}" ] &&
            [ "${args[2]}" = "$attacker" ]; then
            echo "${proc#/proc/}"
        fi
    done
}
let_through() { timeout 60 sh -c 'echo go >"$1"' sh "$work/hold" || fail "the held job never reached its filter"; }
job_state() { lpstat -W all -l -o Orbel-Quirevo | awk -v job="$1" '$1 == job { print; getline; print }' | tr -s ' \n\t' ' '; }
queue_state() { lpstat -p Orbel-Quirevo -l | tr -s ' \n\t' ' '; }
as_attacker() { runuser -u "$attacker" -- "$@" </dev/null 2>&1; }

logged() { grep -F "[Job ${1##*-}] " "$work/log/error_log" | grep -qF "$2"; }

# attack NAME OUTCOME COMMAND...: COMMAND runs as the attacker while their job waits for its
# document; OUTCOME is what becomes of that job: "printed", or the reason it was cancelled for.
attack() {
    local name="$1" outcome="$2" mine theirs pid out status=0
    shift 2
    mine="$(submit_as "$attacker" -d Orbel-Quirevo -t "Angriff $name" "$work/three.pdf")"
    wait_for writing || fail "$name: the backend did not begin: $(lpstat -l -p Orbel-Quirevo)"
    theirs="$(submit_as "$other" -d Orbel-Quirevo -t "Brief von $other" "$work/three.pdf")"
    pid="$(backend_of "$mine")"
    [ -n "$pid" ] || fail "$name: no backend of $mine"
    out="$(PID="$pid" FOLDER="$own" as_attacker "$@")" || status=$?
    let_through
    wait_for job_completed "$theirs" Orbel-Quirevo ||
        fail "$name ($out): $other's job was not printed: queue: $(queue_state); $attacker's job: $(job_state "$mine"); $other's job: $(job_state "$theirs")"
    lpstat -p Orbel-Quirevo | grep -q enabled || fail "$name: the queue stopped: $(queue_state)"
    pdf="$(take "$work/spool/$other")"
    grep -qF "\"filename\":\"Brief von $other\"" "$pdf.options" || fail "$name: $other's job arrived without its options"
    wait_for job_completed "$mine" Orbel-Quirevo || fail "$name: $attacker's job did not end: $(job_state "$mine")"
    if [ "$outcome" = printed ]; then
        [ "$status" -ne 0 ] || fail "$name: the attacker could do it: $out"
        grep -q "Operation not permitted" <<<"$out" || fail "$name: refused otherwise than expected: $out"
        logged "$mine" "Job completed." || fail "$name: $attacker's own job was harmed: $(job_state "$mine")"
        pdf="$(take "$own")"
        rm "$pdf" "$pdf.options"
    else
        [ "$status" -eq 0 ] || fail "$name: the attack itself failed: $out"
        if ! logged "$mine" "Job canceled" || ! logged "$mine" "$outcome"; then
            fail "$name: $attacker's job was not cancelled with the reason \"$outcome\": $(job_state "$mine")"
        fi
    fi
    [ -z "$(find "$own" -mindepth 1)" ] || fail "$name: files left in $own: $(ls -A "$own")"
    [ "$outcome" = printed ] || outcome="cancelled ($outcome)"
    echo "ok: $name (${out:-done}) -> $attacker's job $outcome, $other's job printed; queue: $(queue_state)"
    chmod 0700 "$own"
    clear_folder "$work/spool"
}
attack "SIGSTOP to one's own backend" printed sh -c 'kill -STOP "$PID"'
attack "SIGTERM to one's own backend" printed sh -c 'kill -TERM "$PID"'
attack "one's own folder closed while printing" "no permission to write into the folder" sh -c 'chmod 0500 "$FOLDER"'
attack "the part file deleted while it is written" "a file of the job was removed" sh -c 'rm "$FOLDER"/.*.part'

# Cancelling one's own job while it is written ends that job alone.
mine="$(submit_as "$attacker" -d Orbel-Quirevo -t "Angriff abgebrochen" "$work/three.pdf")"
wait_for writing || fail "the backend did not begin: $(lpstat -l -p Orbel-Quirevo)"
theirs="$(submit_as "$other" -d Orbel-Quirevo -t "Brief von $other" "$work/three.pdf")"
out="$(as_attacker cancel "$mine")" || fail "$attacker cannot cancel their own job: $out"
wait_for job_completed "$theirs" Orbel-Quirevo || fail "after a cancelled job: $(queue_state); $(job_state "$theirs")"
lpstat -p Orbel-Quirevo | grep -q enabled || fail "a cancelled job stopped the queue: $(queue_state)"
take "$work/spool/$other" >/dev/null
[ -z "$(find "$own" -mindepth 1)" ] || fail "files of the cancelled job left: $(ls -A "$own")"
echo "ok: a job cancelled by its user while written -> $other's job printed; queue: $(queue_state)"
clear_folder "$work/spool"

# A file system of one's own mounted on one's folder (FUSE lets a user do that) could hold the
# writing for ever: that job is cancelled instead.
mkdir -m 0700 "$own"
mount -t tmpfs -o "size=1m,mode=0700,uid=$(id -u "$attacker")" tmpfs "$own"
mine="$(submit_as "$attacker" -d Orbel-Quirevo -t "Eigenes Dateisystem" "$work/three.pdf")"
theirs="$(submit_as "$other" -d Orbel-Quirevo -t "Brief von $other" "$work/three.pdf")"
wait_for job_completed "$theirs" Orbel-Quirevo || fail "after a mounted folder: $(queue_state); $(job_state "$mine")"
lpstat -p Orbel-Quirevo | grep -q enabled || fail "a mounted folder stopped the queue: $(queue_state)"
if ! logged "$mine" "Job canceled" || ! logged "$mine" "another file system mounted there"; then
    fail "the job into a mounted folder was not cancelled: $(job_state "$mine")"
fi
[ -z "$(ls -A "$own")" ] || fail "a job went into the mounted folder: $(ls -A "$own")"
umount "$own"
echo "ok: a file system mounted on one's own folder -> that job cancelled, $other's job printed"
clear_folder "$work/spool"

# ---- Nobody moves a job into the queue that is not theirs ----
# A second queue with CUPS's default policy takes a job in another user's name; moving it into
# "Orbel-Quirevo" would put it into that user's folder.
add_queue Orbel-Quirevo-Zweit "$work/spool"
planted="$(submit_as "$other" -U "$attacker" -H hold -d Orbel-Quirevo-Zweit -t "Untergeschoben" "$work/three.pdf")"
[ -n "$planted" ] || fail "no job queued in $attacker's name"
if out="$(runuser -u "$other" -- lpmove "$planted" Orbel-Quirevo </dev/null 2>&1)"; then
    fail "$other moved $attacker's job into Orbel-Quirevo: $out"
fi
job_pending "$planted" Orbel-Quirevo-Zweit || fail "the job left its queue: $(lpstat -W all -o)"
cancel "$planted"
[ -z "$(find "$work/spool" -mindepth 1)" ] || fail "a moved job was printed: $(ls -AR "$work/spool")"
echo "ok: $other cannot move a job in $attacker's name into Orbel-Quirevo ($out)"

echo "PASS"
