#!/usr/bin/env python3
"""The translation template the build gathers: it must be a well-formed template (no target language, no
translations) holding texts from each kind of place a text is marked in: tr() in a dialog, tr() through a class
name outside it, QCoreApplication::translate(), and the QT_TRANSLATE_NOOP/QT_TR_NOOP tables.

Usage: translation_template_test.py TEMPLATE. Exits 1 with the missing texts when any is missing."""
import os
import sys
import xml.etree.ElementTree as ElementTree

# (context, source text) that must be in the template, from different folders of the editor.
EXPECTED = [
    ("sonvale::TProgressForm", "Progress..."),                       # ui/common, tr() in the class
    ("sonvale::TProgressForm", "Elapsed time: %1"),                  # ui/common, TProgressForm::tr() outside
    ("sonvale::ColorProfiles", "Can't Save Color Profiles"),          # ui/settings, a marked constant
    ("sonvale::Settings", "Can not create the folder %1"),           # ui/settings, translate()
    ("sonvale::TVersionCheck", "You already have the latest version %1 of this program"),  # ui/update
    ("sonvale::TRecoveryDialog", "&Recover"),                        # ui/dialogs/recovery
    ("sonvale::TSettingsDialog", "Grid Lines:"),                     # ui/dialogs/settings, a static table
    ("sonvale::TSettingsDialog", "Auto-tile"),                       # QT_TR_NOOP in a member function
    ("sonvale::TColorPicker", "Money Green"),                        # ui/dialogs/settings, a static table
    ("sonvale::TAboutDialog", "Audio editing as easy as ABC."),      # ui/dialogs/shell, outside the class
    ("sonvale::TTagsDialog", "Album Artist"),                        # ui/dialogs/shell, a table in a header
    ("sonvale::TCoverBox", "Images (*.jpg *.jpeg *.png);;All files (*)"),
    ("Operation", "Fade In"),                                        # ui/commands, what Undo names
]


def main(argv):
    if len(argv) != 1:
        print(__doc__)
        return 2
    if not os.path.isfile(argv[0]):
        print(f"{argv[0]} is missing: the default build target gathers it")
        return 1
    root = ElementTree.parse(argv[0]).getroot()
    problems = []
    if root.tag != "TS" or root.get("language"):
        problems.append(f"not a template: root <{root.tag}> language={root.get('language')!r}")
    found = set()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found.add((name, message.findtext("source")))
            translation = message.find("translation")
            if translation is not None and translation.text:
                problems.append(f"{name}: {message.findtext('source')!r} already has a translation")
    problems += [f"missing {context}: {text!r}" for context, text in EXPECTED if (context, text) not in found]
    for problem in problems:
        print(problem)
    print(f"{len(found)} texts in the template, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
