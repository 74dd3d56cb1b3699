#!/usr/bin/env bash
# Runs scripts/install-printer as a user would, in a mount namespace where /etc, /var/spool and
# CUPS's backend folder are private and a cupsd of its own serves the queue, so nothing
# system-wide changes: it installs, each user's printed job reaches that user alone, running it
# again repairs, unsafe folders are refused and left as they were, and --remove undoes it.
#   install_printer_test.sh INSTALL-SCRIPT BACKEND PPD RESULTS-DIR
set -euo pipefail
script="$1" backend="$2" ppd="$3" results="$4"
export LC_ALL=C
source "$(dirname "$0")/private_cupsd.sh"
require_cups useradd runuser unshare

[ "$(id -u)" -eq 0 ] || skip "needs root: the script adds a group, a CUPS backend and users' folders"
if [ -z "${QUIREVO_INSTALL_TEST_NAMESPACE:-}" ]; then
    unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace"
    QUIREVO_INSTALL_TEST_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quirevo-install.XXXXXX")"
chmod 755 "$work" # the users read the test document
cd "$work"
finish() {
    status=$?
    stop_private_cupsd "$work" "$results" "$status"
    umount /usr/lib/cups/backend /var/spool /etc 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT

# The private /etc takes the new group and users; the private backend folder the installed
# backend; the empty private /var/spool the spool folders, under parents that are root's alone.
cp -a /etc "$work/etc"
mount --bind "$work/etc" /etc
mkdir -m 0755 "$work/backends"
mount --bind "$work/backends" /usr/lib/cups/backend
mount -t tmpfs -o mode=0755 tmpfs /var/spool
start_private_cupsd "$work/cups" /usr/lib/cups

# The script as a checkout holds it, with the backend already built. Its package check is a
# no-op, except that it swaps the folder named in swap-on-setup for a link while it runs.
tree="$work/checkout"
mkdir -p "$tree/scripts" "$tree/build/bin" "$tree/tools/quirevo_spool"
install -m 0755 "$script" "$tree/scripts/install-printer"
cat >"$tree/scripts/setup" <<EOF
#!/bin/sh
touch "$work/setup-ran"
if [ -f "$work/swap-on-setup" ]; then
    rm -rf "\$(cat "$work/swap-on-setup")"
    ln -s /var/spool/empty "\$(cat "$work/swap-on-setup")"
fi
EOF
chmod 0755 "$tree/scripts/setup"
install -m 0755 "$backend" "$tree/build/bin/quirevo-spool"
cp "$ppd" "$tree/tools/quirevo_spool/quirevo-spool.ppd"
install_printer() { "$tree/scripts/install-printer" "$@" 2>&1; }

desk=quirevo-desk other=quirevo-other
useradd --no-create-home --shell /bin/sh "$desk"
useradd --no-create-home --shell /bin/sh "$other"
folder=/var/spool/quirevo-print

# ---- Install ----
out="$(install_printer --user "$desk" --folder "$folder")" || fail "install-printer failed: $out"
echo "$out"
[ -e "$work/setup-ran" ] || fail "the packages were not checked"
# 0700: CUPS runs it as root, so that it can hand each job to its user.
[ "$(stat -c %U:%G:%a /usr/lib/cups/backend/quirevo-spool)" = root:root:700 ] ||
    fail "backend: $(stat -c %U:%G:%a /usr/lib/cups/backend/quirevo-spool)"
cmp -s "$backend" /usr/lib/cups/backend/quirevo-spool || fail "the installed backend is not the built one"
getent group orbelprint >/dev/null || fail "no group orbelprint"
[ "$(stat -c %U:%G:%a "$folder")" = root:orbelprint:755 ] || fail "folder: $(stat -c %U:%G:%a "$folder")"
# The desktop user's own folder is there before the first job, for the program to watch.
[ "$(stat -c %U:%a "$folder/$desk")" = "$desk:700" ] || fail "$desk's folder: $(ls -la "$folder")"
lpstat -v Orbel-Quirevo | grep -qF "quirevo-spool:$folder" || fail "queue device: $(lpstat -v Orbel-Quirevo)"
lpstat -p Orbel-Quirevo | grep -q enabled || fail "queue not enabled: $(lpstat -p Orbel-Quirevo)"
queue_configured() {
    grep -qx "ErrorPolicy stop-printer" "$work/cups/conf/printers.conf" 2>/dev/null &&
        grep -qx "Shared No" "$work/cups/conf/printers.conf"
}
# A full folder stops the queue instead of dropping jobs; nobody elsewhere prints into local accounts.
wait_for queue_configured || fail "queue settings: $(cat "$work/cups/conf/printers.conf")"
echo "ok: installed"

# ---- Each user's job reaches that user alone ----
make_three_pages "$work/three.pdf"
chmod 0644 "$work/three.pdf"
declare -A jobs
for user in "$desk" "$other"; do
    jobs[$user]="$(submit_as "$user" -d Orbel-Quirevo -t "Brief von $user" "$work/three.pdf")"
done
for user in "$desk" "$other"; do
    wait_for job_completed "${jobs[$user]}" Orbel-Quirevo ||
        fail "${jobs[$user]} did not complete: $(lpstat -l -p Orbel-Quirevo)"
done
[ -z "$(find "$folder" -maxdepth 1 -type f)" ] || fail "documents outside the users' folders: $(ls -la "$folder")"
for user in "$desk" "$other"; do
    stranger="$other"
    [ "$user" = "$desk" ] || stranger="$desk"
    own="$folder/$user"
    [ "$(stat -c %U:%a "$own")" = "$user:700" ] || fail "$user's folder: $(stat -c %U:%a "$own")"
    pdf="$(find "$own" -name '*.pdf')"
    [ -f "$pdf" ] && [ -f "$pdf.options" ] || fail "not one document with options in $own: $(ls -A "$own")"
    [ "$(stat -c %U:%a "$pdf" "$pdf.options" | sort -u)" = "$user:600" ] ||
        fail "$user's job: $(stat -c '%n %U:%a' "$pdf" "$pdf.options")"
    grep -qF "\"filename\":\"Brief von $user\"" "$pdf.options" || fail "$own holds another job: $(cat "$pdf.options")"
    runuser -u "$user" -- sh -c 'head -c 5 "$1" | grep -q "%PDF-" && cat "$1.options" >/dev/null' sh "$pdf" ||
        fail "$user cannot read their own job"
    ! runuser -u "$stranger" -- ls "$own" >/dev/null 2>&1 || fail "$stranger looks into $own"
    ! runuser -u "$stranger" -- cat "$pdf" >/dev/null 2>&1 || fail "$stranger reads $user's job"
done
runuser -u "$desk" -- sh -c 'rm "$1"/*' sh "$folder/$desk" || fail "$desk cannot delete the job after its upload"
# The queue takes a job only from the user it names.
status=0
out="$(runuser -u "$other" -- lp -U "$desk" -d Orbel-Quirevo -t "Untergeschoben" "$work/three.pdf" </dev/null 2>&1)" ||
    status=$?
[ "$status" -ne 0 ] || fail "$other printed in $desk's name: $out"
echo "ok: jobs of $desk and $other went to each alone; printing in another's name refused ($out)"

# ---- Running it again repairs ----
chmod 0700 "$folder"
chmod 0750 "$folder/$desk"
out="$(install_printer --user "$desk" --folder "$folder")" || fail "the second run failed: $out"
grep -q "is up to date" <<<"$out" || fail "the backend was installed again: $out"
grep -q "updated the printer" <<<"$out" || fail "second run: $out"
[ "$(stat -c %a "$folder")" = 755 ] || fail "the folder's mode was not repaired: $(stat -c %a "$folder")"
[ "$(stat -c %a "$folder/$desk")" = 700 ] || fail "$desk's folder was not repaired: $(stat -c %a "$folder/$desk")"
echo "ok: a second run repairs"

# ---- Unsafe folders and callers are refused, and what they name stays as it was ----
refused() {
    local expected="$1" message="$2" status=0
    shift 2
    out="$("$@" 2>&1)" || status=$?
    [ "$status" -eq "$expected" ] || fail "$* ended with $status, not $expected: $out"
    grep -qF "$message" <<<"$out" || fail "$*: $out"
}
refused 2 "absolute path" install_printer --folder "$folder/../escaped"
refused 2 "absolute path" install_printer --folder "relative/spool"
refused 2 "absolute path" install_printer --folder "$folder dir"
refused 1 "run it as root" runuser -u "$desk" -- "$tree/scripts/install-printer" --folder "$folder"
refused 2 "no user --help" install_printer --user --help --folder "$folder"
# Root's and empty, like /usr/local/sbin often is; a link to it; a parent an ordinary user owns.
mkdir -m 0755 /var/spool/empty /var/spool/users
ln -s /var/spool/empty /var/spool/link
chown "$desk" /var/spool/users
while IFS='|' read -r given message; do
    refused 1 "$message" install_printer --user "$desk" --folder "$given"
done <<'EOF'
/var/spool/link|is a symbolic link
/var/spool/link/spool|is a symbolic link
/var/spool/empty|is not the printer's
/etc|is not the printer's
/var/spool/users/spool|may be changed by others than root
EOF
# Swapped for a link after the first look, while the packages are checked.
echo /var/spool/swapped >"$work/swap-on-setup"
refused 1 "is a symbolic link" install_printer --user "$desk" --folder /var/spool/swapped
rm "$work/swap-on-setup"
[ "$(stat -c %U:%G:%a /var/spool/empty)" = root:root:755 ] && [ -z "$(ls -A /var/spool/empty)" ] ||
    fail "the empty folder was taken: $(stat -c %U:%G:%a /var/spool/empty) $(ls -A /var/spool/empty)"
[ "$(stat -c %U:%a /var/spool/users)" = "$desk:755" ] && [ -z "$(ls -A /var/spool/users)" ] ||
    fail "the user's folder was changed: $(ls -la /var/spool/users)"
[ "$(stat -c %U:%G:%a /etc)" = root:root:755 ] || fail "/etc was handed over: $(stat -c %U:%G:%a /etc)"
echo "ok: unsafe folders and callers refused"

# ---- Removing keeps documents not yet uploaded, then removes everything ----
# No --folder: the queue's device address names the folder.
out="$(install_printer --remove)" || fail "--remove failed: $out"
! lpstat -p Orbel-Quirevo >/dev/null 2>&1 || fail "the queue is still there"
[ ! -e /usr/lib/cups/backend/quirevo-spool ] || fail "the backend is still there"
[ -n "$(find "$folder/$other" -name '*.pdf')" ] || fail "a document not yet uploaded was removed"
[ ! -e "$folder/$desk" ] || fail "the empty folder of $desk is still there"
grep -q "kept the spool folder" <<<"$out" || fail "--remove with a document left: $out"
getent group orbelprint >/dev/null || fail "the group went while its folder holds documents"
runuser -u "$other" -- sh -c 'rm "$1"/*' sh "$folder/$other"
# The queue is gone now: the folder is named.
out="$(install_printer --remove --folder "$folder")" || fail "the second --remove failed: $out"
[ ! -e "$folder" ] || fail "the empty folder is still there: $(ls -la "$folder")"
! getent group orbelprint >/dev/null || fail "the group is still there"
echo "ok: removed"
echo "PASS"
