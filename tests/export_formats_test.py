#!/usr/bin/env python3
"""quipz-view --to FORMAT, read back by a reader of each format written here.

Each format of two display files (the bulletin a run writes from the sample
quip file, and a file with every attribute, every glyph, clears, pauses,
line ends of every kind and text that looks like the codes of each format)
is read back by a reader of that format as a board's caller's terminal
reads it, written here apart from the program. Every reader gives the
cells it draws (row, column, glyph, attribute), the clears (with the
attribute that fills the screen) and the pauses, in their order; each must
give what the reader of the display file gives, but for the bytes that a
code page 437 format cannot send (they take their cells as a stand-in) and
the pauses of the formats that have none. A reader refuses anything it
does not know: an ANSI sequence outside the PC's ANSI.SYS subset, a Ctrl-A
code outside the list, a byte that a terminal would act on. The SAUCE record
of ansi and pcboard is checked field by field, and as `ansilove -S` reads
it; the other formats have none, and --no-sauce leaves it out.

A cross build's programs run under the target's emulator, given as the
words after SAMPLE_QUIPS.

Usage: export_formats_test.py QUIPZ QUIPZ_VIEW SAMPLE_QUIPS [EMULATOR...]
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cp437_glyphs import glyph_of  # noqa: E402

quipz, view, sample = sys.argv[1:4]
emulator = sys.argv[4:]
failures = []

COLUMNS = 80
LIGHT_GREY = 0x07
CR, LF, ESC, CTRL_A, CTRL_Z = 0x0D, 0x0A, 0x1B, 0x01, 0x1A

# A glyph back to its byte; NUL and the blank look the same, and read back
# as the blank.
BYTE_OF_GLYPH = {glyph_of(b): b for b in range(1, 256)}

# PC colour numbers run blue-green-red, ANSI's red-green-blue.
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

# What a caller's terminal acts on instead of drawing: NUL (dropped), bell,
# backspace, tab, form feed, Ctrl-Z (the end of the text before a SAUCE
# record), escape. The code page 437 formats write them as a stand-in.
ACTING = {0x00, 0x07, 0x08, 0x09, 0x0C, CTRL_Z, ESC}
SMALL_SQUARE = 0xFE


def stand_in(byte, fmt):
    if fmt == "utf8":
        return 0x20 if byte == 0 else byte
    if byte == 0:
        return 0x20
    if byte in ACTING or (fmt == "ctrl-a" and byte == CTRL_A):
        return SMALL_SQUARE
    return byte


class Reading(Exception):
    pass


class Screen:
    """An 80-column screen of any height, as the PC's moves its cursor."""

    def __init__(self):
        self.attr = LIGHT_GREY
        self.row = self.col = 0
        self.events = []

    def put(self, byte):
        if byte == CR:
            self.col = 0
        elif byte == LF:
            self.row += 1
        else:
            self.events.append(("cell", self.row, self.col, byte, self.attr))
            self.col += 1
            if self.col == COLUMNS:
                self.col = 0
                self.row += 1

    def clear(self):
        self.events.append(("clear", self.attr))
        self.row = self.col = 0

    def pause(self):
        self.events.append(("pause",))


def rows_drawn(events):
    """The tallest screen between clears, to its lowest drawn row."""
    most = rows = 0
    for event in events:
        if event[0] == "clear":
            rows = 0
        elif event[0] == "cell":
            rows = max(rows, event[1] + 1)
            most = max(most, rows)
    return most


def read_display_file(data):
    screen = Screen()
    at = 0
    while at < len(data):
        if data.startswith(b"@CLS@", at):
            screen.clear()
            at += 5
        elif data.startswith(b"@PAUSE@", at):
            screen.pause()
            at += 7
        elif re.fullmatch(rb"@[0-9A-Fa-f]{2}@", data[at:at + 4]):
            screen.attr = int(data[at + 1:at + 3], 16)
            at += 4
        else:
            screen.put(data[at])
            at += 1
    return screen


def sgr(screen, parameters):
    for p in parameters or [0]:
        if p == 0:
            screen.attr = LIGHT_GREY
        elif p == 1:
            screen.attr |= 0x08
        elif p == 5:
            screen.attr |= 0x80
        elif p == 7:
            a = screen.attr
            screen.attr = (a & 0x88) | (a & 0x07) << 4 | (a >> 4) & 0x07
        elif 30 <= p <= 37:
            screen.attr = (screen.attr & ~0x07) | PC_OF_ANSI[p - 30]
        elif 40 <= p <= 47:
            screen.attr = (screen.attr & ~0x70) | PC_OF_ANSI[p - 40] << 4
        else:
            raise Reading(f"SGR {p} is not one of ANSI.SYS's")


def read_ansi(text):
    """ANSI art as text of code points (bytes of code page 437 as their
    glyphs, or UTF-8 decoded), as ANSI.SYS reads it: cursor position,
    erase, SGR 0, 1, 5, 7, 30-37 and 40-47, nothing else."""
    screen = Screen()
    at = 0
    homed = False
    while at < len(text):
        c = text[at]
        if c == "\x1b":
            found = re.match(r"\x1b\[([0-9;]*)([HfJKm])", text[at:])
            if not found:
                raise Reading(f"a sequence outside ANSI.SYS's subset at {at}: {text[at:at + 8]!r}")
            numbers = [int(n) if n else 0 for n in found.group(1).split(";")] if found.group(1) else []
            kind = found.group(2)
            if kind in "Hf":
                row, col = (numbers + [1, 1])[:2] if numbers else (1, 1)
                screen.row, screen.col = max(row, 1) - 1, max(col, 1) - 1
                homed = (screen.row, screen.col) == (0, 0)
            elif kind == "J":
                if numbers != [2]:
                    raise Reading(f"ESC[{found.group(1)}J: only ESC[2J clears the screen")
                if not homed:
                    raise Reading(f"ESC[2J at {at} without ESC[H before it")
                screen.clear()
            elif kind == "K":
                raise Reading("ESC[K: no line is erased in a display file's picture")
            else:
                sgr(screen, numbers)
            if kind != "H":
                homed = False
            at += found.end()
            continue
        homed = False
        if c in "\r\n":
            screen.put(ord(c))
        elif c not in BYTE_OF_GLYPH:
            raise Reading(f"{c!r} at {at} is no glyph of code page 437")
        else:
            screen.put(BYTE_OF_GLYPH[c])
        at += 1
    return screen


def read_cp437_ansi(data):
    """Code page 437 bytes: the glyphs of all but the bytes that act."""
    text = "".join(chr(b) if b in (CR, LF, ESC) else glyph_of(b) for b in data)
    acting = [b for b in data if b in ACTING and b != ESC]
    if acting:
        raise Reading(f"byte {acting[0]:#04x}, which a terminal acts on")
    return read_ansi(text)


def read_utf8(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise Reading(f"not UTF-8: {error}")
    for c in text:
        if ord(c) < 0x20 and c not in "\r\n\x1b" or 0x7F <= ord(c) < 0xA0:
            raise Reading(f"control character {c!r}")
    return read_ansi(text)


def read_codes(data, codes, start, start_is_text=True):
    """Reads `data` by `codes`, pairs of a pattern that a code matches where
    it starts and what the code does to the screen, the colour codes first;
    every other byte is text. A `start` of the codes in the text must have a
    colour code right behind it, so that no board reads a code into it, or,
    where `start_is_text` is false, may not be in the text at all."""
    screen = Screen()
    at = 0
    while at < len(data):
        for pattern, act in codes:
            found = re.compile(pattern).match(data, at)
            if found:
                act(screen, found)
                at = found.end()
                break
        else:
            if data[at] == start and not (start_is_text and re.compile(codes[0][0]).match(data, at + 1)):
                raise Reading(f"{bytes([start])!r} of the text at {at}, which may start a code")
            if data[at] in ACTING:
                raise Reading(f"byte {data[at]:#04x}, which a terminal acts on")
            screen.put(data[at])
            at += 1
    return screen


def set_attr(value):
    def act(screen, found):
        screen.attr = value(screen.attr, found)
    return act


def clear(screen, found):
    screen.clear()


def pause(screen, found):
    screen.pause()


def pipe_colour(a, found):
    n = int(found[1])
    if n < 16:
        return (a & 0xF0) | n
    return (a & 0x0F) | (n - 16) % 8 << 4 | (0x80 if n >= 24 else 0)


# @X and two upper-case hexadecimal digits (background, foreground), @CLS@,
# @PAUSE@.
PCBOARD_CODES = [
    (rb"@X([0-9A-F]{2})", set_attr(lambda a, found: int(found[1], 16))),
    (rb"@CLS@", clear),
    (rb"@PAUSE@", pause),
]

# |00-|15 the foreground, |16-|23 the background, |24-|31 the background
# with blink, |CL, |PA.
PIPE_CODES = [
    (rb"\|([0-2][0-9]|3[01])", set_attr(pipe_colour)),
    (rb"\|CL", clear),
    (rb"\|PA", pause),
]

# Ctrl-A and N (normal: light grey on black), K R G Y B M C W (the
# foreground), H (bright), 0-7 (the background), I (blink), L (clear), P
# (pause). No other Ctrl-A: none shows a Ctrl-A.
CTRL_A_COLOURS = "KRGYBMCW"
CTRL_A_CODES = [
    (rb"\x01N", set_attr(lambda a, found: LIGHT_GREY)),
    (rb"\x01([KRGYBMCW])",
     set_attr(lambda a, found: (a & 0xF8) | PC_OF_ANSI[CTRL_A_COLOURS.index(found[1].decode())])),
    (rb"\x01H", set_attr(lambda a, found: a | 0x08)),
    (rb"\x01([0-7])", set_attr(lambda a, found: (a & 0x8F) | PC_OF_ANSI[int(found[1])] << 4)),
    (rb"\x01I", set_attr(lambda a, found: a | 0x80)),
    (rb"\x01L", clear),
    (rb"\x01P", pause),
]


READERS = {
    "ansi": read_cp437_ansi,
    "pcboard": lambda data: read_codes(data, PCBOARD_CODES, ord("@")),
    "pipe": lambda data: read_codes(data, PIPE_CODES, ord("|")),
    "ctrl-a": lambda data: read_codes(data, CTRL_A_CODES, CTRL_A, start_is_text=False),
    "utf8": read_utf8,
}
SAUCE_TYPES = {"ansi": 1, "pcboard": 4}
PAUSES = {"pcboard", "pipe", "ctrl-a"}


def expected_events(display, fmt):
    events = []
    for event in display.events:
        if event[0] == "cell":
            events.append(event[:3] + (stand_in(event[3], fmt), event[4]))
        elif event[0] == "clear" or fmt in PAUSES:
            events.append(event)
    return events


def first_difference(got, want):
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            return f"event {i}: {g} where the display file gives {w}"
    return f"{len(got)} events where the display file gives {len(want)}"


def check_sauce(name, record, picture, fmt, rows, date):
    """The record's fields at their offsets."""
    def field(start, length):
        return record[start:start + length]
    expect = [
        ("ID and version", field(0, 7), b"SAUCE00"),
        ("title", field(7, 35), b"The quip of the day".ljust(35)),
        ("author", field(42, 20), b"quipz-view".ljust(20)),
        ("group", field(62, 20), b"quipz".ljust(20)),
        ("date", field(82, 8), date.encode()),
        ("FileSize", struct.unpack("<I", field(90, 4))[0], len(picture)),
        ("DataType", record[94], 1),
        ("FileType", record[95], SAUCE_TYPES[fmt]),
        ("TInfo1", struct.unpack("<H", field(96, 2))[0], 80),
        ("TInfo2", struct.unpack("<H", field(98, 2))[0], rows),
        ("TInfo3 and 4", field(100, 4), bytes(4)),
        ("Comments", record[104], 0),
        ("TFlags", record[105], 0),
        ("TInfoS", field(106, 22), b"IBM VGA".ljust(22, b"\0")),
    ]
    if len(record) != 128:
        failures.append(f"{name}: a SAUCE record of {len(record)} bytes")
        return
    for what, got, want in expect:
        if got != want:
            failures.append(f"{name}: SAUCE {what} is {got!r}, not {want!r}")


def check_ansilove_reading(name, path, fmt, rows, date):
    kind = {"ansi": "ans", "pcboard": "pcb"}[fmt]
    shown = subprocess.run(["ansilove", "-S", "-t", kind, "-o", path + ".png", path],
                           capture_output=True, text=True, check=True).stdout
    said = dict(re.findall(r"^(\w+): (.*)$", shown, re.M))
    want = {"Id": "SAUCE v00", "Title": "The quip of the day".ljust(35),
            "Author": "quipz-view".ljust(20), "Group": "quipz".ljust(20), "Date": date,
            "Datatype": "1", "Filetype": str(SAUCE_TYPES[fmt]), "Tinfo1": "80",
            "Tinfo2": str(rows), "Tinfos": "IBM VGA"}
    for key, value in want.items():
        if said.get(key) != value:
            failures.append(f"{name}: ansilove -S gives {key} {said.get(key)!r}, not {value!r}")


def run_view(folder, arguments, environment=None, prefix=()):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    env.update(environment or {})
    done = subprocess.run([*prefix, *emulator, view, *arguments], cwd=folder, env=env,
                          capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise Reading(f"quipz-view {' '.join(arguments)} ended with {done.returncode}: "
                      f"{done.stderr.decode(errors='replace')}")
    return done.stdout


def every_attribute_and_glyph():
    """Text the clear takes away; every attribute on a cell of its own;
    every byte but the line ends in four attributes; text that looks like
    each format's codes; a pause and a clear inside the file; a line of 80
    cells, which wraps; lone line feeds and carriage returns."""
    rows = [b"@1E@gone after the clearing", b"@4F@@CLS@"]
    for background in range(16):
        rows.append(b"".join(b"@%X%X@A\xdb" % (background, foreground) for foreground in range(16)))
    glyphs = bytes(b for b in range(256) if b not in (CR, LF))
    for attribute in (0x07, 0x1F, 0xCE, 0x70):
        rows.append(b"@%02X@" % attribute + glyphs)
    rows.append(b"@2E@|01|15|16|31|CL|PA|| @X1F@USER@ @@0C@@ \x01L\x01P\x01N\x01 \x1b[2J\x1b[31m")
    rows.append(b"@07@" + b"x" * 80)
    rows.append(b"a\nb\rc\n\rd@PAUSE@e@9A@")
    rows.append(b"@CLS@after the second clear@PAUSE@")
    return b"\r\n".join(rows) + b"\r\n"


def main():
    scratch = tempfile.mkdtemp()
    try:
        board = os.path.join(scratch, "board")
        os.mkdir(board)
        shutil.copy(sample, os.path.join(board, "QUIPZ.TXT"))
        subprocess.run(["setsid", "-w", *emulator, quipz], cwd=board, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(os.path.join(board, "every.bbs"), "wb") as out:
            out.write(every_attribute_and_glyph())

        # 2026-03-02 00:00:00 UTC
        epoch = {"SOURCE_DATE_EPOCH": "1772409600"}
        for display_name in ("QUIPZ.BBS", "every.bbs"):
            data = open(os.path.join(board, display_name), "rb").read()
            display = read_display_file(data)
            rows = rows_drawn(display.events)
            for fmt, reader in READERS.items():
                name = f"{display_name} --to {fmt}"
                written = run_view(board, ["--to", fmt, display_name], epoch)
                picture = written
                if fmt in SAUCE_TYPES:
                    picture, ctrl_z, record = written[:-129], written[-129:-128], written[-128:]
                    if ctrl_z != b"\x1a":
                        failures.append(f"{name}: no Ctrl-Z before the SAUCE record")
                    check_sauce(name, record, picture, fmt, rows, "20260302")
                    path = os.path.join(scratch, f"{display_name}.{fmt}")
                    with open(path, "wb") as out:
                        out.write(written)
                    check_ansilove_reading(name, path, fmt, rows, "20260302")
                    bare = run_view(board, ["--to", fmt, "--no-sauce", display_name], epoch)
                    if bare != picture:
                        failures.append(f"{name} --no-sauce: not the picture without the record")
                elif b"\x1a" in written or b"SAUCE" in written:
                    failures.append(f"{name}: a SAUCE record where boards would show it")
                try:
                    screen = reader(picture)
                except Reading as error:
                    failures.append(f"{name}: {error}")
                    continue
                want = expected_events(display, fmt)
                if screen.events != want:
                    failures.append(f"{name}: {first_difference(screen.events, want)}")
                if screen.attr != LIGHT_GREY:
                    failures.append(f"{name}: ends in attribute {screen.attr:#04x}, not reset")
            if display_name == "QUIPZ.BBS":
                # --ansi is --to ansi.
                if run_view(board, ["--ansi", display_name], epoch) != \
                        run_view(board, ["--to", "ansi", display_name], epoch):
                    failures.append("--ansi differs from --to ansi")

        # Without SOURCE_DATE_EPOCH the date is today's, on the local clock:
        # noon of the last day of 2026 at UTC+14 is still the 30th in UTC.
        if shutil.which("faketime") and not emulator:
            written = run_view(board, ["--to", "ansi"], {"TZ": "Pacific/Kiritimati",
                                                        "FAKETIME_DONT_FAKE_MONOTONIC": "1"},
                               prefix=("faketime", "-f", "2026-12-31 12:00:00"))
            if written[-128 + 82:-128 + 90] != b"20261231":
                failures.append(f"the date of a record made at noon of 2026-12-31 in UTC+14 is "
                                f"{written[-128 + 82:-128 + 90]!r}")
    finally:
        shutil.rmtree(scratch)


main()
if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("every format reads back as the display file's cells")
