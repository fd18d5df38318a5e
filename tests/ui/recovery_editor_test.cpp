// The editor's start-up offer of unsaved audio from a run that was killed: Recover opens the checked
// documents as modified windows with their undo history and discards the rest, Discard removes everything,
// Later keeps everything; the dialog's own rules.
#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/journalformat.h"
#include "killedchild.h"
#include "mainwindowfixture.h"
#include "engine/recovery.h"
#include "ui/dialogs/recovery/recoverydialog.h"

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

  // The next window finds the killed run's folder and answers the dialog with `answer` and `chosen`;
  // `afterClaim` runs once the folder is claimed and its journals read.
  void StartWith(const std::string& base, TRecoveryAnswer answer, std::vector<int> chosen,
                 std::function<void(const TDeadInstance&)> afterClaim = nullptr) {
    beforeShow_ = [this, base, answer, chosen, afterClaim](TMainWindow& window) {
      auto dead = TDeadInstance::ClaimWithJournals(base);
      ASSERT_EQ(dead.size(), 1u);
      deadFolder_ = dead[0]->Path();
      if (afterClaim) afterClaim(*dead[0]);
      for (const TRecoveryEntry& entry : dead[0]->Entries()) lengths_.push_back(entry.length);
      window.SetRecoverable(std::move(dead));
      prompts_->recovery = [this, answer, chosen](const std::vector<TRecoveryRow>& rows, std::vector<int>& out) {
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
  EXPECT_EQ(offered_[0].state, "With 6 undo steps");
  EXPECT_EQ(offered_[1].length, "00:00:00.884");

  TMDIChild& child = *window_->Children().front();
  Twavefile& doc = child.Document();
  EXPECT_TRUE(doc.Ready);
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(doc.Length, lengths_[1]);
  EXPECT_TRUE(Act("UndoAction").isEnabled());
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  // Undo takes back the paste the killed run made, and says so.
  EXPECT_EQ(Act("UndoAction").text().toStdString(), "&Undo Paste");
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

// The sample files the current version of entry `index` names.
std::vector<std::string> CurrentFiles(const TDeadInstance& dead, size_t index) {
  std::ifstream in(dead.Path() + "journal/" + dead.Entries().at(index).journal, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const TJournalContents journal = DecodeJournal(bytes);
  std::vector<std::string> names;
  for (const TJournalSegment& segment : journal.current.segments[0]) {
    if (journal.sources[segment.source].kind == TSourceKind::File)
      names.push_back(journal.sources[segment.source].name);
  }
  return names;
}

TEST_F(RecoveryEditorTest, ADocumentThatFailsToComeBackStaysForTheNextStart) {
  const std::string base = KilledRun();
  // A file of the first document is out of reach while the editor recovers (as with too many open files).
  std::string hidden;
  StartWith(base, TRecoveryAnswer::Recover, {0, 1}, [&hidden](const TDeadInstance& dead) {
    const std::vector<std::string> second = CurrentFiles(dead, 1);
    for (const std::string& name : CurrentFiles(dead, 0)) {
      if (std::find(second.begin(), second.end(), name) == second.end()) hidden = dead.Path() + name;
    }
    ASSERT_FALSE(hidden.empty());
    std::filesystem::rename(hidden, hidden + ".away");
  });
  ASSERT_TRUE(RunUntil([this] { return !messages_.isEmpty(); }));
  Settle();
  EXPECT_TRUE(messages_.back().contains("can not be recovered")) << messages_.back().toStdString();
  EXPECT_TRUE(messages_.back().contains("offered again at the next start")) << messages_.back().toStdString();
  ASSERT_TRUE(std::filesystem::exists(deadFolder_));
  std::filesystem::rename(hidden + ".away", hidden);
  // Only the document that failed is offered again (the other one's journal is this run's now), and it comes
  // back whole.
  auto dead = TDeadInstance::ClaimWithJournals(base);
  ASSERT_EQ(dead.size(), 1u);
  ASSERT_EQ(dead[0]->Entries().size(), 1u);
  EXPECT_EQ(dead[0]->Entries()[0].problem, "");
  EXPECT_EQ(dead[0]->Entries()[0].length, lengths_[0]);
}

TEST_F(RecoveryEditorTest, ADamagedJournalIsListedByWhatCanStillBeRead) {
  struct Case {
    const char* name;
    double keep;           // the part of the journal that is left
    bool nameFromJournal;  // the document's name can still be read, else the journal's file name is shown
  };
  for (const Case c : {Case{"cut in half", 0.5, true}, Case{"emptied", 0.0, false}}) {
    SCOPED_TRACE(c.name);
    const std::string base = KilledRun();
    std::string journal;
    {
      auto dead = TDeadInstance::ClaimWithJournals(base);
      ASSERT_EQ(dead.size(), 1u);
      journal = dead[0]->Entries()[0].journal;
      const std::string path = dead[0]->Path() + "journal/" + journal;
      std::filesystem::resize_file(path, static_cast<uintmax_t>(std::filesystem::file_size(path) * c.keep));
    }
    offered_.clear();
    StartWith(base, TRecoveryAnswer::Discard, {});
    Settle();
    ASSERT_EQ(offered_.size(), 2u);
    EXPECT_NE(offered_[0].problem, "");
    EXPECT_EQ(offered_[0].name,
              c.nameFromJournal ? QString("take one.flac") : QString::fromStdString(journal));
    EXPECT_FALSE(offered_[0].changed.isEmpty());
  }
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
  // The reason is there whole, in a label that wraps, not only as the cut-off cell's tooltip.
  EXPECT_TRUE(dialog.Problems()->wordWrap());
  EXPECT_FALSE(dialog.Problems()->isHidden());
  EXPECT_EQ(dialog.Problems()->text(), "b.wav can not be recovered: the audio file ~svabc is missing");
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

// The dialog opens over the main window, also when that has moved since the dialog was last shown.
TEST(RecoveryDialog, OpensCentredOverTheMainWindow) {
  QWidget window;
  window.resize(760, 500);
  window.show();
  TRecoveryDialog dialog(&window);
  for (const QPoint at : {QPoint(0, 0), QPoint(30, 60)}) {
    window.move(at);
    dialog.show();
    EXPECT_LE((dialog.frameGeometry().center() - window.frameGeometry().center()).manhattanLength(), 2)
        << dialog.x() << "," << dialog.y();
    dialog.hide();
  }
}

}  // namespace
}  // namespace sonvale
