#!/usr/bin/env python3
"""Checks that the modules of src/ stand one way down.

    layers_test.py SOURCE_DIR BUILD_DIR

- the modules' includes (tests aside) form no cycle, and only app's own
  files include app/;
- no link line of BUILD_DIR/build.ninja names an archive twice, which CMake
  does only to resolve a cycle between libraries;
- the console's unit test links the screen, the runtime and the fake console
  host, and none of the host layer.
"""
import pathlib
import re
import sys

source, build = map(pathlib.Path, sys.argv[1:3])
failures = []

# -- includes -----------------------------------------------------------------
src = source / "src"
modules = sorted(p.name for p in src.iterdir() if p.is_dir())
edges = {m: set() for m in modules}
include = re.compile(r'^\s*#\s*include\s+"([^/"]+)/', re.M)
for module in modules:
    for path in (src / module).iterdir():
        if path.suffix not in (".h", ".cpp") or path.stem.endswith("_test"):
            continue
        for target in include.findall(path.read_text(encoding="utf-8")):
            if target == module:
                continue
            if target == "app":
                failures.append(f"{path.relative_to(source)} includes app/")
            if target in edges:
                edges[module].add(target)

# Depth-first search; a module met again while still on the path is a cycle.
state = {}


def visit(module, path):
    state[module] = "open"
    for target in sorted(edges[module]):
        if state.get(target) == "open":
            cycle = path[path.index(target):] + [target]
            failures.append("include cycle: " + " -> ".join(cycle))
        elif target not in state:
            visit(target, path + [target])
    state[module] = "done"


for module in modules:
    if module not in state:
        visit(module, [module])

# -- link lines ---------------------------------------------------------------
ninja = (build / "build.ninja").read_text(encoding="utf-8")
links = {}
target = None
for line in ninja.splitlines():
    found = re.match(r"build (\S+)[^:]*?:\s*CXX_(?:EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)_LINKER",
                     line)
    if found:
        target = found.group(1).replace("$:", ":")
        continue
    if line.startswith("build "):
        target = None
    elif target and line.startswith("  LINK_LIBRARIES ="):
        archives = [word for word in line.split("=", 1)[1].split() if word.endswith(".a")]
        links[target] = archives
        repeated = sorted({a for a in archives if archives.count(a) > 1})
        if repeated:
            failures.append(f"{target} links {', '.join(repeated)} more than once")

if not links:
    failures.append("no link line found in build.ninja")


def project_archives(target_name):
    for name, archives in links.items():
        if name.endswith("/" + target_name):
            return {pathlib.Path(a).name for a in archives if "libquipz_" in a}
    return None


console = project_archives("console_test")
if console is None:
    failures.append("console_test has no link line")
else:
    allowed = {"libquipz_screen.a", "libquipz_runtime.a", "libquipz_fake_console_host.a",
               "libquipz_test_support.a"}
    extra = sorted(console - allowed)
    if extra:
        failures.append("console_test links " + ", ".join(extra))

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
