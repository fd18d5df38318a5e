// The command icons: every toolbar command's drawing loads and paints real pixels at the toolbar sizes, no
// two commands share a drawing, unknown names get no icon, the theme switch picks the theme's icon only when
// on, and a contact sheet of the whole set (light and dark background) is written for a person to look at.
#include "ui/commands/commandlist.h"
#include "ui/icons/commandicons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace sonvale {
namespace {

// The toolbar's commands first, then the ones only the menus show.
const char* const kToolbarCommands[] = {"NewAction",           "OpenAction",
                                        "SaveAction",          "CutAction",
                                        "CopyAction",          "PasteAction",
                                        "DeleteAction",        "TrimAction",
                                        "UndoAction",          "RedoAction",
                                        "ZoomInAction",        "ZoomOutAction",
                                        "ZoomFullAction",      "ZoomToSelectionAction",
                                        "GoStartAction",       "PlayAction",
                                        "PlayLoopAction",      "PauseAction",
                                        "StopAction",          "GoEndAction",
                                        "FadeInAction",        "FadeOutAction",
                                        "InsertSilenceAction", "NormalizeAction",
                                        "ReverseAction",       "InvertAction",
                                        "AplifyAction",        "ConvertAction",
                                        "LowPassAction",       "EqualizerAction",
                                        "SmoothAction",        "NoiseGateAction",
                                        "CompressorAction",    "HelpContentAction"};
const char* const kMenuCommands[] = {
    "DuplicateAction", "SaveAsAction",    "CloseAction",       "PropertiesAction", "EditTagsAction",
    "SettingsAction",  "ExitAction",      "MuteAction",        "TrimSilenceAction", "SplitAction",
    "LimiterAction",   "LoudnessAction",  "DeclickerAction",   "SelectAllAction",  "PasteMixAction"};

std::vector<QString> AllCommands() {
  std::vector<QString> names;
  for (const char* name : kToolbarCommands) names.emplace_back(name);
  for (const char* name : kMenuCommands) names.emplace_back(name);
  return names;
}

QImage Render(const QIcon& icon, int size) {
  return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels at least half opaque: what a person sees of the drawing.
int VisiblePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) >= 128;
  return count;
}

// Restores the theme settings a test changes, and the theme switch.
class CommandIcon : public ::testing::Test {
 protected:
  void TearDown() override {
    SetUseThemeIcons(false);
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(themeName_);
  }

 private:
  QStringList searchPaths_ = QIcon::themeSearchPaths();
  QString themeName_ = QIcon::themeName();
};

TEST_F(CommandIcon, EveryCommandPaintsAtToolbarSizes) {
  for (const QString& name : AllCommands()) {
    SCOPED_TRACE(name.toStdString());
    const QIcon icon = sonvale::CommandIcon(name);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24}) {
      const QImage image = Render(icon, size);
      ASSERT_EQ(image.size(), QSize(size, size));
      // A drawing that failed to parse or sits outside the view box leaves the pixmap (nearly) empty.
      EXPECT_GE(VisiblePixels(image), size * size / 10) << size << " px";
    }
  }
}

TEST_F(CommandIcon, NoTwoCommandsShareADrawing) {
  const std::vector<QString> names = AllCommands();
  std::vector<QImage> images;
  for (const QString& name : names) images.push_back(Render(sonvale::CommandIcon(name), 24));
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_NE(images[i], images[j]) << names[i].toStdString() << " and " << names[j].toStdString();
}

TEST_F(CommandIcon, UnknownNamesHaveNoIcon) {
  for (const char* name : {"", "NoSuchAction", "playaction", "Play", "AmplifyAction"})
    EXPECT_TRUE(sonvale::CommandIcon(name).isNull()) << name;
}

// A one-icon theme whose "media-playback-start" is a solid magenta square.
class ThemedCommandIcon : public CommandIcon {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("probe/16x16/actions"));
    QFile index(dir_.filePath("probe/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=probe\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage magenta(16, 16, QImage::Format_ARGB32);
    magenta.fill(kMagenta);
    ASSERT_TRUE(magenta.save(dir_.filePath("probe/16x16/actions/media-playback-start.png")));
    QIcon::setThemeSearchPaths({dir_.path()});
    QIcon::setThemeName("probe");
  }

  static bool IsMagenta(const QIcon& icon) { return Render(icon, 16).pixel(8, 8) == kMagenta; }

  static constexpr QRgb kMagenta = 0xffff00ff;

 private:
  QTemporaryDir dir_;
};

TEST_F(ThemedCommandIcon, TheThemeIsUsedOnlyWhenSwitchedOn) {
  EXPECT_FALSE(UseThemeIcons());
  EXPECT_FALSE(IsMagenta(sonvale::CommandIcon("PlayAction")));

  SetUseThemeIcons(true);
  EXPECT_TRUE(IsMagenta(sonvale::CommandIcon("PlayAction")));
  // Not in the theme, and a command without a theme name: both fall back to the bundled drawing.
  for (const char* name : {"PauseAction", "TrimAction"}) {
    const QIcon icon = sonvale::CommandIcon(name);
    EXPECT_FALSE(IsMagenta(icon)) << name;
    EXPECT_EQ(Render(icon, 24), [&] {
      SetUseThemeIcons(false);
      const QImage bundled = Render(sonvale::CommandIcon(name), 24);
      SetUseThemeIcons(true);
      return bundled;
    }()) << name;
  }
}

TEST_F(CommandIcon, ProgramIconPaintsAtEverySize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 128}) {
    const QImage image = Render(icon, size);
    // The mark is a filled tile: most of the square is covered.
    EXPECT_GE(VisiblePixels(image), size * size / 2) << size << " px";
  }
}

// Every icon at 16 and 24 px on a light and a dark toolbar colour, with its name: the picture a person
// checks.
TEST_F(CommandIcon, ContactSheet) {
  const std::vector<QString> names = AllCommands();
  const int rowHeight = 30, columnWidth = 300;
  const int rows = static_cast<int>(names.size() + 2) / 2;
  QImage sheet(2 * columnWidth, rows * rowHeight + 60, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QColor light(0xef, 0xf0, 0xf1), dark(0x2a, 0x2e, 0x32);
  for (size_t i = 0; i < names.size(); ++i) {
    const int x = static_cast<int>(i % 2) * columnWidth, y = static_cast<int>(i / 2) * rowHeight;
    const QIcon icon = sonvale::CommandIcon(names[i]);
    painter.fillRect(x, y, 60, rowHeight, light);
    painter.fillRect(x + 60, y, 60, rowHeight, dark);
    for (int panel : {0, 60}) {
      painter.drawPixmap(x + panel + 4, y + 7, icon.pixmap(QSize(16, 16), 1.0));
      painter.drawPixmap(x + panel + 28, y + 3, icon.pixmap(QSize(24, 24), 1.0));
    }
    painter.setPen(Qt::black);
    painter.drawText(x + 126, y + 19, names[i]);
  }
  int x = 4;
  for (int size : {16, 24, 48}) {
    painter.drawPixmap(x, rows * rowHeight + 4, ProgramIcon().pixmap(QSize(size, size), 1.0));
    x += size + 8;
  }
  painter.end();

  const QByteArray folder = qgetenv("SONVALE_UI_TEST_OUTPUT");
  const QString path =
      (folder.isEmpty() ? QStringLiteral(SONVALE_UI_TEST_OUTPUT) : QString::fromLocal8Bit(folder)) +
      "/command_icons.png";
  EXPECT_TRUE(sheet.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace sonvale
