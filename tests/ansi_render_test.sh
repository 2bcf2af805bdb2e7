#!/usr/bin/env bash
# quipz-view --ansi and --to pcboard judged by an independent renderer:
# ansilove draws the ANSI art and the PCBoard file that the view writes,
# with the hints of their SAUCE records (-S), and draws the display file
# itself in the "@X" form it reads (@X and two hexadecimal digits for a
# colour), and the three pictures must be the same pixels. iCE colours (-i)
# draw the blink bit as a bright background in all, so that it is compared
# too. ansilove draws no "@" of a PCBoard file and draws the letters of
# "@PAUSE@", which it does not know: the pictures hold no "@" of the text,
# and the pauses, which draw nothing, are taken out of the PCBoard files.
#
# A cross build's programs run under the target's emulator, given as the
# words after SAMPLE_QUIPS.
#
# Usage: ansi_render_test.sh QUIPZ_BINARY QUIPZ_VIEW_BINARY SAMPLE_QUIPS [EMULATOR...]
set -euo pipefail

quipz=$1
view=$2
sample=$3
shift 3
emulator=("$@")

# The tests' own readers (png_pixels.py) stand beside this script.
tests=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A bulletin as a run writes it from the sample quip file.
mkdir "$scratch/board"
cp "$sample" "$scratch/board/QUIPZ.TXT"
(cd "$scratch/board" && setsid -w "${emulator[@]}" "$quipz" </dev/null >/dev/null)

# Text that the clearing must take away, then every attribute on a cell of
# its own, and every glyph but "@" and those of the bytes that a terminal
# acts on (which the view writes as stand-ins, and ansilove draws or acts
# on as they are).
python3 - "$scratch/colours.bbs" <<'PYTHON'
import sys
rows = [b"@1E@gone after the clearing", b"@CLS@"]
for background in range(16):
    rows.append(b"".join(b"@%X%X@A\xdb" % (background, foreground) for foreground in range(16)))
acting = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B, 0x40}
rows.append(b"@07@" + bytes(b for b in range(0x100) if b not in acting))
rows.append(b"@PAUSE@@07@")
open(sys.argv[1], "wb").write(b"\r\n".join(rows) + b"\r\n")
PYTHON

failures=0
for display in "$scratch/board/QUIPZ.BBS" "$scratch/colours.bbs"; do
    name=$(basename "$display")
    "${emulator[@]}" "$view" --ansi "$display" >"$scratch/$name.ans"
    "${emulator[@]}" "$view" --to pcboard "$display" >"$scratch/$name.export.pcb"
    python3 - "$display" "$scratch/$name.pcb" "$scratch/$name.export.pcb" <<'PYTHON'
import re, sys
data = open(sys.argv[1], "rb").read()
data = re.sub(rb"@([0-9A-Fa-f]{2})@", rb"@X\1", data).replace(b"@PAUSE@", b"")
open(sys.argv[2], "wb").write(data)
exported = open(sys.argv[3], "rb").read()
open(sys.argv[3], "wb").write(exported.replace(b"@PAUSE@", b""))
PYTHON
    ansilove -q -S -i -t ans -o "$scratch/$name.ans.png" "$scratch/$name.ans" >/dev/null
    ansilove -q -S -i -t pcb -o "$scratch/$name.export.pcb.png" "$scratch/$name.export.pcb" >/dev/null
    ansilove -q -i -t pcb -o "$scratch/$name.pcb.png" "$scratch/$name.pcb" >/dev/null
    for exported in ans export.pcb; do
        PYTHONPATH=$tests python3 - "$scratch/$name.$exported.png" "$scratch/$name.pcb.png" <<'PYTHON' || { echo "FAIL: $name as $exported" >&2; failures=$((failures + 1)); }
import sys
from png_pixels import png_pixels as pixels

ansi, pcb = pixels(sys.argv[1]), pixels(sys.argv[2])
colours = {pixel for row in ansi[2] for pixel in row}
if ansi[:2] != pcb[:2]:
    sys.exit(f"sizes differ: {ansi[:2]} and {pcb[:2]}")
for y, (a, b) in enumerate(zip(ansi[2], pcb[2])):
    if a != b:
        sys.exit(f"pixel row {y} differs")
if len(colours) < 3:
    sys.exit(f"only {len(colours)} colours drawn")
PYTHON
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "the ANSI art and the PCBoard file render as the display file does"
