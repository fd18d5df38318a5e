// The application shell's dialogs: the keyboard shortcuts table and its key capture, the file properties
// window filled from real documents, and the About dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSysInfo>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ui/dialogs/shell/aboutdialog.h"
#include "audiofiles.h"
#include "ui/commands/commandlist.h"
#include "docfixture.h"
#include "ui/dialogs/shell/filepropertiesdialog.h"
#include "ui/dialogs/shell/shortcutsdialog.h"
#include "tags/tagwriter.h"
#include "engine/textformat.h"

namespace sonvale {
namespace {

// Chooses where screenshots go: the SONVALE_UI_TEST_OUTPUT environment variable when it is set and
// non-empty, otherwise the macro of the same name, which must be a string literal for
// QStringLiteral to accept it.
QString OutputFolder() {
  const QByteArray folder = qgetenv("SONVALE_UI_TEST_OUTPUT");
  return folder.isEmpty() ? QStringLiteral(SONVALE_UI_TEST_OUTPUT) : QString::fromLocal8Bit(folder);
}

void SavePicture(QWidget& widget, const QString& name) {
  QApplication::processEvents();  // let views lay out their scroll bars for the new size
  // The result of save is not checked, so a picture that cannot be written never fails a test; the
  // file is named dialog_<name>.png.
  widget.grab().save(OutputFolder() + "/dialog_" + name + ".png");
}

// The commands with their default shortcuts, as the main window hands them over.
std::vector<TCommandShortCut> DefaultTable() {
  // One entry per command in CommandNames order, with the shortcut each command carries by
  // default.
  std::vector<TCommandShortCut> table;
  // FindCommand's result is dereferenced directly, so every name in CommandNames must resolve to a
  // command.
  for (const char* name : CommandNames()) table.push_back({name, FindCommand(name)->shortcut});
  return table;
}

// Linear search by command name. A missing name records a non-fatal failure and returns 0, the
// same value that means no shortcut, so the caller's comparison still runs.
TShortCut ShortcutOf(const std::vector<TCommandShortCut>& table, const QString& name) {
  for (const TCommandShortCut& entry : table)
    if (entry.name == name) return entry.shortcut;
  ADD_FAILURE() << "no entry for " << name.toStdString();
  return 0;
}

// A command's row is its position in CommandNames, which relies on the dialog keeping its rows in
// command-list order; -1 when the name is not listed.
int RowOf(const QString& name) {
  const auto& names = CommandNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// One fresh dialog per test. Both of its callbacks are replaced so no message box can block:
// errors and questions are only recorded, and reassign_ decides every reassign answer.
class ShortcutsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_.showError = [this](const QString& text) { errors_.push_back(text); };
    // reassign_ is read when the question is asked, not when the lambda is made, so a test can
    // change the answer between cases.
    dialog_.askReassign = [this](const QString& text) {
      questions_.push_back(text);
      return reassign_;
    };
    // Every test starts from the default shortcuts; tests that call Edit later hand over their own
    // table, which refills the rows.
    dialog_.Fill(DefaultTable());
  }

  QTableWidget& Table() { return *dialog_.Table(); }
  // Column 1 is the Hotkey column, as the header check in the first test confirms.
  QString Hotkey(const QString& name) { return Table().item(RowOf(name), 1)->text(); }
  // Rows are chosen with the mouse.
  void Select(const QString& name) {
    // Scrolling first matters because an off-screen row's visual rect lies outside the viewport
    // and the click would miss it; clicking column 0 makes the row current.
    QTableWidgetItem* item = Table().item(RowOf(name), 0);
    Table().scrollToItem(item);
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, Table().visualItemRect(item).center());
  }
  // A shortcut typed as a person does: modifiers down, the key down and up, modifiers up.
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Press and release are sent separately because the dialog reacts to releases too, as the
    // modifier-only tests below show.
    QTest::keyPress(&Table(), key, modifiers);
    QTest::keyRelease(&Table(), key, modifiers);
  }

  TShortcutsDialog dialog_;
  std::vector<QString> errors_;
  std::vector<QString> questions_;
  bool reassign_ = true;
};

TEST_F(ShortcutsDialogTest, RowsShowCategoryAndCaptionAsTheCommandsCarryThem) {
  // Exactly one row per command, none added and none left out.
  ASSERT_EQ(Table().rowCount(), static_cast<int>(CommandNames().size()));
  EXPECT_EQ(Table().horizontalHeaderItem(0)->text(), "Function");
  EXPECT_EQ(Table().horizontalHeaderItem(1)->text(), "Hotkey");
  struct Case {
    const char* name;
    const char* key;
    const char* hotkey;
  };
  // The Function text joins menu and caption with " > ". Trailing spaces and an empty menu part,
  // as in " > Milliseconds", are expected exactly as they stand.
  const Case cases[] = {
      {"NewAction", "File > New...", "Ctrl+N"},
      {"OpenAction", "File > Open...", "Ctrl+O"},
      {"SaveSelectedAction", "File > Save Selected As...          ", ""},
      {"KeysboardAction", "File > Keyboard Shortcuts...", ""},
      {"ZoomInAction", "View > Zoom In                  ", "Shift+Up"},
      {"MsScalesAction", " > Milliseconds", ""},
      {"SmplScalesAction", " > Samples", ""},
      {"PlayAction", "Control > Play", "Space"},
      {"AboutAction", "Help > About...", ""},
      {"RecordAction", "Control > Record...", "Shift+R"},
      {"AddMarkerAction", "Edit > Add Marker", "M"},
      {"NextMarkerAction", "Edit > Next Marker", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = RowOf(c.name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Table().item(row, 0)->text(), c.key);
    EXPECT_EQ(Table().item(row, 1)->text(), c.hotkey);
  }
  // The first and last rows follow the command list, whatever order the menus have (a command added later
  // comes last there).
  EXPECT_EQ(Table().item(0, 0)->text(), "File > New...");
  // The last row is the last command in the list, whatever its menu.
  EXPECT_EQ(Table().item(Table().rowCount() - 1, 0)->text(), "Edit > Markers at Silences...");
  // No row shows a menu's mnemonic mark.
  for (int row = 0; row < Table().rowCount(); ++row)
    EXPECT_FALSE(Table().item(row, 0)->text().contains('&')) << Table().item(row, 0)->text().toStdString();
}

TEST_F(ShortcutsDialogTest, ClickingARowShowsItsWholeHint) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  // Each name is clicked in turn, so the label must follow every change of the current row, not
  // just the first.
  for (const char* name : {"OpenAction", "StopAction", "AboutAction"}) {
    SCOPED_TRACE(name);
    Select(name);
    EXPECT_EQ(Table().currentRow(), RowOf(name));
    // The description label shows the command's hint verbatim.
    EXPECT_EQ(dialog_.DescriptionLabel()->text(), FindCommand(name)->hint);
  }
}

// What a row's Hotkey cell holds after the user types on it, and that no key moved the selection.
TEST_F(ShortcutsDialogTest, TypedKeysBecomeTheSelectedRowsShortcut) {
  using TPress = std::pair<Qt::Key, Qt::KeyboardModifiers>;
  struct Case {
    const char* what;
    std::vector<TPress> presses;
    const char* hotkey;  // on the Duplicate row, which starts without one
  };
  // A default-constructed KeyboardModifiers holds no modifier; it is shorthand for a bare key in
  // the table below.
  const Qt::KeyboardModifiers none;
  // Modifier-only presses and any key held with Meta leave the cell empty. Shift+Tab arrives as
  // Key_Backtab but still reads Shift+Tab, and Shift with Key_BraceLeft reads Shift+[.
  const Case cases[] = {
      {"a function key", {{Qt::Key_F7, none}}, "F7"},
      {"a letter with two modifiers", {{Qt::Key_J, Qt::ShiftModifier | Qt::ControlModifier}}, "Shift+Ctrl+J"},
      {"Alt and a digit", {{Qt::Key_4, Qt::AltModifier}}, "Alt+4"},
      {"Tab, which focus moving would otherwise take", {{Qt::Key_Tab, none}}, "Tab"},
      {"Shift+Tab, which arrives as its own key", {{Qt::Key_Backtab, Qt::ShiftModifier}}, "Shift+Tab"},
      {"a shifted symbol", {{Qt::Key_BraceLeft, Qt::ShiftModifier}}, "Shift+["},
      {"navigation keys", {{Qt::Key_Down, none}}, "Down"},
      {"the last key counts", {{Qt::Key_F7, none}, {Qt::Key_End, Qt::AltModifier}}, "Alt+End"},
      {"Shift alone", {{Qt::Key_Shift, Qt::ShiftModifier}}, ""},
      {"Ctrl alone", {{Qt::Key_Control, Qt::ControlModifier}}, ""},
      {"Alt alone", {{Qt::Key_Alt, Qt::AltModifier}}, ""},
      {"Meta alone", {{Qt::Key_Meta, Qt::MetaModifier}}, ""},
      {"a key with Meta, which no shortcut holds", {{Qt::Key_K, Qt::MetaModifier}}, ""},
  };
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on the Duplicate row and clears it with Backspace, so the expected text
    // comes from that case's presses alone.
    Select("DuplicateAction");
    Type(Qt::Key_Backspace);
    for (const auto& [key, modifiers] : c.presses) Type(key, modifiers);
    // No key in the cases, Tab and Down included, may move the current row.
    EXPECT_EQ(Table().currentRow(), RowOf("DuplicateAction"));
    EXPECT_EQ(Hotkey("DuplicateAction"), c.hotkey);
  }
  // None of these keys is reported as an error or clashes with another row's default shortcut.
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(questions_.empty()) << questions_.front().toStdString();
}

// A key at the focused table goes through the shortcuts first (QTest sends the shortcut override as the
// platform would), then to the table, and from there up to the dialog if the table lets it. A shortcut in
// the dialog itself (say a button's mnemonic) does not fire, Tab moves no focus, Enter and Esc do not close
// the dialog.
TEST_F(ShortcutsDialogTest, KeysReachTheTableBeforeShortcutsFocusAndTheDialogsButtons) {
  // A Ctrl+J action on the dialog itself stands in for a dialog-level shortcut; parented to the
  // dialog, it is deleted with it.
  auto* mnemonic = new QAction(&dialog_);
  mnemonic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  dialog_.addAction(mnemonic);
  int fired = 0;
  QObject::connect(mnemonic, &QAction::triggered, [&] { ++fired; });
  dialog_.show();
  // Window shortcuts and focus only take effect in the active window, so the test waits for
  // activation, not merely exposure.
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  Select("DuplicateAction");
  // Key events go to the focus widget, so the click must have left focus on the table.
  ASSERT_EQ(QApplication::focusWidget(), &Table());

  // Each key is one the dialog would otherwise use: a shortcut of the dialog, focus moving, the
  // default button, and Esc with Shift.
  const std::pair<QKeyCombination, const char*> cases[] = {
      {Qt::CTRL | Qt::Key_J, "Ctrl+J"},
      {QKeyCombination(Qt::Key_Tab), "Tab"},
      {QKeyCombination(Qt::Key_Return), "Enter"},
      {Qt::SHIFT | Qt::Key_Escape, "Shift+Esc"},
  };
  for (const auto& [keys, text] : cases) {
    SCOPED_TRACE(text);
    // keyClick sends both press and release. The cell must show the key, focus must stay on the
    // table and the dialog must stay open.
    QTest::keyClick(&Table(), keys.key(), keys.keyboardModifiers());
    EXPECT_EQ(Hotkey("DuplicateAction"), text);
    EXPECT_EQ(QApplication::focusWidget(), &Table());
    EXPECT_TRUE(dialog_.isVisible());
  }
  EXPECT_EQ(fired, 0);
}

TEST_F(ShortcutsDialogTest, ModifiersAloneKeepTheShortcutAndBackspaceClearsIt) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  Select("OpenAction");
  // The modifier is sent with its own flag set, the way the platform reports a lone modifier key.
  Type(Qt::Key_Shift, Qt::ShiftModifier);
  Type(Qt::Key_Control, Qt::ControlModifier);
  Type(Qt::Key_Alt, Qt::AltModifier);
  // Modifiers alone leave the existing shortcut in place.
  EXPECT_EQ(Hotkey("OpenAction"), "Ctrl+O");

  // Only the press is sent here, so the clearing is seen to happen on the press itself.
  QTest::keyPress(&Table(), Qt::Key_Backspace);
  EXPECT_EQ(Hotkey("OpenAction"), "");
  // Releasing Backspace does not turn it into a shortcut of its own.
  QTest::keyRelease(&Table(), Qt::Key_Backspace);
  EXPECT_EQ(Hotkey("OpenAction"), "");
  // A cleared row reports 0 from Shortcuts(), while an untouched row keeps its default: New still
  // equals kCtrlModifier | 'N'.
  EXPECT_EQ(ShortcutOf(dialog_.Shortcuts(), "OpenAction"), 0);
  EXPECT_EQ(ShortcutOf(dialog_.Shortcuts(), "NewAction"), kCtrlModifier | 'N');
}

// Letting go of a chord of modifiers (Ctrl+Shift, or a modifier the system names oddly) is no shortcut.
TEST_F(ShortcutsDialogTest, AChordOfModifiersIsNeverRecordedAsAKey) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  Select("OpenAction");
  // Releases carrying modifier chords with unusual key codes (0, Key_unknown, Hyper, Mode_switch,
  // CapsLock). Each one must leave Open at Ctrl+O.
  const std::pair<int, Qt::KeyboardModifiers> releases[] = {
      {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier},
      {0, Qt::ControlModifier},
      {Qt::Key_unknown, Qt::ControlModifier | Qt::ShiftModifier},
      {Qt::Key_Hyper_L, Qt::ControlModifier},
      {Qt::Key_Mode_switch, Qt::ControlModifier | Qt::AltModifier},
      {Qt::Key_CapsLock, Qt::ControlModifier},
  };
  for (const auto& [key, modifiers] : releases) {
    SCOPED_TRACE(key);
    // The event is built by hand and sent straight to the table, so the exact key code and
    // modifiers arrive unchanged.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&Table(), &release);
    EXPECT_EQ(Hotkey("OpenAction"), "Ctrl+O");
  }
  // After all those releases, a real key with both modifiers still records, and its text lists
  // Shift before Ctrl.
  Type(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Hotkey("OpenAction"), "Shift+Ctrl+K");
}

TEST_F(ShortcutsDialogTest, EscClosesTheDialogAndKeepsNothing) {
  std::vector<TCommandShortCut> table = DefaultTable();
  bool edited = true;
  // Edit blocks in a modal loop, so the typing is queued with a zero timer and runs inside that
  // loop.
  QTimer::singleShot(0, [&] {
    Select("OpenAction");
    Type(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(Hotkey("OpenAction"), "Ctrl+J");
    QTest::keyClick(&Table(), Qt::Key_Escape);
  });
  QTimer watchdog;  // a dialog that ignores Esc fails the test instead of hanging it
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    // Accepting would make Edit return true, failing EXPECT_FALSE below instead of leaving the
    // test hanging.
    if (dialog_.isVisible()) dialog_.accept();
  });
  watchdog.start(5000);
  // Esc makes Edit return false and leaves the caller's table alone: Open stays at Ctrl+O even
  // though the cell showed Ctrl+J.
  edited = dialog_.Edit(table);
  EXPECT_FALSE(edited);
  EXPECT_EQ(ShortcutOf(table, "OpenAction"), kCtrlModifier | 'O');
}

TEST_F(ShortcutsDialogTest, TheFilterShowsOnlyMatchingRowsAndKeysGoToAVisibleRow) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  // Column 0's UserRole data holds the command's name, not its caption, so the results compare
  // directly with names such as "OpenAction".
  const auto visibleNames = [this] {
    QStringList names;
    for (int row = 0; row < Table().rowCount(); ++row)
      if (!Table().isRowHidden(row)) names << Table().item(row, 0)->data(Qt::UserRole).toString();
    return names;
  };
  struct Case {
    const char* filter;
    const char* shown;   // a row the filter shows
    const char* hidden;  // and one it hides
  };
  // The filter matches captions regardless of case ("OPEN") and also hotkey text: "ctrl+n" shows
  // New (Ctrl+N) but hides Open (Ctrl+O).
  const Case cases[] = {
      {"zoom in", "ZoomInAction", "OpenAction"},
      {"OPEN", "OpenAction", "ZoomInAction"},
      {"ctrl+n", "NewAction", "OpenAction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    dialog_.FilterBox()->setText(c.filter);
    const QStringList shown = visibleNames();
    EXPECT_TRUE(shown.contains(c.shown)) << shown.join(' ').toStdString();
    EXPECT_FALSE(shown.contains(c.hidden));
    // After each filter change a current row exists and is visible, so typed keys never land on a
    // hidden row.
    ASSERT_GE(Table().currentRow(), 0);
    EXPECT_FALSE(Table().isRowHidden(Table().currentRow()));
  }
  dialog_.FilterBox()->clear();
  // Clearing the filter shows every row again.
  EXPECT_EQ(visibleNames().size(), Table().rowCount());
}

TEST_F(ShortcutsDialogTest, ResetToDefaultsGivesEveryCommandItsDefaultShortcut) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  Select("OpenAction");
  Type(Qt::Key_J, Qt::ControlModifier);
  Select("NewAction");
  QTest::keyClick(&Table(), Qt::Key_Backspace);
  Select("DuplicateAction");
  // New was cleared just before, so Ctrl+N is free here and no reassign question intervenes.
  Type(Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(Hotkey("OpenAction"), "Ctrl+J");
  ASSERT_EQ(Hotkey("DuplicateAction"), "Ctrl+N");
  // Reset restores every row from the commands' own defaults: edited rows, cleared rows, and rows
  // that were given a new key.
  QTest::mouseClick(dialog_.ResetButton(), Qt::LeftButton);
  for (const TCommandShortCut& entry : DefaultTable()) {
    SCOPED_TRACE(entry.name.toStdString());
    EXPECT_EQ(ShortcutOf(dialog_.Shortcuts(), entry.name), entry.shortcut);
  }
  EXPECT_EQ(Hotkey("OpenAction"), "Ctrl+O");
}

TEST_F(ShortcutsDialogTest, AShortcutAnotherRowHoldsMovesOnlyWhenTheUserSaysOk) {
  // The exact wording of the question: the key, the current holder's caption, then the caption of
  // the row being edited.
  const QString question =
      R"(Shortcut "Ctrl+O" already assigned to "Open..." function. Reassign to "New..." function?)";
  struct Case {
    bool answer;
    TShortCut newShortcut;
    TShortCut openShortcut;
  };
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  // With OK, Ctrl+O moves to New and Open is left with 0. With Cancel, New stays empty and Open
  // keeps Ctrl+O.
  for (const Case& c : {Case{true, kCtrlModifier | 'O', 0}, Case{false, 0, kCtrlModifier | 'O'}}) {
    SCOPED_TRACE(c.answer ? "OK" : "Cancel");
    // Refilling with the defaults undoes the previous case's outcome before the next case runs.
    dialog_.Fill(DefaultTable());
    questions_.clear();
    reassign_ = c.answer;
    Select("NewAction");
    Type(Qt::Key_O, Qt::ControlModifier);
    // Exactly one question per clash.
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], question);
    const std::vector<TCommandShortCut> result = dialog_.Shortcuts();
    EXPECT_EQ(ShortcutOf(result, "NewAction"), c.newShortcut);
    EXPECT_EQ(ShortcutOf(result, "OpenAction"), c.openShortcut);
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ShortcutsDialogTest, OnlyTheFirstRowHoldingTheShortcutIsAsked) {
  // A hand-edited shortcuts file can give two commands the same key; the question names the first.
  std::vector<TCommandShortCut> table = DefaultTable();
  for (TCommandShortCut& entry : table)
    if (entry.name == "SaveAsAction") entry.shortcut = kCtrlModifier | 'O';
  dialog_.Fill(table);
  // SetHotkeyText enters text as if it had been typed into the cell, bypassing key capture.
  dialog_.SetHotkeyText(RowOf("CloseAll"), "Ctrl+O");
  // Open and SaveAs both hold Ctrl+O, yet only one question is asked, and it names Open.
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(questions_[0].contains(R"(assigned to "Open..." function. Reassign to "Close All" function?)"))
      << questions_[0].toStdString();
  const std::vector<TCommandShortCut> result = dialog_.Shortcuts();
  // With the answer OK, only Open gives up the key; SaveAs keeps Ctrl+O, so two rows still share
  // it afterwards.
  EXPECT_EQ(ShortcutOf(result, "CloseAll"), kCtrlModifier | 'O');
  EXPECT_EQ(ShortcutOf(result, "OpenAction"), 0);
  EXPECT_EQ(ShortcutOf(result, "SaveAsAction"), kCtrlModifier | 'O');
}

TEST_F(ShortcutsDialogTest, TextThatNamesNoShortcutIsReportedAndCountsAsNone) {
  struct Case {
    const char* text;
    const char* error;  // empty: accepted without a message
  };
  // Text that cannot be parsed reports one error each; blank or empty text is accepted silently.
  // In every case the row ends up with no shortcut.
  const Case cases[] = {
      {"Ctrl+Foo", R"("Ctrl+Foo" is not valid shortcut)"},
      {"Shift+", R"("Shift+" is not valid shortcut)"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    errors_.clear();
    dialog_.SetHotkeyText(RowOf("OpenAction"), c.text);
    // The case's error text is empty when no message is expected.
    if (*c.error != '\0') {
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_EQ(errors_[0], c.error);
    } else {
      EXPECT_TRUE(errors_.empty());
    }
    EXPECT_EQ(Hotkey("OpenAction"), c.text);  // the text stays for the user to see
    // Whether or not an error was shown, the row counts as having no shortcut.
    EXPECT_EQ(ShortcutOf(dialog_.Shortcuts(), "OpenAction"), 0);
  }
  // Invalid text never triggers a reassign question.
  EXPECT_TRUE(questions_.empty());
}

// Runs Edit on `table`, doing `work` inside the dialog's modal loop and then pressing `button`.
bool EditAndPress(TShortcutsDialog& dialog, std::vector<TCommandShortCut>& table,
                  const std::function<void()>& work, QPushButton* (TShortcutsDialog::*button)() const) {
  // Runs once Edit's modal loop is going, checks that the dialog is the active modal widget, does
  // the work, then clicks the button, which ends the loop. Capturing by reference holds because
  // Edit does not return before this lambda has run.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    work();
    (dialog.*button)()->click();
  });
  // Returns Edit's result, which depends on the button pressed.
  return dialog.Edit(table);
}

TEST_F(ShortcutsDialogTest, CancelLeavesTheTableAndTheNextEditStartsFromIt) {
  std::vector<TCommandShortCut> table = DefaultTable();
  const std::vector<TCommandShortCut> before = table;
  // A reassignment, a clear and a new key, so Cancel has several kinds of edit to discard.
  auto changeSeveral = [this] {
    Select("NewAction");
    Type(Qt::Key_O, Qt::ControlModifier);  // moves Ctrl+O from Open
    Select("PlayAction");
    Type(Qt::Key_Backspace);
    Select("DuplicateAction");
    Type(Qt::Key_F9);
  };
  // Cancel makes Edit return false, and every entry's name and shortcut stay as they were.
  EXPECT_FALSE(EditAndPress(dialog_, table, changeSeveral, &TShortcutsDialog::CancelButton));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, before[i].name);
    EXPECT_EQ(table[i].shortcut, before[i].shortcut) << before[i].name.toStdString();
  }
  // Reopened, the dialog shows the shortcuts it is given, not the discarded edits.
  QString openShown;
  // The second Edit refills from the table it is given, so Open shows Ctrl+O again, not the
  // discarded edit.
  EXPECT_FALSE(EditAndPress(
      dialog_, table, [&] { openShown = Hotkey("OpenAction"); }, &TShortcutsDialog::CancelButton));
  EXPECT_EQ(openShown, "Ctrl+O");
}

// A newcomer who opens the dialog and types a command's name looks it up; nothing is reassigned.
TEST_F(ShortcutsDialogTest, TypingRightAfterOpeningFiltersAndChangesNoShortcut) {
  std::vector<TCommandShortCut> table = DefaultTable();
  QStringList hotkeysAfterTyping;
  auto typeAName = [&] {
    // At open, focus is in the filter box, so plain letters filter the list rather than becoming
    // shortcuts.
    ASSERT_EQ(dialog_.focusWidget(), dialog_.FilterBox());
    // Had the table held focus, these letters would have turned into single-key shortcuts such as
    // F or E, which the checks below rule out.
    QTest::keyClicks(dialog_.focusWidget(), "fade");
    for (int row = 0; row < Table().rowCount(); ++row) hotkeysAfterTyping << Table().item(row, 1)->text();
  };
  // OK returns true even when nothing changed, and every shortcut still equals its default.
  EXPECT_TRUE(EditAndPress(dialog_, table, typeAName, &TShortcutsDialog::OkButton));
  const std::vector<TCommandShortCut> defaults = DefaultTable();
  ASSERT_EQ(table.size(), defaults.size());
  for (size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(table[i].shortcut, defaults[i].shortcut) << defaults[i].name.toStdString();
  EXPECT_FALSE(hotkeysAfterTyping.contains("E"));
  EXPECT_FALSE(hotkeysAfterTyping.contains("F"));
}

TEST_F(ShortcutsDialogTest, OkWritesEveryCommandBackInCommandListOrder) {
  // Given out of order and without Stop, the table comes back complete and in command-list order.
  std::vector<TCommandShortCut> table = {
      {"StopAction", 0}, {"PlayAction", 0x20}, {"OpenAction", kCtrlModifier | 'O'}};
  auto giveStopItsOwnKey = [this] {
    // Rows absent from the given table start with no shortcut: New shows nothing even though its
    // default is Ctrl+N.
    EXPECT_EQ(Hotkey("PlayAction"), "Space");
    EXPECT_EQ(Hotkey("NewAction"), "");
    Select("StopAction");
    Type(Qt::Key_Escape, Qt::ShiftModifier);  // Esc alone closes the dialog
    Select("OpenAction");
    Type(Qt::Key_Backspace);
  };
  EXPECT_TRUE(EditAndPress(dialog_, table, giveStopItsOwnKey, &TShortcutsDialog::OkButton));
  // The table is rewritten as the full command list, in command-list order, whatever order and
  // length it had on the way in.
  ASSERT_EQ(table.size(), CommandNames().size());
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].name, CommandNames()[i]);
  // Stop gets kShiftModifier combined with the code of the key typed.
  EXPECT_EQ(ShortcutOf(table, "StopAction"), kShiftModifier | 0x1B);
  EXPECT_EQ(ShortcutOf(table, "PlayAction"), 0x20);
  EXPECT_EQ(ShortcutOf(table, "OpenAction"), 0);
  EXPECT_EQ(ShortcutOf(table, "NewAction"), 0);
}

TEST_F(ShortcutsDialogTest, Picture) {
  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  Select("OpenAction");
  // The dialog opens at a minimum size large enough to show the table.
  EXPECT_GE(dialog_.width(), 390);
  EXPECT_GE(dialog_.height(), 300);
  SavePicture(dialog_, "shortcuts");
}

// The file properties window filled from real documents.
class FilePropertiesTest : public testing::DocumentTest {
 protected:
  // A document loaded from a file that ffmpeg makes from `source` with `options`.
  std::unique_ptr<Twavefile> Load(const std::string& name, const std::string& source,
                                  const std::string& options) {
    const std::string path = folder_ + "/" + name;
    // If ffmpeg cannot make the file, a non-fatal failure is recorded and nullptr returned;
    // callers stop with ASSERT_NE.
    if (!testing::Ffmpeg(path, source, options)) {
      ADD_FAILURE() << "ffmpeg could not make " << name;
      return nullptr;
    }
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    document->LoadFile(path);
    // A document counts as loaded only when it is Ready and its load did not fail.
    if (!document->Ready || document->LoadFailed) {
      ADD_FAILURE() << "could not load " << name;
      return nullptr;
    }
    return document;
  }

  std::string SizeOf(const std::string& name) {
    // The file's size on disk, formatted with CountText plus " bytes", the form the dialog is
    // expected to show.
    return CountText(static_cast<int64_t>(std::filesystem::file_size(folder_ + "/" + name))) + " bytes";
  }

  // Shows the document's properties as the "File Properties..." command does.
  void ShowFor(const Twavefile& document) {
    // The dialog is given only the rows from FilePropertyRows and the document's metadata, never
    // the document itself.
    dialog_.ShowFor({FilePropertyRows(document), document.Metadata()});
  }

  TFilePropertiesDialog dialog_;
};

TEST_F(FilePropertiesTest, AnUntitledDocumentHasNoFormatAndNoFileSize) {
  Twavefile document(host_, encoders_);
  // A new document with a rate and a channel count but no samples and no file behind it.
  document.NewEmpty("Untitled-1", 44100, 2);
  ShowFor(document);
  EXPECT_TRUE(dialog_.isVisible());
  // The properties window is not modal, so it can stay open beside the editor.
  EXPECT_FALSE(dialog_.isModal());
  // Without a file there is no format, and the sizes, sample count and duration are all zero.
  const std::pair<const char*, const char*> rows[] = {
      {"Format", ""},
      {"Sample Rate", "44100 Hz"},
      {"Channels", "2"},
      {"Samples", "0"},
      {"Original File Size", "0 bytes"},
      {"Uncompressed Size", "0 bytes"},
      {"Duration", "00:00:00.000"},
      {"Title", ""},
  };
  for (const auto& [property, value] : rows) EXPECT_EQ(dialog_.Value(property), value) << property;
  // OK hides the window.
  dialog_.OkButton()->click();
  EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(FilePropertiesTest, AnMp3ShowsItsFormatSizeAndTags) {
  // The mixed-case extension checks that the format is recognised regardless of the extension's
  // case; the ffmpeg options write ID3v2.3 tags for the fixed Meta Data rows.
  auto document = Load("song.Mp3", "sine=f=440:d=2:sample_rate=44100",
                       "-ac 2 -c:a libmp3lame -b:a 128k -id3v2_version 3 -metadata title='Blue Hour' "
                       "-metadata artist='The Testers' -metadata album='Fixtures' -metadata track=7 "
                       "-metadata date=2021 -metadata genre=Jazz");
  ASSERT_NE(document, nullptr);
  ShowFor(*document);
  const std::pair<const char*, std::string> rows[] = {
      {"Format", "MP3"},      {"Sample Rate", "44100 Hz"},
      {"Channels", "2"},      {"Original File Size", SizeOf("song.Mp3")},
      {"Title", "Blue Hour"}, {"Artist", "The Testers"},
      {"Album", "Fixtures"},  {"Track", "7"},
      {"Year", "2021"},       {"Genre", "Jazz"},
  };
  for (const auto& [property, value] : rows)
    EXPECT_EQ(dialog_.Value(property).toStdString(), value) << property;
  // The peak of the decoded audio, as FFmpeg's own decoder finds it (to the three digits shown).
  float ffmpegPeak = 0.0f;
  // The reference peak comes from decoding the same file through FFmpeg separately from the
  // document.
  for (float sample : testing::FfmpegFloats(folder_ + "/song.Mp3"))
    ffmpegPeak = std::max(ffmpegPeak, std::fabs(sample));
  ASSERT_GT(ffmpegPeak, 0.0f);
  const QString peak = dialog_.Value("Peak Level");
  ASSERT_TRUE(peak.endsWith(" dB")) << peak.toStdString();
  bool number = false;
  // Drops the trailing " dB" and turns a decimal comma into a point, so the value parses in
  // locales that write one.
  const double db = QString(peak.chopped(3)).replace(',', '.').toDouble(&number);
  ASSERT_TRUE(number) << peak.toStdString();
  // dB is 20·log10(peak): a peak of 0.5 gives about -6.02 dB, and the 0.1 tolerance covers the
  // rounding to the shown digits.
  EXPECT_NEAR(db, 20.0 * std::log10(ffmpegPeak), 0.1);
  SavePicture(dialog_, "fileproperties");
}

TEST_F(FilePropertiesTest, AFileMixedDownToStereoShowsItsOwnChannelCount) {
  // A six-channel FLAC loads as two channels, and the Channels row records the original count.
  auto document = Load("six.flac", "sine=f=440:d=0.5:sample_rate=48000", "-ac 6 -c:a flac");
  ASSERT_NE(document, nullptr);
  ShowFor(*document);
  EXPECT_EQ(dialog_.Value("Channels"), "2 (mixed down from 6)");
  SavePicture(dialog_, "fileproperties-mixed-down");
}

TEST_F(FilePropertiesTest, AOneMinuteStereoFileAndTheListStaysUntilTheCommandRunsAgain) {
  auto minute = Load("minute.wav", "sine=f=440:d=60:sample_rate=44100", "-ac 2 -c:a pcm_s16le");
  ASSERT_NE(minute, nullptr);
  ShowFor(*minute);
  // 60 s at 44100 Hz is 2,646,000 samples; with 2 channels at 16 bits (2 bytes), the uncompressed
  // size is 2,646,000 × 2 × 2 = 21,168,000 bytes.
  const std::pair<const char*, std::string> rows[] = {
      {"Format", "WAV"},
      {"Sample Rate", "44100 Hz"},
      {"Channels", "2"},
      {"Bits per sample", "16"},
      {"Duration", "00:01:00.000"},
      {"Samples", CountText(2646000)},
      {"Original File Size", SizeOf("minute.wav")},
      {"Uncompressed Size", CountText(21168000) + " bytes"},
  };
  for (const auto& [property, value] : rows)
    EXPECT_EQ(dialog_.Value(property).toStdString(), value) << property;

  // The two fixed groups, in order, each with its rows (FFmpeg's encoder tag then fills the group of all
  // tags); a group the user closed stays closed across a refill.
  QTreeWidget& list = *dialog_.List();
  // At least two groups, because the encoder tag FFmpeg writes can add the All Tags group as a
  // third.
  ASSERT_GE(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->text(0), "Audio Format");
  // The Audio Format group has 9 rows and the Meta Data group has 6.
  EXPECT_EQ(list.topLevelItem(0)->childCount(), 9);
  EXPECT_EQ(list.topLevelItem(1)->text(0), "Meta Data");
  EXPECT_EQ(list.topLevelItem(1)->childCount(), 6);
  // Every row is in sight without scrolling.
  QApplication::processEvents();
  // Every row fits in the window, so no vertical scroll bar appears.
  EXPECT_FALSE(list.verticalScrollBar()->isVisible());
  // Collapsing Meta Data here lets the refill below show whether a closed group stays closed.
  list.topLevelItem(1)->setExpanded(false);

  auto other = Load("other.flac", "sine=f=440:d=1:sample_rate=48000", "-ac 1 -c:a flac");
  ASSERT_NE(other, nullptr);
  // Loading another document changes nothing in the window; only ShowFor does.
  EXPECT_EQ(dialog_.Value("Format"), "WAV");
  EXPECT_EQ(dialog_.Value("Sample Rate"), "44100 Hz");
  ShowFor(*other);
  EXPECT_EQ(dialog_.Value("Format"), "FLAC");
  EXPECT_EQ(dialog_.Value("Sample Rate"), "48000 Hz");
  EXPECT_EQ(dialog_.Value("Channels"), "1");
  ASSERT_GE(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->childCount(), 9);
  // After the refill, Audio Format is still expanded and the group the user closed is still
  // closed.
  EXPECT_TRUE(list.topLevelItem(0)->isExpanded());
  EXPECT_FALSE(list.topLevelItem(1)->isExpanded());
}

// The rows of the group `name`, as "LABEL=VALUE"; empty when there is no such group.
QStringList GroupRows(const QTreeWidget& list, const QString& name) {
  // Collects the child rows of every top-level item with that caption, so two groups with the same
  // name would be merged into one list.
  QStringList rows;
  for (int g = 0; g < list.topLevelItemCount(); ++g) {
    const QTreeWidgetItem* group = list.topLevelItem(g);
    if (group->text(0) != name) continue;
    for (int i = 0; i < group->childCount(); ++i)
      rows << group->child(i)->text(0) + "=" + group->child(i)->text(1);
  }
  return rows;
}

TEST_F(FilePropertiesTest, EveryTagAndPictureFollowsTheFixedRowsAndARefillReplacesThem) {
  // -fflags +bitexact keeps FFmpeg from writing its encoder tag, leaving this file with no tags,
  // which the two-group check further down relies on.
  auto plain = Load("plain.flac", "sine=f=440:d=1:sample_rate=44100", "-c:a flac -fflags +bitexact");
  ASSERT_NE(plain, nullptr);
  const std::string tagged = folder_ + "/tagged.flac";
  // This copy is made without bitexact; its tags are written next.
  ASSERT_TRUE(testing::Ffmpeg(tagged, "sine=f=440:d=1:sample_rate=44100", "-c:a flac"));
  TMetadata metadata;
  metadata.fields["TITLE"] = {"Blue Hour"};
  metadata.fields["ARTIST"] = {"Quill", "Ensemble"};
  metadata.fields["LYRICS"] = {"line one\nline two"};
  metadata.fields["MOOD"] = {"calm"};
  // Picture types 3 and 4 are expected to show as Front Cover and Back Cover, each with its MIME
  // type and byte count.
  metadata.pictures.push_back({3, "image/png", "front", std::vector<unsigned char>(1234, 7)});
  metadata.pictures.push_back({4, "image/jpeg", "", std::vector<unsigned char>(99, 1)});
  WriteMetadata(tagged, ".flac", metadata);
  auto document = std::make_unique<Twavefile>(host_, encoders_);
  document->LoadFile(tagged);
  ASSERT_TRUE(document->Ready);

  ShowFor(*document);
  QTreeWidget& list = *dialog_.List();
  // With tags present, a third group, All Tags, follows the two fixed ones.
  ASSERT_EQ(list.topLevelItemCount(), 3);
  EXPECT_EQ(list.topLevelItem(2)->text(0), "All Tags");
  // The fixed rows keep their own place; every value of every field follows, then every picture.
  EXPECT_EQ(dialog_.Value("Title"), "Blue Hour");
  const QStringList rows = GroupRows(list, "All Tags");
  // Each value of a multi-valued field gets its own row, and the newline in the lyrics is shown as
  // a literal backslash-n so the row stays on one line.
  for (const char* row : {"TITLE=Blue Hour", "ARTIST=Quill", "ARTIST=Ensemble", "LYRICS=line one\\nline two",
                          "MOOD=calm", "Picture=Front Cover, image/png, 1234 bytes",
                          "Picture=Back Cover, image/jpeg, 99 bytes"})
    EXPECT_TRUE(rows.contains(row)) << row << " in " << rows.join(" | ").toStdString();
  // Pictures come after every field, in the order given.
  EXPECT_TRUE(rows.last().startsWith("Picture=Back Cover"));
  SavePicture(dialog_, "fileproperties_tags");

  // A file without tags shows no such group; the next tagged file brings it back as the user left it.
  list.topLevelItem(2)->setExpanded(false);
  // The untagged file drops the All Tags group entirely.
  ShowFor(*plain);
  EXPECT_EQ(list.topLevelItemCount(), 2);
  EXPECT_TRUE(GroupRows(list, "All Tags").isEmpty());
  ShowFor(*document);
  ASSERT_EQ(list.topLevelItemCount(), 3);
  // The group returns expanded, even though it was collapsed before the untagged fill.
  EXPECT_TRUE(list.topLevelItem(2)->isExpanded());
  // The refill replaces the tag rows instead of adding to them, so the count matches the first
  // fill.
  EXPECT_EQ(GroupRows(list, "All Tags").size(), rows.size());
}

// The window lists plain rows and tags, whatever made them: no document is needed, and a second fill
// updates the rows in place and replaces the tags.
TEST(FilePropertiesDialog, ListsTheRowsAndTagsItIsGiven) {
  TFileProperties properties;
  // Each row is a triple of group, label and value; groups appear in the order they are first
  // named.
  properties.rows = {{"Audio Format", "Format", "OPUS"},
                     {"Audio Format", "Sample Rate", "48000 Hz"},
                     {"Meta Data", "Title", "Night & Day <b>"},
                     {"Meta Data", "Artist", ""}};
  properties.metadata.fields["TITLE"] = {"Night & Day <b>"};
  properties.metadata.fields["COMMENT"] = {"first", "second"};
  TFilePropertiesDialog dialog;
  // Load fills the list without showing the window.
  dialog.Load(properties);
  EXPECT_FALSE(dialog.isVisible());
  QTreeWidget& list = *dialog.List();
  ASSERT_EQ(list.topLevelItemCount(), 3);
  EXPECT_EQ(list.topLevelItem(0)->text(0), "Audio Format");
  EXPECT_EQ(list.topLevelItem(1)->text(0), "Meta Data");
  EXPECT_EQ(list.topLevelItem(2)->text(0), "All Tags");
  const std::pair<const char*, const char*> shown[] = {
      {"Format", "OPUS"}, {"Sample Rate", "48000 Hz"}, {"Title", "Night & Day <b>"}, {"Artist", ""}};
  for (const auto& [property, value] : shown) EXPECT_EQ(dialog.Value(property), value) << property;
  // Both COMMENT values keep their order, and the COMMENT rows come before TITLE.
  EXPECT_EQ(GroupRows(list, "All Tags"),
            (QStringList{"COMMENT=first", "COMMENT=second", "TITLE=Night & Day <b>"}));

  properties.rows[0].value = "FLAC";
  properties.metadata = {};
  // The second Load updates values in place and, with empty metadata, removes the All Tags group;
  // each fixed group still has exactly 2 rows.
  dialog.Load(properties);
  EXPECT_EQ(dialog.Value("Format"), "FLAC");
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->childCount(), 2);
}

TEST_F(FilePropertiesTest, ManyTagsScrollInsteadOfGrowingTheWindowOffTheScreen) {
  const std::string path = folder_ + "/many.flac";
  ASSERT_TRUE(testing::Ffmpeg(path, "sine=f=440:d=1:sample_rate=44100", "-c:a flac"));
  TMetadata metadata;
  // Eighty distinct fields, NOTE100 to NOTE179, each with one value.
  for (int i = 0; i < 80; ++i) metadata.fields["NOTE" + std::to_string(100 + i)] = {"value"};
  WriteMetadata(path, ".flac", metadata);
  Twavefile document(host_, encoders_);
  document.LoadFile(path);
  ASSERT_TRUE(document.Ready);
  ShowFor(document);
  QApplication::processEvents();
  // The window stays at most 700 pixels tall and the list scrolls instead.
  EXPECT_LE(dialog_.height(), 700);
  EXPECT_TRUE(dialog_.List()->verticalScrollBar()->isVisible());
  // At least 80 rows, since FFmpeg's encoder tag may add one more.
  EXPECT_GE(GroupRows(*dialog_.List(), "All Tags").size(), 80);
}

TEST(AboutDialog, ShowsTheNameTheTaglineAndTheBuildsVersion) {
  TAboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "About Sonvale Audio Editor");
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Sonvale Audio Editor"));
  EXPECT_TRUE(labels.contains("Audio editing as easy as ABC."));
  // The version line joins the version macro with the CPU architecture in parentheses.
  const QString version =
      "Product Version: " SONVALE_PROJECT_VERSION " (" + QSysInfo::currentCpuArchitecture() + ")";
  EXPECT_EQ(dialog.VersionLabel()->text(), version);
  const auto groups = dialog.findChildren<QGroupBox*>();
  // A single group box, and it must contain the version label.
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0]->title(), "  Program's Information  ");
  EXPECT_TRUE(groups[0]->isAncestorOf(dialog.VersionLabel()));
  EXPECT_EQ(dialog.CloseButton()->text(), "Close");
}

TEST(AboutDialog, LinksAppearWhenGivenATargetAndReachIt) {
  TAboutDialog dialog;
  std::vector<QUrl> opened;
  int checks = 0;
  // Replacing openUrl records the link instead of opening a browser.
  dialog.openUrl = [&](const QUrl& url) { opened.push_back(url); };
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Both links stay hidden until they are given a target.
  EXPECT_FALSE(dialog.ProductInformationLink()->isVisible());
  EXPECT_FALSE(dialog.CheckUpdatesLink()->isVisible());

  dialog.SetProductUrl(QUrl("https://example.org/sonvale"));
  dialog.SetCheckUpdates([&] { ++checks; });
  ASSERT_TRUE(dialog.ProductInformationLink()->isVisible());
  ASSERT_TRUE(dialog.CheckUpdatesLink()->isVisible());
  EXPECT_EQ(dialog.ProductInformationLink()->text(), "Product Information");
  EXPECT_EQ(dialog.CheckUpdatesLink()->text(), "Check updates...");
  // The product link goes through openUrl, while the update link calls its own callback and not
  // openUrl, so exactly one URL is recorded.
  QTest::mouseClick(dialog.ProductInformationLink(), Qt::LeftButton);
  QTest::mouseClick(dialog.CheckUpdatesLink(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://example.org/sonvale"));
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(dialog.isVisible());  // the links leave the dialog open

  // An empty URL hides the product link again.
  dialog.SetProductUrl(QUrl());
  EXPECT_FALSE(dialog.ProductInformationLink()->isVisible());
  dialog.CloseButton()->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutDialog, TheHeaderIsSkyBlueAndTheBodyIsNot) {
  TAboutDialog dialog;
  dialog.SetProductUrl(QUrl("https://example.org/sonvale"));
  dialog.SetCheckUpdates([] {});
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The image is taken before SavePicture so the checks see the dialog as shown.
  const QImage picture = dialog.grab().toImage();
  SavePicture(dialog, "about");
  auto isSkyBlue = [](QColor c) {
    // Checks HSV in Qt's ranges (hue 0–359, saturation and value 0–255): a blue-cyan hue, clearly
    // saturated and bright.
    return c.hue() >= 185 && c.hue() <= 215 && c.saturation() > 60 && c.value() > 150;
  };
  // Left of the icon, near the top and near the header's bottom.
  EXPECT_TRUE(isSkyBlue(picture.pixelColor(6, 6)));
  // The dialog-space y of the Close button's top edge; a pixel there at the left margin lies in
  // the body, below the header.
  const int closeTop = dialog.CloseButton()->mapTo(&dialog, QPoint(0, 0)).y();
  EXPECT_FALSE(isSkyBlue(picture.pixelColor(6, closeTop)));
  // The program icon sits in the header: some of its pixels differ from the sky behind them.
  const QLabel* icon = nullptr;
  // The icon is taken to be the last label found that holds a pixmap.
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (!label->pixmap().isNull()) icon = label;
  ASSERT_NE(icon, nullptr);
  // The icon's top lies above the group box, which places it in the header.
  EXPECT_LT(icon->mapTo(&dialog, QPoint(0, 0)).y(), dialog.findChildren<QGroupBox*>()[0]->y());
}

}  // namespace
}  // namespace sonvale
