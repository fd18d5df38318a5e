// "colorprofiles.xml": reading profiles (an index out of range, a bad index, text that is not XML, a file
// without the root), writing them with two-space indentation, and four profiles through a save and a load.
#include "ui/settings/colorprofiles.h"
#include "colorprofilexml.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace sonvale {
namespace {

// Each test gets its own temporary folder, so a file written by one test never reaches another;
// QTemporaryDir removes the folder and its files when the fixture is destroyed.
class ColorProfiles : public ::testing::Test {
 protected:
  // Always writes the same name, "colorprofiles.xml", and truncates it, so each loop case replaces
  // the previous file rather than adding to it; a failed open is reported, but the test goes on.
  QString Write(const QByteArray& content) {
    const QString name = dir_.filePath("colorprofiles.xml");
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return name;
  }
  // Only builds a path inside the temporary folder and creates nothing, which lets a test name a
  // file that is absent or one that the code under test will write.
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

TEST_F(ColorProfiles, AnIndexOutsideZeroToSevenIsSkipped) {
  TColorProfiles profiles;
  // Colors(100) fills indexes 0 to 7; the extra index 9 in Night and index -1 in Partial lie
  // outside 0 to 7 and must be skipped without stopping the load.
  const QString file = Write(
      "<?xml version=\"1.0\"?>\n<ColorProfiles>\n"
      "  <Profile name=\"Night\">" +
      Colors(100) +
      "<color name=\"9\">555</color></Profile>\n"
      "  <Theme name=\"Partial\"><color name=\"3\">-16777201</color><color name=\"-1\">7</color></Theme>\n"
      "</ColorProfiles>\n");
  EXPECT_EQ(LoadColorProfiles(file, profiles), "");
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0].name, "Night");
  EXPECT_EQ(profiles[0].colors, (TProfileColors{100, 101, 102, 103, 104, 105, 106, 107}));
  // Any element name is a profile; colours it lacks keep the defaults.
  EXPECT_EQ(profiles[1].name, "Partial");
  // Colours are stored as signed 32-bit numbers: -16777201 + 2^32 = 4278190095 = 0xFF00000F, so
  // only slot 3 of the defaults changes.
  TProfileColors partial = ProfileColors(TViewColors{});
  partial[3] = 0xFF00000F;
  EXPECT_EQ(profiles[1].colors, partial);
}

TEST_F(ColorProfiles, ABadFileStopsReadingWithTheMessage) {
  const struct {
    const char* name;
    QByteArray content;
    // Counts the profiles appended before the load gives up; in "index x" profile A is complete, B
    // fails at "x", and C is never reached.
    size_t kept;  // profiles that stay after the message
  } cases[] = {
      {"index x",
       "<ColorProfiles><Profile name=\"A\">" + Colors(1) + "</Profile><Profile name=\"B\">" +
           "<color name=\"x\">5</color></Profile><Profile name=\"C\"/></ColorProfiles>",
       1},
      {"missing index", "<ColorProfiles><Profile name=\"A\"><color>5</color></Profile></ColorProfiles>", 0},
      {"colour not a number",
       "<ColorProfiles><Profile name=\"A\"><color name=\"2\">blue</color></Profile></ColorProfiles>", 0},
      {"colour beyond 32 bits",
       "<ColorProfiles><Profile name=\"A\"><color name=\"2\">4294967296</color></Profile></ColorProfiles>",
       0},
      {"not XML", "Night=1,2,3,4,5,6,7,8\n", 0},
      {"broken after a good profile",
       "<ColorProfiles><Profile name=\"A\">" + Colors(1) + "</Profile><Profile name=\"B\"></ColorProfiles>",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The load appends to the list and never clears it, so the earlier entry must survive every
    // failure.
    TColorProfiles profiles(1);  // a profile already in the list stays
    profiles[0].name = "Earlier";
    EXPECT_EQ(LoadColorProfiles(Write(c.content), profiles), "Can't Load Color Profiles");
    ASSERT_EQ(profiles.size(), 1 + c.kept);
    EXPECT_EQ(profiles[0].name, "Earlier");
    if (c.kept == 1) {
      // Colors(1) puts 1 + i in slot i, which gives 1 to 8.
      EXPECT_EQ(profiles[1].colors, (TProfileColors{1, 2, 3, 4, 5, 6, 7, 8}));
    }
  }
}

// Neither a missing file nor a root other than ColorProfiles counts as a failure: both return an
// empty message and add nothing.
TEST_F(ColorProfiles, AMissingFileOrAnotherRootAddsNothingQuietly) {
  TColorProfiles profiles;
  EXPECT_EQ(LoadColorProfiles(Path("absent.xml"), profiles), "");
  EXPECT_EQ(LoadColorProfiles(Write("<Profiles><Profile name=\"A\">" + Colors(1) + "</Profile></Profiles>"),
                              profiles),
            "");
  EXPECT_TRUE(profiles.empty());
}

TEST_F(ColorProfiles, FourProfilesComeBackAsSavedAndTheFileIsIndentedByTwo) {
  // The names test escaping of <, &, > and quotes, an empty name, and a repeated name, which must
  // come back as two profiles in their saved order.
  TColorProfiles saved = {{"Default", ProfileColors(TViewColors{})},
                          {"Night <&> \"quoted\"", {1, 2, 3, 4, 5, 6, 7, 8}},
                          {"", {0x00FFFFFF, 0xFF000005, 0, 0, 0, 0, 0, 0x00ABCDEF}},
                          {"Night <&> \"quoted\"", {8, 7, 6, 5, 4, 3, 2, 1}}};
  const QString file = Path("colorprofiles.xml");
  EXPECT_EQ(SaveColorProfiles(file, saved), "");

  TColorProfiles loaded;
  EXPECT_EQ(LoadColorProfiles(file, loaded), "");
  ASSERT_EQ(loaded.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(loaded[i].name, saved[i].name);
    EXPECT_EQ(loaded[i].colors, saved[i].colors);
  }

  QFile text(file);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QByteArray content = text.readAll();
  // Checks the two-space step at each level: Profile under the root, then color under Profile.
  EXPECT_TRUE(
      content.contains("\n<ColorProfiles>\n  <Profile name=\"Default\">\n    <color name=\"0\">0</color>\n"))
      << content.constData();
  EXPECT_TRUE(content.contains("<color name=\"3\">-16777201</color>"));
  // 0xFF000005 in the third profile is written signed: 4278190085 - 2^32 = -16777211.
  EXPECT_TRUE(content.contains("<color name=\"1\">-16777211</color>"));
}

// The parent folders do not exist and are not created, so opening the file fails and only the
// message comes back.
TEST_F(ColorProfiles, AFileThatCannotBeWrittenGivesTheMessage) {
  EXPECT_EQ(SaveColorProfiles(Path("no/such/folder/colorprofiles.xml"), {{"A", {}}}),
            "Can't Save Color Profiles");
}

}  // namespace
}  // namespace sonvale
