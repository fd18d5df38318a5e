// Markers at Silences: a region around each stretch of sound, as one undoable change of the markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

// Stereo: a loud stretch in both channels [0, 800), a long silence, a stretch only the right channel holds
// [2400, 3200), a 100-frame gap, a left-channel stretch [3300, 4000), silence to 4800. The sound alternates
// sign at full swing so that no frame inside a stretch is quiet; the silence holds a little noise.
std::vector<float> Fixture() {
  std::vector<float> samples(4800 * 2);
  for (int64_t frame = 0; frame < 4800; ++frame) {
    const float swing = frame % 2 == 0 ? 0.5f : -0.5f;
    const float hiss = frame % 3 == 0 ? 0.004f : -0.003f;
    const bool left = frame < 800 || (frame >= 3300 && frame < 4000);
    const bool right = frame < 800 || (frame >= 2400 && frame < 3200);
    samples[static_cast<size_t>(frame * 2)] = left ? swing : hiss;
    samples[static_cast<size_t>(frame * 2 + 1)] = right ? swing : hiss;
  }
  return samples;
}

struct TFindCase {
  const char* what;
  float threshold;
  int64_t minSilence;
  TSelection selection;
  std::vector<TMarker> found;
};

TEST_F(DocumentTest, MarkersAtSilencesPutARegionAroundEachStretchOfSound) {
  const std::vector<TFindCase> cases = {
      {"short gaps do not part a stretch", 0.01f, 400, {}, {{0, 800, "Region 1"}, {2400, 4000, "Region 2"}}},
      {"every gap parts",
       0.01f,
       50,
       {},
       {{0, 800, "Region 1"}, {2400, 3200, "Region 2"}, {3300, 4000, "Region 3"}}},
      {"the selection limits the scan",
       0.01f,
       50,
       {true, 2600, 3500},
       {{2600, 3200, "Region 1"}, {3300, 3501, "Region 2"}}},
      {"the hiss is sound under a lower threshold", 0.001f, 50, {}, {{0, 4800, "Region 1"}}},
  };
  for (const TFindCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = MakeDocument(Fixture(), 2, 8000);
    const TMarkerList before({{100, 100, "Kept"}});
    ASSERT_TRUE(document->SetMarkers(before, TUndoOperation::AddMarker));
    document->Modified = false;
    document->View().SetSelection(c.selection.has, c.selection.start, c.selection.end);

    ASSERT_TRUE(document->MarkersAtSilences(c.threshold, c.minSilence, c.selection));
    std::vector<TMarker> expected = c.found;
    expected.push_back({100, 100, "Kept"});
    EXPECT_EQ(document->Markers(), TMarkerList(expected));
    EXPECT_TRUE(document->Modified);
    EXPECT_EQ(document->UndoOperation(), TUndoOperation::MarkersAtSilences);
    EXPECT_EQ(document->UndoStack().Count(), 2);
    // The selection stays as it was.
    EXPECT_EQ(document->View().Selection().has, c.selection.has);
    if (c.selection.has) {
      EXPECT_EQ(document->View().Selection().Range(), c.selection.Range());
    }

    document->Undo();
    EXPECT_EQ(document->Markers(), before);
    document->Redo();
    EXPECT_EQ(document->Markers(), TMarkerList(expected));
  }
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(DocumentTest, MarkersAtSilencesThatFindNothingNewMakeNoUndoStep) {
  auto document = MakeDocument(Fixture(), 2, 8000);
  // Above every sample: nothing is sound.
  ASSERT_TRUE(document->MarkersAtSilences(0.6f, 50, {}));
  EXPECT_TRUE(document->Markers().Empty());
  EXPECT_EQ(document->UndoStack().Count(), 0);

  // A second run over the same audio finds the regions the first one added.
  ASSERT_TRUE(document->MarkersAtSilences(0.01f, 400, {}));
  const TMarkerList first = document->Markers();
  EXPECT_EQ(first.Size(), 2u);
  ASSERT_TRUE(document->MarkersAtSilences(0.01f, 400, {}));
  EXPECT_EQ(document->Markers(), first);
  EXPECT_EQ(document->UndoStack().Count(), 1);
}

TEST_F(DocumentTest, ACancelledMarkersAtSilencesChangesNothing) {
  // Long enough for several blocks, so that the cancel comes while the scan runs.
  std::vector<float> samples;
  for (int i = 0; i < 4; ++i) {
    const std::vector<float> piece = Fixture();
    samples.insert(samples.end(), piece.begin(), piece.end());
  }
  auto document = MakeDocument(samples, 2, 8000);
  host_.cancelAtProgress = 0;
  ASSERT_TRUE(document->MarkersAtSilences(0.01f, 50, {}));
  EXPECT_TRUE(document->Markers().Empty());
  EXPECT_EQ(document->UndoStack().Count(), 0);
  EXPECT_FALSE(document->Busy);
}

}  // namespace
}  // namespace sonvale
