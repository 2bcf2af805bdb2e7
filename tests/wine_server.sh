#!/usr/bin/env bash
# Starts and stops wine for a test run of the Windows build.
#
# Usage: wine_server.sh prepare|start|stop WINE_DIR
#
# prepare makes (or updates) the wine prefix of the user who runs the tests
# in WINE_DIR/prefix-UID; run as root, it does the same for the user nobody,
# whose runs show what root's cannot (wine running as root writes read-only
# files); that prefix's path is written to WINE_DIR/other-user-prefix. The
# build prepares them, to list the unit tests under wine. start does what
# prepare does and keeps one wine server running for each prefix, so that
# each program the tests start under wine comes up warm (a cold start takes
# most of a second, and keys sent at a fixed moment would miss the
# one-second wait). stop ends the servers.
set -euo pipefail

action=$1
dir=$2
# wine's servers and prefixes run in the tests' time zone, which the caller
# gives: CTest's environment of the tests, or the build's for prepare
# (tests/e2e.cmake owns it).
: "${TZ:?wine_server.sh: no TZ: run it as the tests are (tests/e2e.cmake)}"
other_uid=65534
mkdir -p "$dir"

as_other() {
    setpriv --reuid=$other_uid --regid=$other_uid --clear-groups "$@"
}

# start_wine PREFIX start|prepare: makes or updates the prefix, with a server
# kept running for it on start. A server that the build's last listing left
# behind, about to end, is ended first: the one kept must be the persistent
# one. What wine says goes to PREFIX/.wine_server.log, not to the test's (or
# the build's) output pipe, which a server left holding it would keep CTest
# (or the build) waiting on; a wineboot that fails is shown its log and run
# once more, as a new prefix now and then fails to come up on a loaded
# machine.
start_wine() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    mkdir -p "$WINEPREFIX"
    local log=$WINEPREFIX/.wine_server.log
    : >"$log"
    if [ "$2" = start ]; then
        wineserver -k </dev/null >>"$log" 2>&1 || true
        wineserver -w </dev/null >>"$log" 2>&1
        wineserver -p </dev/null >>"$log" 2>&1
    fi
    if ! wineboot -i </dev/null >>"$log" 2>&1; then
        echo "wine_server.sh: wineboot failed in $WINEPREFIX, once more; it said:" >&2
        sed 's/^/    /' "$log" >&2
        wineboot -i </dev/null >>"$log" 2>&1
    fi
}

case $action in
prepare | start)
    start_wine "$dir/prefix-$(id -u)" "$action" &
    own=$!
    if [ "$(id -u)" -eq 0 ]; then
        # The prefix prepared before, if it is still there.
        other=$(cat "$dir/other-user-prefix" 2>/dev/null || true)
        if [ -z "$other" ] || ! as_other test -w "$other"; then
            other=$dir/prefix-$other_uid
            mkdir -p "$other"
            chown $other_uid:$other_uid "$other"
            # A build folder that the other user cannot reach (a private
            # checkout) gets that prefix in a folder of its own under TMPDIR,
            # which stop removes: start makes it, so that a build leaves
            # nothing behind there.
            if ! as_other test -w "$other"; then
                rmdir "$other"
                other=
                if [ "$action" = start ]; then
                    other=$(mktemp -d)/prefix
                    mkdir "$other"
                    chown $other_uid:$other_uid "$other" "${other%/prefix}"
                fi
            fi
            if [ -n "$other" ]; then
                echo "$other" >"$dir/other-user-prefix"
            fi
        fi
        if [ -n "$other" ]; then
            as_other bash -c "$(declare -f start_wine); start_wine '$other' '$action'" &
            wait $!
        fi
    fi
    wait $own
    ;;
stop)
    WINEPREFIX=$dir/prefix-$(id -u) wineserver -k 2>/dev/null || true
    if [ -f "$dir/other-user-prefix" ]; then
        other=$(cat "$dir/other-user-prefix")
        as_other env WINEPREFIX="$other" wineserver -k 2>/dev/null || true
        case $other in
        "$dir"/*) ;;
        *) rm -rf "${other%/prefix}" ;;
        esac
        rm -f "$dir/other-user-prefix"
    fi
    ;;
*)
    echo "usage: $0 prepare|start|stop WINE_DIR" >&2
    exit 2
    ;;
esac
