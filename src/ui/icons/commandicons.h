// The editor's icons: the commands' (each named by the command table) and the program's own.
#pragma once

#include <QIcon>
#include <QString>

namespace sonvale {

// Where a command's icon comes from.
struct TIconSource {
  const char* file = nullptr;   // the bundled drawing in :/icons/, without ".svg"; nullptr: no icon
  const char* theme = nullptr;  // the freedesktop icon name, or nullptr where none says the same thing
};

// The icon `source` names. By default this is the icon bundled with the program, so the toolbar looks the
// same on every desktop. With theme icons switched on, a source with a freedesktop icon name takes the
// desktop theme's icon and falls back to the bundled one. A source without a file gives a null icon. Call
// from the user-interface thread.
QIcon MakeCommandIcon(const TIconSource& source);

// Whether MakeCommandIcon tries the desktop's icon theme first (false until set). Icons already handed out
// keep the look they were made with.
void SetUseThemeIcons(bool use);
bool UseThemeIcons();

// The program's icon (the waveform mark) for windows and the desktop entry.
QIcon ProgramIcon();

// The bottom panel's buttons that copy the cursor position into a selection field.
QIcon PickCursorIcon();

}  // namespace sonvale
