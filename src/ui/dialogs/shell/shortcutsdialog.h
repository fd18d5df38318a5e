// TShortcutsDialog ("Keyboard Shortcuts"): a table of every command of the command list and its shortcut,
// in which the user gives a command a shortcut by pressing it, or clears it with Backspace.
//
// How the editor uses it (user-interface thread throughout): the main window makes one dialog at start-up,
// as its child, and for the "Keyboard Shortcuts..." command calls
//     std::vector<TCommandShortCut> table = <every name of CommandNames() with its action's shortcut>;
//     if (dialog.Edit(table)) <set each action's shortcut from table, then the play and stop key values>;
// The table lives only while the dialog is shown: Cancel, or closing the window otherwise, discards every
// change, and the next Edit starts again from the shortcuts it is given.
//
// Keys in the table: every key press but Esc is swallowed (rows are chosen with the mouse, so keys never move
// the selection); Esc closes the dialog like Cancel; Backspace clears the selected row's shortcut; releasing
// any other key, unless it is a modifier (a chord of modifiers alone is no shortcut), writes the shortcut of
// that key and the modifiers held at release into the selected row and validates it (a shortcut another row
// holds makes the dialog ask which row keeps it).
//
// The commands are listed by their words without the menus' mnemonic marks. The filter box above the table
// has the focus when the dialog opens, so that typing looks a command up instead of changing one; it
// shows only the rows whose command or shortcut contains its text; "Reset to defaults" gives every row the
// command list's default shortcut (kept only on OK, like every other change).
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "ui/commands/shortcuts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sonvale {

class TShortcutsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShortcutsDialog(QWidget* parent = nullptr);

  // Shows the dialog modally with a row per command of CommandNames(), each with the shortcut `table` gives
  // it by name (none when `table` has no entry for it). On Ok, `table` becomes one entry per command in
  // command-list order with the edited shortcuts and the result is true; otherwise `table` is left alone.
  bool Edit(std::vector<TCommandShortCut>& table);

  // The rows without showing the dialog (Edit's first step), and the shortcuts the rows hold: one entry per
  // row, none where the cell is empty or does not name a valid shortcut (Edit's last step on Ok).
  void Fill(const std::vector<TCommandShortCut>& table);
  std::vector<TCommandShortCut> Shortcuts() const;

  // Writes `text` into the Hotkey cell of `row` and validates it: text that names no shortcut is reported
  // through showError and stays in the cell; a shortcut that another row already holds asks through
  // askReassign, and the row that loses clears its cell. Out-of-range rows are ignored.
  void SetHotkeyText(int row, const QString& text);

  // Reports an invalid shortcut. By default a modal error box; replaceable so tests answer without blocking.
  std::function<void(const QString& text)> showError;
  // Asks whether to move a shortcut to the row being edited: true for OK, false for Cancel. By default a
  // modal question with the error icon; replaceable like showError.
  std::function<bool(const QString& text)> askReassign;

  QTableWidget* Table() const { return table_; }
  QLabel* DescriptionLabel() const { return description_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ResetButton() const { return reset_; }
  QLineEdit* FilterBox() const { return filter_; }

 private:
  void ResetToDefaults();
  void ApplyFilter(const QString& text);
  void ShowHint(int row);
  void Validate(int row);
  void KeyReleased(int key, Qt::KeyboardModifiers modifiers);

  QTableWidget* table_;
  QLabel* description_;
  QLineEdit* filter_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* reset_;
};

}  // namespace sonvale
