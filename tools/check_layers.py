#!/usr/bin/env python3
"""Checks the program's include structure against the layer order in docs/ARCHITECTURE.md.

Every folder under src/ is a layer; the architecture page lists them from the bottom up. A
file may include from its own folder and from folders below it, never from one above; a core
file (outside gui/, widgets and shell) includes no Qt code; and no files include each other
in a circle. Exits 1 and lists every break, 0 when there is none.

    check_layers.py [SOURCE_ROOT]
"""
import os
import re
import sys

LAYER_LINE = re.compile(r"^\s*\d+\.\s+`([a-z_]+)`")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYERS_HEADING = "The layers, from the bottom up"
# The folders that are Qt code as a whole; elsewhere only a gui/ subfolder is.
QT_FOLDERS = {"widgets", "shell"}
SOURCE_ENDINGS = (".h", ".cpp", ".h.in")


def read_layers(architecture_page):
    """The folder names of the numbered list after the layers heading, bottom first."""
    layers = []
    with open(architecture_page, encoding="utf-8") as page:
        inside = False
        for line in page:
            if LAYERS_HEADING in line:
                inside = True
                continue
            if not inside:
                continue
            found = LAYER_LINE.match(line)
            if found:
                layers.append(found.group(1))
            elif layers and line.strip() == "":
                break
    return layers


def is_qt(path):
    parts = path.split("/")
    return parts[0] in QT_FOLDERS or "gui" in parts[1:-1]


def read_includes(src):
    """{file: [(line number, included file)]} for every source file, paths relative to src/."""
    includes = {}
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            full = os.path.join(folder, name)
            path = os.path.relpath(full, src).replace(os.sep, "/")
            rows = []
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    found = INCLUDE_LINE.match(line)
                    if found:
                        rows.append((number, found.group(1)))
            includes[path] = rows
    return includes


def find_circles(includes):
    """Each circle of files that include each other, once, as a list of paths."""
    edges = {path: sorted({target for _, target in rows if target in includes})
             for path, rows in includes.items()}
    circles, state, stack = [], {}, []

    def visit(path):
        state[path] = "open"
        stack.append(path)
        for target in edges[path]:
            if state.get(target) == "open":
                circles.append(stack[stack.index(target):] + [target])
            elif target not in state:
                visit(target)
        stack.pop()
        state[path] = "done"

    sys.setrecursionlimit(max(1000, 4 * len(edges)))
    for path in sorted(edges):
        if path not in state:
            visit(path)
    return circles


def check(root):
    src = os.path.join(root, "src")
    page = os.path.join(root, "docs", "ARCHITECTURE.md")
    layers = read_layers(page)
    if not layers:
        return [f"{page}: no numbered list of layers after \"{LAYERS_HEADING}\""]
    rank = {name: i for i, name in enumerate(layers)}
    problems = []
    includes = read_includes(src)
    for folder in sorted({path.split("/")[0] for path in includes if "/" in path}):
        if folder not in rank:
            problems.append(f"src/{folder}/: a folder the layer order of docs/ARCHITECTURE.md does not name")
    for path, rows in sorted(includes.items()):
        here = path.split("/")[0]
        if here not in rank:
            continue
        for number, target in rows:
            there = target.split("/")[0]
            if there not in rank or "/" not in target:
                continue  # not a file of the program's own folders (generated, third-party)
            where = f"src/{path}:{number}: includes \"{target}\""
            if rank[there] > rank[here]:
                problems.append(f"{where}, from {there} above {here}")
            elif is_qt(target) and not is_qt(path):
                problems.append(f"{where}: Qt code in a core file")
    for circle in find_circles(includes):
        problems.append("files that include each other in a circle: " + " -> ".join(f"src/{p}" for p in circle))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} break(s) of the layer order of docs/ARCHITECTURE.md")
        return 1
    print("every include points down the layer order of docs/ARCHITECTURE.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
