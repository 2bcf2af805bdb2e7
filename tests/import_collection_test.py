#!/usr/bin/env python3
"""quipz-import on collections no one here wrote, against a reading of them
written here, apart from the program's.

- Debian's fortune collections, as the packages fortune-mod, fortunes-min,
  fortunes and fortunes-bofh-excuses (--packages) install them under
  /usr/share/games/fortunes: every file of theirs imported at once, and no
  other package's, so that the collection is the same on a machine with
  more of them. The entries of each file are counted by the fortune format
  read here and by strfile's own index (NAME.dat), and converted by the
  rules of the manual page, applied here. Over the days it takes to show
  them all, every day's file is a conforming quip file that quipz-check
  finds clean; each of its quips holds exactly the words of one entry, in
  their order, in lines within the width, its setup never empty; no quip
  shows twice within the days the collection lasts, and the file is the
  very file the documented order gives, for the default seed and another;
  a run of quipz makes a bulletin of it. The shares of usable entries are
  the ones the import is for: three in five of the English collections
  (fortunes and fortunes-min), nine in ten of the file fortunes and of the
  BOFH excuses.
- Every character the conversion has a rule for: the letters with
  diacritics of U+00C0-U+024F and U+1E00-U+1EFF (Python's unicodedata:
  canonical decomposition, the marks dropped), code page 437's glyphs
  (Python's cp437 codec), the punctuation, spaces and letters the manual
  page gives a rule for (each rule's result drawn from Unicode's data: the
  category, the compatibility decomposition, the name), every character of
  the blocks they lie in, combining marks after a letter; and the
  characters that make an entry unusable, each named as U+XXXX at its
  FILE:LINE.

A cross build's programs run under the target's emulator, given as the
words after QUIPZ; the order must come out the same there. A sanitizer
build (--sanitized), whose import of the collection costs a second, and a
cross build, where each day's import and check run emulated, make the files
of the first and the last day only: the days between are the same code on
other data, made and checked every one in the native release build. Their
order is checked on the characters' quips, which are known here.

Usage: import_collection_test.py [--sanitized] --packages "PACKAGE..."
                                 QUIPZ_IMPORT QUIPZ_CHECK QUIPZ [EMULATOR...]
"""

import datetime
import os
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata

COLLECTION = "/usr/share/games/fortunes"
WIDTH = 70
FIRST_DAY = datetime.date(2027, 1, 1)
MASK = (1 << 64) - 1

# -- the reading, as the manual page tells it -----------------------------------

# Code page 437's glyphs on its control bytes 0x01-0x1F, and on 0x7F.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"

# The characters the manual page gives a rule for, beyond code page 437's:
# the Unicode spaces, the invisible characters, the quotes, the dashes and
# the minus, the ellipsis, and the letters whose mark is part of them.
TRANSLITERATED = (
    "\u00a0\u1680" + "".join(map(chr, range(0x2000, 0x200B))) + "\u202f\u205f\u3000"
    + "\u00ad\u200b\u200c\u200d\u2060\ufeff"
    + "".join(map(chr, range(0x2018, 0x2020))) + "\u2032\u2033\u2035\u2036\u2039\u203a"
    + "\u00b4\u02bc"
    + "".join(map(chr, range(0x2010, 0x2016))) + "\u2212" + "\u2026"
    + "\u00d0\u00f0\u0110\u0111\u0126\u0127\u0131\u013f\u0140\u0141\u0142\u00d8\u00f8"
    + "\u0166\u0167\u017f\u00de\u00fe\u0152\u0153\u0132\u0133")

# Letters that Unicode neither decomposes nor names after another letter,
# in the Latin letters their sound is written with.
LETTER_SOUNDS = {"ETH": "D", "THORN": "TH", "DOTLESS I": "I"}


def transliteration(c):
    """What the manual page's rules make of `c`, from Unicode's own data:
    a space (category Zs) is a blank, an invisible format character (Cf) is
    dropped, a dash (Pd) or the minus is -, a quotation mark, prime or
    apostrophe is " if double and ' if not, a character whose compatibility
    decomposition is ASCII is that, and a Latin letter with a stroke or a
    middle dot (or of LETTER_SOUNDS) is its letter, a ligature its letters."""
    name, category = unicodedata.name(c), unicodedata.category(c)
    if category == "Zs":
        return " "
    if category == "Cf":
        return ""
    if category == "Pd" or name == "MINUS SIGN":
        return "-"
    if re.search(r"QUOTATION MARK|PRIME|APOSTROPHE", name) or name == "ACUTE ACCENT":
        return '"' if "DOUBLE" in name else "'"
    compatible = unicodedata.normalize("NFKD", c)
    if compatible.isascii():
        return compatible
    letter = re.fullmatch(r"LATIN (CAPITAL|SMALL) (LETTER|LIGATURE) (.+?)"
                          r"(?: WITH (?:STROKE|MIDDLE DOT))?", name)
    if not letter:
        raise ValueError(f"no rule of Unicode's for U+{ord(c):04X} {name}")
    text = LETTER_SOUNDS.get(letter[3], letter[3])
    if letter[1] == "SMALL":
        return text.lower()
    return text if letter[2] == "LIGATURE" else text.capitalize()


TRANSLITERATIONS = {
    **{c: transliteration(c) for c in TRANSLITERATED},
    # Symbols with a plain fallback, which are the manual page's choice.
    "€": "EUR", "©": "(c)", "®": "(R)", "×": "x", "¾": "3/4", "‰": "o/oo", "‱": "o/ooo",
    "\u2044": "/",
}
# Fallbacks that are code page 437 bytes beyond ASCII: the Greek letters
# code page 437 draws with its sharp s and micro sign, and the bullet.
BYTE_FALLBACKS = {"\u03b2": b"\xe1", "\u03bc": b"\xe6", "\u2022": b"\xf9"}

LETTER_RANGES = (range(0x00C0, 0x0250), range(0x1E00, 0x1F00))


class Unusable(Exception):
    def __init__(self, what):
        super().__init__(what)
        self.what = what


def is_mark(c):
    return 0x300 <= ord(c) <= 0x36F


def char_bytes(c):
    """The code page 437 bytes of one character without marks."""
    o = ord(c)
    if c == "\t":
        return b"\t"
    if o < 0x20 or 0x7F <= o <= 0x9F:
        raise Unusable(f"control byte 0x{o:02X}" if o < 0x80 else f"control character U+{o:04X}")
    if o < 0x7F:
        return bytes([o])
    if c in TRANSLITERATIONS:
        return TRANSLITERATIONS[c].encode("ascii")
    if c in BYTE_FALLBACKS:
        return BYTE_FALLBACKS[c]
    if c in CONTROL_GLYPHS:
        return compatibility_form(c)
    try:
        return c.encode("cp437")
    except UnicodeEncodeError:
        pass
    if any(o in r for r in LETTER_RANGES):
        d = unicodedata.normalize("NFD", c)
        if len(d) > 1 and all(is_mark(m) for m in d[1:]):
            try:
                return char_bytes(d[0])
            except Unusable:
                pass  # the letter itself is named
    return compatibility_form(c)


def compatibility_form(c):
    """Unicode's compatibility decomposition where code page 437 shows all of
    it, its marks dropped; not a spacing accent (a blank and a mark)."""
    d = unicodedata.normalize("NFKD", c)
    if d != c and not d.startswith(" ") and unicodedata.normalize("NFC", d) != c:
        try:
            out = b"".join(char_bytes(x) for x in unicodedata.normalize("NFC", d) if not is_mark(x))
            if out.strip(b" "):
                return out
        except Unusable:
            pass
    raise Unusable(f"U+{ord(c):04X}")


def convert_utf8(text):
    """A line of UTF-8 text in code page 437, or Unusable."""
    out = b""
    i = 0
    while i < len(text):
        j = i + 1
        while j < len(text) and is_mark(text[j]):
            j += 1
        cluster, i = text[i:j], j
        if is_mark(cluster[0]):
            continue
        if len(cluster) > 1:
            composed = unicodedata.normalize("NFC", cluster)
            if len(composed) == 1 and composed not in CONTROL_GLYPHS and composed != "\u00a0":
                try:
                    out += composed.encode("cp437")
                    continue
                except UnicodeEncodeError:
                    pass
            cluster = unicodedata.normalize("NFD", cluster)[0]
        out += char_bytes(cluster)
    return out.expandtabs(8).rstrip(b" ")


def convert_cp437(raw):
    if any((b < 0x20 and b != 9) or b == 0x7F for b in raw):
        raise Unusable("control byte")
    return raw.replace(b"\xff", b" ").expandtabs(8).rstrip(b" ")


DISPLAY_CODE = re.compile(rb"@CLS@|@PAUSE@|@[0-9A-Fa-f]{2}@")
# What a board may run: "@", a letter, more letters, digits or ":_-./\", "@"
# (a name of two bytes is a malformed colour code instead); a pipe code.
BOARD_CODE = re.compile(rb"@[A-Za-z][A-Za-z0-9:_\-./\\]*@|\|(?:[0-2][0-9]|3[01]|[A-Z][A-Z])")


def has_board_code(line):
    """Whether a board reading `line` from the left, the display codes
    passed over whole, meets a code it may run."""
    i = 0
    while i < len(line):
        display = DISPLAY_CODE.match(line, i)
        if display:
            i = display.end()
            continue
        code = BOARD_CODE.match(line, i)
        if code and not (code.group().startswith(b"@") and len(code.group()) == 4):
            return True
        i += 1
    return False


def check_line(line):
    """Unusable unless a run shows the line as it is and quipz-check finds
    nothing in it."""
    if not line:
        raise Unusable("empty")
    if len(DISPLAY_CODE.sub(b"", line)) > WIDTH:
        raise Unusable("too wide")
    if len(line) > 80:
        raise Unusable("over 80 bytes")
    if has_board_code(line):
        raise Unusable("a code a board may run")
    # Read from the left as a board reads it, the display codes passed over
    # whole: between two codes, "@0C@XY@07@", no "@XY@" shows.
    i = 0
    visible = lambda b: 0x21 <= b <= 0x7E and b != 0x40
    while i < len(line):
        display = DISPLAY_CODE.match(line, i)
        if display:
            i = display.end()
            continue
        if (line[i] == 0x40 and i + 3 < len(line) and line[i + 3] == 0x40 and visible(line[i + 1])
                and visible(line[i + 2])):
            raise Unusable("malformed colour code")
        i += 1


# What an entry without --encoding is in, by the manual page's rule.
CP437_UNITS = {0xE1, 0xE6, 0xF8, 0xFD, 0xFE, 0xFF}
LATIN2_LETTERS = {0xA3, 0xA5, 0xA6, 0xAC, 0xAF, 0xB1, 0xB3, 0xB5, 0xB6, 0xB9, 0xBC, 0xBE, 0xBF}
ESPERANTO_LETTERS = set("ĈĉĜĝĤĥĴĵŜŝŬŭ".encode("iso8859_3"))


def judged_encoding(text):
    try:
        text.decode("utf-8")
        if any(b >= 0x80 for b in text):
            return "utf-8"
    except UnicodeDecodeError:
        pass
    at = lambda i: text[i] if 0 <= i < len(text) else None
    letter = lambda b: b is not None and chr(b).isascii() and chr(b).isalpha()
    small = lambda b: b is not None and 0x61 <= b <= 0x7A
    high_letter = lambda b: letter(b) or (b is not None and b >= 0xE0 and b not in CP437_UNITS)
    blank = lambda b: b in (None, 0x20, 0x09, 0x0A)
    digit = lambda b: b is not None and 0x30 <= b <= 0x39
    mark = lambda b: b is not None and chr(b) in ".,!?;:"
    sign = latin2 = False
    opened = capital = False
    for i, b in enumerate(text):
        before, after = at(i - 1), at(i + 1)
        if b >= 0xC0 and b not in CP437_UNITS and (letter(before) or letter(after)):
            sign = True
        if b in (0xE6, 0xF8, 0xFD, 0xFE) and (
                letter(before) and letter(after)
                or b in (0xE6, 0xFE) and letter(before)
                or b in (0xF8, 0xFE) and blank(before) and small(after)
                or b == 0xE6 and blank(before) and after is not None and chr(after) in "aeiou"
                or b == 0xFD and (before in (0x61, 0x65) and letter(at(i - 2))
                                  or before in (0x41, 0x45) and blank(at(i - 2)))):
            sign = True
        if b in LATIN2_LETTERS and (high_letter(after) if b < 0xB0
                                    else high_letter(before) and high_letter(after)
                                    if b in (0xB3, 0xBF)
                                    else high_letter(before) or high_letter(after)):
            sign = latin2 = True
        if b in (0x96, 0x97) and blank(before) and blank(after):
            sign = True
        if b == 0x92 and small(before) and small(after):
            sign = True
        if (b == 0x80 and not letter(before) and not letter(after) and (before or 0) < 0x80
                and (after or 0) < 0x80 and (digit(before) or digit(after)
                                             or (before == 0x20 and digit(at(i - 2)))
                                             or (after == 0x20 and digit(at(i + 2))))):
            sign = True
        if (opened and b in (0x92, 0x93, 0x94) and (letter(before) or mark(before))
                and (blank(after) or mark(after) or after == 0x29)
                and (capital or mark(before))):
            sign = True
        if b in (0x84, 0x91, 0x93) and (blank(before) or before == 0x28) and letter(after):
            opened, capital = True, capital or chr(after).isupper()
    if not sign:
        return "cp437"
    if all(b < 0x80 or b in ESPERANTO_LETTERS for b in text):
        return "iso-8859-3"
    if latin2:
        return "iso-8859-2"
    return "cp1252" if any(0x80 <= b <= 0x9F for b in text) else "latin1"


def check_pair(pair):
    """Unusable where quipz-check, judging the quip's two lines as the import
    judges an entry, would read its code page 437 bytes as other text."""
    if judged_encoding(b"\n".join(pair)) != "cp437":
        raise Unusable("reads as other text")


def lines_of(data):
    """The lines of a source's text: any line end, a byte-order mark dropped,
    the text ended at a Ctrl-Z; each (line number, bytes, overlong)."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    data = data.split(b"\x1a")[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return [(n + 1, line[:1024], len(line) > 1024) for n, line in enumerate(lines)]


def blank(line):
    return line.strip(b" \t") == b""


def fortune_entries(data):
    """The entries of a fortune file: (first line number, its lines)."""
    entries, current = [], []
    for number, line, overlong in lines_of(data) + [(0, b"%", False)]:
        if line.rstrip(b" \t") == b"%" and not overlong:
            while current and blank(current[-1][1]) and not current[-1][2]:
                current.pop()
            while current and blank(current[0][1]) and not current[0][2]:
                current.pop(0)
            if current:
                entries.append(current)
            current = []
        else:
            current.append((number, line, overlong))
    return entries


def entry_words(entry, convert):
    """The words of an entry converted to code page 437, or None where a
    character makes it unusable."""
    try:
        return tuple(word for _, line, _ in entry for word in convert(line).split(b" ") if word)
    except Unusable:
        return None


class Reading:
    """Sources read in order: each one's entries, and the words of each."""

    def __init__(self):
        self.words = set()

    def read(self, data):
        entries = fortune_entries(data)
        for entry in entries:
            if any(overlong for _, _, overlong in entry):
                continue
            # Each entry in what its own bytes read as; another code page's
            # entries are skipped.
            encoding = judged_encoding(b"\n".join(line for _, line, _ in entry))
            if encoding not in ("utf-8", "cp437"):
                continue
            convert = ((lambda raw: convert_utf8(raw.decode("utf-8"))) if encoding == "utf-8"
                       else convert_cp437)
            self.words.add(entry_words(entry, convert))
        return len(entries)


def laid_out_right(pair, words):
    """Whether a quip is one entry's words in their order, in lines that a
    run shows as they are and quipz-check finds nothing in, its setup not
    empty."""
    try:
        for line in pair:
            if line or line is pair[0]:
                check_line(line)
        check_pair(pair)
    except Unusable:
        return False
    return tuple(word for word in b" ".join(pair).split(b" ") if word) in words


# -- the order, as the manual page tells it -------------------------------------

def fnv1a(h, data):
    for byte in data:
        h = ((h ^ byte) * 1099511628211) & MASK
    return h


def order_key(seed, pair):
    h = fnv1a(14695981039346656037, seed + b"\0" + pair[0] + b"\r\n" + pair[1])
    h = ((h ^ (h >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    h = ((h ^ (h >> 27)) * 0x94D049BB133111EB) & MASK
    return h ^ (h >> 31)


# The documented order of each collection and seed, made once: the days of
# one collection share it, and ordering ten thousand quips here takes longer
# than the import of a day.
orders = {}


def documented_order(quips, seed):
    key = (frozenset(quips), seed)
    if key not in orders:
        orders[key] = sorted(quips, key=lambda q: (order_key(seed, q), q[0], q[1]))
    return orders[key]


def day_file(quips, seed, day):
    order = documented_order(quips, seed)
    start = 50 * (day - datetime.date(1970, 1, 1)).days % len(order)
    return b"".join(a + b"\r\n" + b + b"\r\n" for a, b in
                    (order[(start + i) % len(order)] for i in range(50)))


# -- the programs ----------------------------------------------------------------

class Programs:
    def __init__(self, importer, checker, quipz, emulator, sanitized):
        self.importer, self.checker, self.quipz = importer, checker, quipz
        self.emulator = emulator
        # The first and the last day only (see the top).
        self.two_days = sanitized or bool(emulator)
        self.environment = dict(os.environ)

    def run(self, program, arguments, folder):
        return subprocess.run(self.emulator + [program] + arguments, cwd=folder,
                              env=self.environment, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True)

    def day(self, sources, date, folder, seed=None, verbose=False):
        arguments = ["--date", date.isoformat(), "-o", "-"] + (["-v"] if verbose else [])
        arguments += ["--seed", seed] if seed is not None else []
        return self.run(self.importer, arguments + sources, folder)


failures = 0
passed = 0


def verdict(condition, what, detail=""):
    global failures, passed
    print(f"{what}: {'ok' if condition else 'FAILED'}")
    if not condition:
        failures += 1
        if detail:
            print(f"  {detail}")
    else:
        passed += 1


def pairs_of(file):
    """Whether a day's file is 100 lines of at most 80 bytes without a
    control byte, none empty but a one-liner's punch line; and its pairs."""
    lines = file.split(b"\r\n")
    ok = (len(lines) == 101 and lines[-1] == b"" and
          all(len(line) <= 80 and not any(b < 0x20 or b in (0x7F, 0xFF) for b in line)
              for line in lines[:-1]) and all(lines[i] for i in range(0, 100, 2)))
    return ok, [(lines[i], lines[i + 1]) for i in range(0, 100, 2)] if ok else []


def strfile_count(name):
    """The entries strfile counted, from the header of its index."""
    index = name + ".dat"
    if not os.path.isfile(index):
        return None
    return struct.unpack(">II", open(index, "rb").read(8))[1]


def packaged_files(packages):
    """The files the packages put in the collection's folder, as dpkg lists
    them: regular files, or links to one."""
    listed = subprocess.run(["dpkg", "-L", *packages], capture_output=True).stdout
    return sorted({name for name in listed.decode().splitlines()
                   if name.startswith(COLLECTION + "/") and os.path.isfile(name)})


# What share of which packages' files must be usable, of those files named
# so where a name is given. A link to another file (NAME.u8) is not counted:
# its quips are the other file's.
SHARES = (("the English collections (fortunes, fortunes-min)", ("fortunes", "fortunes-min"), None,
           0.6),
          ("the file fortunes", ("fortunes-min",), "fortunes", 0.9),
          ("the BOFH excuses", ("fortunes-bofh-excuses",), None, 0.9))


def test_collection(programs, scratch, packages):
    names = [name for name in packaged_files(packages) if not name.endswith(".dat")]
    reading = Reading()
    counts = {name: reading.read(open(name, "rb").read()) for name in names}

    first = programs.day(names, FIRST_DAY, scratch, verbose=True)
    verdict(first.returncode == 0, "the import of the whole collection ends with 0",
            first.stderr.decode(errors="replace")[-500:])
    said, usable = {}, {}
    for line in first.stderr.decode(errors="replace").splitlines():
        found = re.fullmatch(r"quipz-import: (.*): read as a fortune file in utf-8: "
                             r"(\d+) entries, (\d+) usable.*", line)
        if found:
            said[found.group(1)] = int(found.group(2))
            usable[found.group(1)] = int(found.group(3))
    verdict(said == counts, "each file's entries are the reading's",
            str(sorted(set(said.items()) ^ set(counts.items()))[:4]))
    strfile = {name: strfile_count(name) for name in names if strfile_count(name) is not None}
    verdict(all(counts[name] == count for name, count in strfile.items()) and strfile,
            f"each file's entries are strfile's count ({len(strfile)} indexes)")
    n = sum(usable.values())
    print(f"{len(names)} files, {sum(counts.values())} entries, {n} usable quips")
    for what, owners, named, least in SHARES:
        files = [name for name in packaged_files(owners) if name in counts and
                 not os.path.islink(name) and named in (None, os.path.basename(name))]
        entries = sum(counts[name] for name in files)
        share = sum(usable.get(name, 0) for name in files) / entries if entries else 0
        verdict(share >= least, f"{share:.1%} of {what} usable, at least {least:.0%}",
                f"{entries} entries in {len(files)} files")

    days = [FIRST_DAY + datetime.timedelta(days=d) for d in range(-(-n // 50))]
    if programs.two_days:
        days = [days[0], days[-1]]
    files = [first.stdout] + [programs.day(names, day, scratch).stdout for day in days[1:]]
    shown = [pairs_of(file) for file in files]
    verdict(all(ok for ok, _ in shown), "every day's file is 100 CR LF lines of up to 80 bytes "
            "without a control byte, none empty but a one-liner's punch line")
    written = [pair for _, pairs in shown for pair in pairs]
    wrong = [pair for pair in set(written) if not laid_out_right(pair, reading.words)]
    verdict(not wrong, "every quip written is one entry's words in their order, in lines "
            f"within {WIDTH} columns and 80 bytes, its setup not empty", str(sorted(wrong)[:2]))
    again = programs.day(names, FIRST_DAY, scratch).stdout
    verdict(again == first.stdout, "the same date gives the same bytes")
    seeded = programs.day(list(reversed(names)), days[-1], scratch, seed="our board").stdout
    if programs.two_days:
        print("the days between the first and the last: made in the native release build only")
        verdict(seeded != files[-1] and pairs_of(seeded)[0], "another seed gives another file")
    else:
        quips = set(written)
        verdict(len(quips) == n, f"over {len(days)} days every usable quip shows",
                f"{n - len(quips)} never did")
        lasting = [pair for _, pairs in shown[:n // 50] for pair in pairs]
        verdict(len(lasting) == len(set(lasting)), f"over {n // 50} days no quip shows twice")
        verdict(all(file == day_file(quips, b"quipz", day) for file, day in zip(files, days)),
                "every day's file is the documented order's, for the default seed")
        verdict(seeded == day_file(quips, b"our board", days[-1]) and seeded != files[-1],
                "another seed gives its own documented order, whatever the order of the "
                "sources")

    clean = True
    for day, file in zip(days, files):
        open(os.path.join(scratch, "QUIPZ.TXT"), "wb").write(file)
        checked = programs.run(programs.checker, [], scratch)
        if checked.returncode != 0 or checked.stdout or checked.stderr:
            clean = False
            print(f"  {day}: {checked.stderr.decode(errors='replace')[:300]}")
    verdict(clean, "quipz-check finds every day's file clean")

    run = programs.run(programs.quipz, [], scratch)
    bulletin = open(os.path.join(scratch, "QUIPZ.BBS"), "rb").read().split(b"\r\n")
    shown_quip = (bulletin[17][14:-50], bulletin[18][14:-50]) if len(bulletin) == 24 else None
    verdict(run.returncode == 0 and shown_quip in set(shown[-1][1]),
            "a run of quipz makes a bulletin of the last day's file",
            f"status {run.returncode}, {shown_quip!r}")


def test_transliterations():
    # Every space of Unicode has its rule, as the manual page says.
    spaces = {chr(c) for c in range(0x110000) if unicodedata.category(chr(c)) == "Zs"}
    verdict(spaces - {" "} <= set(TRANSLITERATED), "every Unicode space becomes a blank",
            str(sorted(spaces - {" "} - set(TRANSLITERATED))))


def test_characters(programs, scratch):
    characters = [chr(c) for r in LETTER_RANGES for c in r]
    characters += [bytes([b]).decode("cp437") for b in range(0x80, 0xFF)]
    characters += list(TRANSLITERATIONS) + list(CONTROL_GLYPHS)
    # The blocks the rules are drawn from, whole: a character there with a
    # rule the reading lacks, or a rule it gets wrong, shows.
    for block in (range(0x00A0, 0x0100), range(0x02B0, 0x0300), range(0x2000, 0x2070)):
        characters += [chr(c) for c in block if chr(c) not in characters]
    characters += ["\U0001F600", "\u4e2d", "\u20ac", "\u2122", "\ufffd", "\u0085", "\u0180"]
    characters += list(BYTE_FALLBACKS)
    # What has a compatibility decomposition: the symbols of the BMP (not the
    # Hangul syllables, whose decomposition is canonical), mathematical
    # letters and enclosed ones.
    compatible = [c for r in (range(0xA0, 0xAC00), range(0xD7A4, 0xD800), range(0xE000, 0x10000),
                              range(0x1D400, 0x1D800), range(0x1F100, 0x1F200))
                  for c in map(chr, r) if unicodedata.normalize("NFKD", c)
                  != unicodedata.normalize("NFD", c)]
    characters += compatible
    # Combining marks after a letter, a letter with marks of its own, a
    # digit and nothing.
    characters += ["e\u0301", "n\u0303", "A\u030a", "u\u0308\u0301", "s\u030c", "\u00e9\u0308",
                   "\u00f8\u0308", "1\u0303", "\u0301"]
    # Between slashes, which stand beside no letter and no blank: what the
    # judgement of the written quip sees is the character's own form.
    good, bad = [], []
    for c in characters:
        try:
            check_pair((convert_utf8(f"/{c}/"), b"fine"))
            good.append(c)
        except Unusable as unusable:
            # A form that reads as other text, such as a Latin-1 letter
            # beside an ASCII one, is skipped as the quip's; named by its
            # text, in quotes.
            bad.append((c, "'" if unusable.what == "reads as other text" else unusable.what))
    text, line, quips, skips = "", 1, set(), {}
    for k in range(0, len(good), 20):
        group = good[k:k + 20]
        setup = f"A{k:04d} /" + "/".join(group[:10]) + "/"
        punch = f"B{k:04d} /" + "/".join(group[10:]) + "/"
        text += f"{setup}\n{punch}\n\n"
        quips.add((convert_utf8(setup), convert_utf8(punch)))
        line += 3
    for k, (c, what) in enumerate(bad):
        text += f"C{k:04d} /{c}/\nfine\n\n"
        skips[line] = what
        line += 3
    print(f"{len(good)} characters with a code page 437 form, {len(bad)} without")
    # The same text in UTF-8 and, as Notepad saves "Unicode", in UTF-16 of
    # either byte order with its byte-order mark, which alone tells it.
    for name, data in (("characters.txt", text.encode("utf-8")),
                       ("characters-le.txt", b"\xff\xfe" + text.encode("utf-16-le")),
                       ("characters-be.txt", b"\xfe\xff" + text.encode("utf-16-be"))):
        open(os.path.join(scratch, name), "wb").write(data)
        imported(programs, scratch, [name], quips, skips, name)


def imported(programs, scratch, sources, quips, skips, what):
    """Imports `sources` over as many days as it takes to show `quips`;
    checks that they are the quips written and that each line of `skips`
    is named with its reason."""
    written, said = set(), {}
    for d in range(-(-len(quips) // 50)):
        result = programs.day(sources, FIRST_DAY + datetime.timedelta(days=d), scratch,
                              verbose=True)
        written |= set(pairs_of(result.stdout)[1])
        for found in re.finditer(r"^.*:(\d+): skipped: (.*)$", result.stderr.decode(), re.M):
            said[int(found.group(1))] = found.group(2)
    missed = sorted(quips ^ written)
    verdict(not missed, f"{what}: each character becomes what the reading makes of it",
            "; ".join(repr(q) for q in missed[:4]))
    day = FIRST_DAY + datetime.timedelta(days=-(-len(quips) // 50) - 1)
    made = programs.day(sources, day, scratch).stdout
    verdict(made == day_file(quips, b"quipz", day), f"{what}: the day's file is the documented "
            "order's")
    wrong = {line: (reason, said.get(line)) for line, reason in skips.items()
             if not (said.get(line) or "").startswith(reason)}
    verdict(not wrong, f"{what}: each character without a form is named at its line",
            str(sorted(wrong.items())[:4]))


# Each 8-bit code page --encoding takes, by one of its names in some letter
# case, with Python's codec of it: the reading decodes by the codec, then
# converts as it converts UTF-8.
CODE_PAGES = (("CP850", "cp850"), ("cp852", "cp852"), ("Windows-1252", "cp1252"),
              ("cp1252", "cp1252"), ("latin1", "latin_1"), ("ISO-8859-1", "latin_1"),
              ("iso-8859-2", "iso8859_2"), ("ISO-8859-15", "iso8859_15"),
              ("Latin3", "iso8859_3"))


def test_code_pages(programs, scratch):
    for option, codec in CODE_PAGES:
        text, quips, skips = b"", set(), {}
        for k, byte in enumerate(range(0x80, 0x100)):
            setup = b"X%02X /" % byte + bytes([byte]) + b"/ x"
            text += setup + b"\nfine\n\n"
            try:
                decoded = setup.decode(codec)
            except UnicodeDecodeError:
                skips[3 * k + 1] = f"byte 0x{byte:02X}, which"
                continue
            try:
                pair = (convert_utf8(decoded), b"fine")
                check_line(pair[0])
                check_pair(pair)
                quips.add(pair)
            except Unusable as unusable:
                skips[3 * k + 1] = "'" if unusable.what == "reads as other text" else unusable.what
        name = f"page-{option}.txt"
        open(os.path.join(scratch, name), "wb").write(text)
        imported(programs, scratch, ["--encoding", option, name], quips, skips,
                 f"--encoding {option}")


def main():
    arguments = sys.argv[1:]
    sanitized, packages = False, None
    while arguments[:1] in (["--sanitized"], ["--packages"]):
        if arguments[0] == "--sanitized":
            sanitized, arguments = True, arguments[1:]
        else:
            packages, arguments = arguments[1].split(), arguments[2:]
    if packages is None or len(arguments) < 3:
        print(__doc__)
        return 2
    importer, checker, quipz = (os.path.abspath(a) for a in arguments[:3])
    programs = Programs(importer, checker, quipz, arguments[3:], sanitized)
    if not os.path.isfile(os.path.join(COLLECTION, "fortunes")):
        print(f"{COLLECTION} has no collection: scripts/test-tools installs "
              f"{', '.join(packages)}")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        test_collection(programs, scratch, packages)
        test_transliterations()
        test_characters(programs, scratch)
        test_code_pages(programs, scratch)
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
