#!/usr/bin/env bash
# What a Windows sysop gets: the ZIP made by CPack, its contents, and the
# packaged quipz.exe run under wine on the sample quip file.
#
# Usage: windows_packaging_test.sh BUILD_DIR SOURCE_DIR VERSION WINE_RUN OBJDUMP
set -euo pipefail

build=$1
source=$2
version=$3
wine_run=$4
objdump=$5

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

expected="$name/QUIPZ.TXT $name/README.TXT $name/quipz-task.xml $name/quipz.exe"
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
exe=$folder/quipz.exe
[ "$(head -c 2 "$exe")" = MZ ] || fail "quipz.exe is no Windows program"
dlls=$("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "quipz.exe needs more than KERNEL32 and msvcrt: $dlls"
"$objdump" -f "$exe" | grep -q 'file format pei-x86-64' || fail "quipz.exe is not a 64-bit program"
"$objdump" -t "$exe" | grep -qx 'no symbols' || fail "quipz.exe is not stripped"
cmp -s "$source/samples/QUIPZ.TXT" "$folder/QUIPZ.TXT" || fail "QUIPZ.TXT is not the sample quip file"
if [ -f "$source/LICENSE" ]; then
    cmp -s <(sed 's/$/\r/' "$source/LICENSE") "$folder/LICENSE.TXT" ||
        fail "LICENSE.TXT is not the licence with Windows line ends"
fi
python3 - "$folder" "$version" <<'PY' || fail "README.TXT or quipz-task.xml is not as a sysop needs it"
import sys, pathlib, xml.etree.ElementTree as ET
folder, version = pathlib.Path(sys.argv[1]), sys.argv[2]
ok = True
def check(condition, what):
    global ok
    if not condition:
        print(what, file=sys.stderr)
        ok = False
for name in ("README.TXT", "quipz-task.xml"):
    data = (folder / name).read_bytes()
    check(data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"),
          f"{name}: not every line ends with CR LF")
    check(all(b < 0x80 for b in data), f"{name}: not plain ASCII")
readme = (folder / "README.TXT").read_text("ascii")
check(f"QUIPZ {version} for Windows" in readme, "README.TXT: no title with the version")
check("schtasks /create /tn QUIPZ /xml quipz-task.xml" in readme, "README.TXT: no schtasks line")
check("Last Run Result" in readme and "0x65" in readme, "README.TXT: no word on a failed task")
check("@" + "QUIPZ_VERSION@" not in readme, "README.TXT: a placeholder was left")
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

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all Windows packaging checks passed"
