// Soak of the editor on the offscreen platform: open a file, play it on a private sound server, edit it,
// preview an effect in its dialog and apply it, close it; over and over. Windows, widgets, timers, open
// descriptors, scratch files and resident memory must come back to what they were once the first rounds
// have warmed the caches up.
//
// Environment: EDITOR_ROUNDS (1000).
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <set>
#include <utility>

#include "ui/dialogs/effects/effectform.h"
#include "mainwindowfixture.h"
#include "processusage.h"
#include "soundserver.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

// Sees every timer event of the user-interface thread (an event filter on the application sees the events
// of all its objects, parented or not) and remembers which timers fired.
class TTimerWatch : public QObject {
 public:
  TTimerWatch() { qApp->installEventFilter(this); }
  ~TTimerWatch() override { qApp->removeEventFilter(this); }
  void Clear() {
    fired_.clear();
    names_.clear();
  }
  int64_t Fired() const { return static_cast<int64_t>(fired_.size()); }
  // The class and object names of the objects whose timers fired.
  QStringList Names() const { return names_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt's pixmap cache cleans up on a 30-second timer of its own while it holds pixmaps: housekeeping that
    // does not grow with what the editor does.
    if (event->type() == QEvent::Timer && qstrcmp(watched->metaObject()->className(), "QPMCache") != 0) {
      if (fired_.insert({watched, static_cast<QTimerEvent*>(event)->timerId()}).second) {
        const QObject* parent = watched->parent();
        names_ << QString("%1 \"%2\" of %3")
                      .arg(watched->metaObject()->className(), watched->objectName(),
                           parent != nullptr ? parent->metaObject()->className() : "nothing");
      }
    }
    return false;
  }

 private:
  std::set<std::pair<QObject*, int>> fired_;
  QStringList names_;
};

// What the editor holds between two rounds.
struct TEditorUsage {
  int64_t windows = 0;      // top-level widgets
  int64_t widgets = 0;      // every widget
  int64_t timers = 0;       // QTimer objects reachable from the application and its windows
  int64_t liveTimers = 0;   // timers the event dispatcher has registered for those objects
  int64_t idleTimers = 0;   // timers of any object that fired while the editor sat idle for a moment
  int64_t descriptors = 0;  // open file descriptors
  int64_t scratch = 0;      // files in the scratch folder, its lock aside
  int64_t resident = 0;     // bytes

  void Print(const char* when, int64_t round) const {
    std::cout << "  " << when << " (round " << round << "): windows " << windows << ", widgets " << widgets
              << ", timers " << timers << " (" << liveTimers << " running, " << idleTimers
              << " firing when idle), descriptors " << descriptors << ", scratch files " << scratch
              << ", RSS " << resident / 1024 / 1024 << " MiB" << std::endl;
  }
};

class EditorSoakTest : public testing::TWithSoundServer<MainWindowTest> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    UseRealPlayers();
    prompts_->openFiles = [this] { return QStringList{tone_}; };
  }

  TEditorUsage Usage() {
    TEditorUsage usage;
    watch_.Clear();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
    usage.idleTimers = watch_.Fired();
    const QWidgetList windows = QApplication::topLevelWidgets();
    usage.windows = windows.size();
    usage.widgets = QApplication::allWidgets().size();
    QList<QObject*> objects{qApp};
    objects += qApp->findChildren<QObject*>();
    for (QWidget* window : windows) {
      objects << window;
      objects += window->findChildren<QObject*>();
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (QObject* object : objects) {
      if (qobject_cast<QTimer*>(object) != nullptr) ++usage.timers;
      usage.liveTimers += dispatcher->registeredTimers(object).size();
    }
    usage.descriptors = testing::OpenDescriptors();
    QDirIterator files(Root() + "/tmp", QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      if (files.next().section('/', -1) != "lock") ++usage.scratch;
    }
    usage.resident = testing::ResidentBytes();
    return usage;
  }

  // One round: open, play and stop, copy / delete / paste / undo, preview the filter in its dialog and apply
  // it, close without saving.
  void Round() {
    Act("OpenAction").trigger();  // the open dialog answers with the tone file
    Settle();
    ASSERT_EQ(window_->Children().size(), 1);
    TMDIChild* child = window_->Children().front();
    ASSERT_TRUE(child->Document().Ready);

    watch_.Clear();
    Act("PlayAction").trigger();
    ASSERT_TRUE(RunUntil([&] { return child->Playing(); }, 10)) << "playback never started";
    // the watch sees the meter's timer: what it counts when idle is not blind
    ASSERT_TRUE(RunUntil([&] { return watch_.Fired() > 0; }, 10)) << "no timer seen while playing";
    Act("StopAction").trigger();
    ASSERT_TRUE(RunUntil([&] { return !child->Playing(); }, 10)) << "playback never stopped";

    child->View().SetSelectionNotify(true, 4800, 14399);
    Act("CopyAction").trigger();
    Act("DeleteAction").trigger();
    Settle();
    ASSERT_EQ(child->Document().Length, kFrames - 9600);
    Act("PasteMixAction").trigger();
    Settle();
    Act("UndoAction").trigger();
    Settle();
    ASSERT_EQ(child->Document().Length, kFrames - 9600);

    // The filter dialog: preview until it plays, then apply.
    child->View().SetSelectionNotify(true, 0, 23999);
    bool previewed = false;
    QTimer poll;
    poll.setInterval(5);
    QElapsedTimer waiting;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TEffectForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      if (!waiting.isValid()) {
        form->PreviewButton()->click();
        waiting.start();
      } else if (child->Playing() || waiting.elapsed() > 10000) {
        previewed = child->Playing();
        poll.stop();
        form->OkButton()->click();
      }
    });
    poll.start();
    const int64_t versionsBefore = child->Document().UndoStack().Count();
    Act("LowPassAction").trigger();
    Settle();
    poll.stop();
    ASSERT_TRUE(previewed) << "the preview never played";
    EXPECT_FALSE(child->Playing());
    ASSERT_EQ(child->Document().UndoStack().Count(), versionsBefore + 1) << "the filter was not applied";

    answers_ = {TSaveAnswer::No};
    Act("CloseAction").trigger();
    Settle();
    ASSERT_TRUE(window_->Children().isEmpty()) << "the document window did not close";
    ASSERT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  }

  TTimerWatch watch_;
};

TEST_F(EditorSoakTest, OpenPlayEditPreviewAndCloseLeaveNothingBehind) {
  const char* text = std::getenv("EDITOR_ROUNDS");
  const int64_t rounds = text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 10) : 1000;
  const int64_t warmUp = std::max<int64_t>(1, std::min<int64_t>(50, rounds / 5));
  std::cout << "editor soak: " << rounds << " rounds, warm-up " << warmUp << std::endl;
  const auto began = std::chrono::steady_clock::now();

  Usage().Print("start", 0);
  TEditorUsage warm;
  for (int64_t round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(Round());
    if (round < warmUp) continue;
    const TEditorUsage now = Usage();
    if (round == warmUp) {
      warm = now;
      now.Print("after warm-up", round);
      continue;
    }
    // After the warm-up every round ends where the first one after it did; memory may wander by what the
    // allocator and Qt's caches keep, never by a round's worth of documents.
    ASSERT_EQ(now.windows, warm.windows);
    ASSERT_EQ(now.widgets, warm.widgets);
    ASSERT_EQ(now.timers, warm.timers);
    ASSERT_LE(now.liveTimers, warm.liveTimers);
    ASSERT_LE(now.idleTimers, warm.idleTimers) << watch_.Names().join(", ").toStdString();
    ASSERT_LE(now.descriptors, warm.descriptors);
    ASSERT_LE(now.scratch, warm.scratch);
    ASSERT_LE(now.resident, warm.resident + (32 << 20)) << "resident memory keeps growing";
    if (round == rounds) now.Print("end", round);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << "editor soak: " << rounds << " rounds in " << seconds << " s" << std::endl;
}

}  // namespace
}  // namespace sonvale
