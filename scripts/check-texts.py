#!/usr/bin/env python3
"""Finds texts of the editor that a person reads but that escape Qt's translation.

Usage: check-texts.py [--skip FOLDER]... SRC

Scans the C++ sources of SRC/ui and SRC/app for a string literal passed straight to a call that shows text
(setText, setWindowTitle, setToolTip, QLabel(...), QMessageBox::critical(...), ...) without going through
tr(), QCoreApplication::translate() or a QT_TR_NOOP/QT_TRANSLATE_NOOP marker. A literal without any letter
(": ", "+0.5", "%1 / %2") is no text and passes; so does one inside QVariant(...), QIcon(...),
QIcon::fromTheme(...), QPixmap(...), QKeySequence(...) or QUrl(...), which are values, not texts.
--skip leaves out a folder or a file, given relative to SRC (for example ui/mainwindow); it may be repeated.
Prints one line per call that shows such a text and exits with 1 when there is any, else 0.
"""

import argparse
import re
import sys
from pathlib import Path

SCANNED_FOLDERS = ("ui", "app")
SOURCE_SUFFIXES = (".cpp", ".h")

# Member functions and free functions whose arguments are shown to the user.
TEXT_CALLS = (
    "setText", "setWindowTitle", "setToolTip", "setStatusTip", "setWhatsThis", "setPlaceholderText",
    "setTitle", "setLabelText", "setInformativeText", "setDetailedText", "setWindowIconText",
    "setHeaderLabels", "setHorizontalHeaderLabels", "setVerticalHeaderLabels", "setTabText", "setTabToolTip",
    "addTab", "insertTab", "addItem", "addItems", "insertItem", "insertItems", "addRow", "insertRow",
    "addMenu", "addAction", "setSuffix", "setPrefix", "setSpecialValueText", "showMessage",
    "setButtonText", "setCancelButtonText", "setOkButtonText", "ExecPlainMessageBox", "ShowMessage",
)
# Widgets and actions whose constructor takes their text.
TEXT_CONSTRUCTORS = (
    "QLabel", "QPushButton", "QCheckBox", "QRadioButton", "QGroupBox", "QAction", "QMenu", "QToolButton",
    "QCommandLinkButton", "QMessageBox", "QProgressDialog",
)
# Static functions of Qt's standard dialogs that show their text arguments.
TEXT_STATIC_CALLS = (
    r"QMessageBox::(?:critical|warning|information|question|about)",
    r"QInputDialog::get\w+",
    r"QFileDialog::get\w+",
    r"QColorDialog::getColor",
    r"QFontDialog::getFont",
    r"QToolTip::showText",
)
# Calls whose string arguments are translated or marked for translation, and values that are no text:
# user data, icons and pictures by path or theme name, key sequences and addresses.
ACCEPTED_WRAPPERS = (
    "tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TR_N_NOOP", "QT_TRANSLATE_N_NOOP",
    "QT_TRANSLATE_NOOP3", "qtTrId", "QT_TRID_NOOP", "QVariant", "QIcon", "fromTheme", "QPixmap",
    "QKeySequence", "QUrl",
)

CALL_PATTERN = re.compile(
    r"(?:(?<![\w:])(?P<constructor>" + "|".join(TEXT_CONSTRUCTORS) + r")(?:\s+[A-Za-z_]\w*)?\s*\("
    r"|(?<![\w:])(?P<static>" + "|".join(TEXT_STATIC_CALLS) + r")\s*\("
    r"|(?<![\w])(?P<member>" + "|".join(TEXT_CALLS) + r")\s*\()")
WRAPPER_PATTERN = re.compile(r"(?<![\w])(?:" + "|".join(ACCEPTED_WRAPPERS) + r")\s*\(")
LETTER = re.compile(r"[A-Za-z]")


def blank_comments(source):
    """The source with comments and preprocessor lines turned into spaces, keeping line breaks, string and
    character literals, so that positions and line numbers stay those of the file."""
    out = list(source)
    i, n = 0, len(source)
    at_line_start = True
    while i < n:
        c = source[i]
        if at_line_start and c == "#":
            # A directive runs to the end of its line, continued lines included.
            while i < n and source[i] != "\n":
                if source[i] == "\\" and i + 1 < n and source[i + 1] == "\n":
                    out[i] = " "
                    i += 2
                    continue
                out[i] = " "
                i += 1
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if source.startswith("//", i):
            while i < n and source[i] != "\n":
                out[i] = " "
                i += 1
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if source[k] != "\n":
                    out[k] = " "
            i = end
        elif c in "\"'":
            i = literal_end(source, i)
        else:
            i += 1
    return "".join(out)


def literal_end(source, start):
    """The position just after the string or character literal that opens at `start`."""
    quote = source[start]
    i = start + 1
    while i < len(source) and source[i] != quote and source[i] != "\n":
        i += 2 if source[i] == "\\" else 1
    return i + 1


def literals(code):
    """(start, end) of each string literal in `code` (comments already blanked); character literals are
    skipped over."""
    spans = []
    i = 0
    while i < len(code):
        c = code[i]
        if c in "\"'":
            end = literal_end(code, i)
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and code[i - 1].isalnum():
                i += 1
                continue
            if c == '"':
                spans.append((i, end))
            i = end
        else:
            i += 1
    return spans


def closing_paren(code, open_at):
    """The position of the parenthesis that closes the one at `open_at`, or len(code) when none does."""
    depth = 0
    i = open_at
    while i < len(code):
        c = code[i]
        if c in "\"'" and not (c == "'" and i > 0 and code[i - 1].isalnum()):
            i = literal_end(code, i)
            continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return len(code)


def without_wrapped(arguments):
    """`arguments` with every accepted wrapper call (tr(...), QVariant(...), ...) blanked out."""
    text = arguments
    while True:
        match = WRAPPER_PATTERN.search(text)
        if match is None:
            return text
        end = closing_paren(text, match.end() - 1)
        text = text[: match.start()] + " " * (end + 1 - match.start()) + text[end + 1:]


def untranslated_texts(code):
    """(line, call name, [literal, ...]) for each text-showing call in `code` that is handed a literal with
    a letter outside any translation."""
    found = []
    for match in CALL_PATTERN.finditer(code):
        if inside_literal(code, match.start()):
            continue
        open_at = match.end() - 1
        arguments = code[open_at + 1: closing_paren(code, open_at)]
        remaining = without_wrapped(arguments)
        texts = [remaining[s:e] for s, e in literals(remaining) if LETTER.search(remaining[s:e])]
        if texts:
            name = match.group("constructor") or match.group("static") or match.group("member")
            found.append((code.count("\n", 0, match.start()) + 1, name, texts))
    return found


def inside_literal(code, position):
    return any(start < position < end for start, end in literals(code[: position + 1]))


def check_file(path):
    return untranslated_texts(blank_comments(path.read_text(encoding="utf-8")))


def source_files(src, skip):
    skipped = [Path(entry).as_posix().rstrip("/") for entry in skip]
    for folder in SCANNED_FOLDERS:
        for path in sorted((src / folder).rglob("*")):
            relative = path.relative_to(src).as_posix()
            if path.suffix in SOURCE_SUFFIXES and not any(
                    relative == s or relative.startswith(s + "/") for s in skipped):
                yield path


def main(argv):
    parser = argparse.ArgumentParser(description="Finds user-visible texts that escape Qt's translation.")
    parser.add_argument("src", type=Path, help="the source folder holding ui/ and app/")
    parser.add_argument("--skip", action="append", default=[], metavar="FOLDER",
                        help="a folder or file relative to SRC to leave out (repeatable)")
    args = parser.parse_args(argv)
    if not all((args.src / folder).is_dir() for folder in SCANNED_FOLDERS):
        parser.error(f"{args.src} holds no ui/ and app/ folders")
    problems = 0
    for path in source_files(args.src, args.skip):
        for line, name, texts in check_file(path):
            print(f"{path}:{line}: {name} shows {', '.join(texts)} without translation")
            problems += 1
    if problems:
        print(f"check-texts: {problems} calls show texts that escape translation", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
