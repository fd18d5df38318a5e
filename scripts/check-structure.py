#!/usr/bin/env python3
"""Checks the source tree's structure: every include points down the library layers, no unit (a header and
its .cpp) reaches itself through the units it includes, and no Qt outside the user interface. Exits 1 and
lists every breach."""
import os
import re
import sys

# Which libraries each library may include from (directly or through the ones it uses).
ALLOWED = {
    "dsp": set(),
    "tags": set(),
    "encoders": {"dsp"},
    "engine": {"encoders", "dsp", "tags"},
    "effects": {"engine", "encoders", "dsp", "tags"},
    "audio": {"engine", "encoders", "dsp", "tags"},
    "cli": {"audio", "effects", "engine", "encoders", "dsp", "tags"},
    "ui": {"audio", "effects", "engine", "encoders", "dsp", "tags"},
    "app": {"ui", "audio", "effects", "engine", "encoders", "dsp", "tags"},
}
QT_ALLOWED = {"ui", "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def main(root):
    src = os.path.join(root, "src")
    files = {}  # path relative to src -> library
    by_name = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                rel = os.path.relpath(os.path.join(folder, name), src)
                files[rel] = rel.split(os.sep)[0]
                by_name.setdefault(name, []).append(rel)
    problems = []
    graph = {}
    for rel, library in sorted(files.items()):
        with open(os.path.join(src, rel), encoding="utf-8") as f:
            text = f.read()
        unit = os.path.splitext(rel)[0]
        graph.setdefault(unit, [])
        for kind, target in INCLUDE.findall(text):
            base = os.path.basename(target)
            if kind == "<" and (target.startswith("Q") or target.startswith("qt")) and library not in QT_ALLOWED:
                problems.append(f"{rel}: Qt header <{target}> outside the user interface")
            if kind != '"':
                continue
            candidates = by_name.get(base, [])
            same = [c for c in candidates if files[c] == library]
            if not candidates:
                continue  # a generated header, such as the version
            included = same[0] if same else candidates[0]
            if len(candidates) > 1 and not same:
                problems.append(f"{rel}: \"{target}\" is ambiguous: {', '.join(candidates)}")
            if os.path.splitext(included)[0] != unit:
                graph[unit].append(os.path.splitext(included)[0])
            other = files[included]
            if other != library and other not in ALLOWED.get(library, set()):
                problems.append(f"{rel}: includes {included}, against the layers ({library} may not use {other})")
    # Loops among units: a unit that reaches itself through what it includes.
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                loop = stack[stack.index(nxt):] + [nxt]
                problems.append("include loop: " + " -> ".join(loop))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    for p in problems:
        print(p)
    print(f"checked {len(files)} files: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
