#!/usr/bin/env python3
"""The structure check itself: each case is a small source tree with one include, and the check must pass or
fail on it as the case says. Exits 1 on the first case it gets wrong."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-structure.py")

# (file that includes, what it includes, whether the check must fail)
CASES = [
    ("ui/mainwindow/mainwindow.cpp", "ui/settings/settings.h", False),    # down the ui folders
    ("ui/settings/settings.cpp", "ui/mainwindow/mainwindow.h", True),     # up the ui folders
    ("ui/common/uicallqueue.cpp", "ui/host/qthost.h", True),
    ("ui/dialogs/effects/fade.cpp", "ui/dialogs/frequency/form.h", True),  # up between dialog folders
    ("ui/dialogs/frequency/form.cpp", "ui/dialogs/effects/fade.h", False),
    ("ui/document/window.cpp", "engine/wavfile.h", False),                # ui may use the engine
    ("engine/wavfile.cpp", "ui/settings/settings.h", True),               # the engine may not use the ui
    ("engine/wavfile.cpp", "wavfile.h", True),                            # a bare name, not a path
    ("ui/newfolder/thing.cpp", "engine/wavfile.h", True),                 # a ui folder not in the order
]


def write(root, rel, text=""):
    path = os.path.join(root, "src", rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    wrong = []
    for includer, included, must_fail in CASES:
        with tempfile.TemporaryDirectory() as root:
            if "/" in included:
                write(root, included)
            write(root, "engine/wavfile.h")
            write(root, includer, f'#include "{included}"\n')
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            if (run.returncode != 0) != must_fail:
                wrong.append(f"{includer} -> {included}: expected {'a failure' if must_fail else 'a pass'}, "
                             f"got exit {run.returncode}\n{run.stdout}")
    for w in wrong:
        print(w)
    print(f"{len(CASES)} cases, {len(wrong)} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
