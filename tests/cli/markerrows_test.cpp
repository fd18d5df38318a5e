// The markers and regions as info prints them: text rows and the JSON lists scripts read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/markerrows.h"

namespace sonvale::cli {
namespace {

// Entries whose start equals their end print as markers, the rest as regions. The list is out of
// order on purpose, and holds a quote, an empty name and a newline to exercise escaping.
const TMarkerList kMarkers(
    {{44100, 44100, "Cue"}, {0, 88200, "Verse \"1\""}, {132300, 132300, ""}, {88200, 176400, "two\nlines"}});

// Rows come out sorted by start: 0, 44100, 88200, 132300. At 44100 Hz, frame 88200 prints as
// 00:00:02.000. An empty name leaves nothing after the time, and a newline is written as
// backslash-n.
TEST(MarkerRowsTest, OneRowEachInOrderOfPlace) {
  EXPECT_EQ(MarkerRows(kMarkers, 44100),
            (std::vector<std::string>{
                "Region: 0 (00:00:00.000) - 88200 (00:00:02.000) Verse \"1\"",
                "Marker: 44100 (00:00:01.000) Cue",
                "Region: 88200 (00:00:02.000) - 176400 (00:00:04.000) two\\nlines",
                "Marker: 132300 (00:00:03.000)",
            }));
  EXPECT_TRUE(MarkerRows(TMarkerList(), 44100).empty());
}

TEST(MarkerRowsTest, JsonListsBothKindsAlwaysAndParses) {
  // Both keys appear even when there are no markers, so scripts can index them without checking.
  EXPECT_EQ(MarkersJson(TMarkerList()), "\"markers\": [], \"regions\": []");
  const std::string json = "{" + MarkersJson(kMarkers) + "}";
  EXPECT_EQ(
      json,
      "{\"markers\": [{\"position\": 44100, \"name\": \"Cue\"}, {\"position\": 132300, \"name\": \"\"}], "
      "\"regions\": [{\"start\": 0, \"end\": 88200, \"name\": \"Verse \\\"1\\\"\"}, "
      "{\"start\": 88200, \"end\": 176400, \"name\": \"two\\u000alines\"}]}");
  // A JSON reader takes it, names and all.
  const std::string file = ::testing::TempDir() + "markers.json";
  std::ofstream(file) << json;
  // python3 must be on the PATH. It parses the file and prints whether the escaped newline came
  // back as a real one, along with the second marker's position.
  FILE* pipe =
      popen(("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
             "print(d[\"regions\"][1][\"name\"] == \"two\\nlines\", d[\"markers\"][1][\"position\"])' '" +
             file + "'")
                .c_str(),
            "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[128] = {};
  const size_t got = fread(buffer, 1, sizeof buffer - 1, pipe);
  // A pclose result of 0 means the script exited normally with status 0, so the JSON parsed.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(std::string(buffer, got), "True 132300\n");
}

}  // namespace
}  // namespace sonvale::cli
