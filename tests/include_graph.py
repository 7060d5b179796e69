#!/usr/bin/env python3
"""Checks the include graph of src/: every #include "folder/file.h" is an edge.

Fails when
  - the folders of src/ include each other in a cycle,
  - a lower layer includes a higher one (core, then toolkit and printing, then ui),
  - the files of src/core include each other in a cycle, a header and its .cpp
    counting as one file (what a .cpp includes, its header needs in the end).

Usage: include_graph.py SRC_DIR      checks the tree
       include_graph.py --self-test  checks that each fault above is found
"""
import os
import re
import sys
import tempfile

# The layers, lowest first; a folder may include its own layer and those below.
LAYERS = {"core": 0, "toolkit": 1, "printing": 1, "ui": 2}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".cpp")


def includes(src):
    """(folder, unit, included folder, included unit) for each include in src/."""
    for dirpath, _, files in os.walk(src):
        folder = os.path.relpath(dirpath, src).split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            unit = os.path.splitext(name)[0]
            for target_folder, target in INCLUDE.findall(text):
                yield folder, unit, target_folder, os.path.splitext(target)[0]


def find_cycle(edges):
    """One cycle of the directed graph as a list of nodes, or None."""
    state = {}  # node -> 1 while on the path, 2 when done

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt, path)
                if cycle:
                    return cycle
        path.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return cycle
    return None


def faults(src):
    folders, core_units, found = {}, {}, []
    for folder, unit, to_folder, to_unit in includes(src):
        if folder == ".":
            continue  # the program's main, above every layer
        if to_folder not in LAYERS:
            continue  # not a folder of src/ (a generated file, a system path)
        if folder not in LAYERS:
            found.append(f"src/{folder} has no layer: add it to LAYERS in {os.path.basename(__file__)}")
            continue
        if folder != to_folder:
            folders.setdefault(folder, set()).add(to_folder)
            if LAYERS[to_folder] > LAYERS[folder]:
                found.append(f"src/{folder}/{unit} includes {to_folder}/{to_unit}.h, a higher layer")
        elif folder == "core" and unit != to_unit:
            core_units.setdefault(unit, set()).add(to_unit)
    cycle = find_cycle(folders)
    if cycle:
        found.append("folders include each other: " + " -> ".join(cycle))
    cycle = find_cycle(core_units)
    if cycle:
        found.append("files of src/core include each other: " + " -> ".join(cycle))
    return sorted(set(found))


def self_test():
    # Each tree holds one fault; the first holds none.
    cases = [
        ("no fault", {"core/a.h": "", "core/b.cpp": '#include "core/a.h"', "ui/w.cpp": '#include "core/b.h"'}, None),
        ("a cycle in the core through a .cpp",
         {"core/batch.h": "", "core/dispatch.h": '#include "core/batch.h"', "core/work.cpp": '#include "core/dispatch.h"',
          "core/list.cpp": '#include "core/work.h"', "core/batch.cpp": '#include "core/list.h"'},
         "files of src/core include each other"),
        ("a lower layer including a higher one", {"core/a.cpp": '#include "ui/w.h"'}, "a higher layer"),
        ("peers including each other",
         {"toolkit/t.cpp": '#include "printing/p.h"', "printing/p.cpp": '#include "toolkit/t.h"'},
         "folders include each other"),
        ("a folder with no layer", {"extra/x.cpp": '#include "core/a.h"'}, "has no layer"),
    ]
    failed = 0
    for name, tree, expected in cases:
        with tempfile.TemporaryDirectory() as src:
            for path, text in tree.items():
                os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(src, path), "w", encoding="utf-8") as f:
                    f.write(text + "\n")
            got = faults(src)
        ok = not got if expected is None else any(expected in fault for fault in got)
        print(("PASS" if ok else "FAIL") + f": {name}: {got}")
        failed += not ok
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = faults(sys.argv[1])
    for fault in found:
        print(fault)
    if not found:
        print("the include graph runs one way")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
