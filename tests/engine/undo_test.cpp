// Undo, redo and revert on real documents.
#include <gtest/gtest.h>
#include <fstream>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

class UndoTest : public DocumentTest {
 protected:
  std::unique_ptr<Twavefile> Document(int64_t frames = 10000) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = 0.9f * static_cast<float>((i * 7919) % 1000) / 1000.0f;
    return MakeDocument(samples, 2);
  }
  // One edit: delete the first 100 frames.
  static void Edit(Twavefile& d) { d.DeleteSelection(TSelection{true, 0, 99}); }
};

TEST_F(UndoTest, UndoLevelsBoundTheUndoStackAndRedoKeepsFive) {
  struct Case {
    int32_t levels;
    int edits;
    int undos;
    int64_t undone;  // how many undos changed something
    int64_t redoable;
  };
  const Case cases[] = {{3, 4, 4, 3, 3}, {20, 20, 20, 20, 5}, {0, 12, 12, 12, 5}};
  for (const Case& c : cases) {
    auto document = Document();
    document->SetUndoLimit(c.levels);
    for (int i = 0; i < c.edits; ++i) Edit(*document);
    const int64_t edited = document->Length;
    int64_t undone = 0;
    for (int i = 0; i < c.undos; ++i) {
      const int64_t before = document->Length;
      document->Undo();
      undone += document->Length != before;
    }
    EXPECT_EQ(undone, c.undone) << c.levels;
    EXPECT_EQ(document->RedoStack().Count(), c.redoable) << c.levels;
    // the redo stack holds the versions undone last
    for (int64_t i = 0; i < c.redoable; ++i) document->Redo();
    EXPECT_EQ(document->Length, edited + 100 * (c.undone - c.redoable)) << c.levels;
  }
}

TEST_F(UndoTest, ANewEditEmptiesTheRedoStack) {
  auto document = Document();
  Edit(*document);
  Edit(*document);
  document->Undo();
  document->Undo();
  EXPECT_EQ(document->RedoStack().Count(), 2);
  document->Mute(TSelection{false, 0, 0});
  EXPECT_TRUE(document->RedoStack().IsEmpty());
  document->Redo();  // nothing to redo: nothing happens
  EXPECT_EQ(document->Peak, 0.0f);
}

TEST_F(UndoTest, UndoRestoresSelectionViewAndPeaksButNotTheCursor) {
  auto document = Document();
  TDocumentView& view = document->View();
  view.SetSelection(true, 1000, 1999);
  view.SetViewRange(500, 4499, 4000);
  view.SetVZoom(2.5f);
  view.SetCursorPos(1234);
  const float peak = document->Peak;
  document->Mute(TSelection{true, 0, 9999});  // everything silent
  EXPECT_EQ(document->Peak, 0.0f);
  view.SetSelection(false, 0, 0);
  view.SetViewRange(0, 9999, 10000);
  view.SetVZoom(1.0f);
  view.SetCursorPos(42);
  bool canUndo = true;
  bool canRedo = false;
  document->FOnAction = [&](Twavefile&, bool u, bool r) {
    canUndo = u;
    canRedo = r;
  };
  document->Undo();
  EXPECT_FALSE(canUndo);
  EXPECT_TRUE(canRedo);
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelStart(), 1000);
  EXPECT_EQ(view.SelEnd(), 1999);
  EXPECT_EQ(view.ViewStart(), 500);
  EXPECT_EQ(view.ViewEnd(), 4499);
  EXPECT_EQ(view.VisibleLength(), 4000);
  EXPECT_EQ(view.VZoom(), 2.5f);
  // The snapshot's cursor (1234) is not restored; the restored selection puts it at its end, as the
  // waveform view does.
  EXPECT_EQ(view.CursorPos(), 1999);
  EXPECT_EQ(document->Peak, peak);
  EXPECT_TRUE(document->Modified);
}

TEST_F(UndoTest, TheOverviewComesBackFromTheSnapshotFileNotFromTheAudio) {
  auto document = Document(4096);
  const std::string snapshot = document->Store()->SnapshotFileName();
  document->DeleteSelection(TSelection{true, 0, 1023});
  // Write a recognisable overview into the old version's snapshot file, as if it had been saved so.
  TFilter marked(2);
  std::vector<float> ones(2 * 4096, 0.125f);
  marked.Feed(ones.data(), static_cast<int64_t>(ones.size()));
  marked.Finish();
  marked.SaveToFile(snapshot);
  document->Undo();
  ASSERT_EQ(document->Overview()->BlockCount(), 4);
  EXPECT_EQ(document->Overview()->Entries()[1][3].max, 0.125f);
}

TEST_F(UndoTest, ACancelledEditIsRevertedAndTheDocumentStaysUsable) {
  auto document = Document(3000000);
  document->View().SetSelection(true, 10, 20);
  Edit(*document);
  // a conversion of three million frames, cancelled part way
  host_.format = {48000, 2};
  host_.cancelAtProgress = 100;
  document->ConvertFormat();
  host_.cancelAtProgress = -1;
  EXPECT_TRUE(document->Canceled);
  EXPECT_TRUE(document->Ready);
  EXPECT_EQ(document->SampleRate, 44100);
  EXPECT_EQ(document->Length, 3000000 - 100);
  EXPECT_EQ(document->UndoStack().Count(), 1);
  EXPECT_EQ(document->Overview()->BlockCount(), (document->Length + 1023) / 1024);
  document->Undo();
  EXPECT_EQ(document->Length, 3000000);
  // only the versions still referred to keep files: the cancelled conversion's source is gone
  document->Redo();
  document->UndoStack().Clear();
  document->RedoStack().Clear();
  EXPECT_EQ(TempFiles().size(), 2u);  // the document's source and its store's snapshot file
}

// A document is modified exactly when its current version is not the one its file holds: undo or redo back to
// the saved version clears the mark, and once that version is gone from both stacks nothing clears it.
TEST_F(UndoTest, TheVersionLastSavedIsTheOneThatIsNotModified) {
  struct Case {
    const char* what;
    int32_t levels;
    const char* steps;     // S save, E edit, U undo, R redo
    const char* modified;  // after each step: '-' unmodified, 'M' modified
  };
  const Case cases[] = {
      {"undo back to the save, redo away from it", 5, "SEURUR", "-M-M-M"},
      {"two edits undone", 5, "SEEUU", "-MMM-"},
      {"saved after an edit: undo leaves it, redo comes back", 5, "ESURU", "M-M-M"},
      {"an edit after undo keeps the saved version on the undo stack", 5, "SEUEU", "-M-M-"},
      {"an edit after undo drops the saved version from the redo stack", 5, "ESUEUR", "M-MMMM"},
      {"the saved version fell off the bottom of the undo stack", 1, "SEEUU", "-MMMM"},
      {"saved again after undo: the first save no longer counts", 5, "SEUSR", "-M--M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = Document();
    document->SetUndoLimit(c.levels);
    EXPECT_TRUE(document->Modified);  // a new document
    const std::string file = folder_ + "/saved.wav";
    const std::string steps = c.steps;
    for (size_t i = 0; i < steps.size(); ++i) {
      switch (steps[i]) {
        case 'S':
          ASSERT_TRUE(document->SaveAs(file));
          break;
        case 'E':
          Edit(*document);
          break;
        case 'U':
          document->Undo();
          break;
        case 'R':
          document->Redo();
          break;
      }
      EXPECT_EQ(document->Modified, c.modified[i] == 'M') << "after step " << i + 1 << " of " << steps;
    }
  }
}

}  // namespace
}  // namespace sonvale
