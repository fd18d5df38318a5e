// Shortcuts: the text forms both ways, key sequences both ways, and "shortcuts.txt" read and written.
#include "ui/commands/shortcuts.h"

#include "ui/commands/commandlist.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace sonvale {
namespace {

// Short names for the three modifier bits; each is ORed with a key code to build the TShortCut
// values in the tables below.
constexpr TShortCut S = kShiftModifier, C = kCtrlModifier, A = kAltModifier;

// Each row must hold both ways, so the text is the one canonical form: modifiers in Shift, Ctrl,
// Alt order, then the key name, as in "Shift+Ctrl+Alt+F5".
TEST(Shortcuts, TextFormsBothWays) {
  const struct {
    TShortCut value;
    const char* text;
  } cases[] = {
      {C | 'O', "Ctrl+O"},
      {S | C | A | 0x74, "Shift+Ctrl+Alt+F5"},
      {0x20, "Space"},
      {S | '1', "Shift+1"},
      {0x08, "BkSp"},
      {0x09, "Tab"},
      {0x1B, "Esc"},
      {A | 0x0D, "Alt+Enter"},
      {0x21, "PgUp"},
      {0x22, "PgDn"},
      {0x23, "End"},
      {0x24, "Home"},
      {0x25, "Left"},
      {0x26, "Up"},
      {0x27, "Right"},
      {0x28, "Down"},
      {S | 0x2D, "Shift+Ins"},
      {C | 0x2E, "Ctrl+Del"},
      {0x70, "F1"},
      {0x87, "F24"},
      {C | 0xDB, "Ctrl+["},
      {C | 0xDD, "Ctrl+]"},
      {0x6B, "Num +"},
      {A | 'Z', "Alt+Z"},
      {S | A | '0', "Shift+Alt+0"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure with the row's text, since one test runs every row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortCutToText(c.value), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.value);
  }
}

// Texts that do not survive a round trip: names two values share, texts read leniently, and texts
// that read as no shortcut at all.
TEST(Shortcuts, TextsThatReadOneWayOnly) {
  // Keypad digits are named by their digit, which reads back as the main row's key.
  EXPECT_EQ(ShortCutToText(C | 0x65), "Ctrl+5");
  // So a keypad digit saved as text comes back as the main-row digit: C|0x65 becomes C|'5'.
  EXPECT_EQ(TextToShortCut("Ctrl+5"), C | '5');
  EXPECT_EQ(ShortCutToText(0), "");
  // A key code with no name makes the whole text empty, even though Ctrl is set.
  EXPECT_EQ(ShortCutToText(C | 0x10), "") << "a modifier key alone has no name";

  // Reading ignores letter case and modifier order, but an unknown modifier, a missing or extra
  // key, or a key past F24 gives 0 rather than a partial value.
  const struct {
    const char* text;
    TShortCut value;
  } cases[] = {
      {"ctrl+o", C | 'O'}, {"Alt+Ctrl+O", C | A | 'O'},
      {"space", 0x20},     {"", 0},
      {"Ctrl+", 0},        {"Shift", 0},
      {"Hyper+O", 0},      {"F25", 0},
      {"Ctrl+OO", 0},      {"Ctrl++", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToShortCut(c.text), c.value) << c.text;
}

// Keypad keys carry Qt::KeypadModifier, which keeps 0x6D and 0xBD apart though both map to
// Key_Minus.
TEST(Shortcuts, KeySequencesBothWays) {
  const struct {
    TShortCut value;
    QKeySequence sequence;
  } cases[] = {
      {C | 'O', QKeySequence(Qt::CTRL | Qt::Key_O)},
      {0x20, QKeySequence(Qt::Key_Space)},
      {S | 0x74, QKeySequence(Qt::SHIFT | Qt::Key_F5)},
      {S | C | A | 0x2E, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_Delete)},
      {0x0D, QKeySequence(Qt::Key_Return)},
      {C | 0xDB, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {0xBD, QKeySequence(Qt::Key_Minus)},
      {0x6D, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)},
      {0x65, QKeySequence(Qt::KeypadModifier | Qt::Key_5)},
      {0x87, QKeySequence(Qt::Key_F24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ShortCutToText(c.value).toStdString());
    EXPECT_EQ(ToKeySequence(c.value), c.sequence);
    EXPECT_EQ(FromKeySequence(c.sequence), c.value);
  }
  // A value of 0 has no sequence, just as an empty sequence reads back as 0 below.
  EXPECT_TRUE(ToKeySequence(0).isEmpty());

  // What a key press can deliver beyond the sequences above.
  EXPECT_EQ(FromKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_BraceLeft)), S | 0xDB);
  // Qt names a shifted key by the character typed; it is mapped back to the key under it, so Shift
  // with '!' reads as Shift plus '1'.
  EXPECT_EQ(FromKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_Exclam)), S | '1');
  // Keypad Enter reads as plain 0x0D, the value Return has, so the two are not told apart.
  EXPECT_EQ(FromKeySequence(QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)), 0x0D);
  // Meta has no bit in TShortCut, so a chord using it reads as 0 instead of losing Meta; keys with
  // no code, such as volume up, also read as 0.
  EXPECT_EQ(FromKeySequence(QKeySequence(Qt::META | Qt::Key_O)), 0);
  EXPECT_EQ(FromKeySequence(QKeySequence(Qt::Key_VolumeUp)), 0);
  EXPECT_EQ(FromKeySequence(QKeySequence()), 0);
}

// Every command of the command list with a shortcut to lose.
std::vector<TCommandShortCut> CommandsWithDefaults() {
  std::vector<TCommandShortCut> commands;
  // Every command starts at Ctrl+Q, so a test can see which ones loading cleared and which it
  // kept.
  for (const char* name : CommandNames()) commands.push_back({name, static_cast<TShortCut>(C | 'Q')});
  return commands;
}

QString WriteFile(const QTemporaryDir& dir, const QByteArray& content) {
  const QString name = dir.filePath("shortcuts.txt");
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The content goes out as raw bytes, so each test picks its own line endings.
  file.write(content);
  return name;
}

// Loading replaces the whole set: commands the file does not name end at 0, not at their defaults.
TEST(Shortcuts, AFileThatNamesOnlyPlayLeavesEveryOtherCommandWithout) {
  QTemporaryDir dir;
  std::vector<TCommandShortCut> commands = CommandsWithDefaults();
  ASSERT_TRUE(LoadShortcuts(WriteFile(dir, "PlayAction=Space\r\n"), commands));
  for (const TCommandShortCut& command : commands)
    EXPECT_EQ(command.shortcut, command.name == "PlayAction" ? 0x20 : 0) << command.name.toStdString();
}

TEST(Shortcuts, LinesAreMatchedByNameAndBadTextsGiveNone) {
  QTemporaryDir dir;
  std::vector<TCommandShortCut> commands = {
      {"OpenAction", 0}, {"KeysboardAction", 0}, {"StopAction", 0}, {"PlayAction", 0}, {"UndoAction", 0}};
  // Names match ignoring letter case; unknown names and lines without '=' are skipped.
  const QString file = WriteFile(dir,
                                 "NoSuchAction=Ctrl+N\n"
                                 "openaction=Ctrl+O\r\n"
                                 "KeysboardAction=Ctrl+K=extra\r\n"
                                 "StopAction=Hyper+S\r\n"
                                 "PlayAction=Space\r\n"
                                 "PlayAction=F9\r\n"
                                 "no equals sign\r\n"
                                 "UndoAction=Ctrl+Z");
  ASSERT_TRUE(LoadShortcuts(file, commands));
  EXPECT_EQ(commands[0].shortcut, C | 'O');
  EXPECT_EQ(commands[1].shortcut, 0) << "the text is everything after the first '='";
  // An unknown modifier makes the text invalid, so the command gets 0.
  EXPECT_EQ(commands[2].shortcut, 0);
  // The later "PlayAction=F9" line is ignored.
  EXPECT_EQ(commands[3].shortcut, 0x20) << "the first line of a name counts";
  // A last line without a line ending is still read.
  EXPECT_EQ(commands[4].shortcut, C | 'Z');

  std::vector<TCommandShortCut> untouched = CommandsWithDefaults();
  // With no file, LoadShortcuts returns false and leaves every entry as it was.
  EXPECT_FALSE(LoadShortcuts(dir.filePath("absent.txt"), untouched));
  EXPECT_EQ(untouched[5].shortcut, C | 'Q') << "without a file the defaults stay";
}

// Only shortcuts that have a text get a line, in vector order rather than the order they were set.
TEST(Shortcuts, SavedFileHasALinePerShortcutInCommandOrderWithCrLf) {
  QTemporaryDir dir;
  std::vector<TCommandShortCut> commands;
  for (const char* name : CommandNames()) commands.push_back({name, 0});
  const auto set = [&commands](const char* name, TShortCut shortcut) {
    for (TCommandShortCut& command : commands)
      if (command.name == name) command.shortcut = shortcut;
  };
  set("PlayAction", 0x20);
  set("OpenAction", C | 'O');
  set("KeysboardAction", S | C | 'K');
  set("AboutAction", 0x70);
  set("UndoAction", C | 0x10);  // no name: no line
  const QString file = dir.filePath("shortcuts.txt");
  ASSERT_TRUE(SaveShortcuts(file, commands));

  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  EXPECT_EQ(text.readAll(),
            "OpenAction=Ctrl+O\r\nKeysboardAction=Shift+Ctrl+K\r\nPlayAction=Space\r\nAboutAction=F1\r\n");

  std::vector<TCommandShortCut> loaded = CommandsWithDefaults();
  ASSERT_TRUE(LoadShortcuts(file, loaded));
  for (size_t i = 0; i < loaded.size(); ++i) {
    // Reading back over Ctrl+Q defaults gives each saved value; UndoAction had no line, so it ends
    // at 0 like any command not in the file.
    const TShortCut expected = commands[i].name == "UndoAction" ? 0 : commands[i].shortcut;
    EXPECT_EQ(loaded[i].shortcut, expected) << commands[i].name.toStdString();
  }

  // Saving into a folder that does not exist returns false.
  EXPECT_FALSE(SaveShortcuts(dir.filePath("no/such/folder/shortcuts.txt"), commands));
}

}  // namespace
}  // namespace sonvale
