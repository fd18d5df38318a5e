// Keyboard shortcuts: their 16-bit values, their text forms, QKeySequence, and the file "shortcuts.txt".
//
// A shortcut value holds a virtual-key code in its low byte (the classic PC key codes: 'A' to 'Z', '0' to
// '9', 0x70 F1, ...) and the modifiers 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 is no shortcut. Its text form
// is "Shift+", "Ctrl+" and "Alt+" in that order followed by the key's name ("Ctrl+O", "Shift+Ctrl+F5",
// "Space"). Keys whose name depends on the keyboard layout are named as on a US layout ("[", "]", ";", ...).
//
// "shortcuts.txt" holds one line per command that has a shortcut, in command-list order (CommandNames() of
// commandlist.h): the command's name, '=', the text form; lines end with CR LF. Used from the user-interface
// thread only.
#pragma once

#include <QKeySequence>
#include <QString>
#include <cstdint>
#include <vector>

namespace sonvale {

using TShortCut = uint16_t;

inline constexpr TShortCut kShiftModifier = 0x2000;
inline constexpr TShortCut kCtrlModifier = 0x4000;
inline constexpr TShortCut kAltModifier = 0x8000;

// The text form of `shortcut`; empty for 0 and for a key without a name.
QString ShortCutToText(TShortCut shortcut);

// The shortcut a text form names (modifiers in any order, letter case ignored); 0 when `text` is not the text
// of a shortcut (empty, an unknown key name, modifiers alone).
TShortCut TextToShortCut(const QString& text);

// The key sequence that stands for `shortcut` on this platform; empty for 0 or a key Qt cannot name.
QKeySequence ToKeySequence(TShortCut shortcut);

// The shortcut of the first key of `sequence`, also for a key pressed with Shift on a US layout (Shift+[
// arrives as '{' and gives Shift+[); 0 when the key has no virtual-key code or the Meta key is held.
TShortCut FromKeySequence(const QKeySequence& sequence);

// A command and its shortcut (0 = none).
struct TCommandShortCut {
  QString name;
  TShortCut shortcut = 0;
};

// When `fileName` exists, sets every command's shortcut from the file: the shortcut named on the line of its
// name (compared ignoring letter case; the first such line counts), none when there is no line or its text
// is not a valid shortcut. Lines with unknown names are ignored. A shortcut the file gives to several
// commands stays with the first of them in `commands` only. Returns false, changing nothing, when the file
// does not exist or cannot be read.
bool LoadShortcuts(const QString& fileName, std::vector<TCommandShortCut>& commands);

// Writes one line per command with a shortcut, in the order of `commands`, replacing the file. Returns
// whether it was written.
bool SaveShortcuts(const QString& fileName, const std::vector<TCommandShortCut>& commands);

}  // namespace sonvale
