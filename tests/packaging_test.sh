#!/usr/bin/env bash
# What an operator gets: `cmake --install` into an empty prefix, the Debian
# package built by CPack and unpacked with dpkg-deb, its metadata, lintian's
# verdict and (in a native build) a second build's bytes, the program's
# hardening, the manual page, the example systemd units and their sandbox,
# and the packaged program's run without a terminal.
# A cross build's programs run under the target's emulator, given as the
# words after VERSION.
#
# The checks are four parts, each a test of its own so that they run side
# by side: PART "package" installs and makes the package, in
# BUILD_DIR/tests/packaged, for the other three, which look at it: "lintian",
# "second-build" (the same bytes from a second build), and "checks" (all
# the rest).
#
# Usage: packaging_test.sh PART BUILD_DIR SOURCE_DIR VERSION [EMULATOR...]
set -euo pipefail

part=$1
build=$2
source=$3
version=$4
shift 4
emulator=("$@")
case $part in
package | lintian | second-build | checks) ;;
*)
    echo "packaging_test.sh: no part $part" >&2
    exit 2
    ;;
esac

# Every file the package carries, below its prefix; what is added to the
# package is added here.
installed_files=(
    bin/quipz
    bin/quipz-check
    bin/quipz-import
    bin/quipz-view
    share/doc/quipz/NEWS.md.gz
    share/doc/quipz/README.md.gz
    share/doc/quipz/changelog.gz
    share/doc/quipz/copyright
    share/doc/quipz/examples/QUIPZ.TXT
    share/doc/quipz/examples/quipz.crontab
    share/doc/quipz/examples/quipz.service
    share/doc/quipz/examples/quipz.timer
    share/doc/quipz/examples/quipz@.service
    share/doc/quipz/examples/quipz@.timer
    share/man/man1/quipz.1.gz
    share/man/man1/quipz-check.1.gz
    share/man/man1/quipz-import.1.gz
    share/man/man1/quipz-view.1.gz
)
# The programs, the manual pages and the examples' systemd units among them.
programs=() manual_pages=() unit_files=()
for file in "${installed_files[@]}"; do
    case $file in
    bin/*) programs+=("$file") ;;
    share/man/man1/*.1.gz) manual_pages+=("$(basename "$file" .1.gz)") ;;
    */examples/*.service | */examples/*.timer) unit_files+=("${file##*/}") ;;
    esac
done

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
sanitized=no
[ "$(cache QUIPZ_SANITIZE)" = ON ] && sanitized=yes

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
    expected=$(printf "$prefix%s\n" "${installed_files[@]}" | LC_ALL=C sort)
    local actual
    actual=$(file_list "$root")
    if [ "$actual" != "$expected" ]; then
        fail "files under $root differ from the expected list"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
}

# The settings of a unit file's [Service] section that make its sandbox: all
# but what names the program, its account and its folder.
sandbox_of() {
    sed -n '/^\[Service\]/,/^\[/p' "$1" | grep -v -E '^(#|$|\[|Type=|User=|WorkingDirectory=|ExecStart=|ReadWritePaths=)'
}

# The licence's paragraphs as the copyright file holds them: without the
# title and the copyright line, each line indented, blank lines as " .".
licence_in_copyright() {
    sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /'
}

# `text` as roff shows it: a backslash as \e, a hyphen as \-.
roff_text() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' <<<"$1"
}

# The manual page PAGE as an install in BINDIR, with its documentation in
# DOCDIR, has it: the package's paths written in it, replaced by these.
page_for_install() {
    python3 - "$@" "$(roff_text "$2")" "$(roff_text "$3")" <<'PY'
import sys
page, bindir, docdir = open(sys.argv[1]).read(), sys.argv[4], sys.argv[5]
sys.stdout.write(page.replace("/usr/share/doc/quipz", docdir).replace("/usr/bin/", bindir + "/"))
PY
}

# A section of the README, from its heading to the next of its level.
readme_section() {
    awk -v heading="## $1" '$0 == heading { on = 1; print; next } on && /^## / { exit } on' \
        "$source/README.md"
}

# Checks the installed files' contents; `bindir` is where the program lands
# on the target system, as the services, the crontab line and the manual
# pages must name it, and its documentation folder beside it.
expect_contents() {
    local root=$1 bindir=$2 docs=$1/$3/share/doc/quipz
    local examples=$docs/examples installed_docs=${2%/bin}/share/doc/quipz
    cmp -s "$source/samples/QUIPZ.TXT" "$examples/QUIPZ.TXT" ||
        fail "the example QUIPZ.TXT is not the sample quip file"
    # The manual pages name the paths of this install, as roff text.
    local page program
    for page in "${manual_pages[@]}"; do
        local installed=$root/$3/share/man/man1/$page.1.gz
        cmp -s <(page_for_install "$source/docs/$page.1" "$bindir" "$installed_docs") \
            <(gzip -dc "$installed") ||
            fail "the installed manual page is not docs/$page.1 with the paths of the install"
        if [ "$bindir" != /usr/bin ]; then
            gzip -dc "$installed" | grep -n -e /usr/bin/ -e /usr/share/doc/quipz >&2 &&
                fail "$page.1 names the package's paths in an install under ${bindir%/bin}"
        fi
    done
    gzip -dc "$root/$3/share/man/man1/quipz.1.gz" |
        grep -qF "$(roff_text "$installed_docs")/examples" ||
        fail "quipz.1 does not name the examples' folder $installed_docs/examples"
    # The operator's part of the README and the news, as a Debian package
    # has them.
    cmp -s "$source/NEWS.md" <(gzip -dc "$docs/NEWS.md.gz") || fail "NEWS.md.gz is not NEWS.md"
    cmp -s <(sed '/^## /,$d' "$source/README.md"; readme_section "Using quipz"
        readme_section "Operator's guide") <(gzip -dc "$docs/README.md.gz") ||
        fail "README.md.gz is not the README's introduction, 'Using quipz' and 'Operator's guide'"
    gzip -dc "$docs/README.md.gz" | grep -n -e '^## For developers' -e '^## Run the tests' >&2 &&
        fail "README.md.gz holds the developers' part"
    for program in "${programs[@]}"; do
        [ -x "$root/$3/$program" ] || fail "$3/$program is not executable"
    done

    # The licence, in Debian's machine-readable form, and the changelog,
    # whose newest entry is this version.
    cmp -s "$source/packaging/copyright" "$docs/copyright" ||
        fail "the copyright file is not packaging/copyright"
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$docs/copyright" || fail "the copyright file is not in the machine-readable format"
    grep -qx 'Copyright: [0-9-]* The quipz authors' "$docs/copyright" ||
        fail "the copyright file does not name The quipz authors"
    awk 'text; /^License: Expat$/ && ++seen == 2 { text = 1 }' "$docs/copyright" |
        cmp -s - <(licence_in_copyright) || fail "the copyright file's licence is not LICENSE"
    cmp -s "$source/packaging/changelog" <(gzip -dc "$docs/changelog.gz") ||
        fail "changelog.gz is not packaging/changelog"
    local newest changes
    newest=$(gzip -dc "$docs/changelog.gz" | dpkg-parsechangelog -l - -S Version)
    [ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, not $version"
    changes=$(gzip -dc "$docs/changelog.gz" | dpkg-parsechangelog -l - -S Changes | tr -s ' \n' '  ')
    for program in "${programs[@]}"; do
        grep -qw -- "${program#bin/}" <<<"$changes" ||
            fail "the changelog's entry does not name ${program#bin/}"
    done

    # The units and the crontab line. The template's timer is a text of its
    # own: the same schedule, its instance in its description and in its
    # enabling line.
    local timer
    for timer in quipz.timer quipz@.timer; do
        cmp -s "$source/packaging/$timer" "$examples/$timer" ||
            fail "$timer differs from packaging/$timer"
        grep -qx "OnCalendar=daily" "$examples/$timer" || fail "$timer is not daily"
        grep -qx "Persistent=true" "$examples/$timer" || fail "$timer is not persistent"
        grep -q '^RandomizedDelaySec=[1-9]' "$examples/$timer" ||
            fail "$timer starts the run at the same moment every day"
        grep -qx "AccuracySec=1s" "$examples/$timer" || fail "$timer has no AccuracySec=1s"
    done
    diff <(sed -n '/^\[Timer\]/,$p' "$examples/quipz.timer") \
        <(sed -n '/^\[Timer\]/,$p' "$examples/quipz@.timer") >&2 ||
        fail "quipz.timer and quipz@.timer run on different schedules"
    grep -q '^Description=.*%I' "$examples/quipz@.timer" ||
        fail "quipz@.timer's description names no instance"
    grep -q '^Description=.*%' "$examples/quipz.timer" && fail "quipz.timer's description names an instance"
    grep -qF '# systemctl enable --now "quipz@$(systemd-escape --path /srv/bbs/display).timer"' \
        "$examples/quipz@.timer" || fail "quipz@.timer does not say how to enable an instance"
    grep -qx '# systemctl enable --now quipz.timer' "$examples/quipz.timer" ||
        fail "quipz.timer does not say how to enable it"
    grep -n 'quipz\.service\|quipz\.timer' "$examples/quipz@.timer" >&2 &&
        fail "quipz@.timer speaks of the units of one board"
    local service
    for service in quipz.service quipz@.service; do
        grep -qx "ExecStart=$bindir/quipz" "$examples/$service" ||
            fail "$service does not start $bindir/quipz"
        grep -qx "Type=oneshot" "$examples/$service" || fail "$service is not Type=oneshot"
        grep -q '^User=' "$examples/$service" || fail "$service has no User="
        # systemd sets no start timeout for Type=oneshot: a hung run would
        # keep the unit activating, and the timer would start no run again.
        # The bound must leave room for the programs' own minute on a FIFO.
        grep -qx 'TimeoutStartSec=5min' "$examples/$service" ||
            fail "$service does not bound a run with TimeoutStartSec=5min"
        # The run reads fs.protected_hardlinks; ProcSubset=pid hides it.
        grep -qx 'ProcSubset=all' "$examples/$service" && grep -qx 'ProtectKernelTunables=yes' "$examples/$service" ||
            fail "$service does not let the run read /proc/sys read-only"
        local folder writable
        folder=$(sed -n 's/^WorkingDirectory=//p' "$examples/$service")
        writable=$(sed -n 's/^ReadWritePaths=//p' "$examples/$service")
        [ -n "$folder" ] && [ "$writable" = "$folder" ] ||
            fail "$service: ReadWritePaths=$writable is not its WorkingDirectory=$folder"
    done
    grep -qx 'WorkingDirectory=/srv/bbs/display' "$examples/quipz.service" ||
        fail "quipz.service does not work in the example folder"
    grep -qx 'WorkingDirectory=%f' "$examples/quipz@.service" ||
        fail "quipz@.service does not work in the folder its instance names"
    diff <(sandbox_of "$examples/quipz.service") <(sandbox_of "$examples/quipz@.service") >&2 ||
        fail "quipz.service and quipz@.service have different sandboxes"
    local cron
    cron=$(grep -v '^#' "$examples/quipz.crontab")
    [ "$cron" = "0 0 * * *  sleep \$(shuf -i 0-3599 -n 1) && cd /srv/bbs/display && timeout -v 5m $bindir/quipz" ] ||
        fail "unexpected crontab line: $cron"
    # The collection case and the guard, as commented lines of each example:
    # the import before the run, and the check without -q.
    for service in quipz.service quipz@.service; do
        grep -qxF "#ExecStartPre=/bin/sh -c '$bindir/quipz-import /srv/bbs/quips/quips.txt; [ \$\$? -lt 2 ]'" \
            "$examples/$service" ||
            fail "$service shows no import before the run"
        grep -qx "#ExecStartPre=$bindir/quipz-check" "$examples/$service" ||
            fail "$service shows no check before the run"
    done
    local daily="#0 0 * * *  sleep \$(shuf -i 0-3599 -n 1) && cd /srv/bbs/display && "
    local bounded="timeout -v 5m $bindir"
    grep -qxF "${daily}{ $bounded/quipz-import /srv/bbs/quips/quips.txt; [ \$? -lt 2 ]; } && $bounded/quipz" \
        "$examples/quipz.crontab" || fail "quipz.crontab shows no import before the run"
    grep -qxF "${daily}$bounded/quipz-check && $bounded/quipz" "$examples/quipz.crontab" ||
        fail "quipz.crontab shows no check before the run"
    # The export for a board that takes ANSI, as commented lines of each
    # example: after the run, from the bulletin the run wrote.
    local export_line="$bindir/quipz-view --to ansi -o QUIPZ.ANS QUIPZ.BBS"
    for service in quipz.service quipz@.service; do
        grep -qxF "#ExecStartPost=$export_line" "$examples/$service" ||
            fail "$service shows no export after the run"
    done
    grep -qxF "#0 0 * * *  sleep \$(shuf -i 0-3599 -n 1) && cd /srv/bbs/display && $bounded/quipz && timeout -v 5m $export_line" \
        "$examples/quipz.crontab" || fail "quipz.crontab shows no export after the run"
    # The web page for the board's site, likewise, into the site's folder.
    local page_line="$bindir/quipz-view --to html -o /srv/bbs/www/quip.html QUIPZ.BBS"
    for service in quipz.service quipz@.service; do
        grep -qxF "#ExecStartPost=$page_line" "$examples/$service" ||
            fail "$service shows no web page after the run"
    done
    grep -qxF "#0 0 * * *  sleep \$(shuf -i 0-3599 -n 1) && cd /srv/bbs/display && $bounded/quipz && timeout -v 5m $page_line" \
        "$examples/quipz.crontab" || fail "quipz.crontab shows no web page after the run"
    grep -q '@QUIPZ' "$examples/quipz.service" "$examples/quipz@.service" "$examples/quipz.crontab" &&
        fail "a placeholder was left unfilled"
    return 0
}

# What the part "package" makes, for the others.
made=$build/tests/packaged
prefix=$made/prefix

# finish: ends the part, with the checks' verdict.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all packaging checks passed"
    exit 0
}

if [ "$part" = package ]; then
    echo "== cmake --install into an empty prefix"
    rm -rf "$made"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    expect_files "$prefix" ""
    expect_contents "$prefix" "$prefix/bin" .
fi

# The Debian architecture that a program was built for, from its ELF header.
debian_architecture() {
    local description
    description=$(file -b "$1")
    case $description in
    "ELF 64-bit LSB "*", x86-64, "*) echo amd64 ;;
    "ELF 64-bit LSB "*", ARM aarch64, "*) echo arm64 ;;
    "ELF 32-bit LSB "*", ARM, EABI5 "*"interpreter /lib/ld-linux-armhf.so.3"*) echo armhf ;;
    *) echo "unknown: $description" ;;
    esac
}

# The package is for the machine the program was built for, which in a cross
# build is not this one.
arch=$(debian_architecture "$prefix/bin/quipz")
deb=$made/package/quipz_${version}_${arch}.deb
if [ "$part" = package ]; then
    echo "== the Debian package"
    cpack --config "$build/CPackConfig.cmake" -B "$made/package" >/dev/null
    debs=("$made"/package/*.deb)
    if [ ! -f "$deb" ] || [ ${#debs[@]} -ne 1 ]; then
        fail "CPack made ${debs[*]##*/}, not quipz_${version}_${arch}.deb"
    fi
    finish
elif [ ! -f "$deb" ]; then
    echo "FAIL: no package $deb: the test packaging_package makes it" >&2
    exit 1
fi

# A second build in a folder of its own, with the build's own settings: no
# path, time or order of this build may show in the package. Every time
# stamp in it is the last commit's. The sanitizers write the source paths
# into the program, and no package is made from such a build: there, only
# the time stamps are checked. The package is made by the same recipe for
# every target, so a cross build leaves the comparison to the native one and
# checks its own package's fields and time stamps.
if [ "$part" = second-build ]; then
    echo "== the same source gives the same package bytes"
    second=$scratch/second
    settings=(-G "$(cache CMAKE_GENERATOR)" -DQUIPZ_TESTS=OFF)
    for variable in CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS \
        QUIPZ_SANITIZE; do
        settings+=("-D$variable=$(cache "$variable")")
    done
    if [ "$sanitized" = yes ]; then
        echo "SKIP: a sanitizer build holds its paths; a second build was not compared"
    elif [ ${#emulator[@]} -ne 0 ]; then
        echo "SKIP: a cross build; the native build compares a second build's bytes"
    elif ! (cmake -S "$source" -B "$second/build" "${settings[@]}" &&
        cmake --build "$second/build" &&
        cpack --config "$second/build/CPackConfig.cmake" -B "$second/package") \
        >"$scratch/second.log" 2>&1; then
        fail "the second build failed"
        tail -n 40 "$scratch/second.log" >&2
    elif ! cmp -s "$deb" "$second/package/${deb##*/}"; then
        fail "a second build gave other package bytes"
        diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$second/package/${deb##*/}") >&2 || true
        diff <(dpkg-deb -I "$deb" md5sums) <(dpkg-deb -I "$second/package/${deb##*/}" md5sums) >&2 || true
    fi
    finish
fi

if [ "$part" = lintian ]; then
    echo "== lintian"
    if command -v lintian >/dev/null; then
        # Errors and warnings fail; informational notes are shown.
        status=0
        output=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || status=$?
        output=$(grep -v '^running with root privileges' <<<"$output" || true)
        [ -z "$output" ] || echo "$output"
        [ "$status" -eq 0 ] || fail "lintian found errors or warnings"
        # Its experimental checks too: no two files of the package the same.
        output=$(lintian -E --tags duplicate-files "$deb" 2>&1 |
            grep -v '^running with root privileges' || true)
        [ -z "$output" ] || fail "lintian -E: $output"
    else
        echo "SKIP: lintian is not installed; the package was not checked by it"
    fi
    finish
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
# dpkg-shlibdeps found the C library the program links against, and names
# the packages as the target knows them: not the build machine's cross
# packages, and with no architecture but the package's own, which needs no
# name.
[[ "$(field Depends)" =~ (^|, )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends: $(field Depends)"
[[ "$(field Depends)" != *-cross* ]] || fail "Depends names a cross package: $(field Depends)"
[[ "$(field Depends)" != *:* ]] || fail "Depends names an architecture: $(field Depends)"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "Quip-of-the-day bulletin maker for BBS operators" ] ||
    fail "Description synopsis: $(head -n 1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 4 ] || fail "the Description has no long text"
[ "$(field Suggests)" = dos2unix ] || fail "Suggests: $(field Suggests)"

echo "== the programs' hardening"
for program in "${programs[@]}"; do
    file=$unpacked/usr/$program
    readelf -d "$file" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' ||
        fail "$program binds its symbols lazily (no BIND_NOW)"
    readelf -lW "$file" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    if [ "$sanitized" = no ]; then
        grep -Eq ' __[a-z]+_chk' <<<"$symbols" || fail "$program has no checked C library call"
    fi
    if command -v hardening-check >/dev/null; then
        # The C library's start-up files on Debian 12 carry no control-flow
        # marks, so no program linked with them has them; and the sanitizers
        # take the place of the checked calls.
        options=(--nocfprotection)
        [ "$sanitized" = yes ] && options+=(--nofortify)
        output=$(hardening-check "${options[@]}" "$file" 2>&1) || fail "hardening-check: $output"
    else
        echo "SKIP: hardening-check (devscripts) is not installed"
    fi
done

echo "== the package's time stamps"
commit_time=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)}
if [ -n "$commit_time" ]; then
    stamps=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -t -v --full-time |
        awk '{ print $4 " " $5 }' | sort -u)
    expected=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
    [ "$stamps" = "$expected" ] ||
        fail "the package's time stamps are not the last commit's ($expected): $stamps"
fi

echo "== the packaged program, run without a terminal"
run=$scratch/run
mkdir "$run"
cp "$unpacked/usr/share/doc/quipz/examples/QUIPZ.TXT" "$run/"
status=0
(cd "$run" && setsid -w "${emulator[@]}" "$unpacked/usr/bin/quipz" \
    </dev/null >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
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
(cd "$run" && "${emulator[@]}" "$unpacked/usr/bin/quipz-check" >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz-check ended with status $status on the example"
[ ! -s "$scratch/stdout" ] && [ ! -s "$scratch/stderr" ] ||
    fail "the packaged quipz-check found something in the example: $(cat "$scratch/stdout" "$scratch/stderr")"
status=0
(cd "$run" && "${emulator[@]}" "$unpacked/usr/bin/quipz-view" --ansi >"$scratch/ansi" 2>"$scratch/stderr") || status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz-view --ansi ended with status $status"
grep -q $'^\e\\[H\e\\[2J' "$scratch/ansi" && ! grep -q '@PAUSE@' "$scratch/ansi" ||
    fail "the packaged quipz-view --ansi wrote no ANSI art of the bulletin"

echo "== the crontab's collection case and guard, as cron runs them"
# Its commented lines, run by /bin/sh with the packaged programs in a folder
# of their own, without the sleep, and one of Debian's collections in place
# of the example's.
collection=/usr/share/games/fortunes/riddles
examples=$unpacked/usr/share/doc/quipz/examples
daily=$scratch/daily
mkdir "$daily"
# The command of the crontab's commented line that runs PROGRAM (and its
# first words given), made to run here.
cron_job() {
    grep "^#0 0 \* \* \* .*/usr/bin/$1 " "$examples/quipz.crontab" | cut -d' ' -f7- |
        sed -e "s|/srv/bbs/display|$daily|" -e "s|/srv/bbs/quips/quips.txt|$collection|" \
            -e "s|/srv/bbs/www|$scratch/www|" \
            -e "s|/usr/bin/|${emulator[*]} $unpacked/usr/bin/|g"
}
run_job() {
    status=0
    (cd "$scratch" && setsid -w sh -c "sleep() { :; }; $1" </dev/null >"$scratch/job" 2>&1) ||
        status=$?
}
if [ -f "$collection" ]; then
    run_job "$(cron_job quipz-import)"
    [ "$status" -eq 0 ] && [ ! -s "$scratch/job" ] ||
        fail "the crontab's import line ended with $status: $(cat "$scratch/job")"
    [ -f "$daily/QUIPZ.BBS" ] || fail "the crontab's import line ran no quipz"
    [ "$(grep -c $'\r$' "$daily/QUIPZ.TXT" 2>/dev/null)" = 100 ] ||
        fail "the crontab's import line made no quip file of 100 lines"
    status=0
    (cd "$daily" && "${emulator[@]}" "$unpacked/usr/bin/quipz-check" >"$scratch/job" 2>&1) ||
        status=$?
    [ "$status" -eq 0 ] && [ ! -s "$scratch/job" ] ||
        fail "quipz-check finds in the imported file: $(cat "$scratch/job")"
    # A source that cannot be read among good ones: the import writes the
    # day's file from the others with a warning (status 1), which is the
    # job's output that cron mails, and quipz runs all the same.
    rm -f "$daily/QUIPZ.BBS"
    run_job "$(cron_job quipz-import | sed "s|$collection|& $scratch/missing|")"
    [ "$status" -eq 0 ] && [ -f "$daily/QUIPZ.BBS" ] ||
        fail "the crontab's import line ran no quipz after a warning ($status)"
    grep -q "missing: No such file or directory" "$scratch/job" &&
        grep -q "written from the other source" "$scratch/job" ||
        fail "the crontab's import line mailed no warning: $(cat "$scratch/job")"
    # Nothing written (no source read): quipz does not run on it.
    rm -f "$daily/QUIPZ.BBS"
    run_job "$(cron_job quipz-import | sed "s|$collection|$scratch/missing|")"
    [ "$status" -ne 0 ] && [ ! -e "$daily/QUIPZ.BBS" ] ||
        fail "the crontab's import line ran quipz after an import that wrote nothing"
else
    echo "SKIP: $collection (fortunes-min) is not installed; the import line was not run"
fi
# The guard stops the run on a quip file with findings, and says why, which
# is what cron mails; on a clean one it lets the run go, silently.
rm -f "$daily/QUIPZ.BBS"
tr -d '\r' <"$source/samples/QUIPZ.TXT" >"$daily/QUIPZ.TXT"
run_job "$(cron_job quipz-check)"
[ "$status" -ne 0 ] && [ -s "$scratch/job" ] && [ ! -e "$daily/QUIPZ.BBS" ] ||
    fail "the crontab's guard let a run go on a file with findings, or said nothing ($status)"
cp "$source/samples/QUIPZ.TXT" "$daily/QUIPZ.TXT"
run_job "$(cron_job quipz-check)"
[ "$status" -eq 0 ] && [ ! -s "$scratch/job" ] && [ -f "$daily/QUIPZ.BBS" ] ||
    fail "the crontab's guard stopped a run on a clean file ($status): $(cat "$scratch/job")"

echo "== the crontab's export line, as cron runs it"
# Its commented line, run as the others are, in the same folder: QUIPZ.BBS
# as the run writes it, QUIPZ.ANS the view's ANSI art of it, and nothing
# printed.
rm -f "$daily/QUIPZ.BBS"
SOURCE_DATE_EPOCH=1772409600 run_job "$(cron_job 'quipz-view --to ansi')"
[ "$status" -eq 0 ] && [ ! -s "$scratch/job" ] ||
    fail "the crontab's export line ended with $status: $(cat "$scratch/job")"
(cd "$daily" && SOURCE_DATE_EPOCH=1772409600 "${emulator[@]}" "$unpacked/usr/bin/quipz-view" \
    --to ansi >"$scratch/expected.ans") || fail "the packaged quipz-view --to ansi failed"
cmp -s "$daily/QUIPZ.ANS" "$scratch/expected.ans" ||
    fail "the crontab's export line wrote no ANSI art of the day's bulletin"
[ "$(ls "$daily")" = $'QUIPZ.ANS\nQUIPZ.BBS\nQUIPZ.TXT' ] ||
    fail "the crontab's export line left: $(ls "$daily")"

echo "== the crontab's web page line, as cron runs it"
# Into the site's folder, the page of the bulletin the run wrote.
rm -f "$daily/QUIPZ.BBS" "$daily/QUIPZ.ANS"
mkdir "$scratch/www"
SOURCE_DATE_EPOCH=1772409600 run_job "$(cron_job 'quipz-view --to html')"
[ "$status" -eq 0 ] && [ ! -s "$scratch/job" ] ||
    fail "the crontab's web page line ended with $status: $(cat "$scratch/job")"
(cd "$daily" && SOURCE_DATE_EPOCH=1772409600 "${emulator[@]}" "$unpacked/usr/bin/quipz-view" \
    --to html >"$scratch/expected.html") || fail "the packaged quipz-view --to html failed"
cmp -s "$scratch/www/quip.html" "$scratch/expected.html" ||
    fail "the crontab's web page line wrote no page of the day's bulletin"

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

# The manual page's commands that convert a quip file do what it says of
# them: CR LF for a file with Unix line ends, nothing changed in a file that
# has CR LF already, and text typed in UTF-8 in code page 437.
manual=$(mandoc -Tascii "$prefix/share/man/man1/quipz.1.gz" | sed 's/.\x08//g')
command_of() { grep -E "^ +\\\$ $1 " <<<"$manual" | sed 's/^ *\$ //'; }
convert=$scratch/convert
mkdir "$convert"
sed_line=$(command_of sed)
iconv_line=$(command_of iconv)
for input in $'setup\npunch\n' $'setup\r\npunch\r\n'; do
    printf '%s' "$input" >"$convert/QUIPZ.TXT"
    (cd "$convert" && sh -c "$sed_line") || fail "the manual page's sed line failed: $sed_line"
    [ "$(od -An -c "$convert/QUIPZ.TXT" | tr -s ' ')" = "$(printf 'setup\r\npunch\r\n' | od -An -c | tr -s ' ')" ] ||
        fail "the manual page's sed line gave $(od -An -c "$convert/QUIPZ.TXT")"
done
printf 'Caf\xc3\xa9 \xe2\x96\x88\n' >"$convert/quips.txt"
(cd "$convert" && sh -c "$iconv_line") || fail "the manual page's iconv line failed: $iconv_line"
cmp -s "$convert/QUIPZ.TXT" <(printf 'Caf\x82 \xdb\r\n') ||
    fail "the manual page's iconv line gave $(od -An -c "$convert/QUIPZ.TXT")"
# A character that code page 437 lacks stops it with an error, the quip file
# as it was.
printf '\xe2\x80\x9cQuoted\xe2\x80\x9d\n' >"$convert/quips.txt"
(cd "$convert" && sh -c "$iconv_line") 2>/dev/null &&
    fail "the manual page's iconv line ended with status 0 on a character code page 437 lacks"
cmp -s "$convert/QUIPZ.TXT" <(printf 'Caf\x82 \xdb\r\n') ||
    fail "the manual page's iconv line changed QUIPZ.TXT when iconv failed"

# Every schedule the README, each manual page and the example crontab give
# starts the run at a random moment: the time of day draws the quip. A
# crontab line is one that starts with five time fields; a text that sets a
# timer's OnCalendar= sets its RandomizedDelaySec= too.
schedule_texts=("$source/README.md" "$prefix"/share/man/man1/*.1.gz
    "$prefix/share/doc/quipz/examples/quipz.crontab")
for text in "${schedule_texts[@]}"; do
    case $text in
    *.1.gz) shown=$(mandoc -Tascii "$text" | sed 's/.\x08//g') ;;
    *) shown=$(sed 's/^#//' "$text") ;;
    esac
    schedules=0
    while read -r line; do
        [ -n "$line" ] || continue
        schedules=$((schedules + 1))
        [[ $line == "0 0 * * *  sleep \$(shuf -i 0-3599 -n 1) && "* ]] ||
            fail "${text##*/}: a schedule without the random delay: $line"
        # A hung program never holds the daily job for good (the import's
        # status is judged in braces, "{ timeout ...; [ $? -lt 2 ]; }").
        grep -oE '(^|&& )[^&]*' <<<"$line" | grep quipz | grep -qvE '^(&& )?(\{ )?timeout -v 5m ' &&
            fail "${text##*/}: a schedule runs a program with no timeout: $line"
    done < <(grep -E '^ *([0-9*]([0-9*/,-]*[0-9*])? +){5}[^ ]' <<<"$shown" || true)
    [ "$schedules" -gt 0 ] || fail "${text##*/}: no schedule found"
    if grep -q 'OnCalendar=' <<<"$shown" && ! grep -q 'RandomizedDelaySec=[1-9]' <<<"$shown"; then
        fail "${text##*/}: a timer without the random delay"
    fi
done

echo "== the systemd units"
if command -v systemd-analyze >/dev/null; then
    # verify wants ExecStart= to exist and man:quipz(1) to resolve: the
    # installed copies name the installed program; the packaged ones name
    # /usr/bin/quipz, so copies of them are pointed at the unpacked program,
    # with the export after the run taken in.
    # An unknown key is only a warning to verify, so any output fails too.
    # A template is verified as an instance of it.
    verify() {
        local man=$1 output
        shift
        output=$(MANPATH=$man systemd-analyze verify "$@" 2>&1) || fail "systemd-analyze verify: $output"
        [ -z "$output" ] || fail "systemd-analyze verify: $output"
    }
    examples=$prefix/share/doc/quipz/examples
    verify "$prefix/share/man" "${unit_files[@]/#/$examples/}"
    units=$scratch/units
    mkdir "$units"
    for unit in "${unit_files[@]}"; do
        sed -e "s|^ExecStart=/usr/bin/quipz\$|ExecStart=$unpacked/usr/bin/quipz|" \
            -e "s|^#ExecStartPost=/usr/bin/|ExecStartPost=$unpacked/usr/bin/|" \
            "$unpacked/usr/share/doc/quipz/examples/$unit" >"$units/$unit"
    done
    verify "$unpacked/usr/share/man" "${unit_files[@]/#/$units/}"
    # The collection case and the guard, uncommented, make sound units too.
    pre=$scratch/pre
    mkdir "$pre"
    for unit in "${unit_files[@]}"; do
        sed -e "s|^#ExecStartPre=/usr/bin/|ExecStartPre=$unpacked/usr/bin/|" \
            -e "s|^#ExecStartPre=/bin/sh -c '/usr/bin/|ExecStartPre=/bin/sh -c '$unpacked/usr/bin/|" \
            "$units/$unit" >"$pre/$unit"
    done
    grep -q '^ExecStartPre=' "$pre/quipz.service" || fail "no ExecStartPre= line to uncomment"
    verify "$unpacked/usr/share/man" "${unit_files[@]/#/$pre/}"

    # systemd-analyze rates the exposure from 0 (safe) to 10 (unsafe); the
    # threshold counts in tenths: the services must stay at 0.5 or below.
    cp "$units/quipz@.service" "$units/quipz@srv-bbs-display.service"
    for unit in quipz.service quipz@srv-bbs-display.service; do
        output=$(systemd-analyze security --offline=yes --threshold=5 "$units/$unit" 2>&1) ||
            fail "systemd-analyze security: $unit is exposed more than 0.5"
        tail -n 1 <<<"$output"
    done
else
    echo "SKIP: systemd-analyze is not installed; the unit files were not verified"
fi

echo "== the service's sandbox, approximated without systemd"
# No systemd runs the unit here, so bwrap and setpriv give a run what they
# can of its settings: the system read-only with the display folder
# writable (ProtectSystem=strict, ReadWritePaths=), nothing in /home and
# /root (ProtectHome=), its own /tmp, a /dev of the harmless devices
# (PrivateDevices=), no network, no shared IPC or host name (PrivateNetwork=,
# PrivateIPC=, ProtectHostname=), an account of its own with no capability
# and no way to gain privileges (User=, CapabilityBoundingSet=,
# NoNewPrivileges=), and the unit's UMask=. A folder that the unit leaves
# read-only gives a clear error. The system calls of a run are checked
# against the unit's SystemCallFilter=.
service=$unpacked/usr/share/doc/quipz/examples/quipz.service
if command -v bwrap >/dev/null && bwrap --ro-bind / / --unshare-net true 2>/dev/null; then
    umask_value=$(sed -n 's/^UMask=//p' "$service")
    sandbox=$scratch/sandbox
    mkdir -p "$sandbox/display" "$sandbox/elsewhere"
    for folder in display elsewhere; do
        cp "$source/samples/QUIPZ.TXT" "$sandbox/$folder/"
    done
    chown -R 65534:65534 "$sandbox"
    chmod 755 "$scratch"
    # The scratch folder may lie below the new /tmp: the folders on the way
    # to it are made there, open to the account as they are outside.
    parents=()
    folder=$scratch
    while folder=$(dirname "$folder") && [ "$folder" != / ]; do
        parents=(--perms 0755 --dir "$folder" "${parents[@]}")
    done
    # Runs the packaged quipz in FOLDER, or the program and arguments given
    # after FOLDER.
    sandboxed() {
        local folder=$1
        shift
        [ $# -gt 0 ] || set -- "$unpacked/usr/bin/quipz"
        bwrap --ro-bind / / --tmpfs /tmp --tmpfs /home --tmpfs /root --dev /dev --proc /proc \
            "${parents[@]}" --ro-bind "$scratch" "$scratch" \
            --bind "$sandbox/display" "$sandbox/display" \
            --unshare-net --unshare-ipc --unshare-uts --unshare-pid --new-session \
            --die-with-parent --chdir "$folder" \
            setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all \
            --bounding-set=-all --no-new-privs \
            sh -c "umask $umask_value && exec \"\$@\"" sh "${emulator[@]}" "$@"
    }
    # Side by side: each run waits a second in its splash screen.
    runs=()
    for folder in display elsewhere; do
        (
            status=0
            sandboxed "$sandbox/$folder" </dev/null >"$scratch/$folder.out" 2>&1 || status=$?
            echo "$status" >"$scratch/$folder.status"
        ) &
        runs+=($!)
    done
    wait "${runs[@]}"
    [ "$(cat "$scratch/display.status")" = 0 ] ||
        fail "the sandboxed run ended with $(cat "$scratch/display.status"): $(cat "$scratch/display.out")"
    [ ! -s "$scratch/display.out" ] || fail "the sandboxed run wrote: $(cat "$scratch/display.out")"
    mode=$(stat -c '%a %u' "$sandbox/display/QUIPZ.BBS" 2>/dev/null || true)
    [ "$mode" = "$(printf '%o' $((0666 & ~umask_value))) 65534" ] ||
        fail "the sandboxed run's bulletin has mode and owner '$mode'"
    if [ "$(cat "$scratch/elsewhere.status")" != 150 ] ||
        [ "$(cat "$scratch/elsewhere.out")" != $'Runtime error 150 at 0003:0010.\r' ]; then
        fail "a run in a folder that the sandbox keeps read-only ended with" \
            "$(cat "$scratch/elsewhere.status"): $(cat "$scratch/elsewhere.out")"
    fi
    [ ! -e "$sandbox/elsewhere/QUIPZ.BBS" ] || fail "a read-only folder got a bulletin"
    # The export after the run, as ExecStartPost= runs it in the same sandbox.
    status=0
    sandboxed "$sandbox/display" "$unpacked/usr/bin/quipz-view" --to ansi -o QUIPZ.ANS QUIPZ.BBS \
        </dev/null >"$scratch/export.out" 2>&1 || status=$?
    [ "$status" -eq 0 ] && [ ! -s "$scratch/export.out" ] ||
        fail "the sandboxed export ended with $status: $(cat "$scratch/export.out")"
    mode=$(stat -c '%a %u' "$sandbox/display/QUIPZ.ANS" 2>/dev/null || true)
    [ "$mode" = "$(printf '%o' $((0666 & ~umask_value))) 65534" ] ||
        fail "the sandboxed export's file has mode and owner '$mode'"
else
    echo "SKIP: bwrap is not installed or cannot make a sandbox here"
fi
if [ ${#emulator[@]} -ne 0 ]; then
    echo "SKIP: strace would see the emulator's system calls, not the program's;" \
        "the system calls were not checked against the service's filter"
elif command -v strace >/dev/null && command -v systemd-analyze >/dev/null; then
    traced=$scratch/traced
    mkdir "$traced"
    cp "$source/samples/QUIPZ.TXT" "$traced/"
    # LeakSanitizer cannot work under a tracer: the tests' environment
    # (tests/e2e.cmake) turns it off.
    (cd "$traced" && setsid -w strace -f -qq -o "$scratch/trace" \
        "$unpacked/usr/bin/quipz" </dev/null >/dev/null 2>&1) || fail "the traced run failed"
    systemd-analyze syscall-filter >"$scratch/groups" 2>/dev/null
    # check_calls TRACE: whether every system call in TRACE is in the filter.
    check_calls() {
        python3 - "$service" "$scratch/groups" "$1" <<'EOF'
import re, sys
service, groups_file, trace_file = sys.argv[1:]
groups, name = {}, None
for line in open(groups_file):
    if line.startswith("@"):
        name = line.strip()
        groups[name] = set()
    elif name and line.strip() and not line.strip().startswith("#"):
        groups[name].add(line.strip())
def expand(item):
    if not item.startswith("@"):
        return {item}
    return set().union(*(expand(member) for member in groups[item]))
# As systemd reads the lines: an allow list, then what later lines take
# away; what @default holds is always allowed.
allowed = set()
for line in open(service):
    if line.startswith("SystemCallFilter="):
        value = line.split("=", 1)[1].strip()
        names = set().union(*(expand(item) for item in value.lstrip("~").split()))
        allowed = allowed - names if value.startswith("~") else allowed | names
allowed |= expand("@default")
used = set()
for line in open(trace_file):
    match = re.match(r"\d+\s+([a-z0-9_]+)\(", line)
    if match:
        used.add(match.group(1))
refused = sorted(used - allowed)
if refused:
    print("refused:", " ".join(refused), file=sys.stderr)
    sys.exit(1)
print(f"the run's {len(used)} kinds of system call are all in the service's filter")
EOF
    }
    check_calls "$scratch/trace" ||
        fail "a run makes system calls that the service's SystemCallFilter= refuses"
    # The import, as the service's ExecStartPre= runs it: a source in
    # another folder, the quip file of the display folder replaced.
    (cd "$traced" && setsid -w strace -f -qq -o "$scratch/trace" \
        "$unpacked/usr/bin/quipz-import" "$source/samples/QUIPZ.TXT" </dev/null >/dev/null 2>&1) ||
        fail "the traced import failed"
    check_calls "$scratch/trace" ||
        fail "the import makes system calls that the service's SystemCallFilter= refuses"
    # The export, as the service's ExecStartPost= runs it after the run.
    (cd "$traced" && setsid -w strace -f -qq -o "$scratch/trace" \
        "$unpacked/usr/bin/quipz-view" --to ansi -o QUIPZ.ANS QUIPZ.BBS </dev/null >/dev/null 2>&1) ||
        fail "the traced export failed"
    check_calls "$scratch/trace" ||
        fail "the export makes system calls that the service's SystemCallFilter= refuses"
else
    echo "SKIP: strace or systemd-analyze is not installed; the system calls were not checked"
fi

finish
