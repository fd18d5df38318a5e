// The editor's document host: the progress dialog's read-out, a real load behind the modal progress dialog
// (progress, a responsive user-interface thread, Cancel), and the order of work queued onto the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <sndfile.h>
#include <QListWidget>

#include "audiofiles.h"
#include "engine/cthread.h"
#include "engine/wavfile.h"
#include "storefixture.h"
#include "ui/common/dialogcache.h"
#include "ui/common/dialogplacement.h"
#include "ui/common/documentsignals.h"
#include "ui/common/progressform.h"
#include "ui/dialogs/edit/formatdialog.h"
#include "ui/dialogs/edit/insertsilencedialog.h"
#include "ui/dialogs/edit/splitdialog.h"
#include "ui/dialogs/edit/trimsilencedialog.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/host/qthost.h"

namespace sonvale {
namespace {

TEST(ProgressForm, ShowsElapsedAndRemainingTimeBetweenTheEnds) {
  struct Case {
    int perMille;
    int64_t elapsedMs;
    int bar;
    const char* elapsed;  // what the labels show afterwards
    const char* remaining;
  };
  // The cases run in order on one dialog: the ends move the bar and leave the labels as they were.
  const Case cases[] = {
      {1, 1000, 1, "Elapsed time: 00:00:01", "Remaining time: 00:08:19"},  // 998 * 1000 / 2 ms = 499 s
      {500, 120000, 500, "Elapsed time: 00:02:00", "Remaining time: 00:01:59"},
      {1000, 300000, 1000, "Elapsed time: 00:02:00", "Remaining time: 00:01:59"},
      {0, 400000, 0, "Elapsed time: 00:02:00", "Remaining time: 00:01:59"},
      {998, 3600000, 998, "Elapsed time: 01:00:00", "Remaining time: 00:00:03"},  // 3,600,000 / 999 ms
      {999, 60000, 999, "Elapsed time: 00:01:00", "Remaining time: 00:00:00"},
  };
  TProgressForm form;
  EXPECT_EQ(form.ElapsedLabel()->text(), "Elapsed time: 00:00:00");
  EXPECT_EQ(form.RemainingLabel()->text(), "Remaining time: 00:00:00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perMille);
    form.ShowProgress(c.perMille, c.elapsedMs);
    EXPECT_EQ(form.Bar()->value(), c.bar);
    EXPECT_EQ(form.ElapsedLabel()->text(), c.elapsed);
    EXPECT_EQ(form.RemainingLabel()->text(), c.remaining);
  }
}

class QtHostLoadTest : public testing::TempFolderTest {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-ui-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    files_ = pattern + "/";
    // Ten minutes: long enough that the load is still running when its first progress reaches the dialog.
    ASSERT_TRUE(testing::Ffmpeg(files_ + "long.wav", "sine=f=440:d=600:sample_rate=44100", "-c:a pcm_s16le"));
    ASSERT_TRUE(testing::Ffmpeg(files_ + "short.wav", "sine=f=440:d=1:sample_rate=48000", "-c:a pcm_s16le"));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(files_); }

  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
    host_.showMessageBox = [this](TMessageKind, const std::string&, const std::string& text) {
      messages_.push_back(text);
    };
    QObject::connect(&signals_, &TDocumentSignals::loaded, [this](bool ok) { loaded_.push_back(ok); });
    // What the user-interface thread does while the dialog is up, seen from a timer.
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      TProgressForm& form = host_.ProgressForm();
      if (QApplication::activeModalWidget() != &form) return;
      ++ticksWhileModal_;
      caption_ = form.windowTitle();
      if (form.Bar()->value() > 0 && form.Bar()->value() < 1000) ++ticksWithProgress_;
      if (onTick_) onTick_(form);
    });
    timer_.start();
  }

  static std::string files_;
  TQtHost host_;
  TEncManager encoders_;
  Twavefile document_{host_, encoders_};
  TDocumentSignals signals_{document_};
  std::vector<std::string> messages_;
  std::vector<bool> loaded_;
  QTimer timer_;
  int ticksWhileModal_ = 0;
  int ticksWithProgress_ = 0;
  QString caption_;
  std::function<void(TProgressForm&)> onTick_;
};
std::string QtHostLoadTest::files_;

TEST_F(QtHostLoadTest, LoadRunsBehindTheModalProgressDialogWhileTheUserInterfaceKeepsRunning) {
  document_.LoadFile(files_ + "long.wav");
  EXPECT_EQ(loaded_, std::vector<bool>{true});
  EXPECT_TRUE(document_.Ready);
  EXPECT_EQ(document_.Length, 600 * 44100);
  EXPECT_TRUE(messages_.empty());
  EXPECT_GT(ticksWhileModal_, 0);
  EXPECT_GT(ticksWithProgress_, 0);
  EXPECT_EQ(caption_, "Loading Audio File...");
  EXPECT_FALSE(host_.ProgressForm().isVisible());
  EXPECT_FALSE(host_.ProgressForm().Running());
}

TEST_F(QtHostLoadTest, CancelStopsTheLoadAndLeavesNoTemporaryFile) {
  bool clicked = false;
  onTick_ = [&](TProgressForm& form) {
    if (!clicked && form.Bar()->value() > 0) {
      clicked = true;
      form.CancelButton()->click();
    }
  };
  document_.LoadFile(files_ + "long.wav");
  EXPECT_TRUE(clicked);
  EXPECT_EQ(loaded_, std::vector<bool>{false});
  EXPECT_FALSE(document_.Ready);
  EXPECT_TRUE(document_.Canceled);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(host_.ProgressForm().isVisible());
  EXPECT_TRUE(TempFiles().empty());

  // The dialog serves the next operation afresh.
  onTick_ = nullptr;
  document_.LoadFile(files_ + "long.wav");
  EXPECT_EQ(loaded_, (std::vector<bool>{false, true}));
}

TEST_F(QtHostLoadTest, WavSettingsOfferTheWritersCodecsAndTheChoiceIsWritten) {
  document_.LoadFile(files_ + "short.wav");
  ASSERT_TRUE(document_.Ready);
  TPcmSettingsDialog& dialog = host_.PcmSettingsDialog();
  QStringList offered;
  QString preselected;
  QTimer::singleShot(0, [&] {
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    for (int i = 0; i < dialog.CodecList()->count(); ++i) offered << dialog.CodecList()->item(i)->text();
    preselected = dialog.CodecList()->currentItem()->text();
    dialog.CodecList()->setCurrentItem(
        dialog.CodecList()->findItems("PCM signed 24 bit", Qt::MatchExactly)[0]);
    dialog.OkButton()->click();
  });
  ASSERT_TRUE(document_.SaveAs(files_ + "out.wav"));
  EXPECT_EQ(dialog.windowTitle(), "WAV Settings");
  EXPECT_EQ(preselected, "PCM signed 16 bit");
  EXPECT_TRUE(offered.contains("IEEE float signed 32 bit"));
  EXPECT_TRUE(offered.contains(QString::fromUtf8("\xCE\xBC-law"))) << offered.join(", ").toStdString();
  SF_INFO info{};
  SNDFILE* file = sf_open((files_ + "out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
  EXPECT_EQ(info.frames, 48000);

  QTimer::singleShot(0, [&] { dialog.CancelButton()->click(); });
  EXPECT_FALSE(document_.SaveAs(files_ + "cancelled.aiff"));
  EXPECT_EQ(dialog.windowTitle(), "AIFF Settings");
  EXPECT_FALSE(std::filesystem::exists(files_ + "cancelled.aiff"));
  EXPECT_TRUE(messages_.empty());
}

TEST(QtHost, PostToUiRunsOnTheUserInterfaceThreadInTheOrderOfPosting) {
  TQtHost host;
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::pair<int, int>> ran;  // (poster, index), only touched on the user-interface thread
  bool allOnUiThread = true;
  auto post = [&](int poster, int index) {
    host.PostToUi([&, poster, index] {
      allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
      ran.emplace_back(poster, index);
    });
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) post(t, i);
    });
  }
  for (int i = 0; i < kEach; ++i) post(kThreads, i);  // the user-interface thread posts as well
  EXPECT_TRUE(ran.empty());                           // queued, not run in place
  for (std::thread& thread : threads) thread.join();
  QEventLoop loop;
  host.PostToUi([&] { loop.quit(); });  // posted after everything else, so it runs last
  loop.exec();

  ASSERT_EQ(ran.size(), static_cast<size_t>((kThreads + 1) * kEach));
  EXPECT_TRUE(allOnUiThread);
  std::vector<int> next(kThreads + 1, 0);
  for (const auto& [poster, index] : ran) {
    EXPECT_EQ(index, next[static_cast<size_t>(poster)]) << "poster " << poster;
    next[static_cast<size_t>(poster)] = index + 1;
  }
}

// A worker fills plain memory and posts a call that reads it, as the editor's workers do with their results.
// Under ThreadSanitizer this also checks that the hand-over is one it can see.
TEST(QtHost, APostedCallSeesWhatItsPosterWroteBeforePosting) {
  TQtHost host;
  std::vector<int> results;  // written by the worker only, read by the call only
  std::vector<int> seen;
  QEventLoop loop;
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) results.push_back(i * 3);
    host.PostToUi([&] {
      seen = results;
      loop.quit();
    });
  });
  loop.exec();
  worker.join();
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.back(), 2997);
}

TEST(QtHost, CallsStillQueuedWhenTheHostGoesAreDroppedAndFreed) {
  auto token = std::make_shared<int>(0);
  bool ran = false;
  {
    TQtHost host;
    std::thread worker([&, token] { host.PostToUi([&ran, token] { ran = true; }); });
    worker.join();
    EXPECT_EQ(token.use_count(), 2);  // held by the queued call
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
  EXPECT_EQ(token.use_count(), 1);
}

// The cache makes its dialog on first use only, with the parent it is given, and is the dialog's one owner:
// the dialog goes with the cache and leaves nothing behind in the parent that outlives it.
TEST(DialogCache, MakesTheDialogOnceAndTakesItAwayWhenItGoes) {
  QWidget window;
  QPointer<QDialog> made;
  int makes = 0;
  {
    TDialogCache<QDialog> cache;
    EXPECT_EQ(cache.Made(), nullptr);
    auto make = [&] {
      ++makes;
      return std::make_unique<QDialog>(&window);
    };
    QDialog& first = cache.Get(make);
    QDialog& again = cache.Get(make);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(cache.Made(), &first);
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(first.parent(), &window);
    made = &first;
  }
  EXPECT_TRUE(made.isNull());
  EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
}

// The progress dialog opens centred over the main window wherever that has moved since the last operation,
// and as wide as its title, so that a long file name in "Saving Audio File: ..." is not cut.
TEST(QtHost, TheProgressDialogOpensCentredOverTheWindowAndAsWideAsItsTitle) {
  QWidget window;
  window.resize(500, 400);
  window.move(0, 0);
  window.show();
  TQtHost host(&window);
  TProgressForm& form = host.ProgressForm();
  struct Case {
    QPoint windowAt;
    QString caption;
  };
  const QString longCaption = "Saving Audio File: a recording with a long name.flac";
  const Case cases[] = {
      {{0, 0}, "Loading Audio File..."},
      {{150, 100}, longCaption},
      {{100, 50}, "Loading Audio File..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    window.move(c.windowAt);
    QRect shown;
    int width = 0;
    CThread thread([](CThread&) {}, host);
    thread.OnTerminate = [&](CThread&) {
      shown = form.frameGeometry();
      width = form.width();
      host.CloseProgress();
    };
    host.RunModal(thread, c.caption.toStdString());
    ASSERT_TRUE(shown.isValid());
    EXPECT_GT(TitleBarWidth(form, longCaption), 324);
    EXPECT_LE((shown.center() - window.frameGeometry().center()).manhattanLength(), 2)
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " over " << window.x() << "," << window.y();
    EXPECT_EQ(width, std::max(324, TitleBarWidth(form, c.caption)));
  }
}

// The title bar shows the application's display name after the title: the width a dialog gets counts it.
TEST(QtHost, TheTitleWidthCountsTheApplicationNameTheTitleBarAdds) {
  const QString before = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("Sonvale Audio Editor");
  QWidget window;
  TQtHost host(&window);  // fits every dialog to its title as it is shown
  QDialog dialog(&window);
  const QString title = "Loading Audio File...";
  EXPECT_EQ(ShownTitle(title), QString::fromUtf8("Loading Audio File... \u2014 Sonvale Audio Editor"));
  EXPECT_EQ(ShownTitle("Sonvale Audio Editor"), "Sonvale Audio Editor");
  QFont bold = dialog.font();
  bold.setBold(true);
  EXPECT_GT(TitleBarWidth(dialog, title), QFontMetrics(bold).horizontalAdvance(ShownTitle(title)));
  dialog.setWindowTitle(title);
  dialog.setFixedSize(120, 60);
  dialog.show();
  EXPECT_GT(dialog.width(), QFontMetrics(bold).horizontalAdvance(ShownTitle(title)));
  QGuiApplication::setApplicationDisplayName(before);
}

// A dialog narrower than its title is widened when it is shown; one wide enough keeps its size.
TEST(QtHost, DialogsAreShownAtLeastAsWideAsTheirTitles) {
  QWidget window;
  TQtHost host(&window);
  const std::pair<QString, int> cases[] = {
      {"Small", 400},
      {"A dialog whose title is much longer than the one button it holds", 120},
  };
  for (const auto& [title, width] : cases) {
    SCOPED_TRACE(title.toStdString());
    QDialog dialog(&window);
    dialog.setWindowTitle(title);
    dialog.setFixedSize(width, 60);
    dialog.show();
    EXPECT_EQ(dialog.width(), std::max(width, TitleBarWidth(dialog, title)));
    EXPECT_EQ(dialog.height(), 60);
  }
  // A dialog whose layout fixes its size to its content (as the writers' and effects' dialogs do) widens too,
  // its content centred, and stays so when shown again.
  const QString title = "MPEG Layer3 Settings and a good many words more";
  QDialog fixed(&window);
  fixed.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&fixed);
  auto* label = new QLabel("Bitrate", &fixed);
  layout->addWidget(label);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  fixed.show();
  label->setText("Bitrate:");     // content that changes once shown (a row shown for a mode, say)
  QApplication::processEvents();  // makes the layout take the window's size again
  const int need = TitleBarWidth(fixed, title);
  EXPECT_GE(fixed.width(), need);
  EXPECT_LE(fixed.width(), need + 10);  // what the longer text added, no more
  EXPECT_NEAR(label->geometry().center().x(), fixed.width() / 2, 2);
  fixed.hide();
  fixed.show();
  QApplication::processEvents();
  EXPECT_GE(fixed.width(), need);
  EXPECT_LE(fixed.width(), need + 10);
}

// The host's dialogs sit over the host's window, are made once, and go with the host while the window lives
// on.
TEST(QtHost, TheDialogsBelongToTheHostAndSitOverItsWindow) {
  QWidget window;
  std::vector<QPointer<QWidget>> dialogs;
  {
    TQtHost host(&window);
    const std::vector<QWidget*> made = {&host.SplitDialog(),       &host.InsertSilenceDialog(),
                                        &host.TrimSilenceDialog(), &host.FormatDialog(),
                                        &host.PcmSettingsDialog(), &host.ProgressForm()};
    const std::vector<QWidget*> again = {&host.SplitDialog(),       &host.InsertSilenceDialog(),
                                         &host.TrimSilenceDialog(), &host.FormatDialog(),
                                         &host.PcmSettingsDialog(), &host.ProgressForm()};
    EXPECT_EQ(made, again);
    for (QWidget* dialog : made) {
      EXPECT_EQ(dialog->parentWidget(), &window) << dialog->metaObject()->className();
      dialogs.emplace_back(dialog);
    }
  }
  for (const QPointer<QWidget>& dialog : dialogs) EXPECT_TRUE(dialog.isNull());
  EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
}

}  // namespace
}  // namespace sonvale
