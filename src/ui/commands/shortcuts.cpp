// Shortcut values, their text forms and key sequences, and "shortcuts.txt".
#include "ui/commands/shortcuts.h"

#include <QFile>
#include <QSaveFile>
#include <optional>

namespace sonvale {

namespace {

struct TModifierName {
  TShortCut bit;
  const char* prefix;
};
// The order of this table fixes the order of the prefixes in the text form: ShortCutToText walks
// it front to back, so 0xE000|'S' is always written "Shift+Ctrl+Alt+S" whatever order the user
// typed.
constexpr TModifierName kModifierNames[] = {
    {kShiftModifier, "Shift+"}, {kCtrlModifier, "Ctrl+"}, {kAltModifier, "Alt+"}};

// The key names that are not simply a letter, a digit or a function key number.
struct TKeyName {
  uint8_t vk;
  const char* name;
};
// Searched linearly by KeyName; each code has one entry and every name is distinct, so
// TextToShortCut's scan maps a name back to a single code.
constexpr TKeyName kKeyNames[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},     {0x0D, "Enter"}, {0x13, "Pause"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},    {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},  {0x26, "Up"},
    {0x27, "Right"}, {0x28, "Down"},    {0x2D, "Ins"},   {0x2E, "Del"},   {0x6A, "Num *"}, {0x6B, "Num +"},
    {0x6D, "Num -"}, {0x6E, "Num Del"}, {0x6F, "Num /"}, {0xBA, ";"},     {0xBB, "="},     {0xBC, ","},
    {0xBD, "-"},     {0xBE, "."},       {0xBF, "/"},     {0xC0, "`"},     {0xDB, "["},     {0xDC, "\\"},
    {0xDD, "]"},     {0xDE, "'"},
};

// Checks ranges before the table: main-row digits and letters name themselves, and 0x70..0x87 are
// F1..F24 (0x74 gives "F5"); an unknown code gives an empty string, which callers read as "no
// shortcut".
QString KeyName(uint8_t vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(vk));
  // Keypad digits 0x60..0x69 share the main row's names (0x63 gives "3"), so a text form cannot
  // tell them apart.
  if (vk >= 0x60 && vk <= 0x69) return QString(QChar('0' + (vk - 0x60)));  // keypad digits
  if (vk >= 0x70 && vk <= 0x87) return "F" + QString::number(vk - 0x70 + 1);
  for (const TKeyName& key : kKeyNames)
    if (key.vk == vk) return QString::fromLatin1(key.name);
  return {};
}

// Qt's key for each virtual key; `keypad` marks the keys of the numeric keypad.
struct TQtKey {
  uint8_t vk;
  Qt::Key key;
  bool keypad;
};

// Lookups take the first matching entry, so the order here decides ties such as Key_Minus, which
// 0x6D (keypad) and 0xBD (main row) both carry.
std::vector<TQtKey> MakeQtKeys() {
  std::vector<TQtKey> keys = {
      {0x08, Qt::Key_Backspace, false},    {0x09, Qt::Key_Tab, false},
      {0x0D, Qt::Key_Return, false},       {0x13, Qt::Key_Pause, false},
      {0x1B, Qt::Key_Escape, false},       {0x20, Qt::Key_Space, false},
      {0x21, Qt::Key_PageUp, false},       {0x22, Qt::Key_PageDown, false},
      {0x23, Qt::Key_End, false},          {0x24, Qt::Key_Home, false},
      {0x25, Qt::Key_Left, false},         {0x26, Qt::Key_Up, false},
      {0x27, Qt::Key_Right, false},        {0x28, Qt::Key_Down, false},
      {0x2D, Qt::Key_Insert, false},       {0x2E, Qt::Key_Delete, false},
      {0x6A, Qt::Key_Asterisk, true},      {0x6B, Qt::Key_Plus, true},
      {0x6D, Qt::Key_Minus, true},         {0x6E, Qt::Key_Period, true},
      {0x6F, Qt::Key_Slash, true},         {0xBA, Qt::Key_Semicolon, false},
      {0xBB, Qt::Key_Equal, false},        {0xBC, Qt::Key_Comma, false},
      {0xBD, Qt::Key_Minus, false},        {0xBE, Qt::Key_Period, false},
      {0xBF, Qt::Key_Slash, false},        {0xC0, Qt::Key_QuoteLeft, false},
      {0xDB, Qt::Key_BracketLeft, false},  {0xDC, Qt::Key_Backslash, false},
      {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
  };
  // Each digit gets two entries with the same Qt key, told apart only by the keypad flag, which
  // VirtualKey's first pass compares.
  for (int i = 0; i < 10; ++i) {
    keys.push_back({static_cast<uint8_t>('0' + i), static_cast<Qt::Key>(Qt::Key_0 + i), false});
    keys.push_back({static_cast<uint8_t>(0x60 + i), static_cast<Qt::Key>(Qt::Key_0 + i), true});
  }
  for (int i = 0; i < 26; ++i)
    keys.push_back({static_cast<uint8_t>('A' + i), static_cast<Qt::Key>(Qt::Key_A + i), false});
  // F1..F24 cover 0x70..0x87, the same range KeyName names.
  for (int i = 0; i < 24; ++i)
    keys.push_back({static_cast<uint8_t>(0x70 + i), static_cast<Qt::Key>(Qt::Key_F1 + i), false});
  return keys;
}

// Built once on first use and shared by ToKeySequence and VirtualKey.
const std::vector<TQtKey>& QtKeys() {
  static const std::vector<TQtKey> keys = MakeQtKeys();
  return keys;
}

// What Qt reports for a key pressed with Shift on a US layout, and the key that was pressed.
struct TShiftedKey {
  Qt::Key key;
  uint8_t vk;
};
// Consulted only after both QtKeys passes fail; Key_Backtab is what Qt reports for Shift+Tab and
// maps back to the Tab code.
constexpr TShiftedKey kShiftedKeys[] = {
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},     {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Colon, 0xBA},      {Qt::Key_Plus, 0xBB},
    {Qt::Key_Less, 0xBC},      {Qt::Key_Underscore, 0xBD}, {Qt::Key_Greater, 0xBE},
    {Qt::Key_Question, 0xBF},  {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Bar, 0xDC},       {Qt::Key_BraceRight, 0xDD}, {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Backtab, 0x09},
};

// Tries the most specific match first: key and keypad flag together, then the key alone (Key_A
// flagged as keypad still gives 'A'), then the shifted symbols of a US layout; nullopt when
// nothing matches.
std::optional<uint8_t> VirtualKey(Qt::Key key, bool keypad) {
  // Without these, the second pass would map a keypad Delete to the main Delete code 0x2E;
  // Key_Enter has no entry in QtKeys, so it needs its own mapping to 0x0D.
  if (keypad && key == Qt::Key_Delete) return 0x6E;  // the keypad's decimal key with Num Lock off
  if (keypad && key == Qt::Key_Enter) return 0x0D;
  for (const TQtKey& entry : QtKeys())
    if (entry.key == key && entry.keypad == keypad) return entry.vk;
  for (const TQtKey& entry : QtKeys())  // keypad keys Qt does not flag, and the other way round
    if (entry.key == key) return entry.vk;
  for (const TShiftedKey& entry : kShiftedKeys)
    if (entry.key == key) return entry.vk;
  return std::nullopt;
}

}  // namespace

// Only the low byte selects the key; other bits beside the three modifiers are ignored. 0 and
// unnamed codes give an empty text, which also drops their modifiers. Example: 0x4000|0x74 gives
// "Ctrl+F5".
QString ShortCutToText(TShortCut shortcut) {
  const QString key = KeyName(static_cast<uint8_t>(shortcut & 0xFF));
  if (key.isEmpty()) return {};
  QString text;
  for (const TModifierName& modifier : kModifierNames)
    if (shortcut & modifier.bit) text += QString::fromLatin1(modifier.prefix);
  return text + key;
}

TShortCut TextToShortCut(const QString& text) {
  QStringView rest(text);
  TShortCut modifiers = 0;
  // Repeats whole passes over the prefixes until none matches, so any order is accepted:
  // "Alt+Ctrl+X" loses "Alt+" in the first pass, "Ctrl+" in the second, and the third finds none.
  for (bool found = true; found;) {
    found = false;
    for (const TModifierName& modifier : kModifierNames) {
      const QLatin1StringView prefix(modifier.prefix);
      // "Ctrl++" would leave "+" as a key; such a key has no name here, so the check below refuses it.
      if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
        modifiers |= modifier.bit;
        rest = rest.mid(prefix.size());
        found = true;
      }
    }
  }
  // Only an empty `text` gets here empty, because a prefix is never stripped down to nothing.
  if (rest.isEmpty()) return 0;
  // The lowest code with the name wins, so "0" is the main row's key rather than the keypad's.
  for (int vk = 0x01; vk <= 0xFF; ++vk) {
    const QString name = KeyName(static_cast<uint8_t>(vk));
    if (!name.isEmpty() && rest.compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<TShortCut>(modifiers | vk);
  }
  return 0;
}

// Takes the first QtKeys entry with the code; keypad entries add KeypadModifier, so Num keys bind
// to the keypad only. Example: 0x2000|0x6B gives Shift+Keypad+Plus.
QKeySequence ToKeySequence(TShortCut shortcut) {
  const auto vk = static_cast<uint8_t>(shortcut & 0xFF);
  for (const TQtKey& entry : QtKeys()) {
    if (entry.vk != vk) continue;
    Qt::KeyboardModifiers modifiers;
    if (shortcut & kShiftModifier) modifiers |= Qt::ShiftModifier;
    if (shortcut & kCtrlModifier) modifiers |= Qt::ControlModifier;
    if (shortcut & kAltModifier) modifiers |= Qt::AltModifier;
    if (entry.keypad) modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, entry.key));
  }
  return {};
}

// Only the first combination of a multi-key sequence counts.
TShortCut FromKeySequence(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return 0;
  const QKeyCombination combination = sequence[0];
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  // A TShortCut has no Meta bit, so Meta+X is refused instead of being stored as plain X.
  if (modifiers & Qt::MetaModifier) return 0;
  // KeypadModifier only steers the code lookup and is not stored: the keypad keys have codes of
  // their own.
  const std::optional<uint8_t> vk = VirtualKey(combination.key(), modifiers.testFlag(Qt::KeypadModifier));
  if (!vk) return 0;
  TShortCut shortcut = *vk;
  if (modifiers & Qt::ShiftModifier) shortcut |= kShiftModifier;
  if (modifiers & Qt::ControlModifier) shortcut |= kCtrlModifier;
  if (modifiers & Qt::AltModifier) shortcut |= kAltModifier;
  return shortcut;
}

// Gathers name/value pairs first; a trailing CR is dropped, so LF-only files load too. The value
// is everything after the first '=', so "X=Ctrl+=" gives "Ctrl+=". Lines without '=' are skipped.
bool LoadShortcuts(const QString& fileName, std::vector<TCommandShortCut>& commands) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString content = QString::fromUtf8(file.readAll());
  std::vector<std::pair<QString, QString>> lines;
  for (QStringView line : QStringView(content).split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    lines.emplace_back(line.left(equals).toString(), line.mid(equals + 1).toString());
  }
  for (TCommandShortCut& command : commands) {
    // Reset before the lookup, so a command with no line in the file ends up with no shortcut
    // rather than its earlier one.
    command.shortcut = 0;
    for (const auto& [name, text] : lines) {
      if (name.compare(command.name, Qt::CaseInsensitive) != 0) continue;
      command.shortcut = TextToShortCut(text);
      break;
    }
  }
  // A key that several commands share triggers none of them (the key is ambiguous), so a hand-edited file
  // could switch commands off without a word; the first command keeps the key.
  for (size_t i = 0; i < commands.size(); ++i) {
    // Compares with every earlier command and stops once the current one is cleared: if A and B
    // both get Ctrl+K, B gets 0.
    for (size_t j = 0; j < i && commands[i].shortcut != 0; ++j)
      if (commands[j].shortcut == commands[i].shortcut) commands[i].shortcut = 0;
  }
  // True whenever the file was read, even when no line matched a command.
  return true;
}

// The text is built in memory, and QSaveFile writes to a temporary file that commit puts in place
// of the target, so a failed write leaves the old file as it was.
bool SaveShortcuts(const QString& fileName, const std::vector<TCommandShortCut>& commands) {
  QByteArray content;
  for (const TCommandShortCut& command : commands) {
    const QString text = ShortCutToText(command.shortcut);
    // Commands without a nameable shortcut get no line; CR LF is written as bytes because the file
    // is not opened in text mode.
    if (!text.isEmpty()) content += (command.name + '=' + text).toUtf8() + "\r\n";
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(content);
  // commit reports whether every write succeeded as well as the final replacement.
  return file.commit();
}

}  // namespace sonvale
