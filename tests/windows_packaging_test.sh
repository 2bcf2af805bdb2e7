#!/usr/bin/env bash
# What a Windows sysop gets: the ZIP made by CPack, its contents, a second
# build's bytes, and the packaged programs run under wine: quipz.exe on the
# sample quip file, its companions beside the Linux build's (NATIVE_DIR, the
# same sources built for this machine by tests/harness).
#
# The second build is a test of its own (PART "second-build"), beside the
# rest ("checks"): each makes the ZIP it looks at.
#
# Usage: windows_packaging_test.sh PART BUILD_DIR SOURCE_DIR VERSION WINE_RUN OBJDUMP NATIVE_DIR
set -euo pipefail

part=$1
build=$2
source=$3
version=$4
wine_run=$5
objdump=$6
native=$7
case $part in
second-build | checks) ;;
*)
    echo "windows_packaging_test.sh: no part $part" >&2
    exit 2
    ;;
esac

programs=(quipz quipz-check quipz-view quipz-import)
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

echo "== the ZIP"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
name=quipz-$version-win64
zip=$scratch/package/$name.zip
zips=("$scratch"/package/*.zip)
if [ ! -f "$zip" ] || [ ${#zips[@]} -ne 1 ]; then
    fail "CPack made ${zips[*]##*/}, not $name.zip"
    exit 1
fi

# finish: ends the part, with the checks' verdict.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all Windows packaging checks passed"
    exit 0
}

if [ "$part" = second-build ]; then
    echo "== the same source gives the same ZIP bytes"
    # A second build in a folder of its own, with the build's own settings: no
    # path, time, umask or order of this build may show in the ZIP. Every time
    # stamp in it is the last commit's.
    second=$scratch/second
    settings=(-G "$(cache CMAKE_GENERATOR)" -DQUIPZ_TESTS=OFF)
    for variable in CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_CXX_FLAGS; do
        settings+=("-D$variable=$(cache "$variable")")
    done
    cmake -S "$source" -B "$second/build" "${settings[@]}" >/dev/null
    cmake --build "$second/build" >/dev/null
    (umask 077 && cpack --config "$second/build/CPackConfig.cmake" -B "$second/package" >/dev/null)
    if ! cmp -s "$zip" "$second/package/$name.zip"; then
        fail "a second build gave other ZIP bytes"
        diff <(unzip -Zv "$zip") <(unzip -Zv "$second/package/$name.zip") >&2 || true
    fi
    commit_time=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)}
    if [ -n "$commit_time" ]; then
        python3 - "$zip" "$commit_time" <<'PY' || fail "the ZIP's entries are not stamped with the last commit's time"
import sys, time, zipfile
stamp = time.gmtime(int(sys.argv[2]))[:5] + (time.gmtime(int(sys.argv[2])).tm_sec // 2 * 2,)
with zipfile.ZipFile(sys.argv[1]) as z:
    wrong = [i.filename for i in z.infolist() if i.date_time != stamp]
    order = [i.filename for i in z.infolist()]
if wrong:
    print("stamped otherwise:", wrong, file=sys.stderr)
if order != sorted(order):
    print("not in the order of their names:", order, file=sys.stderr)
sys.exit(1 if wrong or order != sorted(order) else 0)
PY
    fi
    finish
fi

expected="$name/QUIPZ.TXT $name/README.TXT $name/quipz-task.xml"
for program in "${programs[@]}"; do
    expected+=" $name/$program.exe $name/$program.1.txt"
done
[ -f "$source/LICENSE" ] && expected="$name/LICENSE.TXT $expected"
python3 - "$zip" "$scratch/unpacked" "$expected" <<'PY' || fail "the ZIP does not hold exactly: $expected"
import sys, zipfile
archive, target, expected = sys.argv[1], sys.argv[2], sorted(sys.argv[3].split())
with zipfile.ZipFile(archive) as z:
    files = sorted(i.filename for i in z.infolist() if not i.is_dir())
    z.extractall(target)
if files != expected:
    print("ZIP holds:", files, file=sys.stderr)
    sys.exit(1)
PY
folder=$scratch/unpacked/$name
[ -d "$folder" ] || exit 1

echo "== its files"
for program in "${programs[@]}"; do
    exe=$folder/$program.exe
    [ "$(head -c 2 "$exe")" = MZ ] || fail "$program.exe is no Windows program"
    dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] ||
        fail "$program.exe needs more than KERNEL32 and msvcrt: $dlls"
    "$objdump" -f "$exe" | grep -q 'file format pei-x86-64' || fail "$program.exe is not a 64-bit program"
    "$objdump" -t "$exe" | grep -qx 'no symbols' || fail "$program.exe is not stripped"
done
exe=$folder/quipz.exe
cmp -s "$source/samples/QUIPZ.TXT" "$folder/QUIPZ.TXT" || fail "QUIPZ.TXT is not the sample quip file"
if [ -f "$source/LICENSE" ]; then
    cmp -s <(sed 's/$/\r/' "$source/LICENSE") "$folder/LICENSE.TXT" ||
        fail "LICENSE.TXT is not the licence with Windows line ends"
fi
# The texts are their sources, word for word, the version filled in.
cmp -s <(sed "s/@QUIPZ_VERSION@/$version/; s/\$/\r/" "$source/packaging/windows/README.TXT.in") \
    "$folder/README.TXT" || fail "README.TXT is not its source with the version and Windows line ends"
cmp -s <(sed 's/$/\r/' "$source/packaging/windows/quipz-task.xml") "$folder/quipz-task.xml" ||
    fail "quipz-task.xml is not its source with Windows line ends"
# The manual pages as plain text: mandoc's rendering, its overstrikes taken
# out by col, with Windows line ends.
for program in "${programs[@]}"; do
    page=$folder/$program.1.txt
    cmp -s <(mandoc -T ascii "$source/docs/$program.1" | col -bx | sed 's/$/\r/') "$page" ||
        fail "$program.1.txt is not docs/$program.1 as plain text with Windows line ends"
    grep -q "^NAME"$'\r'"\$" "$page" || fail "$program.1.txt has no NAME section"
done
python3 - "$folder" "$version" "$source" <<'PY' || fail "README.TXT or quipz-task.xml is not as a sysop needs it"
import sys, pathlib, re, xml.etree.ElementTree as ET
folder, version = pathlib.Path(sys.argv[1]), sys.argv[2]
ok = True
def check(condition, what):
    global ok
    if not condition:
        print(what, file=sys.stderr)
        ok = False
texts = ["README.TXT", "quipz-task.xml"] + [p.name for p in folder.glob("*.1.txt")]
for name in texts:
    data = (folder / name).read_bytes()
    check(data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"),
          f"{name}: not every line ends with CR LF")
    check(all(0x20 <= b < 0x7F or b in b"\r\n" for b in data),
          f"{name}: not plain ASCII, or holds a control byte")
readme = (folder / "README.TXT").read_text("ascii")
check(f"QUIPZ {version} for Windows" in readme, "README.TXT: no title with the version")
check("schtasks /create /tn QUIPZ /xml quipz-task.xml" in readme, "README.TXT: no schtasks line")
check("Last Run Result" in readme and "0x65" in readme, "README.TXT: no word on a failed task")
check("@" + "QUIPZ_VERSION@" not in readme, "README.TXT: a placeholder was left")
# Every display code the README shows reaches the sysop as it is written.
source_readme = (pathlib.Path(sys.argv[3]) / "packaging/windows/README.TXT.in").read_text("ascii")
codes = set(re.findall(r"@[0-9A-Za-z]+@", source_readme)) - {"@" + "QUIPZ_VERSION@"}
check({"@0C@", "@CLS@", "@PAUSE@"} <= codes, f"README.TXT's source shows only {sorted(codes)}")
for code in sorted(codes):
    check(readme.count(code) == source_readme.count(code), f"README.TXT: {code} is lost")
# The companions are in the README's list of the folder, with the manuals.
for program in ("quipz-check.exe", "quipz-view.exe", "quipz-import.exe", "quipz.1.txt"):
    check(re.search(rf"^  {re.escape(program)}\b", readme, re.M), f"README.TXT does not list {program}")
# Every schedule it gives is the task, with its random delay.
schedules = re.findall(r"^ *schtasks /create .*$", readme, re.M)
check(schedules, "README.TXT: no schtasks /create line")
for line in schedules:
    check(" /xml quipz-task.xml" in line, f"README.TXT: a schedule without the task's random delay: {line}")
ns = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
task = ET.parse(folder / "quipz-task.xml").getroot()
command = task.findtext("t:Actions/t:Exec/t:Command", namespaces=ns) or ""
check(command.lower().endswith("\\quipz.exe"), f"quipz-task.xml: the task runs {command!r}")
check(task.findtext("t:Actions/t:Exec/t:WorkingDirectory", namespaces=ns),
      "quipz-task.xml: no folder to start in")
trigger = task.find("t:Triggers/t:CalendarTrigger", ns)
check(trigger is not None and trigger.findtext("t:ScheduleByDay/t:DaysInterval", namespaces=ns) == "1",
      "quipz-task.xml: not daily")
check(trigger is not None and trigger.findtext("t:RandomDelay", namespaces=ns) == "PT1H",
      "quipz-task.xml: no random moment in the hour")
check(task.findtext("t:Settings/t:StartWhenAvailable", namespaces=ns) == "true",
      "quipz-task.xml: a day the machine was off is lost")
# The commented actions, each a sound action once taken out of its comment:
# the collection's import before the run, and the export after it, chained
# so that a failure stops the task there.
text = (folder / "quipz-task.xml").read_text("ascii")
actions, exports = {}, []
for comment in re.findall(r"<!--(.*?)-->", text, re.S):
    if "<Exec>" not in comment:
        continue
    action = ET.fromstring(f'<Actions xmlns="{ns["t"]}">{comment}</Actions>').find("t:Exec", ns)
    check(action.findtext("t:Command", namespaces=ns) == "cmd.exe", "quipz-task.xml: not run by cmd")
    check(action.findtext("t:WorkingDirectory", namespaces=ns),
          "quipz-task.xml: a commented action has no folder to start in")
    arguments = action.findtext("t:Arguments", namespaces=ns) or ""
    steps = [step.split() for step in arguments.removeprefix("/c ").split(" && ")]
    actions[steps[0][0].rsplit("\\", 1)[-1]] = steps
    if len(steps) == 2 and steps[1][0].lower().endswith("\\quipz-view.exe"):
        exports.append(steps)
# The import's action is run under cmd below, on imports that end with 0, 1
# and 2.
import_steps = actions.get("quipz-import.exe", [])
check(len(import_steps) == 1 and len(import_steps[0]) > 1,
      f"quipz-task.xml: no import of a collection before the run: {import_steps}")
formats = {steps[1][2]: steps for steps in exports if steps[0][0].lower().endswith("\\quipz.exe")}
check(formats.get("ansi", [[], []])[1][1:] == ["-t", "ansi", "-o", "QUIPZ.ANS", "QUIPZ.BBS"],
      f"quipz-task.xml: no export after the run for a board that shows ANSI: {exports}")
page = formats.get("html", [[], []])[1][1:]
check(page[:3] == ["-t", "html", "-o"] and page[3:4] and "\\" in page[3] and page[4:] == ["QUIPZ.BBS"],
      f"quipz-task.xml: no web page after the run, into the site's folder: {exports}")
sys.exit(0 if ok else 1)
PY

echo "== the packaged program, run under wine"
run=$scratch/run
mkdir "$run"
cp "$folder/QUIPZ.TXT" "$run/"
status=0
(cd "$run" && setsid -w "$wine_run" "$exe" </dev/null >"$scratch/stdout" 2>"$scratch/stderr") ||
    status=$?
[ "$status" -eq 0 ] || fail "the packaged quipz.exe ended with status $status"
[ ! -s "$scratch/stdout" ] || fail "the run wrote to standard output: $(cat "$scratch/stdout")"
cmp -s "$source/samples/QUIPZ.TXT" "$run/QUIPZ.TXT" || fail "the run changed the quip file"
lines=$(tr -cd '\n' <"$run/QUIPZ.BBS" | wc -c)
[ "$lines" -eq 23 ] || fail "the bulletin has $lines lines, not 23"
# /? is Windows' way to ask for help, and the usage names the README.
cp "$run/QUIPZ.BBS" "$scratch/bulletin"
for asked in --help '/?'; do
    status=0
    (cd "$run" && "$wine_run" "$exe" "$asked" </dev/null >"$scratch/stdout" 2>&1) || status=$?
    [ "$status" -eq 0 ] && grep -q '^Usage: quipz ' "$scratch/stdout" ||
        fail "quipz.exe $asked ended with $status: $(cat "$scratch/stdout")"
    grep -q 'See README.TXT' "$scratch/stdout" || fail "quipz.exe $asked names no README.TXT"
    grep -q 'quipz(1)' "$scratch/stdout" && fail "quipz.exe $asked names a manual page Windows has not"
    cmp -s "$run/QUIPZ.BBS" "$scratch/bulletin" || fail "quipz.exe $asked wrote a bulletin"
done

echo "== the packaged companions under wine, beside the Linux build's"
# Runs PROGRAM with ARGUMENTS in FOLDER, packaged under wine (on_windows) or
# as the Linux build made it (on_linux): its output in $scratch/SIDE.out, its
# messages in $scratch/SIDE.err with the console's CR LF as LF, its status
# in SIDE_status.
on_windows() {
    local dir=$1 program=$2
    shift 2
    windows_status=0
    (cd "$dir" && "$wine_run" "$folder/$program.exe" "$@" </dev/null >"$scratch/windows.out" \
        2>"$scratch/windows.err") || windows_status=$?
    sed -i 's/\r$//' "$scratch/windows.err"
}
on_linux() {
    local dir=$1 program=$2
    shift 2
    linux_status=0
    (cd "$dir" && "$native/src/companions/$program" "$@" </dev/null >"$scratch/linux.out" \
        2>"$scratch/linux.err") || linux_status=$?
}
alike() {
    [ "$windows_status" = "$linux_status" ] && cmp -s "$scratch/windows.out" "$scratch/linux.out" &&
        cmp -s "$scratch/windows.err" "$scratch/linux.err" || {
        fail "$1: quipz-$2.exe ended with $windows_status, the Linux build's with $linux_status"
        diff "$scratch/linux.err" "$scratch/windows.err" >&2 || true
        cmp "$scratch/linux.out" "$scratch/windows.out" >&2 || true
    }
}

# The check: its findings, each with its line, and a file it cannot read.
checked=$scratch/checked
mkdir "$checked"
tr -d '\r' <"$source/samples/QUIPZ.TXT" >"$checked/UNIX.TXT"
cp "$source/samples/QUIPZ.TXT" "$checked/QUIPZ.TXT"
for file in UNIX.TXT QUIPZ.TXT; do
    on_windows "$checked" quipz-check "$file"
    on_linux "$checked" quipz-check "$file"
    # The fix each suggests is its system's: the rest of each line is alike.
    sed -i 's/; fix it with: .*//' "$scratch/linux.err"
    sed -i 's/; quipz-import reads either line end; make the file anew with: .*//' \
        "$scratch/windows.err"
    alike "the check of $file" check
done
# A failure is worded by its code on Windows, in the words of README.TXT's
# table, where the Linux build gives the system's message; the status is
# the Linux build's. Each case: the companion, its arguments (a folder named
# the Windows way), the line it must write.
failures_worded=(
    "check|MISSING.TXT|quipz-check: MISSING.TXT: file not found (a run of quipz ends with Runtime error 002)"
    "check|NOFOLDER\\QUIPZ.TXT|quipz-check: NOFOLDER\\: path not found"
    "view|NOFOLDER\\QUIPZ.BBS|quipz-view: NOFOLDER\\: path not found"
    "import|-o|NOFOLDER\\QUIPZ.TXT|QUIPZ.TXT|quipz-import: NOFOLDER\\: path not found"
    "check|MY QUIPS\\QUIPZ.TXT|quipz-check: \"MY QUIPS\\\\\": path not found"
)
for case in "${failures_worded[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    program=${fields[0]} expected=${fields[-1]}
    arguments=("${fields[@]:1:${#fields[@]}-2}")
    on_windows "$checked" "quipz-$program" "${arguments[@]}"
    on_linux "$checked" "quipz-$program" "${arguments[@]//\\//}"
    [ "$windows_status" = "$linux_status" ] && [ "$(cat "$scratch/windows.err")" = "$expected" ] ||
        fail "quipz-$program.exe ${arguments[*]} ended with $windows_status (Linux: $linux_status): $(cat "$scratch/windows.err")"
done
on_windows "$checked" quipz-check UNIX.TXT
[ "$windows_status" = 1 ] && grep -q "^UNIX.TXT:1: no carriage return" "$scratch/windows.err" ||
    fail "quipz-check.exe found no Unix line ends ($windows_status): $(cat "$scratch/windows.err")"

# The export of the run's bulletin: the same bytes in every format, to
# standard output and as a file replaced, its SAUCE record's date the same.
export SOURCE_DATE_EPOCH=1772409600
for format in ansi pcboard pipe ctrl-a utf8 html; do
    on_windows "$run" quipz-view --to "$format"
    on_linux "$run" quipz-view --to "$format"
    alike "the export to $format" view
done
on_windows "$run" quipz-view --to ansi -o QUIPZ.ANS
mv "$run/QUIPZ.ANS" "$scratch/windows.ans"
on_linux "$run" quipz-view --to ansi -o QUIPZ.ANS
alike "the export to QUIPZ.ANS" view
cmp -s "$scratch/windows.ans" "$run/QUIPZ.ANS" ||
    fail "quipz-view.exe --to ansi -o QUIPZ.ANS wrote other bytes than the Linux build"
unset SOURCE_DATE_EPOCH

# The import of a collection in another folder, named the Windows way for
# quipz-import.exe: the same day's file.
collection=/usr/share/games/fortunes/riddles
[ -f "$collection" ] || collection=$source/samples/QUIPZ.TXT
mkdir "$scratch/collection"
cp "$collection" "$scratch/collection/quips"
on_windows "$run" quipz-import --date 2027-01-01 -o - '..\collection\quips'
on_linux "$run" quipz-import --date 2027-01-01 -o - ../collection/quips
alike "the import of $collection" import
[ "$(grep -c $'\r$' "$scratch/windows.out")" = 100 ] ||
    fail "quipz-import.exe wrote no quip file of 100 lines"
on_windows "$run" quipz-import --date 2027-01-01 '..\collection\quips'
cmp -s "$run/QUIPZ.TXT" "$scratch/linux.out" && [ "$windows_status" = "$linux_status" ] ||
    fail "quipz-import.exe replaced QUIPZ.TXT with another day's file ($windows_status)"

echo "== Notepad's encodings, as README.TXT tells them"
# One text of our own saved as each of Notepad's encodings would save it:
# what quipz-check.exe names, and README.TXT's commands making a clean
# QUIPZ.TXT of each.
notepad=$scratch/notepad
mkdir "$notepad"
python3 - "$notepad" <<'PY'
import sys, pathlib
folder = pathlib.Path(sys.argv[1])
quips = ["Was sagt der B\u00e4r im Regen?", "\u201eNass\u201c \u2013 wie immer!"]
for n in range(1, 50):
    quips += [f"Setup number {n}?", f"Punch line {n}."]
text = "".join(line + "\r\n" for line in quips)
(folder / "ANSI.TXT").write_bytes(text.encode("cp1252"))
(folder / "UNICODE.TXT").write_bytes(b"\xff\xfe" + text.encode("utf-16-le"))
(folder / "UTF8.TXT").write_bytes(text.encode("utf-8"))
(folder / "UTF8BOM.TXT").write_bytes(b"\xef\xbb\xbf" + text.encode("utf-8"))
PY
readme=$(tr -d '\r' <"$folder/README.TXT")
# Each case: the file, the check's status and the words it must say, the
# options README.TXT gives the import for it.
for case in "ANSI|1|text in cp1252|--encoding cp1252" "UNICODE|2|UTF-16 text|" \
    "UTF8BOM|1|byte-order mark|" "UTF8|1|UTF-8 text|"; do
    IFS='|' read -r file status words options <<<"$case"
    on_windows "$notepad" quipz-check "$file.TXT"
    [ "$windows_status" = "$status" ] && grep -q "$words" "$scratch/windows.err" ||
        fail "quipz-check.exe $file.TXT ended with $windows_status, without '$words': $(cat "$scratch/windows.err")"
    [ "$file" != UTF8BOM ] || [ "$(grep -c 'byte-order mark' "$scratch/windows.err")" = 1 ] ||
        fail "quipz-check.exe names the byte-order mark more than once"
    command="quipz-import.exe ${options:+$options }MYQUIPS.TXT"
    grep -q "C:\\\\QUIPZ\\\\$command\$" <<<"$readme" || fail "README.TXT does not give: $command"
    mkdir "$notepad/$file"
    cp "$notepad/$file.TXT" "$notepad/$file/MYQUIPS.TXT"
    # shellcheck disable=SC2086 # the options are words
    on_windows "$notepad/$file" quipz-import $options MYQUIPS.TXT
    [ "$windows_status" = 0 ] || fail "$command on $file ended with $windows_status: $(cat "$scratch/windows.err")"
    on_windows "$notepad/$file" quipz-check
    [ "$windows_status" = 0 ] ||
        fail "the QUIPZ.TXT $command made of $file has findings: $(cat "$scratch/windows.err")"
    LC_ALL=C grep -q $'^Was sagt der B\x84r im Regen?\r$' "$notepad/$file/QUIPZ.TXT" &&
        LC_ALL=C grep -q $'^"Nass" - wie immer!\r$' "$notepad/$file/QUIPZ.TXT" ||
        fail "$command on $file did not convert the first quip to code page 437"
done

# A path of this machine as wine names it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

echo "== every command the companions suggest, pasted into cmd"
# Each case: a folder of its own, a file whose name cmd would act on
# unquoted (blanks, &, %, ^, parentheses, a letter beyond ASCII), made so that
# the companion finds what it suggests a command for; the command, cut out
# of the message, is given to cmd as a sysop's typing (its standard input,
# in the console's code page 437), in that folder. It must run the kit's
# own import on that very file: the file NEW or QUIPZ.TXT it writes holds
# the case's quips, and it ends with 0 or 1.
paste=$scratch/paste
mkdir "$paste"
python3 - "$paste" <<'PY'
import sys, pathlib
paste = pathlib.Path(sys.argv[1])
def quips(case, end="\r\n", count=50):
    return "".join(f"Case {case} setup {n}?{end}Case {case} punch {n}.{end}" for n in range(count))
def fortune(case):
    return "".join(f"Case {case} entry {n}, a line\nof its own.\n%\n" for n in range(60))
# folder, file, bytes, the companion
cases = [
    ("unix", "my quips.txt", quips("unix", "\n").encode(), "check"),
    ("bom", "a&b 50%.txt", b"\xef\xbb\xbf" + quips("bom").encode(), "check"),
    ("utf8", "x^y (B\u00e4r).txt",
     (quips("utf8", count=49) + "\u00c4rger \u2502 \u00e9t\u00e9?\r\nNo.\r\n").encode(), "check"),
    ("ansi", "my %PATH%;50%.txt",
     (quips("ansi", count=49) + "M\u00fcll? \u00c4rger?\r\nNo.\r\n").encode("cp1252"), "check"),
    ("utf16", "B\u00e4r&Co=1,2.txt", b"\xff\xfe" + quips("utf16").encode("utf-16-le"), "check"),
    ("fortune", "fortunes 100%", fortune("fortune").encode(), "check"),
    ("elsewhere", "other dir/fortunes ^&", fortune("elsewhere").encode(), "check"),
    ("import", "M\u00fcll & Co", (fortune("import") + "Gr\u00fc\u00dfe aus K\u00f6ln\n%\n").encode("cp1252"), "import"),
    # The kit unpacked into a folder whose name cmd would act on.
    ("moved", "QUIPZ.TXT", quips("moved", "\n").encode(), "check"),
]
with open(paste / "cases", "w") as listing:
    for folder, name, data, program in cases:
        path = paste / folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(folder, program, name, sep="|", file=listing)
PY
unpacked=$folder
moved="$scratch/Kit & Co (50%)"
cp -r "$folder" "$moved"
while IFS='|' read -r case program name; do
    dir=$paste/$case
    folder=$unpacked
    [ "$case" != moved ] || folder=$moved
    argument=${name//\//\\}
    if [ "$case" = elsewhere ]; then
        dir=$paste/$case/here
        mkdir "$dir"
        argument="..\\$argument"
    fi
    if [ "$program" = check ]; then
        on_windows "$dir" quipz-check "$argument"
    else
        on_windows "$dir" quipz-import -o - "$argument"
    fi
    mapfile -t commands < <(grep -o 'with: .*' "$scratch/windows.err" |
        sed 's/^with: //; s/, then put NEW in its place$//' | sort -u)
    if [ "${#commands[@]}" != 1 ]; then
        fail "$case: ${#commands[@]} commands suggested: $(cat "$scratch/windows.err")"
        continue
    fi
    command=${commands[0]}
    program=$(windows_path "$folder")\\quipz-import.exe
    [ "$case" != moved ] || program='"'${program//%/'"%"'}'"'
    [[ $command == "$program "* ]] ||
        fail "$case: the command names not $program, the kit's own: $command"
    if ! printf '%s\r\nif errorlevel 2 (echo status=2) else if errorlevel 1 (echo status=1) else echo status=0\r\n' \
        "$command" | iconv -f UTF-8 -t CP437 >"$scratch/typed"; then
        fail "$case: the command is no text of code page 437: $command"
        continue
    fi
    rm -f "$dir/NEW"
    (cd "$dir" && setsid -w "$wine_run" cmd <"$scratch/typed" >"$scratch/pasted" 2>&1) || true
    written=$dir/NEW
    [[ $command == *" -o NEW "* ]] || written=$dir/QUIPZ.TXT
    grep -aq 'status=[01]' "$scratch/pasted" && [ -f "$written" ] &&
        LC_ALL=C grep -q "^Case $case " "$written" ||
        fail "$case: pasted into cmd, $command did not make ${written##*/} of the file: $(tr -d '\r' <"$scratch/pasted")"
done <"$paste/cases"
folder=$unpacked
rm -rf "$moved"
# A usage error's pointer to the help, pasted: the program's own usage.
for program in quipz-check quipz-view quipz-import; do
    on_windows "$paste" "$program" --frobnicate
    command=$(sed -n 's/^Try \(.*\) for more information\.$/\1/p' "$scratch/windows.err")
    [ "$command" = "$(windows_path "$folder")\\$program.exe --help" ] ||
        fail "$program.exe: the usage error points to: $(cat "$scratch/windows.err")"
    printf '%s\r\nif errorlevel 1 (echo status=1) else echo status=0\r\n' "$command" >"$scratch/typed"
    (cd "$paste" && setsid -w "$wine_run" cmd <"$scratch/typed" >"$scratch/pasted" 2>&1) || true
    grep -aq "Usage: $program " "$scratch/pasted" && grep -aq 'status=0' "$scratch/pasted" ||
        fail "$command, pasted into cmd, showed no usage: $(tr -d '\r' <"$scratch/pasted")"
done

echo "== the companions' messages on a console in code page 437 and 850"
# The companions in a tmux pane, which wine makes their console, after cmd's
# chcp: a quoted umlaut and a box-drawing character show as themselves
# whatever the console's code page, as the characters are written, not
# UTF-8's bytes.
console=$scratch/console
mkdir "$console"
kit=$(windows_path "$folder")
python3 - "$console" <<'PY'
import sys, pathlib
quips = "".join(f"Setup {n}?\r\nPunch {n}.\r\n" for n in range(49))
(pathlib.Path(sys.argv[1]) / "B\u00e4r.txt").write_bytes((quips + "\u00c4rger?\r\nNo.\r\n").encode())
PY
expected=("Bär.txt:99: UTF-8 text at column 1: 'Ä' shows to callers as '├ä'"
    "quipz-view: Bär.BBS: file not found" "quipz-import: Bär.fortunes: file not found")
for page in 437 850; do
    printf '%s\n' "\"\$1\" cmd /c \"chcp $page >nul & $kit\\quipz-check.exe Bär.txt & $kit\\quipz-view.exe Bär.BBS & $kit\\quipz-import.exe Bär.fortunes\"" \
        'echo "ended:$?"' 'exec sleep 60' >"$console/pane.sh"
    server=quipz-console-$$-$page
    (cd "$console" && tmux -L "$server" -f /dev/null new-session -d -x 300 -y 15 \
        sh pane.sh "$wine_run")
    shown=
    for _ in $(seq 100); do
        shown=$(tmux -L "$server" capture-pane -p -J -t 0 2>/dev/null || true)
        grep -q '^ended:' <<<"$shown" && break
        sleep 0.2
    done
    tmux -L "$server" kill-server 2>/dev/null || true
    for line in "${expected[@]}"; do
        grep -qF "$line" <<<"$shown" ||
            fail "on a console in code page $page, not: $line; shown: $shown"
    done
    grep -q '^ended:2$' <<<"$shown" || fail "the import of a missing file did not end with 2: $shown"
done

echo "== the daily lines under cmd, on imports that end with 0, 1 and 2"
# README.TXT's batch lines and the task's import action, run by wine's cmd as
# written, the paths made this folder's: the real import on a collection it
# takes whole (0), one of too few quips (1) and one that is missing (2). quipz
# must run whenever the import wrote the day's file, and only then. (Wine's
# cmd runs what follows && whatever the status, but its "if errorlevel" is
# Windows'.)
daily=$scratch/daily
mkdir -p "$daily/quips"
cp "$source/samples/QUIPZ.TXT" "$daily/quips/whole"
printf '%s\n' 'A setup of our own?' 'Its punch line.' % 'Another setup?' 'Another punch line.' \
    >"$daily/quips/few"
python3 - "$folder" "$daily" <<'PY' || fail "README.TXT or quipz-task.xml holds no daily line of the import"
import sys, pathlib, re, xml.etree.ElementTree as ET
folder, daily = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
readme = (folder / "README.TXT").read_text("ascii").replace("\r\n", "\n")
blocks = [b for b in re.findall(r"(?:^    \S.*\n)+", readme, re.M)
          if "quipz-import.exe" in b and "quipz.exe" in b.replace("quipz-import.exe", "")]
ns = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
text = (folder / "quipz-task.xml").read_text("ascii")
actions = [ET.fromstring(f'<Actions xmlns="{ns["t"]}">{c}</Actions>').find("t:Exec", ns)
           for c in re.findall(r"<!--(.*?)-->", text, re.S) if "<Exec>" in c]
imports = [a.findtext("t:Arguments", namespaces=ns) for a in actions
           if "quipz-import.exe" in (a.findtext("t:Arguments", namespaces=ns) or "")]
if len(blocks) != 1 or len(imports) != 1:
    print(f"batch lines: {blocks}, task actions: {imports}", file=sys.stderr)
    sys.exit(1)
(daily / "batch").write_text("".join(line.strip() + "\r\n" for line in blocks[0].splitlines()))
(daily / "task").write_text(imports[0].removeprefix("/c "))
PY
# The text of FILE with the sysop's paths made those of this test: C:\QUIPZ
# the unpacked kit, C:\BBS\DISPLAY the folder DIR, the collection COLLECTION.
localised() {
    local text kit display quips
    text=$(cat "$1") kit=$(windows_path "$folder") display=$(windows_path "$2")
    quips=$(windows_path "$3")
    text=${text//'C:\QUIPZ\'/"$kit\\"}
    text=${text//'C:\BBS\DISPLAY'/"$display"}
    printf '%s' "${text//'C:\BBS\QUIPS\QUIPS.TXT'/"$quips"}"
}
for case in whole:0 few:1 missing:2; do
    collection=$daily/quips/${case%:*} expected=${case#*:}
    # The import alone ends as the case says, or the case shows nothing.
    mkdir "$daily/alone"
    status=0
    (cd "$daily/alone" && setsid -w "$wine_run" "$folder/quipz-import.exe" "$(windows_path "$collection")" \
        </dev/null >/dev/null 2>&1) || status=$?
    [ "$status" = "$expected" ] || fail "the import of ${case%:*} ended with $status, not $expected"
    for line in batch task; do
        dir=$daily/$line-${case%:*}
        mkdir "$dir"
        printf 'yesterday\r\n' >"$dir/QUIPZ.TXT"
        rm -f "$folder/quipz.log"
        status=0
        if [ "$line" = batch ]; then
            localised "$daily/batch" "$dir" "$collection" >"$dir/DAILY.CMD"
            (cd "$dir" && setsid -w "$wine_run" cmd /c DAILY.CMD </dev/null >"$dir.out" 2>&1) || status=$?
        else
            (cd "$dir" && setsid -w "$wine_run" cmd /c "$(localised "$daily/task" "$dir" "$collection")" \
                </dev/null >"$dir.out" 2>&1) || status=$?
        fi
        if [ "$expected" = 2 ]; then
            [ ! -e "$dir/QUIPZ.BBS" ] && [ "$(cat "$dir/QUIPZ.TXT")" = $'yesterday\r' ] ||
                fail "$line: quipz ran after an import that wrote nothing"
            [ "$line" = batch ] || [ "$status" = 2 ] ||
                fail "$line: the task of a failed import ended with $status, not 2"
        else
            cmp -s "$dir/QUIPZ.TXT" "$daily/alone/QUIPZ.TXT" && [ -s "$dir/QUIPZ.BBS" ] ||
                fail "$line: no bulletin of the day's file after an import that ended with $expected: $(cat "$dir.out")"
            [ "$line" = batch ] || [ "$status" = 0 ] ||
                fail "$line: the task ended with $status after an import that ended with $expected"
        fi
        if [ "$line" = task ] && [ "$expected" = 1 ]; then
            grep -q 'quipz-import' "$folder/quipz.log" 2>/dev/null ||
                fail "task: the import's warning is not in quipz.log"
        fi
    done
    rm -rf "$daily/alone"
done
rm -f "$folder/quipz.log"

finish
