#!/usr/bin/env bash
# What an operator gets: `cmake --install` into an empty prefix, the Debian
# package built by CPack and unpacked with dpkg-deb, the manual page, the
# example systemd units, and the packaged program's run without a terminal.
#
# Usage: packaging_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

build=$1
source=$2
version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Every file below `root`, directories left out, one per line, sorted.
file_list() {
    (cd "$1" && find . -mindepth 1 ! -type d | sed 's|^\./||' | LC_ALL=C sort)
}

expect_files() {
    local root=$1 prefix=$2 expected
    expected=$(printf "$prefix%s\n" \
        bin/quipz \
        bin/quipz-check \
        bin/quipz-view \
        share/doc/quipz/examples/QUIPZ.TXT \
        share/doc/quipz/examples/quipz.crontab \
        share/doc/quipz/examples/quipz.service \
        share/doc/quipz/examples/quipz.timer \
        share/man/man1/quipz.1.gz \
        share/man/man1/quipz-check.1.gz \
        share/man/man1/quipz-view.1.gz | LC_ALL=C sort)
    local actual
    actual=$(file_list "$root")
    if [ "$actual" != "$expected" ]; then
        fail "files under $root differ from the expected list"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
}

# Checks the installed files' contents; `bindir` is where the program lands
# on the target system, as the service and the crontab line must name it.
expect_contents() {
    local root=$1 bindir=$2 examples=$1/$3/share/doc/quipz/examples
    [ -x "$root/$3/bin/quipz" ] || fail "$3/bin/quipz is not executable"
    cmp -s "$source/samples/QUIPZ.TXT" "$examples/QUIPZ.TXT" ||
        fail "the example QUIPZ.TXT is not the sample quip file"
    local page
    for page in quipz quipz-check quipz-view; do
        cmp -s "$source/docs/$page.1" <(gzip -dc "$root/$3/share/man/man1/$page.1.gz") ||
            fail "the installed manual page is not docs/$page.1"
    done
    [ -x "$root/$3/bin/quipz-check" ] || fail "$3/bin/quipz-check is not executable"
    [ -x "$root/$3/bin/quipz-view" ] || fail "$3/bin/quipz-view is not executable"
    cmp -s "$source/packaging/quipz.timer" "$examples/quipz.timer" ||
        fail "quipz.timer differs from packaging/quipz.timer"
    grep -qx "ExecStart=$bindir/quipz" "$examples/quipz.service" ||
        fail "quipz.service does not start $bindir/quipz"
    grep -qx "Type=oneshot" "$examples/quipz.service" || fail "quipz.service is not Type=oneshot"
    grep -q '^WorkingDirectory=/' "$examples/quipz.service" || fail "quipz.service has no WorkingDirectory="
    grep -q '^User=' "$examples/quipz.service" || fail "quipz.service has no User="
    grep -qx "OnCalendar=daily" "$examples/quipz.timer" || fail "quipz.timer is not daily"
    grep -qx "Persistent=true" "$examples/quipz.timer" || fail "quipz.timer is not persistent"
    local cron
    cron=$(grep -v '^#' "$examples/quipz.crontab")
    [ "$cron" = "0 0 * * *  cd /srv/bbs/display && $bindir/quipz" ] ||
        fail "unexpected crontab line: $cron"
    grep -q '@' "$examples/quipz.service" "$examples/quipz.crontab" &&
        fail "a placeholder was left unfilled"
    return 0
}

echo "== cmake --install into an empty prefix"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_files "$prefix" ""
expect_contents "$prefix" "$prefix/bin" .

echo "== the Debian package"
arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
deb=$scratch/package/quipz_${version}_${arch}.deb
debs=("$scratch"/package/*.deb)
if [ ! -f "$deb" ] || [ ${#debs[@]} -ne 1 ]; then
    fail "CPack made ${debs[*]##*/}, not quipz_${version}_${arch}.deb"
    exit 1
fi
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
expect_files "$unpacked" "usr/"
expect_contents "$unpacked" /usr/bin usr

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quipz ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = comm ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# dpkg-shlibdeps found the C library the program links against.
[[ "$(field Depends)" =~ (^|, )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: $(field Depends)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "Quip-of-the-day bulletin maker for BBS operators" ] ||
    fail "Description synopsis: $(head -n 1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "the Description has no long text"

echo "== the packaged program, run without a terminal"
run=$scratch/run
mkdir "$run"
cp "$unpacked/usr/share/doc/quipz/examples/QUIPZ.TXT" "$run/"
status=0
(cd "$run" && setsid -w "$unpacked/usr/bin/quipz" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") ||
    status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz ended with status $status"
[ ! -s "$scratch/stdout" ] || fail "the run wrote to standard output: $(cat "$scratch/stdout")"
[ ! -s "$scratch/stderr" ] || fail "the run wrote to standard error: $(cat "$scratch/stderr")"
cmp -s "$source/samples/QUIPZ.TXT" "$run/QUIPZ.TXT" || fail "the run changed the quip file"
python3 - "$run/QUIPZ.BBS" "$run/QUIPZ.TXT" <<'EOF' || fail "the packaged quipz wrote no conforming bulletin"
import sys
bulletin = open(sys.argv[1], "rb").read()
quips = open(sys.argv[2], "rb").read().split(b"\r\n")
ok = True
def check(condition, what):
    global ok
    if not condition:
        print("bulletin:", what, file=sys.stderr)
        ok = False
check(bulletin.endswith(b"\r\n"), "does not end with CR LF")
lines = bulletin.split(b"\r\n")[:-1]
check(len(lines) == 23, f"{len(lines)} lines, not 23")
check(bulletin.count(b"\r") == 23 and bulletin.count(b"\n") == 23, "stray CR or LF")
if len(lines) == 23:
    check(lines[0] == b"@CLS@@07@ ", "line 1")
    check(lines[1] == b"", "line 2")
    check(lines[22] == b" @PAUSE@@07@", "line 23")
    setup_line, punch_line = lines[17], lines[18]
    tail = b" " * 50
    check(setup_line.startswith(b" @0B@" + b" " * 9) and setup_line.endswith(tail), "line 18")
    check(punch_line.startswith(b" @09@" + b" " * 9) and punch_line.endswith(tail), "line 19")
    setup, punch = setup_line[14:-50], punch_line[14:-50]
    pairs = {(quips[i], quips[i + 1]) for i in range(0, 99, 2)}
    check((setup, punch) in pairs, f"{setup!r} / {punch!r} is no pair of the quip file")
    check(len(bulletin) == 1365 + len(setup) + len(punch), f"size {len(bulletin)}")
sys.exit(0 if ok else 1)
EOF

echo "== the packaged companions on the run's files"
status=0
(cd "$run" && "$unpacked/usr/bin/quipz-check" >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz-check ended with status $status on the example"
[ ! -s "$scratch/stdout" ] && [ ! -s "$scratch/stderr" ] ||
    fail "the packaged quipz-check found something in the example: $(cat "$scratch/stdout" "$scratch/stderr")"
status=0
(cd "$run" && "$unpacked/usr/bin/quipz-view" --ansi >"$scratch/ansi" 2>"$scratch/stderr") || status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz-view --ansi ended with status $status"
grep -q $'^\e\\[2J' "$scratch/ansi" && ! grep -q '@PAUSE@' "$scratch/ansi" ||
    fail "the packaged quipz-view --ansi wrote no ANSI art of the bulletin"

echo "== the manual pages"
for page in "$prefix"/share/man/man1/*.1.gz "$unpacked"/usr/share/man/man1/*.1.gz; do
    lint=$(mandoc -Tlint "$page" 2>&1) || fail "mandoc -Tlint failed on $page"
    [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
done
if command -v groff >/dev/null; then
    for page in "$prefix"/share/man/man1/*.1.gz; do
        warnings=$(gzip -dc "$page" | groff -ww -z -man 2>&1) || fail "groff failed on $page"
        [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
    done
fi

echo "== the systemd units"
if command -v systemd-analyze >/dev/null; then
    # verify wants ExecStart= to exist and man:quipz(1) to resolve: the
    # installed copies name the installed program; the packaged ones name
    # /usr/bin/quipz, so copies of them are pointed at the unpacked program.
    # An unknown key is only a warning to verify, so any output fails too.
    verify() {
        local man=$1 output
        shift
        output=$(MANPATH=$man systemd-analyze verify "$@" 2>&1) || fail "systemd-analyze verify: $output"
        [ -z "$output" ] || fail "systemd-analyze verify: $output"
    }
    examples=$prefix/share/doc/quipz/examples
    verify "$prefix/share/man" "$examples/quipz.service" "$examples/quipz.timer"
    units=$scratch/units
    mkdir "$units"
    sed "s|^ExecStart=/usr/bin/quipz\$|ExecStart=$unpacked/usr/bin/quipz|" \
        "$unpacked/usr/share/doc/quipz/examples/quipz.service" >"$units/quipz.service"
    cp "$unpacked/usr/share/doc/quipz/examples/quipz.timer" "$units/"
    verify "$unpacked/usr/share/man" "$units/quipz.service" "$units/quipz.timer"
else
    echo "SKIP: systemd-analyze is not installed; the unit files were not verified"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all packaging checks passed"
