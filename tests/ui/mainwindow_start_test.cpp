// The main window a person meets first: its size and place on the screen at the first start and afterwards,
// the empty document area that says how to begin and lists the recent files as links, and Save As that
// starts where the document is.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "mainwindowfixture.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/startpanel.h"
#include "ui/settings/settings.h"

namespace sonvale {
namespace {

QRect Screen() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

QPoint Centred(const QSize& size) {
  return Screen().center() - QPoint(size.width() / 2, size.height() / 2);
}

TEST_F(MainWindowTest, TheWindowOpensAtTwoThirdsOfTheScreenCentredUntilItHasAStoredPlace) {
  window_.reset();  // made before the stored values below
  const QSize twoThirds = (Screen().size() * 2 / 3).expandedTo(QSize(750, 350));
  const struct {
    const char* name;
    QVariant left, top, width, height;
    QSize size;
    QPoint place;
  } cases[] = {
      {"first start", {}, {}, {}, {}, twoThirds, Centred(twoThirds)},
      {"stored size and place", 30, 25, 760, 420, QSize(760, 420), QPoint(30, 25)},
      {"a place on no screen", -5000, -4000, 760, 420, QSize(760, 420), Centred(QSize(760, 420))},
      {"a place without its size", 30, 25, {}, {}, twoThirds, QPoint(30, 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* key : {"left", "top", "width", "height"}) Forget(key);
    if (c.left.isValid()) Store("left", c.left);
    if (c.top.isValid()) Store("top", c.top);
    if (c.width.isValid()) Store("width", c.width);
    if (c.height.isValid()) Store("height", c.height);
    TMainWindow window;
    EXPECT_EQ(window.size(), c.size);
    EXPECT_EQ(window.pos(), c.place);
  }
}

TEST_F(MainWindowTest, TheWindowComesBackWhereItWasClosed) {
  window_->resize(790, 430);
  window_->move(40, 35);
  Settle();
  ASSERT_TRUE(window_->close());
  MakeWindow();
  // MakeWindow sizes its window for the tests; the stored values are what the next start reads.
  EXPECT_EQ(config.width, 790);
  EXPECT_EQ(config.height, 430);
  EXPECT_EQ(config.left, 40);
  EXPECT_EQ(config.top, 35);
  window_.reset();
  TMainWindow next;
  EXPECT_EQ(next.size(), QSize(790, 430));
  EXPECT_EQ(next.pos(), QPoint(40, 35));
}

TEST_F(MainWindowTest, TheEmptyAreaSaysHowToBeginWithTheOpenCommandsOwnKey) {
  TStartPanel& start = window_->StartPanel();
  EXPECT_TRUE(start.isVisible());
  EXPECT_EQ(start.Hint().text(), "Open a file (Ctrl+O) or drop audio here");
  EXPECT_TRUE(start.RecentLinks().isEmpty());
  // The hint follows the key the Keyboard Shortcuts dialog gives Open.
  Act("OpenAction").setShortcut(QKeySequence("Ctrl+Shift+K"));
  EXPECT_EQ(start.Hint().text(), "Open a file (Ctrl+Shift+K) or drop audio here");
  Act("OpenAction").setShortcut(QKeySequence());
  EXPECT_EQ(start.Hint().text(), "Open a file or drop audio here");

  // A document covers the area; when the last one closes, the hint is back with the file just opened.
  ASSERT_NE(window_->OpenDocument(tone_), nullptr);
  Settle();
  EXPECT_FALSE(start.isVisible());
  window_->ActiveChild()->close();
  Settle();
  EXPECT_TRUE(start.isVisible());
  EXPECT_EQ(start.geometry().size(), window_->findChild<QWidget*>("ClientArea")->size());
  ASSERT_EQ(start.RecentLinks().size(), 1);
  EXPECT_TRUE(start.RecentLinks()[0]->text().contains("tone.wav"));
}

TEST_F(MainWindowTest, ARecentLinkOpensItsFileAtTheTopOfTheListAndAVanishedOneIsSaidAndDropped) {
  const QString other = Root() + "/audio/other.wav";
  WriteTone(other);
  const QString gone = Root() + "/audio/gone & lost.wav";
  Store("mrucount", 3);
  Store("mruitem0", other);
  Store("mruitem1", gone);
  Store("mruitem2", tone_);
  MakeWindow();
  TStartPanel& start = window_->StartPanel();
  ASSERT_EQ(start.RecentLinks().size(), 3);
  QLabel* lost = start.RecentLinks()[1];
  // The name is shown as text, not taken for markup.
  EXPECT_TRUE(lost->text().contains("gone &amp; lost.wav")) << lost->text().toStdString();
  EXPECT_EQ(lost->toolTip(), gone);

  const auto click = [](QLabel* link) {
    // The link is the label's first word, at its left edge.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    Settle();
  };
  click(lost);
  EXPECT_EQ(messages_, QStringList{"File not found!"});
  EXPECT_TRUE(window_->Children().isEmpty());
  EXPECT_EQ(window_->RecentFiles().Items(), QStringList({other, tone_}));
  ASSERT_EQ(start.RecentLinks().size(), 2);

  // The file opened last comes first, in the list, the links and the File menu.
  click(start.RecentLinks()[1]);
  ASSERT_EQ(window_->Children().size(), 1);
  EXPECT_EQ(QString::fromStdString(window_->Children()[0]->Document().FileName), tone_);
  EXPECT_EQ(window_->RecentFiles().Items(), QStringList({tone_, other}));
  EXPECT_EQ(start.RecentLinks()[0]->toolTip(), tone_);
  QAction* first = window_->findChild<QMenu*>("FileMenu")->findChild<QAction*>("Action1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->data().toString(), tone_);
}

TEST_F(MainWindowTest, SaveAsStartsInTheDocumentsFolderWithItsNameAndType) {
  // Another producer's file of a type no writer writes: its name is kept, with the remembered type's
  // extension.
  const QString au = Root() + "/audio/tone.au";
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "quiet", "-y", "-i", tone_, au}), 0);
  QStringList shown;
  int typeShown = 0;
  prompts_->saveName = [&](const QStringList& filters, int& filterIndex) {
    shown = filters;
    typeShown = filterIndex;
    return QString();  // cancelled
  };
  const auto saveAs = [this](const QString& file) -> QString {
    if (!file.isEmpty()) {
      EXPECT_NE(window_->OpenDocument(file), nullptr);
    }
    Settle();
    Act("SaveAsAction").trigger();
    return prompts_->suggestedName;
  };
  EXPECT_EQ(saveAs(tone_), tone_);
  ASSERT_GE(typeShown, 1);
  EXPECT_TRUE(shown[typeShown - 1].startsWith("WAV")) << shown[typeShown - 1].toStdString();
  EXPECT_EQ(saveAs(au), Root() + "/audio/tone.wav") << "the first type, while none was chosen";
  // A new document has a name and no folder yet.
  prompts_->newFormat = [](int& rate, int& channels) {
    rate = 44100;
    channels = 1;
    return true;
  };
  Act("NewAction").trigger();
  EXPECT_EQ(saveAs(QString()), "Untitled-0");
}

// The real save dialog opens in the suggested file's folder with its name typed in.
TEST_F(MainWindowTest, TheSaveDialogOpensInTheSuggestedFolderWithTheNameFilledIn) {
  struct TDialogLook : QObject {
    QString folder;
    QString name;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* dialog = qobject_cast<QFileDialog*>(watched);
      if (dialog != nullptr && event->type() == QEvent::Show) {
        folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) name = edit->text();
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      }
      return false;
    }
  } look;
  qApp->installEventFilter(&look);
  int type = 1;
  const QString chosen = window_->DialogPrompts().AskSaveName(window_->SaveFilters(), type, tone_);
  qApp->removeEventFilter(&look);
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_EQ(look.folder, Root() + "/audio");
  EXPECT_EQ(look.name, "tone.wav");
}

}  // namespace
}  // namespace sonvale
