// The commands the main window offers: for each its name (the action's object name and the shortcuts
// file's key), category (the shortcut dialog's group), caption, menu caption (which may add an
// accelerator), default shortcut and hint, in menu order per menu. A hint with a vertical bar holds the
// tool tip before the bar and the status-bar text after it.
#pragma once

#include <QString>
#include <vector>

#include "ui/commands/shortcuts.h"

class QAction;
class QObject;

namespace sonvale {

struct TCommandInfo {
  const char* menu;      // "&File", "&View", "&Edit", "&Control", "&Operations", "&Window", "&Help"
  const char* category;  // empty for the two scale commands
  const char* name;
  const char* caption;
  const char* menuCaption;
  TShortCut shortcut;
  const char* hint;
  bool separatorBefore = false;  // the menu shows a separator above the command
  const char* submenu = "";      // the submenu of `menu` that holds the command, if any
};

// Every command of the main window, grouped by menu, menus in menu-bar order.
const std::vector<TCommandInfo>& MainCommands();

// The command named `name`, or nullptr.
const TCommandInfo* FindCommand(const QString& name);

// The tool tip and the status-bar text of a hint (the `|` rule).
QString HintToolTip(const QString& hint);
QString HintStatusTip(const QString& hint);

// A QAction for `info`, owned by `owner`: object name, menu caption, shortcut, tool tip and status tip.
QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info);

}  // namespace sonvale
