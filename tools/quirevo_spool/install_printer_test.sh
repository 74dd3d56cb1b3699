#!/usr/bin/env bash
# Runs scripts/install-printer as a user would, in a mount namespace where /etc and CUPS's
# backend folder are private copies and a cupsd of its own serves the queue, so nothing
# system-wide changes: it installs, a job printed to the new queue reaches the desktop user,
# running it again repairs, unsafe folders are refused, and --remove undoes it.
#   install_printer_test.sh INSTALL-SCRIPT BACKEND PPD RESULTS-DIR
set -euo pipefail
script="$1" backend="$2" ppd="$3" results="$4"
export LC_ALL=C
source "$(dirname "$0")/private_cupsd.sh"
require_cups useradd runuser unshare

[ "$(id -u)" -eq 0 ] || skip "needs root: the script adds a group, a user to it and a CUPS backend"
if [ -z "${QUIREVO_INSTALL_TEST_NAMESPACE:-}" ]; then
    unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace"
    QUIREVO_INSTALL_TEST_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quirevo-install.XXXXXX")"
chmod 755 "$work" # the backend runs as CUPS's user
cd "$work"
finish() {
    status=$?
    stop_private_cupsd "$work" "$results" "$status"
    umount /usr/lib/cups/backend /etc 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

# The private /etc takes the new group and user; the private backend folder the installed backend.
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
mkdir -m 0755 "$work/backends"
mount --bind "$work/backends" /usr/lib/cups/backend
start_private_cupsd "$work/cups" /usr/lib/cups

# The script as a checkout holds it, with the backend already built; its package check is a no-op.
tree="$work/checkout"
mkdir -p "$tree/scripts" "$tree/build/bin" "$tree/tools/quirevo_spool"
install -m 0755 "$script" "$tree/scripts/install-printer"
printf '#!/bin/sh\ntouch "%s/setup-ran"\n' "$work" >"$tree/scripts/setup"
chmod 0755 "$tree/scripts/setup"
install -m 0755 "$backend" "$tree/build/bin/quirevo-spool"
cp "$ppd" "$tree/tools/quirevo_spool/quirevo-spool.ppd"
install_printer() { "$tree/scripts/install-printer" "$@" 2>&1; }

desk=quirevo-desk
useradd --no-create-home --shell /bin/sh "$desk"
folder="$work/spool"

# ---- Install ----
out="$(install_printer --user "$desk" --folder "$folder")" || fail "install-printer failed: $out"
echo "$out"
[ -e "$work/setup-ran" ] || fail "the packages were not checked"
[ "$(stat -c %U:%G:%a /usr/lib/cups/backend/quirevo-spool)" = root:root:755 ] ||
    fail "backend: $(stat -c %U:%G:%a /usr/lib/cups/backend/quirevo-spool)"
cmp -s "$backend" /usr/lib/cups/backend/quirevo-spool || fail "the installed backend is not the built one"
getent group orbelprint >/dev/null || fail "no group orbelprint"
id -nG "$desk" | tr ' ' '\n' | grep -qx orbelprint || fail "$desk is not in orbelprint: $(id -nG "$desk")"
[ "$(stat -c %U:%G:%a "$folder")" = lp:orbelprint:2770 ] || fail "folder: $(stat -c %U:%G:%a "$folder")"
lpstat -v Orbel-Quirevo | grep -qF "quirevo-spool:$folder" || fail "queue device: $(lpstat -v Orbel-Quirevo)"
lpstat -p Orbel-Quirevo | grep -q enabled || fail "queue not enabled: $(lpstat -p Orbel-Quirevo)"
error_policy_stops() { grep -qx "ErrorPolicy stop-printer" "$work/cups/conf/printers.conf" 2>/dev/null; }
wait_for error_policy_stops || fail "a full folder would drop jobs: $(cat "$work/cups/conf/printers.conf")"
echo "ok: installed"

# ---- A printed job reaches the desktop user, who may read and delete it ----
make_three_pages "$work/three.pdf"
job="$(submit -d Orbel-Quirevo -t "Bericht" "$work/three.pdf")"
wait_for job_completed "$job" Orbel-Quirevo || fail "$job did not complete: $(lpstat -l -p Orbel-Quirevo)"
pdf="$(find "$folder" -maxdepth 1 -name '*.pdf')"
[ -f "$pdf" ] && [ -f "$pdf.options" ] || fail "no document with options in the folder: $(ls -A "$folder")"
runuser -u "$desk" -- sh -c 'head -c 5 "$1" | grep -q "%PDF-" && cat "$1.options" >/dev/null' sh "$pdf" ||
    fail "$desk cannot read $(stat -c '%U:%G:%a' "$pdf") in $folder"
runuser -u "$desk" -- rm "$pdf" "$pdf.options" || fail "$desk cannot delete the document after its upload"
echo "ok: job $job went to $desk"

# ---- Running it again repairs ----
chmod 0700 "$folder"
out="$(install_printer --user "$desk" --folder "$folder")" || fail "the second run failed: $out"
grep -q "is up to date" <<<"$out" || fail "the backend was installed again: $out"
grep -q "updated the printer" <<<"$out" || fail "second run: $out"
[ "$(stat -c %a "$folder")" = 2770 ] || fail "the folder's mode was not repaired: $(stat -c %a "$folder")"
echo "ok: a second run repairs"

# ---- Unsafe folders and callers are refused before anything changes ----
refused() {
    local expected="$1" message="$2" status=0
    shift 2
    out="$("$@" 2>&1)" || status=$?
    [ "$status" -eq "$expected" ] || fail "$* ended with $status, not $expected: $out"
    grep -qF "$message" <<<"$out" || fail "$*: $out"
}
refused 2 "absolute path" install_printer --folder "$work/spool/../escaped"
refused 2 "absolute path" install_printer --folder "relative/spool"
refused 2 "absolute path" install_printer --folder "$work/spool dir"
refused 1 "already holds other files" install_printer --folder /etc
refused 1 "run it as root" runuser -u "$desk" -- "$tree/scripts/install-printer" --folder "$folder"
[ "$(stat -c %U /etc)" = root ] || fail "/etc was handed over"
echo "ok: unsafe folders and callers refused"

# ---- Removing keeps documents not yet uploaded, then removes everything ----
echo kept >"$folder/waiting.pdf"
out="$(install_printer --remove --folder "$folder")" || fail "--remove failed: $out"
! lpstat -p Orbel-Quirevo >/dev/null 2>&1 || fail "the queue is still there"
[ ! -e /usr/lib/cups/backend/quirevo-spool ] || fail "the backend is still there"
[ -f "$folder/waiting.pdf" ] || fail "a document not yet uploaded was removed"
grep -q "kept the spool folder" <<<"$out" || fail "--remove with a document left: $out"
getent group orbelprint >/dev/null || fail "the group went while its folder holds documents"
rm "$folder/waiting.pdf"
out="$(install_printer --remove --folder "$folder")" || fail "the second --remove failed: $out"
[ ! -e "$folder" ] || fail "the empty folder is still there"
! getent group orbelprint >/dev/null || fail "the group is still there"
echo "ok: removed"
echo "PASS"
