#!/usr/bin/env python3
"""quipz-view --to html, loaded in a real browser: Debian's headless Chromium.

Each page is judged against a reading of the display file written here,
apart from the program: a screen of 80 by 25 cells that the file's codes
draw on (clears, colours, line ends, wrapping, scrolling), as a caller's
screen shows it when the file has been sent whole.

- Colours, from the pixels of a screenshot: at the centre of every cell
  whose glyph is a blank, the cell's background; at the centre of every
  full block, its foreground. Cell centres rather than areas, because a
  sample says which cell is wrong and needs no tolerance for the glyphs'
  antialiased edges: the other glyphs are passed over, since their centre
  may be ink or paper. A blinking cell's full block shows its foreground
  when the browser is told that its reader wants less motion; otherwise it
  may be in either half of its blink, and is passed over.
- Where the cells are, from the browser's layout (a page of the test's own
  holds the page in a frame and measures it): every run of cells starts at
  its column and row, so that the columns stay in line, and the page is no
  wider than a window of 1024 pixels.
- The text, from the browser's own DOM (--dump-dom): row by row the text of
  the utf8 export, and for a file taller than a screen, the last screen as
  quipz-view shows it in a terminal (tmux) at its closing pause.
- The escaping of a quip that holds markup, the fragment's scope, that the
  page fetches nothing, and the text a screen reader reads.

Skips (status 77) with a plain message only where the browser is not
installed and cannot be.

Usage: html_page_test.py QUIPZ QUIPZ_VIEW SAMPLE_QUIPS
"""

import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cp437_glyphs import glyph_of  # noqa: E402
from png_pixels import png_pixels  # noqa: E402

quipz, view, sample = (os.path.abspath(p) for p in sys.argv[1:4])
failures = []

BROWSER = shutil.which("chromium-headless-shell") or shutil.which("chromium")
if BROWSER is None:
    print("SKIP: no headless Chromium (Debian's chromium-headless-shell) is installed")
    sys.exit(77)

COLUMNS, ROWS = 80, 25
LIGHT_GREY = 0x07
# The VGA text palette, PC colour numbers 0-15.
VGA = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLANKS = {0x00, 0x20, 0xFF}
FULL_BLOCK = 0xDB


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def last_screen(data):
    """The cells of the screen once `data` is drawn: rows of (byte, attribute)."""
    blank = lambda attr: [(0x20, attr)] * COLUMNS
    attr = LIGHT_GREY
    screen = [blank(attr) for _ in range(ROWS)]
    row = col = 0
    at = 0
    while at < len(data):
        code = re.match(rb"@(CLS|PAUSE|[0-9A-Fa-f]{2})@", data[at:])
        if code:
            at += code.end()
            name = code.group(1)
            if name == b"CLS":
                screen = [blank(attr) for _ in range(ROWS)]
                row = col = 0
            elif name != b"PAUSE":
                attr = int(name, 16)
            continue
        byte = data[at]
        at += 1
        if byte == 0x0D:
            col = 0
            continue
        if byte == 0x0A:
            row += 1
        else:
            screen[row][col] = (byte, attr)
            col += 1
            if col == COLUMNS:
                col = 0
                row += 1
        if row == ROWS:
            screen = screen[1:] + [blank(attr)]
            row -= 1
    return screen


def shown_rows(screen):
    """Each row's text, blanks at its end left out; blank rows at the end too."""
    rows = ["".join(glyph_of(b) for b, _ in row).rstrip(" \u00a0") for row in screen]
    while rows and rows[-1] == "":
        rows.pop()
    return rows


def utf8_export_rows(display):
    """The utf8 export's text, read as a terminal of 80 columns shows it."""
    text = subprocess.run([view, "--to", "utf8", display], capture_output=True,
                          check=True).stdout.decode("utf-8")
    text = text.split("\x1b[H\x1b[2J")[-1]
    text = re.sub("\x1b\\[[0-9;]*m", "", text)
    rows = []
    for line in text.split("\r\n"):
        rows += [line[i:i + COLUMNS] for i in range(0, max(len(line), 1), COLUMNS)]
    rows = [row.rstrip(" \u00a0") for row in rows[-ROWS:]]
    while rows and rows[-1] == "":
        rows.pop()
    return rows


def browser(*arguments, reduced_motion=False):
    profile = tempfile.mkdtemp(dir=scratch)
    command = [BROWSER, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")
    if reduced_motion:
        command.append("--force-prefers-reduced-motion")
    run = subprocess.run(command + list(arguments), capture_output=True, timeout=120)
    if run.returncode != 0:
        raise RuntimeError(f"the browser failed: {run.stderr.decode(errors='replace')[-2000:]}")
    return run.stdout.decode("utf-8")


class Page(html.parser.HTMLParser):
    """The page as parsed here: its tags, the text of its grid and of its quip."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.top_level, self.depth = [], [], 0
        self.grid = self.quip = self.style = None
        self.grid_attrs = {}
        self.inside = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        if self.depth == 0:
            self.top_level.append(tag)
        if tag in ("br", "meta"):
            if tag == "br" and "p" in self.inside:
                self.quip += "\n"
            return
        self.depth += 1
        self.inside.append(tag)
        if tag == "pre":
            self.grid, self.grid_attrs = "", dict(attrs)
        elif tag == "p" and dict(attrs).get("class") == "quipz-quip":
            self.quip = ""
        elif tag == "style":
            self.style = (self.style or "")

    def handle_endtag(self, tag):
        if tag in ("br", "meta"):
            return
        self.depth -= 1
        if self.inside and self.inside[-1] == tag:
            self.inside.pop()

    def handle_data(self, data):
        if "pre" in self.inside:
            self.grid += data
        elif "p" in self.inside and self.quip is not None:
            self.quip += data
        elif "style" in self.inside:
            self.style += data


def parsed(text):
    page = Page()
    page.feed(text)
    page.close()
    return page


def grid_rows(page):
    rows = [row.rstrip(" \u00a0") for row in page.grid.split("\n")]
    while rows and rows[-1] == "":
        rows.pop()
    return rows


MEASURE = """<!DOCTYPE html><html><body style="margin:0">
<iframe id="page" src="%s" style="border:0;width:1024px;height:%dpx"></iframe>
<pre id="out"></pre>
<script>
document.getElementById("page").onload = function () {
  var d = this.contentDocument, pre = d.querySelector("pre"), box = pre.getBoundingClientRect();
  var runs = [], row = 0, column = 0;
  var walk = d.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  for (var node; (node = walk.nextNode());) {
    var span = node.parentNode === pre ? null : node.parentNode;
    if (span) {
      var r = span.getBoundingClientRect();
      runs.push({row: row, column: column, cells: node.data.length, left: r.left,
                 top: r.top, width: r.width, height: r.height,
                 blink: d.defaultView.getComputedStyle(span).animationName});
    }
    for (var i = 0; i < node.data.length; ++i) {
      if (node.data[i] === "\\n") { ++row; column = 0; } else { ++column; }
    }
  }
  var quip = d.querySelector(".quipz-quip"), q = quip ? quip.getBoundingClientRect() : null;
  document.getElementById("out").textContent = JSON.stringify({
    left: box.left, top: box.top, runs: runs,
    scrollWidth: d.documentElement.scrollWidth, clientWidth: d.documentElement.clientWidth,
    quip: q && {width: q.width, height: q.height}});
};
</script></body></html>
"""


def measure(page_path, height, reduced_motion=False):
    harness = page_path + ".measure.html"
    with open(harness, "w") as out:
        out.write(MEASURE % (os.path.basename(page_path), height))
    dom = browser("--allow-file-access-from-files", "--dump-dom", "file://" + harness,
                  reduced_motion=reduced_motion)
    found = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
    if not found:
        raise RuntimeError("the measuring page wrote nothing")
    return json.loads(html.unescape(found.group(1)))


HEIGHT = 1200  # the whole page of a 25-row screen, with no vertical scrolling


def check_layout(name, layout, screen):
    runs = layout["runs"]
    if not runs:
        fail(f"{name}: no cells laid out")
        return None
    cell_height = runs[0]["height"]
    cell_width = sum(r["width"] for r in runs) / sum(r["cells"] for r in runs)
    for r in runs:
        want_left = layout["left"] + r["column"] * cell_width
        want_top = layout["top"] + r["row"] * cell_height
        if abs(r["left"] - want_left) > 0.75 or abs(r["top"] - want_top) > 0.75 or \
                abs(r["width"] - r["cells"] * cell_width) > 0.75:
            fail(f"{name}: the run at row {r['row'] + 1}, column {r['column'] + 1} is not "
                 f"in line: at {r['left']:.2f},{r['top']:.2f} width {r['width']:.2f}, "
                 f"not {want_left:.2f},{want_top:.2f} width {r['cells'] * cell_width:.2f}")
            return None
    return cell_width, cell_height


def check_pixels(name, png, geometry, layout, screen, reduced_motion):
    cell_width, cell_height = geometry
    width, height, pixels = png_pixels(png)
    checked = 0
    wrong = []
    for row, cells in enumerate(screen[:len(shown_rows(screen))]):
        for column, (byte, attr) in enumerate(cells):
            if byte in BLANKS:
                want = VGA[(attr >> 4) & 7]
            elif byte == FULL_BLOCK and (reduced_motion or not attr & 0x80):
                want = VGA[attr & 15]
            else:
                continue
            x = int(layout["left"] + (column + 0.5) * cell_width)
            y = int(layout["top"] + (row + 0.5) * cell_height)
            if not (0 <= x < width and 0 <= y < height):
                wrong.append(f"row {row + 1}, column {column + 1} is off the screenshot")
                continue
            checked += 1
            if pixels[y][x] != want:
                wrong.append(f"row {row + 1}, column {column + 1} (attribute {attr:02X}, "
                             f"byte {byte:02X}) is {pixels[y][x]}, not {want}")
    if wrong:
        fail(f"{name}: {len(wrong)} of {checked} cells in the wrong colour, first "
             + "; ".join(wrong[:3]))
    return checked


def quipz_run(board, quips):
    os.mkdir(board)
    with open(os.path.join(board, "QUIPZ.TXT"), "wb") as out:
        out.write(quips)
    subprocess.run(["setsid", "-w", quipz], cwd=board, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    return os.path.join(board, "QUIPZ.BBS")


def export(display, page, *options):
    env = dict(os.environ, SOURCE_DATE_EPOCH="1798848000")  # 2027-01-02
    run = subprocess.run([view, "--to", "html", *options, "-o", page, display], env=env,
                         capture_output=True)
    if run.returncode != 0 or run.stdout or run.stderr:
        raise RuntimeError(f"--to html {display}: status {run.returncode}, {run.stderr!r}")
    return open(page, encoding="utf-8").read()


def tmux_last_screen(display, last_row):
    """The view's screen in a real 80 by 25 terminal, at the closing pause,
    once `last_row` is on it: a key is pressed at each pause before."""
    socket = os.path.join(scratch, "tmux")
    tmux = ["tmux", "-S", socket]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                           view, display], check=True)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            shown = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                   check=True).stdout.decode("utf-8")
            if "Press a key to go on" in shown:
                if last_row in shown:
                    return shown.split("\n")[:ROWS]
                # A pause on the way: a key, and the prompt goes.
                subprocess.run(tmux + ["send-keys", "Space"], check=True)
                while time.monotonic() < deadline:
                    shown = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                           check=True).stdout.decode("utf-8")
                    if "Press a key to go on" not in shown or last_row in shown:
                        break
                    time.sleep(0.05)
            time.sleep(0.1)
        raise RuntimeError("the view never came to its pause")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


scratch = tempfile.mkdtemp()
try:
    # The bulletin a run writes from the sample quip file.
    bulletin = quipz_run(os.path.join(scratch, "board"), open(sample, "rb").read())

    # Text the clearing takes away, then every attribute on two cells of its
    # own (a blank and a full block), and every glyph but "@".
    rows = [b"@1E@gone after the clearing", b"@CLS@"]
    for background in range(16):
        rows.append(b"".join(b"@%X%X@ \xdb" % (background, f) for f in range(16)))
    rows.append(b"@07@" + bytes(b for b in range(0x100) if b not in (0x0A, 0x0D, 0x40)))
    rows.append(b"@PAUSE@@07@")
    colours = os.path.join(scratch, "colours.bbs")
    open(colours, "wb").write(b"\r\n".join(rows) + b"\r\n")

    # A file taller than the screen, which scrolls, with a pause on the way
    # and one at its end.
    tall = os.path.join(scratch, "tall.bbs")
    open(tall, "wb").write(b"".join(
        b"@%X%X@row %02d of the tall file %s\r\n" % (n % 8, 8 + n % 8, n, b"@PAUSE@" if n == 30 else b"")
        for n in range(1, 61)) + b"@PAUSE@")

    # A quip that holds markup, drawn by the run into its bulletin.
    setup = b'<script>alert("quip")</script> & </pre> <b>'
    punch = b"\"quoted\" & 'single' <a href=\"http://example.invalid/\">link</a>"
    markup = quipz_run(os.path.join(scratch, "markup"), (setup + b"\r\n" + punch + b"\r\n") * 50)

    cases = [("bulletin", bulletin), ("colours", colours), ("tall", tall), ("markup", markup)]
    for name, display in cases:
        data = open(display, "rb").read()
        page_path = os.path.join(scratch, name + ".html")
        text = export(display, page_path)
        screen = last_screen(data)
        page = parsed(text)

        # The text, as the browser reads the page.
        dom = parsed(browser("--dump-dom", "file://" + page_path))
        if dom.grid is None or grid_rows(dom) != shown_rows(screen):
            fail(f"{name}: the page's text is not the screen's: {dom.grid and grid_rows(dom)!r}")
        if name != "tall" and grid_rows(dom) != utf8_export_rows(display):
            fail(f"{name}: the page's text is not the utf8 export's, row by row")

        # Where the cells are, and their colours.
        layout = measure(page_path, HEIGHT)
        geometry = check_layout(name, layout, screen)
        if geometry:
            for reduced in (False, True):
                png = os.path.join(scratch, f"{name}{'-still' if reduced else ''}.png")
                browser(f"--window-size=1024,{HEIGHT}", "--screenshot=" + png,
                        "file://" + page_path, reduced_motion=reduced)
                checked = check_pixels(name, png, geometry, layout, screen, reduced)
                if checked < 100:
                    fail(f"{name}: only {checked} cells could be sampled")
        narrow = measure(page_path, 768)
        if narrow["scrollWidth"] > narrow["clientWidth"]:
            fail(f"{name}: {narrow['scrollWidth']} pixels wide in a window of 1024")

        # Blinking cells blink, but not for a reader who asks for less motion.
        blinking = [r for r in layout["runs"] if screen[r["row"]][r["column"]][1] & 0x80]
        if name == "colours":
            still = measure(page_path, HEIGHT, reduced_motion=True)
            if not blinking or any(r["blink"] == "none" for r in blinking):
                fail("colours: a blinking cell does not blink")
            if any(r["blink"] != "none" for r in still["runs"]):
                fail("colours: a cell blinks for a reader who asks for less motion")
            if any(r["blink"] != "none" for r in layout["runs"] if r not in blinking):
                fail("colours: a cell blinks that should not")

        # Nothing fetched, nothing run: no script, no source, no link.
        for tag, attrs in page.tags:
            if tag not in {"html", "head", "meta", "title", "style", "body", "h1", "time", "div",
                           "p", "br", "pre", "span"}:
                fail(f"{name}: a <{tag}> element")
            for attribute, value in attrs.items():
                if attribute in ("src", "srcset", "action", "formaction", "data", "poster") or \
                        attribute.startswith("on") or (attribute == "href" and value):
                    fail(f"{name}: <{tag} {attribute}={value!r}>")
        if page.style is None or re.search(r"url\(|@import|@font-face", page.style):
            fail(f"{name}: the style fetches something, or there is none")
        if page.top_level != ["html"] or not text.startswith("<!DOCTYPE html>"):
            fail(f"{name}: not one whole page: {page.top_level}")
        head = dict((t, a) for t, a in page.tags if t in ("html", "meta"))
        if head.get("html", {}).get("lang") != "en" or \
                not any(a.get("charset") == "utf-8" for t, a in page.tags if t == "meta"):
            fail(f"{name}: no language or character set")
        if "<title>The quip of the day</title>" not in text or \
                '<time datetime="2027-01-02">2 January 2027</time>' not in text:
            fail(f"{name}: no title, or not the date")

        # What a screen reader reads: the quip of a bulletin, not its art.
        if name in ("bulletin", "markup"):
            quips = open(os.path.join(os.path.dirname(display), "QUIPZ.TXT"), "rb").read()
            if name == "markup":
                want = (setup + b"\n" + punch).decode("cp437")
            else:
                want = None  # any quip of the sample file
                lines = quips.split(b"\r\n")
                pairs = {(lines[i] + b"\n" + lines[i + 1]).decode("cp437")
                         for i in range(0, 100, 2)}
            if dom.grid_attrs.get("aria-hidden") != "true":
                fail(f"{name}: the art is not hidden from screen readers")
            if dom.quip is None or (dom.quip != want if want else dom.quip not in pairs):
                fail(f"{name}: the quip a screen reader reads is {dom.quip!r}")
            if layout["quip"] is None or layout["quip"]["width"] > 1 or \
                    layout["quip"]["height"] > 1:
                fail(f"{name}: the quip's text for screen readers shows: {layout['quip']}")
            if name == "markup" and not (setup.decode() in dom.grid and "</pre>" in dom.grid):
                fail("markup: the quip's markup is not the page's text")
        elif dom.grid_attrs.get("aria-hidden") is not None or dom.quip is not None:
            fail(f"{name}: a display file that is not a bulletin is hidden from screen readers")

    # The tall file's last screen, as the view shows it in a terminal at its
    # closing pause: the prompt stands on the row below the last one drawn.
    shown = [row.rstrip(" ") for row in tmux_last_screen(tall, "row 60 ")]
    page_rows = grid_rows(parsed(browser("--dump-dom", "file://" + os.path.join(scratch, "tall.html"))))
    if shown[:len(page_rows)] != page_rows or not shown[len(page_rows)].startswith("Press a key"):
        fail(f"tall: the page is not the view's last screen: {page_rows!r} beside {shown!r}")

    # The fragment: one element of the page's class, the style scoped to it,
    # which leaves the board's own page as it was.
    fragment = export(markup, os.path.join(scratch, "fragment.html"), "--fragment")
    piece = parsed(fragment)
    if piece.top_level != ["div"] or piece.tags[0][1].get("class") != "quipz-bulletin":
        fail(f"fragment: not one element of its class: {piece.top_level}")
    for rule in re.findall(r"([^{}]+)\{", re.sub(r"@keyframes[^{]*\{[^{}]*\{[^{}]*\}\s*\}", "",
                                                   piece.style)):
        selector = rule.strip()
        if selector.startswith("@media"):
            continue
        if not all(s.strip().startswith(".quipz-bulletin") for s in selector.split(",")):
            fail(f"fragment: a rule outside its element: {selector!r}")
    board_page = ('<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"></head><body>'
                  '<pre id="before">board</pre><p><span id="plain">x</span></p>%s'
                  '<pre id="after">board</pre></body></html>')
    probe = """<script>
var out = [];
["before", "plain", "after"].forEach(function (id) {
  var s = getComputedStyle(document.getElementById(id));
  out.push([id, s.fontFamily, s.color, s.backgroundColor, s.display, s.margin].join("|"));
});
document.body.setAttribute("data-styles", out.join(";"));
</script>"""
    styles = []
    for name, inside in (("without", ""), ("with", fragment)):
        path = os.path.join(scratch, f"board-{name}.html")
        open(path, "w").write(board_page % inside + probe)
        dom = browser("--dump-dom", "file://" + path)
        styles.append(re.search(r'data-styles="([^"]*)"', dom).group(1))
    if styles[0] != styles[1]:
        fail(f"fragment: the board's own page changes: {styles[0]!r} to {styles[1]!r}")
finally:
    shutil.rmtree(scratch, ignore_errors=True)

if failures:
    sys.exit(1)
print("the pages show the cells, their colours and their text, and fetch nothing")
