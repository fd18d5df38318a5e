// The main window's command table and the actions made from it.
#include "commandlist.h"

#include <QAction>

namespace sonvale {

namespace {

// Short aliases for the modifier bits: a shortcut is a modifier OR'd with a key, so kCtrl | 'O'
// pairs Control with the character code of O. Entries with 0 carry neither a modifier nor a key.
constexpr TShortCut kCtrl = kCtrlModifier;
constexpr TShortCut kShift = kShiftModifier;
constexpr TShortCut kAlt = kAltModifier;
// Virtual-key codes of the keys below.
constexpr TShortCut kSpace = 0x20;
constexpr TShortCut kUp = 0x26;
constexpr TShortCut kDown = 0x28;
constexpr TShortCut kDelete = 0x2E;
constexpr TShortCut kF4 = 0x73;

}  // namespace

// The table is built once, on the first call, and kept for the rest of the run, so callers may
// hold the returned reference.
const std::vector<TCommandInfo>& MainCommands() {
  static const std::vector<TCommandInfo> commands = {
      {"&File", "OpenAction", "&Open...", kCtrl | 'O', "Open a file"},
      {"&File", "SaveAction", "&Save...", kCtrl | 'S', "Save current file"},
      {"&File", "SaveAsAction", "S&ave As...", 0, "Save current file with different name"},
      {"&File", "CloseAction", "&Close", kCtrl | kF4, "Close current file"},
      {"&File", "ExitAction", "E&xit", kAlt | kF4, "Exit application"},
      {"&View", "ZoomInAction", "&Zoom In", kShift | kUp, "Zoom In"},
      {"&View", "ZoomOutAction", "Z&oom Out", kShift | kDown, "Zoom Out"},
      {"&View", "ZoomFullAction", "Zoo&m Full", kShift | 'A', "View the entire file"},
      {"&Edit", "UndoAction", "&Undo", kCtrl | 'Z', "Undo last action"},
      {"&Edit", "RedoAction", "&Redo", kCtrl | 'Y', "Redo last action"},
      {"&Edit", "CutAction", "&Cut", kCtrl | 'X', "Cut the selection"},
      {"&Edit", "CopyAction", "C&opy", kCtrl | 'C', "Copy the selection"},
      {"&Edit", "PasteAction", "&Paste", kCtrl | 'V', "Insert the clipboard audio at the cursor position"},
      {"&Edit", "DeleteAction", "&Delete", kDelete, "Delete the selection"},
      {"&Edit", "SelectAllAction", "&Select All", kCtrl | 'A', "Select entire file"},
      {"&Control", "PlayAction", "&Play", kSpace, "Start Playback"},
      {"&Control", "PauseAction", "P&ause", 0, "Pause on/off"},
      {"&Control", "StopAction", "&Stop", 0, "Stop Playback"},
  };
  return commands;
}

QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info) {
  auto* action = new QAction(QString(info.caption), owner);
  action->setObjectName(info.name);
  action->setShortcut(ToKeySequence(info.shortcut));
  // The hint splits at its first vertical bar, so "Open|Open a file" gives the tool tip "Open" and
  // the status tip "Open a file". A hint without a bar, as is every hint in this table, becomes
  // both.
  const QString hint = info.hint;
  const int bar = hint.indexOf('|');
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
  return action;
}

}  // namespace sonvale
