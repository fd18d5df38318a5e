// The settings reader on any settings file: every field of the record comes out in its range (a value it
// cannot use keeps the default), and the record it gives is saved and loaded back unchanged.
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QString>

#include "ui/settings/colorprofiles.h"
#include "fuzzsupport.h"
#include "qtfuzz.h"
#include "ui/settings/recentfiles.h"
#include "ui/settings/settings.h"

using namespace sonvale;

namespace {

void CheckRanges(const TConfig& cfg) {
  FUZZ_CHECK(cfg.selectiontype == 0 || cfg.selectiontype == 1);
  FUZZ_CHECK(cfg.width == -1 || cfg.width > 0);
  FUZZ_CHECK(cfg.height == -1 || cfg.height > 0);
  FUZZ_CHECK(cfg.pcard >= 0);
  FUZZ_CHECK(cfg.volume >= 1 && cfg.volume <= 10000);
  FUZZ_CHECK(cfg.layout >= 0 && cfg.layout <= 2);
  FUZZ_CHECK(cfg.undolevels >= 0);
  FUZZ_CHECK(cfg.toolbarmode == 0 || cfg.toolbarmode == 1);
  FUZZ_CHECK(cfg.tempfolder.endsWith('/') && QDir(cfg.tempfolder).exists());
  for (const uint32_t color : ProfileColors(cfg.colors))
    FUZZ_CHECK((color >> 24) == 0 || (color & 0xFFFFFF00u) == 0xFF000000u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TFuzzFolder& folder = fuzz::StartQt();
  QDir().mkpath(QString::fromStdString(folder.Path() + "/config/Quillworks"));
  const std::string file = folder.Write("config/Quillworks/Sonvale Audio Editor.conf", data, size);
  // Qt keeps a settings file it has read and reads it again only when its size or time changed; a time of
  // its own for every input makes it read each one.
  static time_t stamp = 1'000'000'000;
  const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
  FUZZ_CHECK(::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0);

  TConfig cfg;
  TRecentFiles recent;
  LoadSettings(cfg, recent);
  CheckRanges(cfg);

  SaveSettings(cfg, recent);
  TConfig again;
  TRecentFiles againRecent;
  LoadSettings(again, againRecent);
  FUZZ_CHECK(again.tempfolder == cfg.tempfolder);
  FUZZ_CHECK(ProfileColors(again.colors) == ProfileColors(cfg.colors));
  FUZZ_CHECK(again.selectiontype == cfg.selectiontype && again.width == cfg.width &&
             again.height == cfg.height);
  FUZZ_CHECK(again.pcard == cfg.pcard && again.volume == cfg.volume && again.layout == cfg.layout);
  FUZZ_CHECK(again.updates == cfg.updates && again.undolevels == cfg.undolevels);
  FUZZ_CHECK(again.toolbarmode == cfg.toolbarmode);
  FUZZ_CHECK(again.updateserver == cfg.updateserver && again.updatedownload == cfg.updatedownload &&
             again.updatesite == cfg.updatesite);
  FUZZ_CHECK(againRecent.Items() == recent.Items());
  return 0;
}
