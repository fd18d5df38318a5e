// Model-based test of a real document: random edits, pastes in every mode (with and without conversion),
// undos and redos, each checked against plain vectors per channel, with the overview compared block by block.
#include <gtest/gtest.h>
#include <algorithm>
#include <deque>
#include <random>

#include "docfixture.h"
#include "documentmodel.h"

namespace sonvale {
namespace {

using testing::Channels;
using testing::DocumentTest;
using testing::Interleave;
using testing::LengthOf;
using testing::Remember;
using testing::Selected;
using testing::Splice;

// Every random position is a multiple of this many frames: Aligned(lo, hi) draws Uniform(lo /
// 1024, hi / 1024) and scales it back, so with lo = 0 and hi = 3000 it yields 0, 1024 or 2048,
// never past hi.
constexpr int64_t kBlock = 1024;

class DocumentModelTest : public DocumentTest {
 protected:
  // Drops the static clipboard so a clip copied in one test cannot reach the next one.
  void TearDown() override {
    Twavefile::ClipboardStore.reset();
    DocumentTest::TearDown();
  }

  // Both bounds are inclusive, and every draw comes from the fixture's single seeded generator.
  int64_t Uniform(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
  int64_t Aligned(int64_t lo, int64_t hi) { return Uniform(lo / kBlock, hi / kBlock) * kBlock; }

  // Compares the document's length and samples with the per-channel vectors through the fixture's
  // reader.
  void Check(Twavefile& document, const Channels& model) {
    testing::CheckDocument(document, LengthOf(model), testing::ReaderOf(model));
  }

  // A fixed seed makes all 1500 steps repeat on each run, so a failure at a traced step can be
  // replayed exactly.
  std::mt19937_64 rng_{77};
};

TEST_F(DocumentModelTest, RandomEditsPastesUndosAndRedosMatchTheModel) {
  Channels model(2, std::vector<float>(8 * kBlock));
  std::uniform_real_distribution<float> level(-0.7f, 0.7f);
  for (auto& ch : model) {
    for (float& s : ch) s = level(rng_);
  }
  auto document = MakeDocument(Interleave(model), 2);
  // The document's undo limit must agree with the caps the model passes to Remember below;
  // otherwise the stack counts asserted after each step diverge from the deques.
  document->SetUndoLimit(6);
  std::deque<Channels> undo;
  std::deque<Channels> redo;
  Channels clip;

  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int64_t length = LengthOf(model);
    // Mask values 1 to 3 select channel 0, channel 1 or both, so k is 1 or 2.
    const TChannelMask mask = static_cast<TChannelMask>(Uniform(1, 3));
    document->FChannelMask = mask;
    const int k = static_cast<int>(Selected(mask).size());
    int64_t start = Aligned(0, length);
    // Drawing end from start upward keeps start <= end; both may equal the length, which gives an
    // empty range.
    int64_t end = Aligned(start, length);
    // Once the model passes 60 blocks, only deletes are drawn, so inserts and pastes cannot grow
    // the document without bound.
    const int kind = length > 60 * kBlock ? 0 : static_cast<int>(Uniform(0, 9));
    // The edit is applied to a copy, so the unchanged model can still be pushed onto the undo
    // deque afterwards.
    Channels next = model;
    bool edits = true;
    switch (kind) {
      case 0:  // delete
        // The document's TSelection takes an inclusive last frame (end - 1), while the model
        // splices the half-open [start, end). An empty range skips the step before any bookkeeping
        // or check.
        if (end == start) continue;
        document->DeleteSelection(TSelection{true, start, end - 1});
        for (int c : Selected(mask)) Splice(next[c], start, end, {});
        break;
      case 1:  // mute
        if (end == start) continue;
        document->Mute(TSelection{true, start, end - 1});
        for (int c : Selected(mask)) std::fill(next[c].begin() + start, next[c].begin() + end, 0.0f);
        break;
      case 2: {  // insert silence at the cursor
        const int64_t n = Uniform(1, 3) * kBlock;
        host_.insertSilence = {false, "", std::to_string(n)};
        document->InsertSilence(start);
        for (int c : Selected(mask)) Splice(next[c], start, start, std::vector<float>(n));
        break;
      }
      case 3:  // swap
        // Swapping needs both channels selected.
        if (mask != 3 || end == start) continue;
        document->SwapChannels(TSelection{true, start, end - 1});
        for (int64_t f = start; f < end; ++f) std::swap(next[0][f], next[1][f]);
        break;
      case 4:  // trim
        if (end == start) continue;
        document->Trim(TSelection{true, start, end - 1});
        // With both channels selected, trim shortens the document to the range. With one channel,
        // the length stays and that channel is zeroed outside the range.
        if (mask == 3) {
          for (auto& ch : next) ch = std::vector<float>(ch.begin() + start, ch.begin() + end);
        } else {
          for (int c : Selected(mask)) {
            std::fill(next[c].begin(), next[c].begin() + start, 0.0f);
            std::fill(next[c].begin() + end, next[c].end(), 0.0f);
          }
        }
        break;
      case 5:  // copy, or cut
      case 6: {
        if (end == start) continue;
        clip.clear();
        // The clip is taken from the unedited model, in the order of the selected channels.
        for (int c : Selected(mask)) clip.emplace_back(model[c].begin() + start, model[c].begin() + end);
        if (kind == 5) {
          document->Copy(TSelection{true, start, end - 1});
          // A copy leaves the document unchanged, so it pushes no undo entry and keeps the redo
          // deque.
          edits = false;
        } else {
          document->Cut(TSelection{true, start, end - 1});
          for (int c : Selected(mask)) Splice(next[c], start, end, {});
        }
        break;
      }
      case 7: {  // paste in one of the four modes
        if (clip.empty()) continue;
        const int64_t mode = Uniform(1, 4);
        // Mode 2 replaces the range, so it needs a non-empty one.
        if (mode == 2 && end == start) continue;
        // the clip as the document takes it: the selected channel count, mixed onto the document in mode 4
        Channels pasted = testing::ClipAsPasted(clip, k);
        const int64_t clipLength = static_cast<int64_t>(pasted[0].size());
        if (mode == 4) {
          Channels under;
          for (int c : Selected(mask)) {
            // The part under the clip stops at the document's end; past it, the mixed clip stands
            // alone.
            under.emplace_back(model[c].begin() + start, model[c].begin() + std::min(length, start + clipLength));
          }
          testing::MixUnder(pasted, under);
        }
        document->Paste(static_cast<TPasteMode>(mode), TFrameRange{start, end});
        // The replaced span is empty for insert, the selection for replace, and the clip's length
        // for overwrite and mix. For example, start = 2048 with a 1024-frame clip in mode 3 gives
        // to = 3072.
        const int64_t to = mode == 1 ? start : (mode == 2 ? end : start + clipLength);
        int j = 0;
        for (int c : Selected(mask)) Splice(next[c], start, to, pasted[j++]);
        break;
      }
      // When nothing is left to undo, the document's Undo is expected to change nothing, so the
      // model stays as it was.
      case 8:  // undo
        document->Undo();
        edits = false;
        if (!undo.empty()) {
          Remember(redo, model, 5);
          next = undo.front();
          undo.pop_front();
        }
        break;
      default:  // redo
        document->Redo();
        edits = false;
        if (!redo.empty()) {
          Remember(undo, model, 6);
          next = redo.front();
          redo.pop_front();
        }
        break;
    }
    if (edits) {
      // Each edit saves the pre-edit state and clears redo, as a new edit does in the document.
      Remember(undo, model, 6);
      redo.clear();
    }
    testing::Equalize(next);
    model = std::move(next);
    ASSERT_NO_FATAL_FAILURE(Check(*document, model));
    // The counts tie the document's stacks to the model's deques after every step, including steps
    // where undo or redo had nothing to do.
    ASSERT_EQ(document->UndoStack().Count(), static_cast<int64_t>(undo.size()));
    ASSERT_EQ(document->RedoStack().Count(), static_cast<int64_t>(redo.size()));
  }
  document.reset();
  Twavefile::ClipboardStore.reset();
  // Once the document and the clipboard are gone, no temporary sample file may remain.
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace sonvale
