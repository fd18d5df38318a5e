// Every command of every menu, driven once with the keyboard focus on the main window, from the menu and
// from its shortcut, on a freshly opened document and after Select All: nothing may crash or hang. The real
// dialogs and message boxes come up and are dismissed as they appear.
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTest>

#include "ui/commands/commandlist.h"
#include "mainwindowfixture.h"
#include "modalanswerer.h"
#include "ui/update/versioncheck.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

enum class TRoute { Menu, Shortcut };

struct TWalk {
  TRoute route;
  bool selectAll;
};

std::string WalkName(const testing::TestParamInfo<TWalk>& info) {
  return std::string(info.param.route == TRoute::Menu ? "FromTheMenu" : "ByShortcut") +
         (info.param.selectAll ? "AfterSelectAll" : "OnAFreshDocument");
}

class EveryCommandTest : public MainWindowTest, public testing::WithParamInterface<TWalk> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The help opens in the desktop's browser: the test only notes that it was asked for.
    prompts_->openHelp = [this](const QString& file) {
      helpOpened_ << file;
      return true;
    };
    // Check for updates reaches the network only with an update server; the sandbox's settings name none,
    // so the command answers with its message box.
    ASSERT_FALSE(window_->VersionCheck().Configured());
    // A copy of the tone, so that the saves the walk makes never change the other tests' file.
    document_ = Root() + "/audio/walk.wav";
    ASSERT_TRUE(QFile::copy(tone_, document_));
  }

  // The active document, opened afresh when the walk has closed or emptied it, and ready.
  TMDIChild* Document() {
    if (TMDIChild* child = window_->ActiveChild(); child != nullptr && child->Document().Length == 0) {
      answers_ = {TSaveAnswer::No};
      Act("CloseAction").trigger();
      Settle();
      answers_.clear();
    }
    if (window_->ActiveChild() == nullptr) {
      window_->OpenDocument(document_);
      Settle();
    }
    TMDIChild* child = window_->ActiveChild();
    if (child == nullptr) return nullptr;
    if (!RunUntil([child] { return child->Document().Ready.load(); }, 60)) return nullptr;
    return child;
  }

  void Drive(const TCommandInfo& info) {
    QAction& action = Act(info.name);
    // A dialog or window that the last command showed may have kept the activation.
    QApplication::setActiveWindow(window_.get());
    window_->setFocus(Qt::OtherFocusReason);
    Settle();
    if (GetParam().route == TRoute::Shortcut && !action.shortcut().isEmpty()) {
      ASSERT_EQ(QApplication::focusWidget(), window_.get());
      QTest::keySequence(window_.get(), action.shortcut());
    } else {
      action.trigger();
    }
    Settle();
  }

  QString document_;
  QStringList helpOpened_;
};

TEST_P(EveryCommandTest, NoCommandCrashesOrHangsWithTheFocusOnTheMainWindow) {
  TModalAnswerer dismisser(TModalAnswerer::TAnswer::Reject);
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const TCommandInfo* exit = nullptr;
  for (const TCommandInfo& info : MainCommands()) {
    SCOPED_TRACE(info.name);
    // Exit ends the walk; the window's closing is checked below.
    if (QLatin1String(info.name) == QLatin1String("ExitAction")) {
      exit = &info;
      continue;
    }
    TMDIChild* child = Document();
    ASSERT_NE(child, nullptr) << "no ready document before the command";
    if (GetParam().selectAll) {
      Act("SelectAllAction").trigger();
      Settle();
      ASSERT_TRUE(child->View().HasSelection());
    }
    Drive(info);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal window is still up";
    // Whatever the command started (a load, an operation) ends, and the window still answers.
    for (TMDIChild* each : window_->Children())
      EXPECT_TRUE(RunUntil([each] { return each->Document().Ready.load(); }, 60)) << "a document never became ready";
    EXPECT_TRUE(window_->isVisible());
  }
  // The walk went through the real dialogs (Open's file dialog is on both routes).
  EXPECT_TRUE(dismisser.answered.contains("QFileDialog")) << dismisser.answered.join(", ").toStdString();

  // Exit asks about the changed documents: Cancel keeps the window, No closes it.
  ASSERT_NE(exit, nullptr);
  SCOPED_TRACE("ExitAction");
  bool modified = false;
  for (TMDIChild* child : window_->Children()) modified = modified || child->Document().Modified;
  ASSERT_TRUE(modified) << "the walk's edits leave a changed document";
  answers_ = {TSaveAnswer::Cancel};
  Drive(*exit);
  EXPECT_TRUE(window_->isVisible());
  answers_ = {TSaveAnswer::NoToAll, TSaveAnswer::NoToAll};
  Drive(*exit);
  EXPECT_FALSE(window_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Walks, EveryCommandTest,
                         testing::Values(TWalk{TRoute::Menu, false}, TWalk{TRoute::Menu, true},
                                         TWalk{TRoute::Shortcut, false}, TWalk{TRoute::Shortcut, true}),
                         WalkName);

}  // namespace
}  // namespace sonvale
