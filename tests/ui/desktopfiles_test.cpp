// The files that make the editor at home on a desktop, checked against the editor itself: the desktop entry
// claims the MIME type of every file the open dialog offers, and the default colour profiles load, start
// with the editor's own colours and keep text and waveform readable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <cmath>

#include "ui/settings/colorprofiles.h"
#include "ui/mainwindow/mainwindow.h"

namespace sonvale {
namespace {

QStringList DesktopMimeTypes() {
  QFile file(SONVALE_SOURCE_DIR "/data/" SONVALE_APP_ID ".desktop");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
    if (line.startsWith("MimeType=")) return line.mid(9).split(';', Qt::SkipEmptyParts);
  return {};
}

TEST(DesktopEntry, ClaimsTheMimeTypeOfEveryExtensionTheOpenDialogOffers) {
  const QStringList claimed = DesktopMimeTypes();
  ASSERT_FALSE(claimed.isEmpty());
  const QMimeDatabase mime;
  for (const QString& type : claimed) EXPECT_TRUE(mime.mimeTypeForName(type).isValid()) << type.toStdString();

  // The first filter holds every extension the editor opens.
  const QRegularExpression pattern(R"(\*\.([A-Za-z0-9+]+))");
  int extensions = 0;
  for (auto it = pattern.globalMatch(TMainWindow::OpenFilters().first()); it.hasNext(); ++extensions) {
    const QString extension = it.next().captured(1);
    const QMimeType type = mime.mimeTypeForFile("file." + extension, QMimeDatabase::MatchExtension);
    QStringList names = type.aliases();
    names << type.name();
    bool covered = false;
    for (const QString& name : names) covered = covered || claimed.contains(name);
    EXPECT_TRUE(covered) << extension.toStdString() << " is " << type.name().toStdString();
  }
  EXPECT_GE(extensions, 20);
}

// Relative luminance and contrast ratio as web accessibility measures them.
double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(ResolveColor(a, QApplication::palette()));
  const double lb = Luminance(ResolveColor(b, QApplication::palette()));
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DefaultColorProfiles, LoadStartWithTheEditorsColoursAndStayReadable) {
  TColorProfiles profiles;
  ASSERT_EQ(LoadColorProfiles(SONVALE_SOURCE_DIR "/data/colorprofiles.xml", profiles), "");
  ASSERT_GE(profiles.size(), 4u);
  EXPECT_EQ(profiles[0].colors, ProfileColors(TViewColors{})) << "the first profile brings the defaults back";

  QSet<QString> names;
  int light = 0, dark = 0;
  for (const TColorProfile& p : profiles) {
    SCOPED_TRACE(p.name.toStdString());
    EXPECT_FALSE(p.name.isEmpty());
    EXPECT_FALSE(names.contains(p.name));
    names.insert(p.name);
    const TViewColors c = ViewColors(p.colors);
    // Ruler labels on the ruler, the waveform on both ends of the background gradient.
    EXPECT_GE(Contrast(c.textcolor, c.scalecolor), 4.5);
    EXPECT_GE(Contrast(c.wavecolor, c.backcolor1), 3.0);
    EXPECT_GE(Contrast(c.wavecolor, c.backcolor2), 3.0);
    const double background = (Luminance(ResolveColor(c.backcolor1, QApplication::palette())) +
                               Luminance(ResolveColor(c.backcolor2, QApplication::palette()))) / 2;
    light += background > 0.5;
    dark += background < 0.1;
  }
  EXPECT_GE(light, 2);
  EXPECT_GE(dark, 2);
}

}  // namespace
}  // namespace sonvale
