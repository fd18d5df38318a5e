#!/usr/bin/env python3
"""The text check itself: each case is a small piece of source, and the check must name exactly the texts it
says escape translation. Then the whole script runs on a small tree, with and without a folder left out.
Exits 1 when any case comes out wrong."""
import importlib.util
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-texts.py")
module_source = importlib.util.spec_from_file_location("check_texts", CHECK)
check_texts = importlib.util.module_from_spec(module_source)
module_source.loader.exec_module(check_texts)

# (source, the literals the check must report for it, in order; empty when it must pass)
CASES = [
    # Flagged: a literal straight into a text-showing call, however it is built.
    ('label->setText("Duration: ");', ['"Duration: "']),
    ('setWindowTitle(QStringLiteral("Settings"));', ['"Settings"']),
    ('setWindowTitle(file.isEmpty() ? "Edit Tags" : "Edit Tags - " + file);', ['"Edit Tags"', '"Edit Tags - "']),
    ('auto* b = new QPushButton("Cancel", this);', ['"Cancel"']),
    ('QLabel caption("Description:", this);', ['"Description:"']),
    ('box->addItems({QStringLiteral("Small Icons"), QStringLiteral("Large Icons")});',
     ['"Small Icons"', '"Large Icons"']),
    ('form->addRow("Genre:", fields_[7]);', ['"Genre:"']),
    ('QMessageBox::critical(this, "Confirm", text);', ['"Confirm"']),
    ('QFileDialog::getOpenFileName(this, tr("Choose"), dir, "Images (*.png)");', ['"Images (*.png)"']),
    ('ExecPlainMessageBox(QMessageBox::Critical, "Confirm", text, QMessageBox::Ok, this);', ['"Confirm"']),
    # A literal handed to arg() of a translated text is still shown untranslated.
    ('label->setText(tr("%1 kept as %2.").arg(n).arg(n == 1 ? "it is" : "they are"));',
     ['"it is"', '"they are"']),
    # A call split over lines is read whole, and the reported line is where it starts.
    ('tip->setToolTip(\n    "first line "\n    "second line");', ['"first line "', '"second line"']),
    # Accepted: translated, marked for translation, no letters, user data, or not a text-showing call.
    ('label->setText(tr("Duration: ") + value);', []),
    ('setWindowTitle(QCoreApplication::translate("TMain", "Settings"));', []),
    ('label->setText(QCoreApplication::translate("TMain", "%1 Hz").arg(rate));', []),
    ('static const char* const kNames[] = {QT_TRANSLATE_NOOP("TPicker", "Black")};', []),
    ('label->setText(QString::number(value) + " %");', []),
    ('label->setText(tr("Left") + ": " + QString::number(v));', []),
    ('combo->addItem(tr("Mono"), QVariant(QStringLiteral("mono")));', []),
    ('menu->addAction(QIcon(":/icons/open.svg"), tr("Open"), QKeySequence("Ctrl+O"));', []),
    ('menu->addAction(QIcon::fromTheme("document-open"), "Open");', ['"Open"']),
    ('button->setObjectName("OkButton");', []),
    ('settings.setValue("width", width);', []),
    ('label->setText(text);', []),
    # Comments, preprocessor lines and texts inside other literals are no calls.
    ('// label->setText("old text");\n/* setToolTip("gone") */', []),
    ('#define CAPTION(x) setText("Caption")\n', []),
    ('log("call setText(\\"x\\") later");', []),
    ("const int big = 1'000; label->setText(tr(\"It's %1\").arg(big));", []),
]


def case_errors():
    wrong = []
    for source, expected in CASES:
        found = check_texts.untranslated_texts(check_texts.blank_comments(source))
        texts = [text for _, _, ts in found for text in ts]
        if texts != expected:
            wrong.append(f"{source!r}: expected {expected}, got {texts}")
    split_call = next(source for source, _ in CASES if source.startswith("tip->setToolTip(\n"))
    found = check_texts.untranslated_texts(check_texts.blank_comments(split_call))
    if [line for line, _, _ in found] != [1]:
        wrong.append(f"a call over several lines is reported at line 1, got {found}")
    return wrong


def tree_errors():
    """The script as the build runs it: reports file and line of each text, fails on one, and leaves out the
    folders it is told to skip."""
    wrong = []
    with tempfile.TemporaryDirectory() as root:
        files = {
            "ui/common/ok.cpp": 'void F() { label->setText(tr("Fine")); }\n',
            "ui/mainwindow/window.cpp": 'void G() {\n  label->setText("Raw");\n}\n',
            "app/main.cpp": 'int main() { return 0; }\n',
        }
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        runs = [
            ([root], 1, os.path.join(root, "ui/mainwindow/window.cpp") + ":2:"),
            ([root, "--skip", "ui/mainwindow"], 0, ""),
            ([root, "--skip", "ui/main"], 1, "window.cpp:2:"),  # a folder, not a name prefix
            ([root, "--skip", "ui/mainwindow/window.cpp"], 0, ""),
        ]
        for args, code, output in runs:
            run = subprocess.run([sys.executable, CHECK, *args], capture_output=True, text=True)
            if run.returncode != code or output not in run.stdout or (code == 0 and run.stdout):
                wrong.append(f"check-texts {' '.join(args[1:])}: expected exit {code} and {output!r}, "
                             f"got exit {run.returncode}\n{run.stdout}{run.stderr}")
    return wrong


def main():
    wrong = case_errors() + tree_errors()
    for w in wrong:
        print(w)
    print(f"{len(CASES)} source cases and the tree runs, {len(wrong)} wrong")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
