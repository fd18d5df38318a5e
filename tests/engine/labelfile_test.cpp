// Label files: parsing lines as other editors write them, formatting, and the file round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/labelfile.h"
#include "storefixture.h"

namespace sonvale {
namespace {

struct TLineCase {
  const char* what;
  std::string text;
  std::vector<TMarker> expected;  // at 1000 Hz
};

// The "nearest frame" case shows times are rounded, not cut. At 1000 Hz, 0.0004 s is 0.4 frames
// and becomes 0, while 0.0006 s is 0.6 frames and becomes 1. The "out of order" case lists the
// expected markers by start, although the text has them the other way round.
TEST(LabelFileTest, ParsesTheLinesOtherEditorsWrite) {
  const std::vector<TLineCase> cases = {
      {"a region", "1.5\t2.25\tVerse\n", {{1500, 2250, "Verse"}}},
      {"a point", "3.000000\t3.000000\tCue\n", {{3000, 3000, "Cue"}}},
      {"no name, no third tab", "1\t2\n", {{1000, 2000, ""}}},
      {"no name after the tab", "1\t2\t\n", {{1000, 2000, ""}}},
      {"a name with tabs and UTF-8", "0\t1\tCh\xC3\xB4ur\tA\tB\n", {{0, 1000, "Ch\xC3\xB4ur\tA\tB"}}},
      {"CRLF ends", "0\t1\tA\r\n2\t2\tB\r\n", {{0, 1000, "A"}, {2000, 2000, "B"}}},
      {"no final line end", "0.5\t0.5\tLast", {{500, 500, "Last"}}},
      {"blank lines", "\n\r\n  \n0\t0\tA\n\n", {{0, 0, "A"}}},
      {"a frequency line", "1\t2\tLow\n\\\t100.0\t2000.0\n", {{1000, 2000, "Low"}}},
      {"a byte order mark",
       "\xEF\xBB\xBF"
       "0\t1\tA\n",
       {{0, 1000, "A"}}},
      {"nearest frame", "0.0004\t0.0006\tX\n", {{0, 1, "X"}}},
      {"spaces around numbers", " 1 \t 2 \tA\n", {{1000, 2000, "A"}}},
      {"out of order", "5\t5\tB\n1\t1\tA\n", {{1000, 1000, "A"}, {5000, 5000, "B"}}},
  };
  // SCOPED_TRACE labels every failure with the case's description, so one broken case is easy to
  // find among the others.
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseLabels(c.text, 1000), TMarkerList(c.expected));
  }
}

TEST(LabelFileTest, RefusesLinesThatAreNoLabelNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0\t1\tA\nno tabs here\n", "Line 2"}, {"0\t1\tA\n\n-1\t2\tNegative\n", "Line 3"},
      {"2\t1\tBackwards\n", "Line 1"},       {"1,5\t2\tComma\n", "Line 1"},
      {"abc\t2\tWord\n", "Line 1"},          {"1\t2x\tTrailing\n", "Line 1"},
      {"1\t\tEmpty end\n", "Line 1"},        {"nan\tnan\tNaN\n", "Line 1"},
      {"inf\tinf\tInf\n", "Line 1"},         {"0x10\t0x10\tHex\n", "Line 1"},
      {"1e300\t1e300\tHuge\n", "Line 1"},
  };
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseLabels(text, 44100);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // rfind with a start position of 0 finds the prefix only at the very beginning. So this
      // checks that the message starts with "Line N is not a label", not merely that it contains
      // it.
      EXPECT_EQ(std::string(e.what()).rfind(line + " is not a label", 0), 0u) << e.what();
    }
  }
}

// Times are frames divided by the rate and printed with six decimals. 22050/44100 gives 0.500000,
// and 44101/44100 = 1.0000226… gives 1.000023. The newline inside a name becomes a space, so each
// label stays on one line.
TEST(LabelFileTest, FormatsSixDecimalsAndKeepsEachLabelOnOneLine) {
  const TMarkerList markers({{0, 0, "Start"}, {22050, 66150, "Two\nlines"}, {44101, 44101, ""}});
  EXPECT_EQ(FormatLabels(markers, 44100),
            "0.000000\t0.000000\tStart\n"
            "0.500000\t1.500000\tTwo lines\n"
            "1.000023\t1.000023\t\n");
}

// A microsecond, the last printed decimal, is finer than one frame at either rate (about 20.8 µs
// at 48000). Rounding to the nearest frame on parsing should therefore give back each frame
// exactly.
TEST(LabelFileTest, FramesComeBackExactThroughTheText) {
  for (const int32_t rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    std::vector<TMarker> items;
    // Every frame of the first second and a half, and positions hours in, where seconds get long.
    for (int64_t frame = 0; frame < rate + rate / 2; ++frame) items.push_back({frame, frame + 1, "r"});
    for (int64_t frame = 0; frame < 1000; ++frame) {
      // This is ten hours in: at 48000 Hz it is 1,728,000,000 frames. The int64_t{10} makes the
      // product 64-bit from the first multiplication, and the step of 7919 spreads the 1000
      // positions.
      const int64_t at = int64_t{10} * 3600 * rate + frame * 7919;
      items.push_back({at, at, "p"});
    }
    const TMarkerList markers(items);
    EXPECT_EQ(ParseLabels(FormatLabels(markers, rate), rate), markers);
  }
}

class LabelFileIoTest : public testing::TempFolderTest {};

// The file is written twice, so the second write has to replace an existing file. Afterwards the
// folder holds only the label file itself.
TEST_F(LabelFileIoTest, WritesAndReadsAFileLeavingNoTemporary) {
  const std::string path = folder_ + "/labels.txt";
  const TMarkerList markers({{100, 200, "A"}, {300, 300, "B"}});
  WriteLabelFile(path, markers, 48000);
  WriteLabelFile(path, markers, 48000);  // replaces the first
  EXPECT_EQ(ReadLabelFile(path, 48000), markers);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{path});
}

// Every failure must name the path. A parse error inside a file is reported as "<path>: Line N".
TEST_F(LabelFileIoTest, ProblemsNameTheFile) {
  const std::string missing = folder_ + "/missing.txt";
  try {
    ReadLabelFile(missing, 44100);
    ADD_FAILURE() << "read a missing file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  const std::string bad = folder_ + "/bad.txt";
  std::ofstream(bad) << "0\t1\tA\nnot a label\n";
  try {
    ReadLabelFile(bad, 44100);
    ADD_FAILURE() << "read a bad file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(bad + ": Line 2"), std::string::npos) << e.what();
  }
  const std::string inMissingFolder = folder_ + "/no/such/folder/labels.txt";
  // A write into a folder that does not exist throws, and the check below confirms that no part of
  // that folder path was created.
  EXPECT_THROW(WriteLabelFile(inMissingFolder, TMarkerList({{0, 0, "A"}}), 44100), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/no"));
}

}  // namespace
}  // namespace sonvale
