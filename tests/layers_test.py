#!/usr/bin/env python3
"""Checks that the modules of src/ stand one way down, in the order of src/layers.txt.

    layers_test.py SOURCE_DIR BUILD_DIR
    layers_test.py --self-test SOURCE_DIR BUILD_DIR

src/layers.txt names the modules one layer a line, from the leaf up; the
modules of one line stand side by side. This fails, naming each offending
line, where
- a folder of src/ is no module of the list, or a module of the list has no
  folder;
- a file of a module (its tests too) includes a header of a module of its own
  layer or of one above (src/MODULE/FILE:LINE);
- a link line of BUILD_DIR/build.ninja gives a program or test of a module an
  archive of a module of its own layer or above, or a module's library
  depends on the library of such a module (build.ninja:LINE);
- a link line names an archive twice, which CMake does only to resolve a
  cycle between libraries;
- the console's unit test links more than the screen, the runtime and the
  fake console host (none of the host layer);
- the table of the layers in README.md's "For developers" does not list the
  modules from the top down as the list does.

--self-test runs the check on a copy of the sources with an include of the
screen planted in the text file module, and on a copy of build.ninja with
the screen's archive planted in the text file module's test, and fails
unless each planted line is reported.
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')


def read_layers(source, failures):
    """The list's modules with the index of their layer, from the leaf up."""
    rank = {}
    listed = source / "src" / "layers.txt"
    for number, line in enumerate(listed.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        layer = len(set(rank.values()))
        for module in line.split():
            if module in rank:
                failures.append(f"src/layers.txt:{number}: {module} is listed twice")
            rank[module] = layer
    folders = {p.name for p in (source / "src").iterdir() if p.is_dir()}
    for module in sorted(folders - set(rank)):
        failures.append(f"src/{module} is no module of src/layers.txt: give it its layer there")
    for module in sorted(set(rank) - folders):
        failures.append(f"src/layers.txt names {module}, which has no folder in src/")
    return rank


def relation(module, used, rank):
    """Why `module` may not use `used`, or None where it may."""
    if used == module or rank[used] < rank[module]:
        return None
    if rank[used] == rank[module]:
        return f"{module} and {used} stand side by side"
    return f"{used} stands above {module}"


def check_includes(source, rank, failures):
    src = source / "src"
    for module in sorted(m for m in rank if (src / m).is_dir()):
        for path in sorted((src / module).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                name = written = found.group(1)
                if name.startswith("."):
                    # A relative path names the module of the folder it leads to.
                    target = (path.parent / name).resolve()
                    try:
                        name = target.relative_to(src.resolve()).as_posix()
                    except ValueError:
                        continue
                used = name.split("/", 1)[0] if "/" in name else None
                if used not in rank:
                    continue
                why = relation(module, used, rank)
                if why:
                    where = f"{path.relative_to(source)}:{number}"
                    failures.append(f"{where}: includes {written}: {why}")


def module_of(path):
    """The module of a build output (src/MODULE/...), or None."""
    parts = pathlib.PurePosixPath(path).parts
    return parts[1] if len(parts) > 2 and parts[0] == "src" else None


def check_links(build, rank, failures):
    """The link lines; the project's archives by the target that links them."""
    ninja = (build / "build.ninja").read_text(encoding="utf-8").splitlines()
    links = {}
    libraries = {}  # library target name -> its archive
    dependencies = []  # (line, library target, [library targets it depends on])
    target = None
    for number, line in enumerate(ninja, 1):
        found = re.match(r"build (\S+)[^:]*?:\s*CXX_(?:EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)"
                         r"_LINKER", line)
        if found:
            target = found.group(1).replace("$:", ":")
            continue
        found = re.match(r"build (\S+\.a): CXX_STATIC_LIBRARY_LINKER__(\S+)_[A-Za-z]+ ", line)
        if found:
            libraries[found.group(2)] = found.group(1)
        found = re.match(r"build cmake_object_order_depends_target_(\S+): phony \|\|(.*)", line)
        if found:
            needed = re.findall(r"cmake_object_order_depends_target_(\S+)", found.group(2))
            dependencies.append((number, found.group(1), needed))
        if line.startswith("build "):
            target = None
        elif target and line.startswith("  LINK_LIBRARIES ="):
            archives = [word for word in line.split("=", 1)[1].split() if word.endswith(".a")]
            links[target] = archives
            repeated = sorted({a for a in archives if archives.count(a) > 1})
            if repeated:
                failures.append(f"build.ninja:{number}: {target} links {', '.join(repeated)} "
                                "more than once")
            module = module_of(target)
            if module in rank:
                for archive in archives:
                    used = module_of(archive)
                    why = used in rank and relation(module, used, rank)
                    if why:
                        failures.append(f"build.ninja:{number}: {target} links {archive}: {why}")
    for number, name, needed in dependencies:
        module = module_of(libraries.get(name, ""))
        if module not in rank:
            continue
        for other in needed:
            used = module_of(libraries.get(other, ""))
            why = used in rank and relation(module, used, rank)
            if why:
                failures.append(f"build.ninja:{number}: {libraries[name]} depends on "
                                f"{libraries[other]}: {why}")
    if not links:
        failures.append("no link line found in build.ninja")
    return links


def check_console_test(links, failures):
    archives = None
    for name, linked in links.items():
        if name.endswith("/console_test"):
            archives = {pathlib.Path(a).name for a in linked if "libquipz_" in a}
    if archives is None:
        failures.append("console_test has no link line")
        return
    allowed = {"libquipz_screen.a", "libquipz_runtime.a", "libquipz_fake_console_host.a",
               "libquipz_test_support.a"}
    extra = sorted(archives - allowed)
    if extra:
        failures.append("console_test links " + ", ".join(extra))


def check_readme(source, rank, failures):
    """The README's table: one row a module, from the top down; a row's first
    word is the module, and a line indented further goes on the row above."""
    lines = (source / "README.md").read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index("## For developers")
    except ValueError:
        failures.append('README.md has no section "For developers"')
        return
    rows = []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("## "):
            break
        if line.startswith("     ") and line.strip() and rows:
            continue
        if line.startswith("    ") and line.strip():
            rows.append((number, line.split()[0]))
        elif rows:
            break
    layers = sorted(set(rank.values()), reverse=True)
    expected = [sorted(m for m in rank if rank[m] == layer) for layer in layers]
    at = 0
    for modules in expected:
        drawn = rows[at:at + len(modules)]
        at += len(modules)
        if sorted(name for _, name in drawn) != modules:
            where = f"README.md:{drawn[0][0]}" if drawn else "README.md"
            failures.append(f"{where}: the table of the layers draws "
                            f"{', '.join(name for _, name in drawn) or 'nothing'} where "
                            f"src/layers.txt has {' and '.join(modules)}")
            return
    if at != len(rows):
        failures.append(f"README.md:{rows[at][0]}: the table of the layers draws "
                        f"{rows[at][1]}, which src/layers.txt does not list")


def check(source, build):
    failures = []
    rank = read_layers(source, failures)
    check_includes(source, rank, failures)
    links = check_links(build, rank, failures)
    check_console_test(links, failures)
    check_readme(source, rank, failures)
    return failures


def expect_reported(what, source, build, expected, failures):
    """Runs this checker on a copy with something planted in it: it must fail
    with the line `expected` among its findings."""
    result = subprocess.run([sys.executable, __file__, str(source), str(build)],
                            capture_output=True, text=True)
    if result.returncode != 1 or "FAIL: " + expected not in result.stdout.splitlines():
        failures.append(f"{what} gave status {result.returncode} and:\n{result.stdout}"
                        f"expected: FAIL: {expected}")


def self_test(source, build):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch) / "source"
        shutil.copytree(source / "src", copy / "src")
        shutil.copy(source / "README.md", copy)

        # An include of a module above, after the file's first include.
        planted = copy / "src" / "textfile" / "line_file.cpp"
        lines = planted.read_text(encoding="utf-8").splitlines(keepends=True)
        at = next(i for i, line in enumerate(lines) if INCLUDE.match(line)) + 1
        lines.insert(at, '#include "screen/console.h"\n')
        planted.write_text("".join(lines), encoding="utf-8")
        expect_reported("an include of the screen from the text file module", copy, build,
                        f"src/textfile/line_file.cpp:{at + 1}: includes screen/console.h: "
                        "screen stands above textfile", failures)

        # The screen's archive on the link line of the text file module's test.
        relinked = pathlib.Path(scratch) / "build"
        relinked.mkdir()
        ninja = (build / "build.ninja").read_text(encoding="utf-8").splitlines(keepends=True)
        target = None
        for number, line in enumerate(ninja):
            if line.startswith("build src/textfile/line_file_test "):
                target = number
            elif target is not None and line.startswith("  LINK_LIBRARIES ="):
                ninja[number] = line.rstrip("\n") + " src/screen/libquipz_screen.a\n"
                break
        else:
            failures.append("build.ninja has no link line of src/textfile/line_file_test")
        (relinked / "build.ninja").write_text("".join(ninja), encoding="utf-8")
        expect_reported("the screen's archive linked to the text file module's test", source,
                        relinked, f"build.ninja:{number + 1}: src/textfile/line_file_test links "
                        "src/screen/libquipz_screen.a: screen stands above textfile", failures)
    return failures


def main():
    arguments = sys.argv[1:]
    testing_the_test = arguments[:1] == ["--self-test"]
    if testing_the_test:
        arguments = arguments[1:]
    source, build = map(pathlib.Path, arguments)
    failures = self_test(source, build) if testing_the_test else check(source, build)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
