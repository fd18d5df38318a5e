// The editor's start-up offer of unsaved audio from a run that was killed: Recover opens the checked
// documents as modified windows with their undo history and discards the rest, Discard removes everything,
// Later keeps everything; the dialog's own rules.
#include <QDir>
#include <QTreeWidget>
#include <filesystem>

#include "killedchild.h"
#include "mainwindowfixture.h"
#include "recovery.h"
#include "recoverydialog.h"

namespace sonvale {
namespace {

class RecoveryEditorTest : public MainWindowTest {
 protected:
  // A run killed after editing two documents (the journal child's "edits"), in this test's temporary folder.
  std::string KilledRun() {
    const std::string base = TempBaseFolder();
    testing::RunAndKill(SONVALE_JOURNAL_CHILD, base, "edits", "READY");
    return base;
  }

  // The next window finds the killed run's folder and answers the dialog with `answer` and `chosen`.
  void StartWith(const std::string& base, TRecoveryAnswer answer, std::vector<int> chosen) {
    beforeShow_ = [this, base, answer, chosen](TMainWindow& window) {
      auto dead = TDeadInstance::ClaimWithJournals(base);
      ASSERT_EQ(dead.size(), 1u);
      deadFolder_ = dead[0]->Path();
      for (const TRecoveryEntry& entry : dead[0]->Entries()) lengths_.push_back(entry.length);
      window.SetRecoverable(std::move(dead));
      window.askRecovery = [this, answer, chosen](const std::vector<TRecoveryRow>& rows, std::vector<int>& out) {
        offered_ = rows;
        out = chosen;
        return answer;
      };
    };
    MakeWindow();
  }

  std::string deadFolder_;
  std::vector<int64_t> lengths_;
  std::vector<TRecoveryRow> offered_;
};

TEST_F(RecoveryEditorTest, RecoverOpensTheCheckedDocumentsAsModifiedWindows) {
  StartWith(KilledRun(), TRecoveryAnswer::Recover, {1});
  ASSERT_TRUE(RunUntil([this] { return window_->Children().size() == 1; }));
  ASSERT_EQ(offered_.size(), 2u);
  EXPECT_EQ(offered_[0].name, "take one.flac");
  EXPECT_EQ(offered_[0].path, "/music/take one.flac");
  EXPECT_EQ(offered_[0].problem, "");
  EXPECT_EQ(offered_[0].state, "With 5 undo steps");
  EXPECT_EQ(offered_[1].length, "00:00:00.884");

  TMDIChild& child = *window_->Children().front();
  Twavefile& doc = child.Document();
  EXPECT_TRUE(doc.Ready);
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(doc.Length, lengths_[1]);
  EXPECT_TRUE(Act("UndoAction").isEnabled());
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  // Undo takes back the paste the killed run made.
  Act("UndoAction").trigger();
  EXPECT_EQ(doc.Length, lengths_[1] - 10001);
  // The first document was not chosen: it went with the folder.
  EXPECT_FALSE(std::filesystem::exists(deadFolder_));
  // The recovered document is journaled again, in this run's folder.
  EXPECT_TRUE(std::filesystem::exists(doc.JournalPath()));
}

TEST_F(RecoveryEditorTest, LaterKeepsTheFolderAndDiscardRemovesIt) {
  const std::string base = KilledRun();
  StartWith(base, TRecoveryAnswer::Later, {0, 1});
  Settle();
  EXPECT_TRUE(window_->Children().empty());
  EXPECT_TRUE(std::filesystem::exists(deadFolder_));
  // Offered again at the next start, all of it, and this time discarded.
  lengths_.clear();
  StartWith(base, TRecoveryAnswer::Discard, {0, 1});
  Settle();
  EXPECT_EQ(lengths_.size(), 2u);
  EXPECT_TRUE(window_->Children().empty());
  EXPECT_FALSE(std::filesystem::exists(deadFolder_));
  EXPECT_TRUE(TDeadInstance::ClaimWithJournals(base).empty());
}

TEST(RecoveryDialog, OnlyRecoverableRowsCanBeCheckedAndDiscardAsksFirst) {
  TRecoveryDialog dialog;
  dialog.SetRows({{"a.wav", "/x/a.wav", "00:00:01.000", "today", "With 1 undo step", ""},
                  {"b.wav", "/x/b.wav", "", "", "", "the audio file ~svabc is missing"}});
  QTreeWidget& list = *dialog.List();
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->text(3), "Can not be recovered: the audio file ~svabc is missing");
  EXPECT_FALSE(list.topLevelItem(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(dialog.Checked(), std::vector<int>{0});
  EXPECT_TRUE(dialog.RecoverButton()->isEnabled());
  list.topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(dialog.RecoverButton()->isEnabled());

  QStringList asked;
  bool confirm = false;
  dialog.confirmDiscard = [&](const QString& question) {
    asked << question;
    return confirm;
  };
  dialog.DiscardButton()->click();
  EXPECT_EQ(dialog.Answer(), TRecoveryAnswer::Later);
  confirm = true;
  dialog.DiscardButton()->click();
  EXPECT_EQ(dialog.Answer(), TRecoveryAnswer::Discard);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], "Discard the unsaved audio of 2 files? This can not be undone.");
}

}  // namespace
}  // namespace sonvale
