#!/usr/bin/env python3
"""Checks the source tree's structure: every header is included by its path from src ("engine/wavfile.h"),
every include points down the library layers and, inside the user interface, down its sub-folders; no unit (a
header and its .cpp) reaches itself through the units it includes, and no Qt outside the user interface. Exits
1 and lists every breach."""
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
# The user interface's sub-folders, lowest first: each may include from itself and the ones before it. The
# dialogs' own sub-folders have an order of their own (the frequency window builds on the effect dialogs).
UI_ORDER = ["common", "icons", "settings", "commands", "update", "waveform",
            "dialogs/edit", "dialogs/encoders", "dialogs/effects", "dialogs/frequency", "dialogs/recovery",
            "dialogs/settings", "dialogs/shell", "host", "document", "mainwindow"]
# Headers made by the build at these paths under the build folder.
GENERATED = {"cli/version.h", "ui/update/buildversion.h", "ui/update/updatedefaults.h"}


def ui_layer(rel):
    """The position of a file under src/ui in UI_ORDER, or None outside the user interface."""
    parts = rel.split("/")
    if parts[0] != "ui":
        return None
    folder = "/".join(parts[1:-1])
    for i, name in enumerate(UI_ORDER):
        if folder == name or folder.startswith(name + "/"):
            return i
    return len(UI_ORDER)  # a folder the order does not know: reported below
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)


def main(root):
    src = os.path.join(root, "src")
    files = {}  # path relative to src -> library
    by_name = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                rel = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
                files[rel] = rel.split("/")[0]
                by_name.setdefault(name, []).append(rel)
    problems = []
    graph = {}
    for rel, library in sorted(files.items()):
        with open(os.path.join(src, rel), encoding="utf-8") as f:
            text = f.read()
        unit = os.path.splitext(rel)[0]
        graph.setdefault(unit, [])
        layer = ui_layer(rel)
        if layer == len(UI_ORDER):
            problems.append(f"{rel}: its folder is not in the user interface's order (UI_ORDER)")
        for kind, target in INCLUDE.findall(text):
            if kind == "<" and (target.startswith("Q") or target.startswith("qt")) and library not in QT_ALLOWED:
                problems.append(f"{rel}: Qt header <{target}> outside the user interface")
            if kind != '"':
                continue
            if target in GENERATED:
                continue
            if target not in files:
                named = by_name.get(os.path.basename(target), [])
                hint = f" (include it as \"{named[0]}\")" if named else ""
                problems.append(f"{rel}: \"{target}\" is not a path from src{hint}")
                continue
            if os.path.splitext(target)[0] != unit:
                graph[unit].append(os.path.splitext(target)[0])
            other = files[target]
            if other != library and other not in ALLOWED.get(library, set()):
                problems.append(f"{rel}: includes {target}, against the layers ({library} may not use {other})")
            other_layer = ui_layer(target)
            if layer is not None and other_layer is not None and other_layer > layer:
                problems.append(f"{rel}: includes {target}, which sits above it in the user interface "
                                f"({UI_ORDER[min(other_layer, len(UI_ORDER) - 1)]} is above "
                                f"{UI_ORDER[min(layer, len(UI_ORDER) - 1)]})")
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
