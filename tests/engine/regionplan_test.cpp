// Saving each region as a file: which parts, the names the pattern gives them, and the refusals made
// before anything is written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/regionplan.h"
#include "storefixture.h"

namespace sonvale {
namespace {

// Gives each test a temporary folder in folder_, so the refusal cases can put real files and links
// where the plan looks for clashes.
class RegionPlanTest : public testing::TempFolderTest {};

// One row of the parts table: the document's markers, its length in frames, and the parts expected
// in order as a frame range and a title.
struct TPartCase {
  const char* what;
  TMarkerList markers;
  int64_t length;
  std::vector<std::pair<TFrameRange, std::string>> parts;  // range, title
};

TEST(RegionPlanPartsTest, RegionsOrTheStretchesBetweenMarkers) {
  // Regions come out ordered by start, whatever their order in the list, and a point marker is
  // ignored once regions exist. A region ending past the length is cut there (800..1500 becomes
  // 800..1000), while one starting past it is dropped. With only point markers the parts run start
  // to first marker, marker to marker, last marker to the end, each titled by the marker at its
  // start. Markers at 0, at the end, or twice at 500 add no zero-length part, and the later of the
  // two at 500 names the part.
  const std::vector<TPartCase> cases = {
      {"regions in order, points ignored",
       TMarkerList({{500, 900, "B"}, {0, 400, "A"}, {450, 450, "point"}}),
       1000,
       {{{0, 400}, "A"}, {{500, 900}, "B"}}},
      {"overlapping regions each make a part",
       TMarkerList({{0, 600, "Long"}, {200, 400, "Inner"}}),
       1000,
       {{{0, 600}, "Long"}, {{200, 400}, "Inner"}}},
      {"a region past the end stops there, one beyond it goes",
       TMarkerList({{800, 1500, "Tail"}, {1200, 1300, "Gone"}}),
       1000,
       {{{800, 1000}, "Tail"}}},
      {"between markers: the start, each marker, the end",
       TMarkerList({{300, 300, "Two"}, {700, 700, "Three"}}),
       1000,
       {{{0, 300}, ""}, {{300, 700}, "Two"}, {{700, 1000}, "Three"}}},
      {"markers at the ends and at one place make no empty part",
       TMarkerList({{0, 0, "One"}, {500, 500, "x"}, {500, 500, "Two"}, {1000, 1000, "End"}}),
       1000,
       {{{0, 500}, "One"}, {{500, 1000}, "Two"}}},
  };
  for (const TPartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder does not exist and the plan still has no problem, so a missing folder is not
    // refused. The extension is given without a dot and still yields ".wav".
    const TRegionPlan plan = PlanRegions(c.markers, c.length, "song", "%d", "/nonexistent-folder", "wav");
    ASSERT_EQ(plan.problem, "");
    ASSERT_EQ(plan.parts.size(), c.parts.size());
    for (size_t i = 0; i < plan.parts.size(); ++i) {
      EXPECT_EQ(plan.parts[i].range, c.parts[i].first) << i;
      EXPECT_EQ(plan.parts[i].title, c.parts[i].second) << i;
      // Numbers are 1-based in part order, so they follow the sorted regions and not their order
      // in the marker list.
      EXPECT_EQ(plan.parts[i].number, static_cast<int32_t>(i + 1));
      EXPECT_EQ(plan.parts[i].fileName, "/nonexistent-folder/" + std::to_string(i + 1) + ".wav");
    }
  }
}

TEST(RegionPlanPatternTest, PatternsAndTitles) {
  struct TCase {
    std::string pattern;
    int32_t number;
    std::string title;
    std::string name;
  };
  // %n is the base name, %d the number, and %t the title made fit for a file name. A width pads
  // with zeros even without a leading 0 ("%5d" of 42 gives 00042) and never cuts ("%02d" of 123
  // stays 123). A slash, tab, newline or NUL in a title becomes "_", and surrounding spaces are
  // trimmed. A title that ends up empty, blank, "." or ".." falls back to the number. UTF-8 passes
  // unchanged, "%%" is a literal percent, and a percent inside the title is not expanded again.
  const std::vector<TCase> cases = {
      {"%n-%d", 3, "x", "take-3"},
      {"%n %03d", 7, "x", "take 007"},
      {"%5d", 42, "x", "00042"},
      {"%02d", 123, "x", "123"},
      {"%d %t", 1, "Verse / Chorus", "1 Verse _ Chorus"},
      {"%t", 2, "  padded  ", "padded"},
      {"%t", 4, "tab\there\nline", "tab_here_line"},
      {"%t", 5, std::string("nul\0byte", 8), "nul_byte"},
      {"%t", 6, "..", "6"},
      {"%t", 7, ".", "7"},
      {"%t", 8, "   ", "8"},
      {"%t", 9, "", "9"},
      {"%t", 1, "Ch\xC3\xB4ur \xE2\x99\xAA", "Ch\xC3\xB4ur \xE2\x99\xAA"},
      {"100%% %t", 1, "a%db", "100% a%db"},
      {"plain", 1, "x", "plain"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.title);
    EXPECT_EQ(PatternName(c.pattern, "take", c.number, c.title), c.name);
  }
  // A lone or trailing percent, an unknown code, a width of 1000, and a width with no code letter
  // after it are each rejected by throwing, not by returning a name.
  for (const std::string bad : {"%", "%x", "%n-%", "%1000d", "%3"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(PatternName(bad, "take", 1, "t"), std::invalid_argument);
  }
}

TEST(RegionPlanPatternTest, LongTitlesAreCutAtACharacterBoundary) {
  // 199 bytes of 'a' followed by two 2-byte characters make 203 bytes. A 200-byte cut would keep
  // only the lead byte of the first é, so the cut falls back to 199 and the broken character is
  // dropped whole.
  std::string title(199, 'a');
  title += "\xC3\xA9\xC3\xA9";  // two-byte characters across the 200-byte cut
  const std::string safe = SafeFileNamePart(title);
  EXPECT_EQ(safe, std::string(199, 'a'));
}

TEST_F(RegionPlanTest, RefusesClashesExistingFilesAndNothingToSave) {
  // Two regions titled "Same" clash under "%t", and "%n" alone gives every part the one name
  // "song". The existing song-02.flac clashes because %02d pads the second part's number. A link
  // to a missing target still counts as an existing file. An empty list is refused. Markers only
  // at 0 and 1000 make a single whole-length part rather than a refusal. A slash in the pattern is
  // refused. An unknown code comes back as problem text here, where PatternName alone throws.
  const TMarkerList regions({{0, 100, "Same"}, {200, 300, "Same"}, {400, 500, "Other"}});
  struct TCase {
    const char* what;
    TMarkerList markers;
    std::string pattern;
    std::string problemHas;
  };
  // Made before planning, because the plan checks the disk while it is built.
  std::ofstream(folder_ + "/song-02.flac") << "already here";
  ASSERT_EQ(symlink("/nonexistent", (folder_ + "/dangling.flac").c_str()), 0);
  const std::vector<TCase> cases = {
      {"two regions of one name", regions, "%t", "Two parts would be saved as " + folder_ + "/Same.flac"},
      {"no number in the pattern", regions, "%n", "Two parts would be saved as"},
      {"an existing file", regions, "%n-%02d", folder_ + "/song-02.flac exists already"},
      {"a dangling link", TMarkerList({{0, 10, "dangling"}}), "%t",
       folder_ + "/dangling.flac exists already"},
      {"nothing to save", TMarkerList(), "%d", "no regions and no markers"},
      {"markers only at the ends", TMarkerList({{0, 0, "a"}, {1000, 1000, "b"}}), "%d", ""},
      {"a folder in the pattern", regions, "sub/%d", "folder"},
      {"an unknown code", regions, "%q", "%q"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The extension here has a leading dot, and the expected names still hold a single one.
    const TRegionPlan plan = PlanRegions(c.markers, 1000, "song", c.pattern, folder_, ".flac");
    // An empty expected text marks a case that must plan without a problem.
    if (c.problemHas.empty()) {
      EXPECT_EQ(plan.problem, "");
      EXPECT_EQ(plan.parts.size(), 1u);
      continue;
    }
    EXPECT_NE(plan.problem.find(c.problemHas), std::string::npos) << plan.problem;
    // A refused plan carries no parts, so nothing can be saved from it by mistake.
    EXPECT_TRUE(plan.parts.empty());
  }
}

}  // namespace
}  // namespace sonvale
