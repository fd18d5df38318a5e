// Crash recovery: documents edited in a child process that is then killed come back exactly in a later run,
// with their undo history; damaged journals, missing audio and live programs' folders are handled; discarding
// removes everything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/instancefolder.h"
#include "engine/journalformat.h"
#include "journalscenario.h"
#include "killedchild.h"
#include "openfilelimit.h"
#include "engine/recovery.h"
#include "storefixture.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

// The child's second document: 30000 frames less the first 1000, and the 10001 frames cut from the first.
constexpr int64_t kSecondLength = 29000 + 10001;

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sonvale-recovery-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern + "/";
    SetTempFolder(base_);
    encoders_.RegisterWriters();
  }
  void TearDown() override {
    SetTempFolder("");
    fs::remove_all(base_);
  }

  void RunAndKill(const std::string& mode, const std::string& signal) {
    testing::RunAndKill(SONVALE_JOURNAL_CHILD, base_, mode, signal);
  }

  std::vector<fs::path> JournalsIn(const std::string& deadFolder) {
    std::vector<fs::path> journals;
    for (const auto& entry : fs::directory_iterator(deadFolder + "journal"))
      if (entry.path().extension() == ".svj") journals.push_back(entry.path());
    std::sort(journals.begin(), journals.end());
    return journals;
  }

  // The journal's source files that the current version names.
  static std::vector<std::string> CurrentSources(const fs::path& journal) {
    std::ifstream in(journal, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TJournalContents contents = DecodeJournal(bytes);
    std::vector<std::string> names;
    for (const TJournalSegment& segment : contents.current.segments[0]) {
      const TJournalSource& source = contents.sources[segment.source];
      if (source.kind == TSourceKind::File) names.push_back(source.name);
    }
    return names;
  }

  // A sample file the first journal's current version names and the second's does not (they share the
  // audio the second pasted from the first).
  static std::string OwnSource(const std::vector<fs::path>& journals) {
    const std::vector<std::string> second = CurrentSources(journals.at(1));
    for (const std::string& name : CurrentSources(journals.at(0)))
      if (std::find(second.begin(), second.end(), name) == second.end()) return name;
    ADD_FAILURE() << "the documents share every file";
    return {};
  }

  static void ExpectSameDocument(Twavefile& recovered, Twavefile& expected) {
    ASSERT_EQ(recovered.Length, expected.Length);
    EXPECT_EQ(recovered.Channels, expected.Channels);
    EXPECT_EQ(ReadAll(*recovered.Store()), ReadAll(*expected.Store()));
    EXPECT_EQ(recovered.Metadata(), expected.Metadata());
    EXPECT_EQ(recovered.Markers(), expected.Markers());
    EXPECT_EQ(recovered.AudioAltered(), expected.AudioAltered());
  }

  std::string base_;
  testing::TTestHost host_;
  TEncManager encoders_;
};

TEST_F(RecoveryTest, KilledEditsComeBackSampleForSampleWithTheirHistory) {
  RunAndKill("edits", "READY");
  const TInstanceFolder own(base_);
  auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
  ASSERT_EQ(dead.size(), 1u);
  ASSERT_EQ(dead[0]->Entries().size(), 2u);
  for (const TRecoveryEntry& entry : dead[0]->Entries()) EXPECT_EQ(entry.problem, "") << entry.journal;

  auto expected = testing::MakeScenarioDocument(host_, encoders_, 200000, false);
  testing::RunScenarioEdits(*expected);
  // The entries come in the order the documents were made.
  const TRecoveryEntry& first = dead[0]->Entries()[0];
  EXPECT_EQ(first.fileName, "/music/take one.flac");
  EXPECT_EQ(first.length, expected->Length);
  EXPECT_EQ(first.undoLevels, expected->UndoStack().Count());
  EXPECT_EQ(first.redoLevels, 1);

  Twavefile recovered(host_, encoders_);
  recovered.SetUndoLimit(20);
  recovered.EnableJournal();
  recovered.Recover(*dead[0], 0);
  ASSERT_FALSE(recovered.LoadFailed);
  EXPECT_TRUE(recovered.Modified);
  EXPECT_EQ(recovered.FileName, "/music/take one.flac");
  ExpectSameDocument(recovered, *expected);
  // The cut took one of the four markers away.
  EXPECT_EQ(recovered.Markers().Size(), 3u);
  EXPECT_TRUE(recovered.View().HasSelection());
  EXPECT_EQ(recovered.View().SelStart(), expected->View().SelStart());
  EXPECT_EQ(recovered.View().SelEnd(), expected->View().SelEnd());
  // The recovered document has its own journal in this run's folder.
  EXPECT_TRUE(fs::exists(recovered.JournalPath())) << recovered.JournalPath();
  EXPECT_EQ(recovered.JournalPath().rfind(own.Path(), 0), 0u);
  // It keeps the time of its last change: the recovery is not one.
  {
    std::ifstream in(recovered.JournalPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(DecodeJournal(bytes).header.lastChangeMs, first.lastChangeMs);
  }

  // Redo, then undo all the way back, step by step as in the original, each step named as it was there.
  EXPECT_EQ(recovered.RedoOperation(), TUndoOperation::Paste);
  recovered.Redo();
  expected->Redo();
  ExpectSameDocument(recovered, *expected);
  std::vector<TUndoOperation> undone;
  while (!expected->UndoStack().IsEmpty()) {
    ASSERT_FALSE(recovered.UndoStack().IsEmpty());
    undone.push_back(recovered.UndoOperation());
    recovered.Undo();
    expected->Undo();
    ExpectSameDocument(recovered, *expected);
    EXPECT_EQ(recovered.RedoOperation(), undone.back());
  }
  EXPECT_TRUE(recovered.UndoStack().IsEmpty());
  using U = TUndoOperation;  // the effect without a name stays without one
  EXPECT_EQ(undone,
            (std::vector<U>{U::Paste, U::Paste, U::Cut, U::EditMarkers, U::EditTags, U::None, U::Delete}));

  Twavefile second(host_, encoders_);
  second.Recover(*dead[0], 1);
  ASSERT_FALSE(second.LoadFailed);
  EXPECT_EQ(second.Length, kSecondLength);

  dead[0]->Remove();
  EXPECT_FALSE(fs::exists(dead[0]->Path()));
}

TEST_F(RecoveryTest, AKillDuringAnEffectBringsBackTheVersionBeforeIt) {
  RunAndKill("effect", "RUNNING");
  auto dead = TDeadInstance::ClaimWithJournals(base_);
  ASSERT_EQ(dead.size(), 1u);
  auto expected = testing::MakeScenarioDocument(host_, encoders_, 200000, false);
  testing::RunScenarioEdits(*expected);
  Twavefile recovered(host_, encoders_);
  recovered.Recover(*dead[0], 0);
  ASSERT_FALSE(recovered.LoadFailed);
  ExpectSameDocument(recovered, *expected);
}

TEST_F(RecoveryTest, ADamagedJournalOrMissingAudioCostsOnlyThatDocument) {
  struct Case {
    const char* name;
    // damages the first of the two documents
    std::function<void(const std::string& folder, const std::vector<fs::path>& journals)> damage;
    const char* problem;
    bool emptied = false;  // nothing of the journal is left
  };
  const Case cases[] = {
      {"journal cut in half",
       [](const std::string&, const std::vector<fs::path>& journals) {
         fs::resize_file(journals[0], fs::file_size(journals[0]) / 2);
       },
       "damaged"},
      {"a byte of the journal changed",
       [](const std::string&, const std::vector<fs::path>& journals) {
         std::fstream f(journals[0], std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(40);
         f.put('\x7f');
       },
       "damaged"},
      {"empty journal",
       [](const std::string&, const std::vector<fs::path>& journals) { fs::resize_file(journals[0], 0); },
       "cut short", true},
      {"missing audio file",
       [](const std::string& folder, const std::vector<fs::path>& journals) {
         fs::remove(folder + OwnSource(journals));
       },
       "missing"},
      {"audio file cut short",
       [](const std::string& folder, const std::vector<fs::path>& journals) {
         fs::resize_file(folder + OwnSource(journals), 1000);
       },
       "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAndKill("edits", "READY");
    auto dead = TDeadInstance::ClaimWithJournals(base_);
    ASSERT_EQ(dead.size(), 1u);
    const std::string folder = dead[0]->Path();
    dead.clear();  // give up the claim while the test damages the folder
    c.damage(folder, JournalsIn(folder));

    dead = TDeadInstance::ClaimWithJournals(base_);
    ASSERT_EQ(dead.size(), 1u);
    ASSERT_EQ(dead[0]->Entries().size(), 2u);
    EXPECT_NE(dead[0]->Entries()[0].problem.find(c.problem), std::string::npos) << dead[0]->Entries()[0].problem;
    // What can still be read of it names it: the document's name at the journal's head, and the time.
    EXPECT_EQ(dead[0]->Entries()[0].fileName, c.emptied ? "" : "/music/take one.flac");
    EXPECT_GT(dead[0]->Entries()[0].lastChangeMs, 0);
    Twavefile broken(host_, encoders_);
    broken.Recover(*dead[0], 0);
    EXPECT_TRUE(broken.LoadFailed);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_NE(host_.messages.back().text.find("can not be recovered"), std::string::npos);
    // The other document is untouched by its neighbour's damage.
    EXPECT_EQ(dead[0]->Entries()[1].problem, "");
    Twavefile other(host_, encoders_);
    other.Recover(*dead[0], 1);
    EXPECT_FALSE(other.LoadFailed);
    EXPECT_EQ(other.Length, kSecondLength);
    dead[0]->Remove();
  }
}

TEST_F(RecoveryTest, LiveProgramsAreLeftAloneAndFoldersWithoutJournalsAreSwept) {
  RunAndKill("edits", "READY");
  {
    // A running program with a journaled document: its folder is locked, so it is neither offered nor swept.
    const TInstanceFolder live(base_);
    auto document = testing::MakeScenarioDocument(host_, encoders_, 5000, true);
    ASSERT_TRUE(fs::exists(document->JournalPath()));
    // A dead program that had nothing unsaved.
    const std::string empty = base_ + UserFolderName() + "/1-deadbeef/";
    fs::create_directories(empty);
    std::ofstream(empty + TInstanceFolder::kLockName).put('x');

    EXPECT_EQ(SweepDeadInstances(base_, live.Name()), 1);
    EXPECT_FALSE(fs::exists(empty));
    auto dead = TDeadInstance::ClaimWithJournals(base_, live.Name());
    ASSERT_EQ(dead.size(), 1u);
    EXPECT_EQ(dead[0]->Entries().size(), 2u);
    // While this run holds the claim, another one neither offers nor sweeps the folder.
    EXPECT_TRUE(TDeadInstance::ClaimWithJournals(base_, live.Name()).empty());
    EXPECT_EQ(SweepDeadInstances(base_, live.Name()), 0);
    // A document closed normally leaves no journal behind.
    const std::string journal = document->JournalPath();
    document.reset();
    EXPECT_FALSE(fs::exists(journal));
  }
}

TEST_F(RecoveryTest, SavingOrUndoingEverythingLeavesNothingToRecover) {
  const TInstanceFolder own(base_);
  auto document = testing::MakeScenarioDocument(host_, encoders_, 5000, true);
  const std::string journal = document->JournalPath();
  EXPECT_TRUE(fs::exists(journal));
  ASSERT_TRUE(document->SaveAs(base_ + "saved.wav"));
  EXPECT_FALSE(document->Modified);
  EXPECT_FALSE(fs::exists(journal));
  document->DeleteSelection(TSelection{true, 0, 99});
  EXPECT_TRUE(fs::exists(journal));
  document->Undo();
  EXPECT_FALSE(document->Modified);
  EXPECT_FALSE(fs::exists(journal)) << "undoing back to the saved version leaves nothing the file lacks";
  document->Redo();
  EXPECT_TRUE(fs::exists(journal)) << "redoing the edit differs from the file again";
}

TEST_F(RecoveryTest, DiscardRemovesEveryFile) {
  RunAndKill("edits", "READY");
  auto dead = TDeadInstance::ClaimWithJournals(base_);
  ASSERT_EQ(dead.size(), 1u);
  const std::string folder = dead[0]->Path();
  EXPECT_GT(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
  dead[0]->Remove();
  dead.clear();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(TDeadInstance::ClaimWithJournals(base_).empty());
}

// A recovery cut short at any step that changes the disk (the program killed there) leaves both documents
// offered again, and every document offered comes back whole with its history.
TEST_F(RecoveryTest, ARecoveryKilledAtAnyStepIsOfferedAgainWhole) {
  auto expected = testing::MakeScenarioDocument(host_, encoders_, 200000, false);
  testing::RunScenarioEdits(*expected);
  bool finished = false;
  for (int step = 1; !finished; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    ASSERT_LT(step, 100) << "the recovery never got through";
    fs::remove_all(base_ + UserFolderName());
    RunAndKill("edits", "READY");
    finished =
        testing::RunUntilLineOrEnd(SONVALE_JOURNAL_CHILD, base_, "recover:" + std::to_string(step), "DONE");

    const TInstanceFolder own(base_);
    auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
    bool firstOffered = false;
    bool secondOffered = false;
    for (const auto& instance : dead) {
      for (size_t i = 0; i < instance->Entries().size(); ++i) {
        const TRecoveryEntry& entry = instance->Entries()[i];
        ASSERT_EQ(entry.problem, "") << entry.journal;
        Twavefile recovered(host_, encoders_);
        recovered.SetUndoLimit(20);
        recovered.Recover(*instance, i);
        ASSERT_FALSE(recovered.LoadFailed);
        if (recovered.Length == kSecondLength) {
          secondOffered = true;
          continue;
        }
        firstOffered = true;
        ExpectSameDocument(recovered, *expected);
        EXPECT_EQ(recovered.UndoStack().Count(), expected->UndoStack().Count());
        EXPECT_EQ(recovered.RedoStack().Count(), 1);
      }
    }
    EXPECT_TRUE(firstOffered);
    EXPECT_TRUE(secondOffered);
    for (const auto& instance : dead) instance->Remove();
  }
}

// A recovery that fails (here: no file can be opened) leaves the document where it was, offered again whole.
TEST_F(RecoveryTest, ARecoveryThatFailsKeepsTheDocumentForTheNextStart) {
  RunAndKill("edits", "READY");
  const TInstanceFolder own(base_);
  {
    auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
    ASSERT_EQ(dead.size(), 1u);
    Twavefile failed(host_, encoders_);
    failed.EnableJournal();
    {
      const testing::TOpenFileLimit limit(2);
      failed.Recover(*dead[0], 0);
    }
    EXPECT_TRUE(failed.LoadFailed);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_NE(host_.messages.back().text.find("can not be recovered"), std::string::npos);
    EXPECT_NE(host_.messages.back().text.find("offered again at the next start"), std::string::npos);
  }
  auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
  ASSERT_EQ(dead.size(), 1u);
  ASSERT_EQ(dead[0]->Entries().size(), 2u);
  EXPECT_EQ(dead[0]->Entries()[0].problem, "");
  auto expected = testing::MakeScenarioDocument(host_, encoders_, 200000, false);
  testing::RunScenarioEdits(*expected);
  Twavefile recovered(host_, encoders_);
  recovered.Recover(*dead[0], 0);
  ASSERT_FALSE(recovered.LoadFailed);
  ExpectSameDocument(recovered, *expected);
}

// An hour of stereo in 200 segments per channel (pieces of one short source and silences, so the test needs
// little disk): every segment comes back where it was.
// A recording killed half way comes back with what reached the disk: at least the two seconds the child
// saw journaled, the take's samples in place between the document's head and tail, and Undo takes it out.
TEST_F(RecoveryTest, AKilledTakeComesBackWithWhatReachedTheDisk) {
  RunAndKill("take", "TAKING");
  const TInstanceFolder own(base_);
  auto dead = TDeadInstance::ClaimWithJournals(base_, own.Name());
  ASSERT_EQ(dead.size(), 1u);
  ASSERT_EQ(dead[0]->Entries().size(), 1u);
  const TRecoveryEntry& entry = dead[0]->Entries()[0];
  EXPECT_EQ(entry.problem, "");
  const int64_t taken = entry.length - 200000;
  EXPECT_GE(taken, 2 * 44100);
  EXPECT_EQ(entry.undoLevels, 1);

  Twavefile recovered(host_, encoders_);
  recovered.EnableJournal();
  recovered.Recover(*dead[0], 0);
  ASSERT_FALSE(recovered.LoadFailed);
  ASSERT_EQ(recovered.Length, entry.length);
  auto original = testing::MakeScenarioDocument(host_, encoders_, 200000, false);
  std::vector<float> got(static_cast<size_t>(recovered.Length) * 2);
  ASSERT_EQ(recovered.Store()->ReadAt(kAllChannels, got.data(), recovered.Length, 0), recovered.Length);
  std::vector<float> want(200000 * 2);
  original->Store()->ReadAt(kAllChannels, want.data(), 200000, 0);
  for (int64_t i = 0; i < recovered.Length; ++i) {
    for (int c = 0; c < 2; ++c) {
      const float expected = i < 100000           ? want[static_cast<size_t>(i * 2 + c)]
                             : i < 100000 + taken ? testing::TakeSample(i - 100000, c)
                                                  : want[static_cast<size_t>((i - taken) * 2 + c)];
      ASSERT_EQ(got[static_cast<size_t>(i * 2 + c)], expected) << "frame " << i << " channel " << c;
    }
  }
  EXPECT_EQ(recovered.UndoOperation(), TUndoOperation::Record);
  recovered.Undo();
  EXPECT_EQ(recovered.Length, 200000);
}

TEST_F(RecoveryTest, AnHourLongDocumentOfTwoHundredSegments) {
  RunAndKill("hour", "READY");
  auto dead = TDeadInstance::ClaimWithJournals(base_);
  ASSERT_EQ(dead.size(), 1u);
  Twavefile recovered(host_, encoders_);
  recovered.Recover(*dead[0], 0);
  ASSERT_FALSE(recovered.LoadFailed);
  const auto expected = testing::HourStore();
  ASSERT_EQ(recovered.Length, expected->Length());
  for (int ch = 0; ch < 2; ++ch) {
    const auto& want = expected->Segments(ch);
    const auto& got = recovered.Store()->Segments(ch);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].length, want[i].length);
      EXPECT_EQ(got[i].start, want[i].start);
      EXPECT_EQ(got[i].column, want[i].column);
      EXPECT_EQ(got[i].source->Kind(), want[i].source->Kind());
    }
  }
  // Samples around every boundary of the first file segments.
  std::vector<float> a(4000), b(4000);
  for (int64_t at = 0; at < expected->Length(); at += expected->Length() / 50) {
    ASSERT_EQ(recovered.Store()->ReadAt(kAllChannels, a.data(), 2000, at),
              expected->ReadAt(kAllChannels, b.data(), 2000, at));
    EXPECT_EQ(a, b) << at;
  }
  EXPECT_EQ(recovered.Overview()->BlockCount(), (expected->Length() + 1023) / 1024);
}

}  // namespace
}  // namespace sonvale
