// The commands the main window offers: name (the action's object name and the shortcuts file's key), menu
// caption, default shortcut and hint, in menu order per menu. A hint with a vertical bar holds the tool tip
// before the bar and the status-bar text after it.
#pragma once

#include <vector>

#include "shortcuts.h"

class QAction;
class QObject;

namespace sonvale {

struct TCommandInfo {
  const char* menu;  // "&File", "&View", "&Edit", "&Control"
  const char* name;
  const char* caption;
  TShortCut shortcut;
  const char* hint;
};

// Every command of the main window, grouped by menu, menus in menu-bar order.
const std::vector<TCommandInfo>& MainCommands();

// A QAction for `info`, owned by `owner`: object name, text, shortcut, tool tip and status tip.
QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info);

}  // namespace sonvale
