// The editor's own files when they are damaged or hand-edited badly: "colorprofiles.xml", "shortcuts.txt",
// stored settings of the wrong type or out of range, and a data folder that cannot be written. The editor
// starts with defaults for what it cannot read, keeps the rest, says so once where there is a message, and
// loses nothing of the user's at the next close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QSlider>
#include <QTest>

#include "ui/settings/colorprofiles.h"
#include "colorprofilexml.h"
#include "craftedfiles.h"
#include "mainwindowfixture.h"
#include "audio/player.h"
#include "ui/settings/settings.h"
#include "ui/commands/commandlist.h"
#include "ui/commands/shortcuts.h"

namespace sonvale {
namespace {

class BadSettingsEditorTest : public MainWindowTest {
 protected:
  QString DataFile(const QString& name) const { return Root() + "/data/Quillworks/Sonvale/" + name; }

  void WriteData(const QString& name, const QByteArray& content) {
    QDir().mkpath(Root() + "/data/Quillworks/Sonvale");
    QFile file(DataFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }

  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // A new window on the files as they are now, then its close, as a run of the editor would.
  void RunOnce() {
    messages_.clear();
    MakeWindow();
    Settle();
  }

  void CloseWindow() {
    EXPECT_TRUE(window_->close());
    Settle();
  }

  // A run whose close cannot write the shortcuts and colour profiles: the profiles' message once, and the
  // settings stored all the same.
  void CheckCloseOnUnwritableDataFolder() {
    RunOnce();
    EXPECT_TRUE(messages_.isEmpty());
    window_->VolumeBar().setValue(4321);
    CloseWindow();
    EXPECT_EQ(messages_, QStringList{kSaveProfilesError});
    EXPECT_EQ(Stored("volume").toInt(), 4321);
  }
};

TEST_F(BadSettingsEditorTest, ColourProfileFilesTheEditorCannotReadAreSaidOnceAndKeptForRepair) {
  const QByteArray good = "<?xml version=\"1.0\"?>\n<ColorProfiles>\n  <Profile name=\"Night\">" +
                          Colors(100) + "</Profile>\n  <Profile name=\"Day\">" + Colors(200) +
                          "</Profile>\n</ColorProfiles>\n";
  // An entity that would grow to gigabytes if it were expanded.
  QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE l [<!ENTITY l0 \"ha\">";
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
              QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
  laughs += "]>\n<ColorProfiles><Profile name=\"&l9;\">" + Colors(1) + "</Profile></ColorProfiles>\n";
  const struct {
    const char* name;
    QByteArray content;
    bool said;          // "Can't Load Color Profiles" shown once
    QStringList names;  // the profiles the editor has
  } cases[] = {
      {"not XML", "Night=1,2,3\n" + QByteArray(1, '\0') + "\xff\xfe garbage", true, {}},
      {"cut short", good.left(good.size() * 2 / 3), true, {}},
      {"empty", "", true, {}},
      {"indexes out of range",
       "<ColorProfiles><Profile name=\"Odd\">" + Colors(5) +
           "<color name=\"8\">1</color><color name=\"-1\">1</color><color "
           "name=\"99999999999\">1</color><color name=\"123456789012345678901234\">1</color>"
           "</Profile></ColorProfiles>",
       false,
       {"Odd"}},
      {"an index that is not a number",
       "<ColorProfiles><Profile name=\"First\">" + Colors(5) +
           "</Profile><Profile name=\"Bad\">"
           "<color name=\"x\">1</color></Profile></ColorProfiles>",
       true,
       {"First"}},
      {"a colour that is text",
       "<ColorProfiles><Profile name=\"Red\"><color name=\"0\">red</color></Profile></ColorProfiles>",
       true,
       {}},
      {"entities that expand without end", laughs, true, {}},
      {"another root", "<Themes><Profile name=\"A\"/></Themes>", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteData("colorprofiles.xml", c.content);
    QFile::remove(DataFile("colorprofiles.xml.bak"));
    RunOnce();
    EXPECT_EQ(messages_, c.said ? QStringList{kLoadProfilesError} : QStringList{});
    QStringList names;
    for (const TColorProfile& profile : window_->ColorProfiles()) names << profile.name;
    EXPECT_EQ(names, c.names);
    CloseWindow();
    // What could not be read is not thrown away: the file the editor rewrites at its close keeps the
    // profiles it had, and the file as the user left it stays beside it.
    if (c.said) {
      EXPECT_EQ(Bytes(DataFile("colorprofiles.xml.bak")), c.content);
    } else {
      EXPECT_FALSE(QFile::exists(DataFile("colorprofiles.xml.bak")));
    }
    TColorProfiles reread;
    EXPECT_EQ(LoadColorProfiles(DataFile("colorprofiles.xml"), reread), "");
    EXPECT_EQ(reread.size(), size_t(c.names.size()));
  }
}

TEST_F(BadSettingsEditorTest, ShortcutLinesTheEditorCannotUseAreIgnoredAndAKeyGoesToOneCommandOnly) {
  WriteData("shortcuts.txt",
            "nonsense without an equals sign\r\n"
            "=Ctrl+Q\r\n"
            "\xff\xfe" +
                QByteArray(1, '\0') +
                "binary=\x01\x02\r\n"
                "FooAction=Ctrl+J\r\n"
                "PlayAction=Space\r\n"
                "OpenAction=Ctrl+Banana\r\n"
                "SaveAction=\r\n"
                "NewAction=Ctrl+K\r\n"
                "WindowCascade=Ctrl+K\r\n"
                "CutAction=Ctrl+X\r\n"
                "CutAction=Ctrl+W\r\n"
                "UndoAction=" +
                QByteArray(100000, 'Z') + "\r\n");
  RunOnce();
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(Act("PlayAction").shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_TRUE(Act("OpenAction").shortcut().isEmpty());
  EXPECT_TRUE(Act("SaveAction").shortcut().isEmpty());
  EXPECT_TRUE(Act("UndoAction").shortcut().isEmpty());
  EXPECT_EQ(Act("CutAction").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));  // the first line counts
  // Two commands with one key, both always available: the first in the command list keeps it, so that the
  // key does something (a key two enabled commands share triggers neither).
  EXPECT_EQ(Act("NewAction").shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_TRUE(Act("WindowCascade").shortcut().isEmpty());
  int asked = 0;
  prompts_->newFormat = [&asked](int&, int&) {
    ++asked;
    return false;
  };
  window_->activateWindow();
  QTest::keyClick(window_.get(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  const std::vector<const char*>& names = CommandNames();
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      if (!Act(names[i]).shortcut().isEmpty()) {
        EXPECT_NE(Act(names[i]).shortcut(), Act(names[j]).shortcut()) << names[i] << " " << names[j];
      }
    }
  }
  CloseWindow();
  const QByteArray saved = Bytes(DataFile("shortcuts.txt"));
  EXPECT_EQ(saved, "NewAction=Ctrl+K\r\nCutAction=Ctrl+X\r\nPlayAction=Space\r\n");
}

TEST_F(BadSettingsEditorTest, StoredValuesOfTheWrongTypeOrRangeGiveDefaultsAndTheRestIsKept) {
  const QString kept = Root() + "/audio/kept.wav";
  QFile::copy(tone_, kept);
  Store("undolevels", -5);
  Store("volume", "loud");
  Store("textcolor", "red");
  Store("backcolor1", QStringList{"1", "2"});
  Store("layout", 7);
  Store("toolbarmode", "large");
  Store("width", "wide");
  Store("selectiontype", 1);  // a good value among the bad ones
  Store("pcard", 0);
  Store("mrucount", 2147483647);
  Store("mruitem0", tone_);
  Store("mruitem4", kept);  // a gap of three
  Store("mruitem7", QStringList{"not", "a", "name"});
  RunOnce();
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(config.undolevels, 100);
  EXPECT_EQ(window_->VolumeBar().value(), 8000);
  EXPECT_EQ(config.colors.textcolor, TViewColors{}.textcolor);
  EXPECT_EQ(config.colors.backcolor1, TViewColors{}.backcolor1);
  EXPECT_EQ(config.layout, 1);
  EXPECT_EQ(config.toolbarmode, 0);
  EXPECT_TRUE(Act("SmplScalesAction").isChecked());
  EXPECT_EQ(window_->RecentFiles().Items(), (QStringList{tone_, kept}));
  // A document opened now gets the default undo limit, and both recent entries open.
  TMDIChild* child = window_->OpenDocument(kept);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Document().UndoStack().Limit(), 100);
  child->CloseWithoutAsking();
  Settle();
  CloseWindow();
  // The close wrote sound values over the bad ones, and kept the good one.
  EXPECT_EQ(Stored("undolevels").toInt(), 100);
  EXPECT_EQ(Stored("volume").toInt(), 8000);
  EXPECT_EQ(Stored("selectiontype").toInt(), 1);
  EXPECT_EQ(Stored("mrucount").toInt(), 2);
  // The file opened last is first.
  EXPECT_EQ(Stored("mruitem0").toString(), kept);
  EXPECT_EQ(Stored("mruitem1").toString(), tone_);
}

TEST_F(BadSettingsEditorTest, ASettingsFileThatIsNotASettingsFileGivesDefaultsAndIsReplacedAtTheClose) {
  window_.reset();
  const QString file = Root() + "/config/Quillworks/Sonvale Audio Editor.conf";
  QDir().mkpath(Root() + "/config/Quillworks");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const testing::TBytes noise = testing::RandomBytes(5000, 11);
    out.write(
        "\x7f"
        "ELF[Settings]\nvolume=\"" +
        QByteArray(reinterpret_cast<const char*>(noise.data()), qsizetype(noise.size())));
  }
  RunOnce();
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(config.undolevels, 100);
  EXPECT_EQ(window_->VolumeBar().value(), 8000);
  window_->VolumeBar().setValue(1234);
  CloseWindow();
  // The volume of this run is stored, so the next run has it.
  RunOnce();
  EXPECT_EQ(window_->VolumeBar().value(), 1234);
}

TEST_F(BadSettingsEditorTest, ADataFolderWithoutWritePermissionLosesNoSettingsAndSaysSoOnce) {
  const QString folder = DataFile("");
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  if (access(folder.toUtf8().constData(), W_OK) == 0) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "this user writes into a folder without write permission (a superuser does)";
  }
  CheckCloseOnUnwritableDataFolder();
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BadSettingsEditorTest, AFileWhereTheDataFolderShouldBeLosesNoSettingsAndSaysSoOnce) {
  const QString folder = Root() + "/data/Quillworks/Sonvale";
  QDir(folder).removeRecursively();
  QFile file(folder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CheckCloseOnUnwritableDataFolder();
}

}  // namespace
}  // namespace sonvale
