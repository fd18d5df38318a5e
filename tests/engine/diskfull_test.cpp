// The document on a full scratch disk: every operation that writes either completes or fails with a clear
// message, leaving the document, its undo history and the scratch folder as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "docfixture.h"
#include "engine/engineerrors.h"
#include "negateeffect.h"
#include "engine/peaks.h"
#include "smalldisk.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;
using testing::TNegate;
using testing::TSmallDisk;
namespace fs = std::filesystem;

constexpr const char* kDiskText = "Can not write data to the disk!";
constexpr int32_t kRate = 48000;
constexpr int64_t kFrames = 2 * kRate;  // 768 KB of stereo floats
// Room for an effect pass's output over the edited document (kFrames - 100 stereo frames), whole pages.
constexpr size_t kAudioOnly = ((kFrames - 100) * 8 + 4095) / 4096 * 4096;

std::vector<float> Tone(int64_t frames, int channels) {
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.7f * std::sin(0.003f * static_cast<float>(i));
  return samples;
}

// The overview's entries, channel after channel, as (maximum, minimum) pairs.
std::vector<float> Entries(const TFilter& overview) {
  std::vector<float> flat;
  for (const auto& channel : overview.Entries()) {
    for (const Tindextype& entry : channel) {
      flat.push_back(entry.max);
      flat.push_back(entry.min);
    }
  }
  return flat;
}

// What must survive a failed operation.
struct TDocumentState {
  int64_t length;
  int32_t rate;
  std::vector<float> samples;
  bool modified;
  int64_t undoSteps;
  int64_t redoSteps;
  std::vector<float> overview;

  explicit TDocumentState(Twavefile& document)
      : length(document.Length),
        rate(document.SampleRate),
        samples(ReadAll(*document.Store())),
        modified(document.Modified),
        undoSteps(document.UndoStack().Count()),
        redoSteps(document.RedoStack().Count()),
        overview(Entries(*document.Overview())) {}
  bool operator==(const TDocumentState&) const = default;
};

class DiskFullTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    scratch_ = disk_.Path() + "/scratch/";
    fs::create_directory(scratch_);
    SetTempFolder(scratch_);
  }
  void TearDown() override {
    disk_.Free();
    Twavefile::ClipboardStore.reset();
    DocumentTest::TearDown();
  }

  std::vector<std::string> ScratchFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A saved document with one edit in its undo history.
  std::unique_ptr<Twavefile> EditedDocument() {
    auto document = MakeDocument(Tone(kFrames, 2), 2, kRate);
    document->DeleteSelection(TSelection{true, 0, 99});
    EXPECT_EQ(document->UndoStack().Count(), 1);
    document->Modified = false;
    return document;
  }

  // A document with a crash journal, as the editor keeps them.
  std::unique_ptr<Twavefile> JournaledDocument() {
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    document->EnableJournal();
    auto store = std::make_unique<TLargeFile>(2, kRate);
    store->AppendSourceToAll(testing::MakeSource(Tone(kFrames, 2), 2));
    store->UpdateLength();
    document->NewFromStore(scratch_ + "tone.wav", std::move(store));
    return document;
  }

  // On a full disk: undo brings back the version before the current one, redo the current one, each with
  // its samples and overview; nothing fails (a lost crash protection may be reported).
  void UndoAndRedoWithoutRoom(Twavefile& document) {
    const TDocumentState newest(document);
    host_.messages.clear();
    document.Undo();
    EXPECT_EQ(document.UndoStack().Count(), newest.undoSteps - 1);
    const TDocumentState older(document);
    EXPECT_FALSE(older.samples == newest.samples);
    EXPECT_EQ(older.overview, Entries(*ScanOverview(*document.Store())));
    document.Redo();
    const TDocumentState again(document);
    EXPECT_TRUE(again.samples == newest.samples);
    EXPECT_EQ(again.overview, newest.overview);
    EXPECT_EQ(again.undoSteps, newest.undoSteps);
    document.Undo();
    EXPECT_TRUE(older == TDocumentState(document));
    for (const auto& message : host_.messages) EXPECT_NE(message.kind, TMessageKind::Error) << message.text;
  }

  TSmallDisk disk_;
  std::string scratch_;
};

TEST_F(DiskFullTest, AnOperationThatCannotWriteChangesNothingAndLeavesNoFiles) {
  SCOPED_TRACE(disk_.Kind());
  struct Case {
    const char* name;
    // What the operation writes to the scratch disk, and the free space to fail it with at each stage.
    std::vector<size_t> freeBytes;
    std::function<void(Twavefile&)> run;
    int64_t lengthAfter;  // when it succeeds
    bool pastes = false;
  };
  // A mono clipboard at another rate: pasting it converts, and so writes a new source.
  const auto clip = [] {
    Twavefile::ClipboardStore = std::make_unique<TLargeFile>(1, 44100);
    Twavefile::ClipboardStore->AppendSourceToAll(testing::MakeSource(Tone(44100, 1), 1));
    Twavefile::ClipboardStore->UpdateLength();
  };
  const Case cases[] = {
      // the effect's output: at the start, half way, and (where files share the space) with all the audio
      // written but no room for the overview snapshot
      {"effect pass",
       {0, 300000, kAudioOnly},
       [](Twavefile& d) {
         d.ApplyEffect(std::make_unique<TNegate>(d.EffectContext()), Twavefile::TEffectRun::Pass,
                       TSelection{}, "Negating...");
       },
       kFrames - 100},
      {"converted paste",
       {0, 300000},
       [](Twavefile& d) {
         d.Paste(TPasteMode::Insert, TFrameRange{0, 0});
       },
       kFrames - 100 + kRate,
       true},
      {"mix paste",
       {0, 300000},
       [](Twavefile& d) {
         d.Paste(TPasteMode::Mix, TFrameRange{0, 0});
       },
       kFrames - 100,
       true},
      // no audio written at all: only the undo snapshot of the current version's overview
      {"delete",
       {0},
       [](Twavefile& d) {
         d.DeleteSelection(TSelection{true, 0, 999});
       },
       kFrames - 1100},
      {"copy",
       {0},
       [](Twavefile& d) {
         d.Copy(TSelection{true, 0, 999});
       },
       kFrames - 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = EditedDocument();
    Twavefile::ClipboardStore.reset();
    if (c.pastes) clip();
    const std::vector<std::string> before = ScratchFiles();
    const TDocumentState kept(*document);
    for (const size_t freeBytes : c.freeBytes) {
      SCOPED_TRACE(freeBytes);
      if (freeBytes == kAudioOnly && !disk_.SharedSpace()) continue;
      host_.messages.clear();
      disk_.Fill(freeBytes);
      c.run(*document);
      disk_.Free();
      ASSERT_EQ(host_.messages.size(), 1u);
      EXPECT_EQ(host_.messages[0].kind, TMessageKind::Error);
      EXPECT_EQ(host_.messages[0].text.rfind(kDiskText, 0), 0u) << host_.messages[0].text;
      EXPECT_TRUE(kept == TDocumentState(*document));
      EXPECT_TRUE(document->Ready);
      EXPECT_EQ(ScratchFiles(), before);
    }
    // The failure left nothing in the way: with space, the same operation works and can be undone.
    host_.messages.clear();
    c.run(*document);
    EXPECT_TRUE(host_.messages.empty()) << host_.messages[0].text;
    EXPECT_EQ(document->Length, c.lengthAfter);
    if (document->UndoStack().Count() == 2) {
      document->Undo();
      EXPECT_TRUE(kept.samples == ReadAll(*document->Store()));
      EXPECT_EQ(Entries(*document->Overview()), kept.overview);
    }
    document->Undo();
    EXPECT_EQ(document->Length, kFrames);
    Twavefile::ClipboardStore.reset();
  }
}

TEST_F(DiskFullTest, AnUndoThatCannotWriteTheSnapshotKeepsTheOverviewInMemory) {
  SCOPED_TRACE(disk_.Kind());
  // The newest version has never been on a stack: undoing it must first write its overview.
  auto document = EditedDocument();
  const std::vector<std::string> before = ScratchFiles();
  disk_.Fill(0);
  UndoAndRedoWithoutRoom(*document);
  disk_.Free();
  EXPECT_EQ(ScratchFiles(), before);
}

TEST_F(DiskFullTest, AnUndoRightAfterTheDiskFillsDoesNotNeedTheBackgroundSnapshotWrite) {
  SCOPED_TRACE(disk_.Kind());
  // With a journal, a new version's overview goes to its snapshot file on a thread of its own. The disk fills
  // after the edit and before that write: the write fails, and undo must not.
  auto document = JournaledDocument();
  std::promise<void> diskFull;
  Twavefile::BeforeSnapshotWrite = [full = diskFull.get_future().share()] { full.wait(); };
  document->ApplyEffect(std::make_unique<TNegate>(document->EffectContext()), Twavefile::TEffectRun::Pass,
                        TSelection{}, "Negating...");
  Twavefile::BeforeSnapshotWrite = nullptr;
  ASSERT_EQ(document->UndoStack().Count(), 1);
  disk_.Fill(0);
  diskFull.set_value();
  UndoAndRedoWithoutRoom(*document);
  disk_.Free();
}

TEST_F(DiskFullTest, ALostCrashJournalIsReportedOnceAndItsReturnOnce) {
  SCOPED_TRACE(disk_.Kind());
  auto document = JournaledDocument();
  document->DeleteSelection(TSelection{true, 0, 99});
  document->DeleteSelection(TSelection{true, 0, 99});
  // Undo waits for the newest version's overview to reach its snapshot file, so the mute below needs no room.
  document->Undo();
  document->Redo();
  const std::string journal = document->JournalPath();
  const auto journalBytes = [&] {
    std::ifstream in(journal, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string protectedJournal = journalBytes();
  ASSERT_FALSE(protectedJournal.empty());
  ASSERT_TRUE(host_.messages.empty());
  const std::string lost =
      "Unsaved changes to " + document->FileName + " are no longer protected against a crash: ";

  // An edit that writes no samples, and undo, go on without room; the journal cannot follow them, and the
  // user hears of it once for all of them.
  disk_.Fill(0);
  document->Mute(TSelection{true, 0, 999});
  document->Undo();
  document->Undo();
  EXPECT_EQ(document->UndoStack().Count(), 1);
  EXPECT_EQ(document->RedoStack().Count(), 2);
  EXPECT_EQ(journalBytes(), protectedJournal);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].kind, TMessageKind::Warning);
  EXPECT_EQ(host_.messages[0].text.rfind(lost, 0), 0u) << host_.messages[0].text;
  EXPECT_NE(host_.messages[0].text.find(std::strerror(disk_.SharedSpace() ? ENOSPC : EFBIG)),
            std::string::npos)
      << host_.messages[0].text;

  // With room again the next change brings the journal up to date, and that is said once too.
  disk_.Free();
  host_.messages.clear();
  document->Redo();
  document->DeleteSelection(TSelection{true, 0, 9});
  EXPECT_NE(journalBytes(), protectedJournal);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].kind, TMessageKind::Information);
  EXPECT_EQ(host_.messages[0].text,
            "Unsaved changes to " + document->FileName + " are protected against a crash again.");

  // A save leaves nothing to protect; a failure after the next change is told afresh.
  disk_.Fill(0);
  document->Undo();
  disk_.Free();
  host_.messages.clear();
  ASSERT_TRUE(document->Save());
  EXPECT_FALSE(document->Modified);
  EXPECT_TRUE(host_.messages.empty()) << host_.messages[0].text;
  disk_.Fill(0);
  document->Undo();
  disk_.Free();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text.rfind(lost, 0), 0u) << host_.messages[0].text;
}

TEST_F(DiskFullTest, ASnapshotOnceWrittenIsNotWrittenAgain) {
  auto document = EditedDocument();
  document->DeleteSelection(TSelection{true, 0, 99});
  document->Undo();  // the current version's snapshot file now holds its overview
  const TDocumentState kept(*document);

  // The next edit needs that file as it is: with no room for any file (a file may hold only 8 bytes) an
  // edit that writes no samples of its own still goes through, and undo brings back the whole picture.
  {
    testing::TFileSizeLimit limit(8);
    document->Mute(TSelection{true, 0, 9999});
  }
  EXPECT_TRUE(host_.messages.empty()) << host_.messages[0].text;
  EXPECT_FALSE(kept == TDocumentState(*document));
  document->Undo();
  EXPECT_TRUE(kept == TDocumentState(*document));
}

TEST_F(DiskFullTest, AFailedSaveAsKeepsTheDocumentsNameAndWritesNothing) {
  SCOPED_TRACE(disk_.Kind());
  auto document = MakeDocument(Tone(kFrames, 2), 2, kRate);
  const std::string name = document->FileName;
  const std::string target = disk_.Path() + "/elsewhere.wav";
  const std::vector<std::string> before = ScratchFiles();

  // No room for the header (the writer cannot open the file), then no room for the audio.
  for (const size_t freeBytes : {size_t{0}, size_t{200000}}) {
    SCOPED_TRACE(freeBytes);
    host_.messages.clear();
    disk_.Fill(freeBytes);
    document->SaveAs(target);
    disk_.Free();
    ASSERT_EQ(host_.messages.size(), 1u);
    const std::string& text = host_.messages[0].text;
    if (freeBytes == 0)
      EXPECT_EQ(text, "Could not create WAV file: " + target);
    else
      EXPECT_EQ(text.rfind(kDiskText, 0), 0u) << text;
    EXPECT_EQ(document->FileName, name);
    EXPECT_TRUE(document->Modified);
    EXPECT_FALSE(document->Saved);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(ScratchFiles(), before);
  }
  int others = 0;
  for (const auto& entry : fs::directory_iterator(disk_.Path()))
    others += entry.path().filename() != "scratch" ? 1 : 0;
  EXPECT_EQ(others, 0);

  host_.messages.clear();
  ASSERT_TRUE(document->SaveAs(target));
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(document->FileName, target);
  EXPECT_FALSE(document->Modified);
  EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace sonvale
