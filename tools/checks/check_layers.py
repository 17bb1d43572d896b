#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a higher layer, or headers include each
other in a circle. Layers, bottom first: core; platform and state; files; online; ui; club;
game."""
import pathlib
import re
import sys

ALLOWED = {
    "core": {"core"},
    "platform": {"core", "platform"},
    "state": {"core", "state"},
    "files": {"core", "platform", "state", "files"},
    "online": {"core", "platform", "state", "files", "online"},
    "ui": {"core", "platform", "state", "files", "online", "ui"},
    "club": {"core", "platform", "state", "files", "online", "ui", "club"},
    "game": {"core", "platform", "state", "files", "online", "ui", "club", "game"},
}
INCLUDE = re.compile(r'^\s*#include "([a-z_]+)/([a-z_0-9]+\.h)"')

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
faults = []
edges = {}
for path in sorted(src.glob("*/*.[ch]*")):
    layer = path.parent.name
    if layer not in ALLOWED:
        faults.append(f"{path}: folder is no known layer")
        continue
    unit = path.with_suffix(".h").relative_to(src).as_posix()
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        if m.group(1) not in ALLOWED[layer]:
            faults.append(f"{path}:{number}: {layer} includes {m.group(1)}/{m.group(2)}")
        target = f"{m.group(1)}/{m.group(2)}"
        if target != unit:
            edges.setdefault(unit, set()).add(target)

# Circles between units (a header and its source count as one unit).
state = {}


def visit(node, trail):
    state[node] = "open"
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == "open":
            faults.append("circle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
        elif nxt not in state:
            visit(nxt, trail + [nxt])
    state[node] = "done"


for node in sorted(edges):
    if node not in state:
        visit(node, [node])

for fault in faults:
    print(fault)
print(f"{len(edges)} units checked, {len(faults)} faults")
sys.exit(1 if faults else 0)
