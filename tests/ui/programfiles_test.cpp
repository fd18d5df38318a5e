// Where the editor finds its manual and default colour profiles: from a real install of the data into a
// temporary prefix, and from the build tree the editor is built in.
#include "ui/settings/programfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace sonvale {
namespace {

// Names relative to the data directory, each looked up from an installed bin directory below.
const char* const kDataFiles[] = {"manual/index.html", "manual/cli.html", "colorprofiles.xml"};

TEST(ProgramFiles, AnInstalledEditorFindsItsDataBelowItsPrefix) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  QProcess install;
  // Installs only the "data" component of the build tree into the temporary prefix, so nothing but
  // the data files lands there.
  install.start(SONVALE_CMAKE_COMMAND, {"--install", SONVALE_BUILD_DIR, "--prefix", prefix.path(), "--component",
                                        "data"});
  // Waits at most 120000 ms, two minutes; a timeout fails the test before the exit code is read.
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  // The bin directory is only named, not made: the lookup goes from it to its sibling share
  // directory, e.g. "colorprofiles.xml" gives <prefix>/share/sonvale/colorprofiles.xml.
  const QString bin = prefix.filePath("bin");
  for (const char* file : kDataFiles) {
    SCOPED_TRACE(file);
    const QString found = ProgramDataFile(bin, file);
    EXPECT_EQ(found, prefix.filePath(QString("share/sonvale/") + file));
    EXPECT_TRUE(QFileInfo(found).isFile());
  }
}

TEST(ProgramFiles, AnEditorRunFromTheBuildTreeFindsTheSourcesFiles) {
  // Each case pairs a name relative to the data directory with where that file lies in the source
  // tree: the manual under doc, the profiles under data.
  const struct {
    const char* relative;
    const char* source;
  } cases[] = {
      {"manual/index.html", "doc/manual/index.html"},
      {"manual/images/main-window.png", "doc/manual/images/main-window.png"},
      {"colorprofiles.xml", "data/colorprofiles.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const QString found = ProgramDataFile(SONVALE_EDITOR_DIR, c.relative);
    // Canonical paths resolve links and "..", so a found path that reaches the source file by
    // another route still matches.
    EXPECT_EQ(QFileInfo(found).canonicalFilePath(),
              QFileInfo(QString(SONVALE_SOURCE_DIR "/") + c.source).canonicalFilePath());
  }
}

TEST(ProgramFiles, WithoutEitherTheInstalledPathIsNamed) {
  QTemporaryDir elsewhere;
  // An empty temporary tree with no installed data and no build tree near this bin.
  const QString bin = elsewhere.filePath("a/b/c/bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString named = ProgramDataFile(bin, "manual/index.html");
  // With nothing found, the installed path one level above bin is still returned: a/b/c/bin gives
  // a/b/c/share/sonvale/manual/index.html.
  EXPECT_EQ(named, elsewhere.filePath("a/b/c/share/sonvale/manual/index.html"));
  EXPECT_FALSE(QFileInfo::exists(named));
}

}  // namespace
}  // namespace sonvale
