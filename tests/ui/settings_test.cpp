// The settings record: defaults on a clean account, every value through a save and a load, stored values
// that are wrong or out of range, a vanished temporary folder, and the recent list as stored.
#include "ui/settings/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "settingsfixture.h"

namespace sonvale {
namespace {

using Settings = TSettingsSandbox;

// Checks the eight colour fields one by one, so that a failure names the field that differs rather
// than the whole record.
void ExpectSameColors(const TViewColors& a, const TViewColors& b) {
  EXPECT_EQ(a.backcolor1, b.backcolor1);
  EXPECT_EQ(a.backcolor2, b.backcolor2);
  EXPECT_EQ(a.scalecolor, b.scalecolor);
  EXPECT_EQ(a.wavecolor, b.wavecolor);
  EXPECT_EQ(a.selectioncolor, b.selectioncolor);
  EXPECT_EQ(a.textcolor, b.textcolor);
  EXPECT_EQ(a.gridcolor, b.gridcolor);
  EXPECT_EQ(a.cursorcolor, b.cursorcolor);
}

// A load from an empty store overwrites every field, as the volume set to 5 shows by coming back
// as 8000, and it empties the recent list it is given.
TEST_F(Settings, AFirstStartRunsWithDefaultsAndMakesItsFolders) {
  TConfig cfg;
  cfg.volume = 5;  // must be replaced
  TRecentFiles recent;
  recent.Push("/leftover.wav");
  LoadSettings(cfg, recent);

  EXPECT_EQ(cfg.tempfolder, Root() + "/tmp/");
  EXPECT_TRUE(QFileInfo(cfg.tempfolder).isDir());
  EXPECT_EQ(cfg.datafolder, Root() + "/data/Quillworks/Sonvale/");
  EXPECT_TRUE(QFileInfo(cfg.datafolder).isDir());
  EXPECT_EQ(cfg.selectiontype, 0);
  ExpectSameColors(cfg.colors, TViewColors{});
  // The default scale colour has its high byte set, which the colour picker tests show as the
  // system colour Button Face rather than a plain RGB value.
  EXPECT_EQ(cfg.colors.scalecolor, 0xFF00000Fu);
  EXPECT_EQ(cfg.width, -1);
  EXPECT_EQ(cfg.height, -1);
  // An unset window position uses its own marker, kNoPosition, while an unset width or height is
  // -1.
  EXPECT_EQ(cfg.left, TConfig::kNoPosition);
  EXPECT_EQ(cfg.top, TConfig::kNoPosition);
  EXPECT_EQ(cfg.pcard, 0);
  EXPECT_EQ(cfg.volume, 8000);
  EXPECT_EQ(cfg.savefilterindex, 0);
  EXPECT_EQ(cfg.layout, 1);
  EXPECT_TRUE(cfg.updates);
  EXPECT_EQ(cfg.undolevels, 100);
  EXPECT_EQ(cfg.toolbarmode, 0);
  EXPECT_TRUE(recent.IsEmpty());
}

TEST_F(Settings, EveryValueComesBackAfterSaveAndLoad) {
  const QString folder = Root() + "/scratch/";
  QDir().mkpath(folder);
  TConfig saved;
  TRecentFiles recent;
  LoadSettings(saved, recent);
  saved.tempfolder = folder;
  saved.selectiontype = 1;
  saved.colors = {0x00010203, 0x00040506, 0xFF000005, 0x00070809,
                  0x000A0B0C, 0x00FFFFFF, 0x000D0E0F, 0x00102030};
  saved.width = 1024;
  saved.height = 700;
  saved.left = -1200;  // a screen left of the first
  saved.top = 40;
  saved.pcard = 3;
  saved.volume = 1;
  saved.savefilterindex = 4;
  saved.layout = 2;
  saved.updates = false;
  saved.undolevels = 0;
  saved.toolbarmode = 1;
  saved.recorddevice = "alsa_input.usb-Mic_1-00.analog-stereo";
  saved.recordrate = 44100;
  saved.recordchannels = 1;
  saved.recorddestination = 2;
  // Each Push puts its file first, so the loaded list comes back in reverse order; the & in one
  // name checks that it survives storage unchanged.
  for (const char* file : {"/a/one.wav", "/b/two.mp3", "/c/thr&ee.flac"}) recent.Push(file);
  SaveSettings(saved, recent);

  TConfig loaded;
  TRecentFiles loadedRecent;
  LoadSettings(loaded, loadedRecent);
  EXPECT_EQ(loaded.tempfolder, folder);
  EXPECT_EQ(loaded.selectiontype, 1);
  ExpectSameColors(loaded.colors, saved.colors);
  EXPECT_EQ(loaded.width, 1024);
  EXPECT_EQ(loaded.height, 700);
  EXPECT_EQ(loaded.left, -1200);
  EXPECT_EQ(loaded.top, 40);
  EXPECT_EQ(loaded.pcard, 3);
  EXPECT_EQ(loaded.volume, 1);
  EXPECT_EQ(loaded.savefilterindex, 0) << "the save filter lives for one run only";
  EXPECT_EQ(loaded.layout, 2);
  EXPECT_FALSE(loaded.updates);
  EXPECT_EQ(loaded.undolevels, 0);
  EXPECT_EQ(loaded.toolbarmode, 1);
  EXPECT_EQ(loaded.recorddevice, "alsa_input.usb-Mic_1-00.analog-stereo");
  EXPECT_EQ(loaded.recordrate, 44100);
  EXPECT_EQ(loaded.recordchannels, 1);
  EXPECT_EQ(loaded.recorddestination, 2);
  EXPECT_EQ(loadedRecent.Items(), QStringList({"/c/thr&ee.flac", "/b/two.mp3", "/a/one.wav"}));

  // What a hand edit of the file sees: signed colours, updates as 0 or 1, the recent list by index.
  EXPECT_EQ(Stored("scalecolor").toInt(), -16777211);
  EXPECT_EQ(Stored("updates").toInt(), 0);
  EXPECT_EQ(Stored("mrucount").toInt(), 3);
  EXPECT_EQ(Stored("mruitem0").toString(), "/c/thr&ee.flac");
  // The save filter index is never written, so the key is absent from the store and not merely
  // zero.
  EXPECT_FALSE(Stored("savefilterindex").isValid());
}

TEST_F(Settings, TheButtonFaceScaleColourIsStoredSigned) {
  TConfig cfg;
  TRecentFiles recent;
  LoadSettings(cfg, recent);
  SaveSettings(cfg, recent);
  // 0xFF00000F stored signed is -16777216 + 15 = -16777201.
  EXPECT_EQ(Stored("scalecolor").toString(), "-16777201");
  Store("scalecolor", "-16777201");
  // The field is cleared first so that the check below can only pass if the load turned the signed
  // text back into the unsigned colour.
  cfg.colors.scalecolor = 0;
  LoadSettings(cfg, recent);
  EXPECT_EQ(cfg.colors.scalecolor, 0xFF00000Fu);
}

// A value that is missing, of the wrong type or out of range keeps its default; the values around it are
// still read (pcard, stored correctly beside each bad value, shows that).
TEST_F(Settings, AWrongOrOutOfRangeValueKeepsItsDefaultAndTheRestIsRead) {
  using TField = std::function<int64_t(const TConfig&)>;
  // Each accessor widens its field to int64_t, so fields of different types share one table and
  // unsigned colours compare without a sign change.
  const TField volume = [](const TConfig& c) { return c.volume; };
  const TField layout = [](const TConfig& c) { return c.layout; };
  const TField width = [](const TConfig& c) { return c.width; };
  const TField backcolor1 = [](const TConfig& c) { return c.colors.backcolor1; };
  const TField textcolor = [](const TConfig& c) { return c.colors.textcolor; };
  const TField updates = [](const TConfig& c) { return c.updates ? 1 : 0; };
  // Volume accepts 1 to 10000 inclusive: 0, 10001 and 5000000000 fall back to 8000, while "10000"
  // as text is read as a number. A colour must have a high byte of 0x00 or name a system colour,
  // so 0x12345678 and 0xFF000100 fail. The unsigned spelling "4278190095" (0xFF00000F) is
  // accepted, and 4294967296 (2^32) is too large.
  const struct {
    const char* key;
    QVariant value;
    TField field;
    int64_t expected;
  } cases[] = {
      {"volume", 0, volume, 8000},
      {"volume", 10001, volume, 8000},
      {"volume", "loud", volume, 8000},
      {"volume", QStringList{"1", "2"}, volume, 8000},
      {"volume", "10000", volume, 10000},
      {"volume", 5000000000LL, volume, 8000},
      {"layout", 3, layout, 1},
      {"layout", -1, layout, 1},
      {"selectiontype", 2, [](const TConfig& c) { return c.selectiontype; }, 0},
      {"toolbarmode", 2, [](const TConfig& c) { return c.toolbarmode; }, 0},
      {"recordchannels", 3, [](const TConfig& c) { return c.recordchannels; }, 2},
      {"recorddestination", 3, [](const TConfig& c) { return c.recorddestination; }, 0},
      {"recordrate", -44100, [](const TConfig& c) { return c.recordrate; }, 0},
      {"undolevels", -5, [](const TConfig& c) { return c.undolevels; }, 100},
      {"width", 0, width, -1},
      {"width", -7, width, -1},
      {"height", "tall", [](const TConfig& c) { return c.height; }, -1},
      {"left", "far", [](const TConfig& c) { return c.left; }, TConfig::kNoPosition},
      {"top", 12, [](const TConfig& c) { return c.top; }, TConfig::kNoPosition},  // no left beside it
      {"backcolor1", 0x12345678, backcolor1, 0x00996C41},
      {"backcolor1", -16777216 + 0x100, backcolor1, 0x00996C41},  // 0xFF000100: no system colour
      {"backcolor1", "4278190095", backcolor1, 0xFF00000F},       // the unsigned spelling
      {"textcolor", "red", textcolor, 0},
      {"textcolor", 4294967296LL, textcolor, 0},
      {"updates", "yes", updates, 1},
      {"updates", 0, updates, 0},
      {"updates", 7, updates, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.toString().toStdString());
    Store(c.key, c.value);
    // pcard is written with 2, unlike its default of 0, so reading 2 back shows the load carried
    // on past the bad value.
    Store("pcard", 2);
    TConfig cfg;
    TRecentFiles recent;
    LoadSettings(cfg, recent);
    EXPECT_EQ(c.field(cfg), c.expected);
    EXPECT_EQ(cfg.pcard, 2);
    Forget(c.key);  // the next case starts with this key missing
  }
}

// A stored folder that still exists is kept exactly as stored, without being replaced by the
// default.
TEST_F(Settings, AVanishedTemporaryFolderFallsBackToTheScratchFolder) {
  const QString gone = Root() + "/gone/svsession/";
  QDir().mkpath(gone);
  Store("tempfolder", gone);
  TConfig cfg;
  TRecentFiles recent;
  LoadSettings(cfg, recent);
  EXPECT_EQ(cfg.tempfolder, gone);

  // The whole parent folder is removed, so the stored path no longer exists. The next load must
  // fall back to Root() + "/tmp/" and create that folder again.
  QDir(Root() + "/gone").removeRecursively();
  LoadSettings(cfg, recent);
  EXPECT_EQ(cfg.tempfolder, Root() + "/tmp/");
  EXPECT_TRUE(QFileInfo(cfg.tempfolder).isDir());

  // The stored value has no trailing slash, and the load adds one.
  Store("tempfolder", Root() + "/tmp");  // a stored folder without its separator gets one
  LoadSettings(cfg, recent);
  EXPECT_EQ(cfg.tempfolder, Root() + "/tmp/");
}

// With mrucount 3 only indices 0 to 2 are read. The missing index 1 is skipped rather than ending
// the list, and indices 3 and 10 lie past the count, so they are ignored.
TEST_F(Settings, TheRecentListSkipsAMissingIndexAndStopsAtTheCount) {
  Store("mrucount", 3);
  Store("mruitem0", "/m/zero.wav");
  Store("mruitem2", "/m/two.wav");
  Store("mruitem3", "/m/beyond.wav");
  Store("mruitem10", "/m/ten.wav");
  TConfig cfg;
  TRecentFiles recent;
  LoadSettings(cfg, recent);
  EXPECT_EQ(recent.Items(), QStringList({"/m/zero.wav", "/m/two.wav"}));

  // Items past a shorter list stay stored, and the count keeps them out.
  recent.SetItems({"/n/only.wav"});
  // Saving a one-item list writes a count of 1 but leaves the old mruitem2 key in the store. The
  // reload below shows that the count alone keeps that key out.
  SaveSettings(cfg, recent);
  EXPECT_EQ(Stored("mruitem2").toString(), "/m/two.wav");
  LoadSettings(cfg, recent);
  EXPECT_EQ(recent.Items(), QStringList({"/n/only.wav"}));

  // A hand-edited list longer than five is kept whole; the menus show its first five.
  Store("mrucount", 11);
  for (int i = 0; i < 11; ++i) Store("mruitem" + QString::number(i), "/h/" + QString::number(i) + ".wav");
  LoadSettings(cfg, recent);
  ASSERT_EQ(recent.Count(), 11);
  EXPECT_EQ(recent.Items()[2], "/h/2.wav");
  EXPECT_EQ(recent.Items()[10], "/h/10.wav");
}

}  // namespace
}  // namespace sonvale
