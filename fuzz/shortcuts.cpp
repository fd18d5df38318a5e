// The shortcuts file: any bytes load; every shortcut read has a text form that names it again, and what
// loads is written and read back unchanged.
#include <QString>
#include <vector>

#include "fuzzsupport.h"
#include "qtfuzz.h"
#include "ui/commands/commandlist.h"
#include "ui/commands/shortcuts.h"

using namespace sonvale;

namespace {

std::vector<TCommandShortCut> Commands() {
  std::vector<TCommandShortCut> commands;
  for (const char* name : CommandNames())
    commands.push_back({QString::fromLatin1(name), kCtrlModifier | 'Q'});
  return commands;
}

void CheckTextForm(TShortCut shortcut) {
  if (shortcut == 0) return;
  const QString text = ShortCutToText(shortcut);
  FUZZ_CHECK(!text.isEmpty());
  FUZZ_CHECK(TextToShortCut(text) == shortcut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TFuzzFolder& folder = fuzz::StartQt();
  // The whole input as one shortcut's text, as the shortcut dialog's field takes it.
  CheckTextForm(
      TextToShortCut(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));

  const QString input = QString::fromStdString(folder.Write("shortcuts.txt", data, size));
  std::vector<TCommandShortCut> commands = Commands();
  FUZZ_CHECK(LoadShortcuts(input, commands));
  for (const TCommandShortCut& command : commands) CheckTextForm(command.shortcut);

  const QString copy = QString::fromStdString(folder.Path() + "/saved.txt");
  FUZZ_CHECK(SaveShortcuts(copy, commands));
  std::vector<TCommandShortCut> again = Commands();
  FUZZ_CHECK(LoadShortcuts(copy, again));
  for (size_t i = 0; i < commands.size(); ++i) FUZZ_CHECK(again[i].shortcut == commands[i].shortcut);
  return 0;
}
