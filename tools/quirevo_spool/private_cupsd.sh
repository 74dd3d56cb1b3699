# Sourced by the printing tests: a cupsd of their own (configuration, spool, cache, logs and
# socket under a work folder), so that nothing system-wide changes, and what they share around it.
# Exit status 77 of a test: skipped (the reason is printed).

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Polls for a condition that the scheduler brings about on its own time; 60 s at most.
wait_for() {
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
require_cups() {
    local tool
    for tool in cupsd lpadmin lp lpstat lpmove cancel cupsenable pdfinfo pdffonts gs "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup installs it)"
    done
    [ -d /usr/lib/cups/filter ] || skip "CUPS's filters are missing (cups-filters)"
}

private_cupsd_pid=""
# start_private_cupsd WORK SERVERBIN: the scheduler takes filters and backends from SERVERBIN and
# runs them as lp when started by root. Sets CUPS_SERVER for the CUPS commands that follow.
start_private_cupsd() {
    local work="$1" serverbin="$2" name
    mkdir -p "$work"/{conf/ppd,requests,cache,state,tmp,log}
    chmod 1777 "$work/tmp"
    cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/requests
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin $serverbin
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
SystemGroup $(id -gn)
FileDevice No
Printcap $work/state/printcap
ServerKeychain $work/ssl
EOF
    if [ "$(id -u)" -eq 0 ]; then
        printf 'User lp\nGroup lp\n' >>"$work/conf/cups-files.conf"
    fi
    # The policies "default" and "authenticated" as CUPS ships them (Debian's cupsd.conf of
    # cups-daemon 2.4), so that the tests see what a real machine allows: a job is taken from the
    # user it names only on "authenticated", where a local user proves who they are through the
    # socket's peer credentials without a password, and only a job's owner or an administrator
    # may move, hold or cancel it.
    cat >"$work/conf/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType Basic
JobRetryInterval 1
DirtyCleanInterval 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  # Job/subscription privacy...
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default

  # Job-related operations must be done by the owner or an administrator...
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>

  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>

  <Limit CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>

  # All administration operations require an administrator to authenticate...
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>

  # All printer operations require a printer operator to authenticate...
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>

  # Only the owner or an administrator can cancel or authenticate a job...
  <Limit Cancel-Job CUPS-Authenticate-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>

  <Limit All>
    Order deny,allow
  </Limit>
</Policy>

# Set the authenticated printer/job policies...
<Policy authenticated>
  # Job/subscription privacy...
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default

  # Job-related operations must be done by the owner or an administrator...
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    AuthType Default
    Order deny,allow
  </Limit>

  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>

  # All administration operations require an administrator to authenticate...
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>

  # All printer operations require a printer operator to authenticate...
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>

  # Only the owner or an administrator can cancel or authenticate a job...
  <Limit Cancel-Job CUPS-Authenticate-Job>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>

  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    # The scheduler clears its children's environment; a sanitized backend needs its settings.
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [ -z "${!name:-}" ] || echo "SetEnv $name ${!name}" >>"$work/conf/cupsd.conf"
    done
    export CUPS_SERVER="$work/cups.sock"
    cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
    private_cupsd_pid=$!
    wait_for scheduler_runs || {
        cat "$work/log/cupsd.out"
        fail "the private cupsd did not start"
    }
}
# For the exit trap: stops the scheduler and, after a failure, keeps its logs in RESULTS.
stop_private_cupsd() {
    local work="$1" results="$2" status="$3"
    [ -n "$private_cupsd_pid" ] && kill "$private_cupsd_pid" 2>/dev/null && wait "$private_cupsd_pid" 2>/dev/null
    private_cupsd_pid=""
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -d "$work/log" ]; then
        mkdir -p "$results"
        cp -r "$work/log" "$results/" 2>/dev/null || true
        echo "--- end of the scheduler's log (all of it in $results/log) ---"
        tail -n 40 "$work/log/error_log" 2>/dev/null || true
    fi
    return 0
}

scheduler_runs() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
# Submits a job, prints its id.
submit() {
    local out
    out="$(lp "$@")" || fail "lp $* failed"
    sed -n 's/^request id is \([^ ]*\) .*/\1/p' <<<"$out"
}
# Submits a job as USER, who proves who they are through the socket; prints its id.
submit_as() {
    local user="$1" out
    shift
    out="$(runuser -u "$user" -- lp "$@" </dev/null 2>&1)" || fail "lp $* as $user failed: $out"
    sed -n 's/^request id is \([^ ]*\) .*/\1/p' <<<"$out"
}
job_completed() { lpstat -W completed -o "$2" | grep -q "^$1 "; }
# A three-page A4 PDF.
make_three_pages() {
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=a4 -o "$1" \
        -c "/Helvetica findfont 24 scalefont setfont 1 1 3 { 72 700 moveto (Seite ) show 3 string cvs show showpage } for"
    [ "$(pdfinfo "$1" | awk '/^Pages:/ {print $2}')" = 3 ] || fail "the test document has not three pages"
}
