// The colour-profile file: any bytes either load or give the one load error; what loads is written and read
// back unchanged, so a profile the editor showed is never lost by saving it.
#include <QString>

#include "ui/settings/colorprofiles.h"
#include "fuzzsupport.h"
#include "qtfuzz.h"

using namespace sonvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TFuzzFolder& folder = fuzz::StartQt();
  const QString input = QString::fromStdString(folder.Write("colorprofiles.xml", data, size));
  TColorProfiles profiles;
  const QString error = LoadColorProfiles(input, profiles);
  FUZZ_CHECK(error.isEmpty() || error == QLatin1String(kLoadProfilesError));
  if (profiles.empty()) return 0;

  const QString copy = QString::fromStdString(folder.Path() + "/saved.xml");
  FUZZ_CHECK(SaveColorProfiles(copy, profiles).isEmpty());
  TColorProfiles again;
  FUZZ_CHECK(LoadColorProfiles(copy, again).isEmpty());
  FUZZ_CHECK(again.size() == profiles.size());
  for (size_t i = 0; i < profiles.size(); ++i) {
    FUZZ_CHECK(again[i].name == profiles[i].name);
    FUZZ_CHECK(again[i].colors == profiles[i].colors);
  }
  return 0;
}
