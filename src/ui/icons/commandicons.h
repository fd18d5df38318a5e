// The editor's icons: one per command (looked up by the QAction's object name) and the program's own.
#pragma once

#include <QIcon>
#include <QString>

namespace sonvale {

// The icon for the command whose QAction is named `actionName` ("PlayAction", ...). By default this is the
// icon bundled with the program, so the toolbar looks the same on every desktop. With theme icons switched
// on, a command that has a freedesktop icon name takes the desktop theme's icon and falls back to the bundled
// one. A name the editor does not know gives a null icon. Call from the user-interface thread.
QIcon CommandIcon(const QString& actionName);

// Whether CommandIcon tries the desktop's icon theme first (false until set). Icons already handed out keep
// the look they were made with.
void SetUseThemeIcons(bool use);
bool UseThemeIcons();

// The program's icon (the waveform mark) for windows and the desktop entry.
QIcon ProgramIcon();

// The bottom panel's buttons that copy the cursor position into a selection field.
QIcon PickCursorIcon();

}  // namespace sonvale
