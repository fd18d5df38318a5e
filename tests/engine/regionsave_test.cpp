// Saving each region as its own file through the document's range save: the parts' lengths and samples,
// their tags, one settings dialog for all, and stopping at the first part that cannot be saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "docfixture.h"
#include "engine/regionsave.h"
#include "tags/tagreader.h"

namespace sonvale {
namespace {

using testing::CommandOutput;
using testing::DocumentTest;
using testing::FfmpegFloats;

// Equal to the last region's end, so the third part runs to the very end of the document.
constexpr int64_t kFrames = 10000;

// Stereo, each frame's samples saying where they came from.
std::vector<float> Samples() {
  std::vector<float> samples(kFrames * 2);
  for (int64_t frame = 0; frame < kFrames; ++frame) {
    // The left channel counts up in steps of 1/2000 with period 1000, and the right counts down
    // with period 700. A swapped channel or a shifted offset therefore shows as a mismatch. Frame
    // 2345 holds 345/2000 = 0.1725 on the left and -(245/2000) = -0.1225 on the right.
    samples[static_cast<size_t>(frame * 2)] = static_cast<float>(frame % 1000) / 2000.0f;
    samples[static_cast<size_t>(frame * 2 + 1)] = -static_cast<float>(frame % 700) / 2000.0f;
  }
  return samples;
}

TMetadata DocumentTags() {
  TMetadata metadata;
  metadata.Set("TITLE", "Whole Take");
  metadata.Set("ARTIST", "The Band");
  // Each part's file must show its own number in place of this value.
  metadata.Set("TRACKNUMBER", "9/12");
  return metadata;
}

// The middle region has no title, so its file is named by its number and its TITLE tag keeps the
// document's.
const TMarkerList kRegions({{0, 1000, "Intro"}, {2000, 5000, ""}, {6000, 10000, "Outro / End"}});

class RegionSaveTest : public DocumentTest {
 protected:
  std::unique_ptr<Twavefile> Document() {
    auto document = MakeDocument(Samples(), 2, 44100);
    document->SetMetadata(DocumentTags());
    // The regions are set on the document itself, so the plan below reads them back through
    // Markers().
    document->SetMarkers(kRegions, TUndoOperation::EditMarkers);
    return document;
  }
};

TEST_F(RegionSaveTest, EachRegionBecomesAFileWithItsSamplesAndTags) {
  const std::vector<float> samples = Samples();
  for (const std::string extension : {".wav", ".flac"}) {
    SCOPED_TRACE(extension);
    auto document = Document();
    // Reset so the check further down counts only this save: one settings dialog for all three
    // parts, not one each.
    host_.optionDialogs = 0;
    const TRegionPlan plan =
        PlanRegions(document->Markers(), document->Length, "take", "%n-%02d-%t", folder_, extension);
    ASSERT_EQ(plan.problem, "");
    const TRegionSaveResult result = SaveRegions(*document, plan);
    ASSERT_TRUE(result.Complete()) << RegionSaveSummary(result);
    EXPECT_EQ(RegionSaveSummary(result), "Saved 3 files.");
    EXPECT_EQ(host_.optionDialogs, 1);
    const std::vector<std::string> names = {folder_ + "/take-01-Intro" + extension,
                                            folder_ + "/take-02-2" + extension,
                                            folder_ + "/take-03-Outro _ End" + extension};
    EXPECT_EQ(result.written, names);
    // A part's TITLE is its region's title when there is one, and the document's otherwise, even
    // where the file name fell back to the number.
    const std::vector<std::string> titles = {"Intro", "Whole Take", "Outro / End"};
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const TFrameRange range{kRegions[i].start, kRegions[i].end};
      const std::vector<float> decoded = FfmpegFloats(names[i]);
      ASSERT_EQ(static_cast<int64_t>(decoded.size()), range.Length() * 2);
      // Every 97th interleaved sample is compared. 97 is odd, so the check alternates between the
      // two channels. The tolerance leaves room for rounding in the saved sample format.
      for (int64_t k = 0; k < range.Length() * 2; k += 97) {
        EXPECT_NEAR(decoded[static_cast<size_t>(k)], samples[static_cast<size_t>(range.start * 2 + k)], 1e-4)
            << k;
      }
      // Our reader and FFmpeg's both see the part's tags.
      const std::optional<TMetadata> tags = ReadMetadata(names[i]);
      ASSERT_TRUE(tags.has_value());
      EXPECT_EQ(tags->Value("TITLE"), titles[i]);
      EXPECT_EQ(tags->Value("ARTIST"), "The Band");
      EXPECT_EQ(tags->Value("TRACKNUMBER"), std::to_string(i + 1));
      // ffprobe prints the title and track tags as key=value lines, so "=title" followed by a
      // newline matches the title line exactly.
      const std::string probed = CommandOutput(
          "ffprobe -v error -show_entries format_tags=title,track -of "
          "default=noprint_wrappers=1 '" +
          names[i] + "'");
      EXPECT_NE(probed.find("=" + titles[i] + "\n"), std::string::npos) << probed;
    }
    // The document saved none of itself.
    EXPECT_FALSE(std::filesystem::exists(document->FileName));
    // Cleared after each format so the folder holds only the next format's parts.
    for (const std::string& name : names) std::filesystem::remove(name);
  }
  // Any message the host received during the saves counts as a failure, even though the saves
  // succeeded.
  for (const auto& message : host_.messages) ADD_FAILURE() << message.text;
}

TEST(RegionPartMarkersTest, APartKeepsTheMarkersWithinItButNotItselfNorTheNextStart) {
  const TMarkerList markers({{2000, 5000, "Part"},
                             {3000, 3000, "in"},
                             {2500, 6000, "overlap"},
                             {5000, 5000, "next"},
                             {1000, 1000, "before"}});
  // For the part 2000..5000, the region with that very range and title is dropped, and "before"
  // lies outside. "next" sits on the part's end, where the following part starts, and is dropped
  // too. "in" moves to 3000-2000 = 1000, and "overlap" is cut at the part's end and shifted to
  // 500..3000.
  EXPECT_EQ(PartMarkers(markers, {{2000, 5000}, "", 1, "Part"}, 10000),
            TMarkerList({{1000, 1000, "in"}, {500, 3000, "overlap"}}));
  // A region of the same place under another name is not the part; a marker at the document's end stays.
  EXPECT_EQ(
      PartMarkers(TMarkerList({{0, 4000, "Other"}, {4000, 4000, "end"}}), {{0, 4000}, "", 1, "Part"}, 4000),
      TMarkerList({{0, 4000, "Other"}, {4000, 4000, "end"}}));
}

TEST_F(RegionSaveTest, StopsAtAPartWhoseFileAppearedAndSaysWhatWasSaved) {
  auto document = Document();
  const TRegionPlan plan = PlanRegions(document->Markers(), document->Length, "take", "%d", folder_, "wav");
  ASSERT_EQ(plan.problem, "");
  // Made after the plan checked the names: it is neither overwritten nor followed by the third part.
  std::ofstream(folder_ + "/2.wav") << "someone else's";
  const TRegionSaveResult result = SaveRegions(*document, plan);
  // The first part was written before the clash was met, and the names after the clash are never
  // tried.
  EXPECT_EQ(result.written, std::vector<std::string>{folder_ + "/1.wav"});
  EXPECT_FALSE(result.Complete());
  // The summary lists what was written and says that the rest were not saved, followed by the
  // reason for the stop.
  EXPECT_EQ(RegionSaveSummary(result), "Saved 1 of 3 parts (" + folder_ +
                                           "/1.wav); the others were not saved. " + folder_ +
                                           "/2.wav exists already.");
  std::ifstream kept(folder_ + "/2.wav");
  std::stringstream content;
  content << kept.rdbuf();
  EXPECT_EQ(content.str(), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/3.wav"));
}

TEST_F(RegionSaveTest, ACancelledSettingsDialogSavesNothing) {
  auto document = Document();
  // The host cancels the settings dialog. It is asked once before any part, so a cancel leaves no
  // file behind.
  host_.acceptWriterDialog = false;
  host_.optionDialogs = 0;
  const TRegionPlan plan = PlanRegions(document->Markers(), document->Length, "take", "%d", folder_, "flac");
  const TRegionSaveResult result = SaveRegions(*document, plan);
  EXPECT_TRUE(result.written.empty());
  EXPECT_EQ(RegionSaveSummary(result), "No part was saved.");
  EXPECT_EQ(host_.optionDialogs, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/1.flac"));
}

}  // namespace
}  // namespace sonvale
