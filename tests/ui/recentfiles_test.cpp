// The recent-files list: pushing, the limit of five, a file pushed again, a stale entry, and the menus that
// show the list.
#include "ui/settings/recentfiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace sonvale {
namespace {

TEST(RecentFiles, PushAddsAtTheTopKeepsFiveAndMovesAReopenedFileToTheTop) {
  TRecentFiles list;
  EXPECT_TRUE(list.Push("/a.wav"));
  EXPECT_TRUE(list.Push("/b.wav"));
  EXPECT_TRUE(list.Push("/c.wav"));
  EXPECT_EQ(list.Items(), QStringList({"/c.wav", "/b.wav", "/a.wav"}));

  EXPECT_FALSE(list.Push("/c.wav")) << "the top file stays where it is";
  EXPECT_TRUE(list.Push("/A.WAV")) << "letter case does not make a new file";
  EXPECT_EQ(list.Items(), QStringList({"/A.WAV", "/c.wav", "/b.wav"}));
  EXPECT_TRUE(list.Push("/b.wav"));
  EXPECT_EQ(list.Items(), QStringList({"/b.wav", "/A.WAV", "/c.wav"}));

  for (const char* file : {"/d.wav", "/e.wav", "/f.wav"}) list.Push(file);
  EXPECT_EQ(list.Items(), QStringList({"/f.wav", "/e.wav", "/d.wav", "/b.wav", "/A.WAV"}));

  // A hand-edited longer list is cut back to five by the next push.
  list.SetItems({"/1", "/2", "/3", "/4", "/5", "/6", "/7"});
  list.Push("/new");
  EXPECT_EQ(list.Items(), QStringList({"/new", "/1", "/2", "/3", "/4"}));
}

TEST(RecentFiles, AChosenFileThatIsGoneIsRemovedAndOneThatExistsIsOpened) {
  QTemporaryDir dir;
  const QString present = dir.filePath("present.wav");
  QFile(present).open(QIODevice::WriteOnly);
  const QString gone = dir.filePath("gone.wav");
  TRecentFiles list;
  list.Push(present);
  list.Push(gone);

  QStringList opened;
  const auto open = [&opened](const QString& file) { opened.append(file); };
  EXPECT_TRUE(OpenRecentFile(list, present, open));
  EXPECT_EQ(opened, QStringList({present}));
  EXPECT_EQ(list.Count(), 2);

  // The entry may differ in letter case from the name asked for.
  EXPECT_FALSE(OpenRecentFile(list, gone.toUpper(), open));
  EXPECT_FALSE(OpenRecentFile(list, gone, open));
  EXPECT_EQ(opened, QStringList({present}));
  EXPECT_EQ(list.Items(), QStringList({present}));
}

// The menu's items as text: entries by their text, separators as "--".
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts.append(action->isSeparator() ? "--" : action->text());
  return texts;
}

TEST(RecentFiles, TheFileMenuShowsTheEntriesBetweenTwoSeparatorsBeforeExit) {
  QMenu fileMenu;
  fileMenu.addAction("&Keyboard Shortcuts...");
  QAction* exitSeparator = fileMenu.addSeparator();
  fileMenu.addAction("E&xit");
  QMenu dropDown;

  QStringList chosen;
  const auto choose = [&chosen](const QString& file) { chosen.append(file); };
  TRecentFiles list;
  const auto refresh = [&] {
    FillRecentMenu(fileMenu, list, exitSeparator, true, choose);
    FillRecentMenu(dropDown, list, nullptr, false, choose);
  };
  refresh();
  EXPECT_EQ(Texts(fileMenu), QStringList({"&Keyboard Shortcuts...", "--", "E&xit"}));
  EXPECT_TRUE(dropDown.actions().isEmpty());

  for (const char* file : {"/a.wav", "/b & c.wav", "/d.wav"}) list.Push(file);
  refresh();
  refresh();  // a second fill replaces the entries, it does not add to them
  EXPECT_EQ(Texts(fileMenu),
            QStringList({"&Keyboard Shortcuts...", "--", "/d.wav", "/b && c.wav", "/a.wav", "--", "E&xit"}));
  EXPECT_EQ(Texts(dropDown), QStringList({"/d.wav", "/b && c.wav", "/a.wav"}));
  EXPECT_EQ(fileMenu.actions()[3]->objectName(), "Action2");

  fileMenu.actions()[3]->trigger();
  dropDown.actions()[2]->trigger();
  EXPECT_EQ(chosen, QStringList({"/b & c.wav", "/a.wav"}));

  // Seven entries from a hand-edited list: five are shown.
  list.SetItems({"/1", "/2", "/3", "/4", "/5", "/6", "/7"});
  refresh();
  EXPECT_EQ(Texts(dropDown), QStringList({"/1", "/2", "/3", "/4", "/5"}));

  // The last entry going takes its separator with it.
  list.SetItems({"/only.wav"});
  refresh();
  EXPECT_EQ(Texts(fileMenu), QStringList({"&Keyboard Shortcuts...", "--", "/only.wav", "--", "E&xit"}));
  list.Remove("/ONLY.wav");
  refresh();
  EXPECT_EQ(Texts(fileMenu), QStringList({"&Keyboard Shortcuts...", "--", "E&xit"}));
  EXPECT_TRUE(dropDown.actions().isEmpty());
}

}  // namespace
}  // namespace sonvale
