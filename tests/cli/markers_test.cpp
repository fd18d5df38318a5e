// Markers and regions on the command line: placing them, label files in and out, regions found at the
// silences, info's lists, and split --regions with its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "clifixture.h"
#include "tags/tagreader.h"

namespace sonvale {
namespace {

using testing::CommandOutput;
using testing::Ffmpeg;
using testing::FfmpegFloats;
using testing::RunQuietly;
namespace fs = std::filesystem;

// Fixture that adds file helpers to CliTest. All paths sit in the suite folder `dir_`.
class CliMarkersTest : public CliTest {
 protected:
  // Five seconds of stereo tone at 8000 Hz (40000 frames), made by ffmpeg.
  static std::string Tone() {
    // Made once, then reused by every later test. It uses EXPECT_TRUE because gtest's ASSERT
    // macros need a function returning void.
    const std::string path = dir_ + "tone.wav";
    if (!fs::exists(path)) {
      EXPECT_TRUE(
          Ffmpeg(path, "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=5:s=8000", "-c:a pcm_s16le"));
    }
    return path;
  }

  static std::string Contents(const std::string& path) {
    // Read in binary so that line ends compare exactly, with no CRLF translation.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  static std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    return dir_ + name;
  }

  // A fresh, empty folder under the suite's folder, with a trailing "/".
  static std::string Folder(const std::string& name) {
    // Removing first means parts left by an earlier run or case cannot appear in a listing.
    fs::remove_all(dir_ + name);
    fs::create_directories(dir_ + name);
    return dir_ + name + "/";
  }

  static std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no order. Later loops index part i by this order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CliMarkersTest, MarkersAndRegionsPlacedInAnyPositionFormReachTheLabelFile) {
  const std::string labels = dir_ + "placed.txt";
  // Positions come in several forms. "4000" is a frame count: 4000 / 8000 Hz = 0.5 s. There are
  // also "1s", "250ms", "0:00.5" and "00:00:03.000". A tab inside a name is written unchanged.
  const TResult result = Cli("process '" + Tone() +
                             "' --marker 1s 'Cue A' --region 4000 2s Verse --marker 00:00:03.000 '' "
                             "--region 250ms 0:00.5 'Tab\there' --markers-to '" +
                             labels + "' -o '" + dir_ + "placed.wav'");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Labels are written sorted by start, not in the order they were given.
  EXPECT_EQ(Contents(labels),
            "0.250000\t0.500000\tTab\there\n"
            "0.500000\t2.000000\tVerse\n"
            "1.000000\t1.000000\tCue A\n"
            "3.000000\t3.000000\t\n");
}

TEST_F(CliMarkersTest, LabelFilesOfOtherEditorsComeInFollowTheEditsAndGoOut) {
  // As other editors write them: CRLF, a frequency line after a label, a point, names with UTF-8.
  const std::string in = Write("other.txt",
                               "0.500000\t1.250000\tIntro \xC3\xA9t\xC3\xA9\r\n"
                               "\\\t200.000000\t4000.000000\r\n"
                               "2.000000\t2.000000\tDrop\r\n"
                               "3.5\t4.5\tOutro\r\n");
  const std::string out = dir_ + "followed.txt";
  // The first second goes: every label moves one second left, and the region it cuts shrinks.
  const TResult result =
      Cli("process '" + Tone() + "' --markers-from '" + in + "' --select 0 7999 --delete --markers-to '" +
          out + "' -o '" + dir_ + "followed.wav'");
  ASSERT_EQ(result.status, 0) << result.err;
  // Frames 0 to 7999 are one second at 8000 Hz, end included. Intro 0.5–1.25 loses its first half
  // and becomes 0–0.25, Drop moves from 2 to 1, and Outro becomes 2.5–3.5. CRLF becomes LF, and
  // the frequency line is dropped.
  EXPECT_EQ(Contents(out),
            "0.000000\t0.250000\tIntro \xC3\xA9t\xC3\xA9\n"
            "1.000000\t1.000000\tDrop\n"
            "2.500000\t3.500000\tOutro\n");

  // What we write reads back the same.
  const std::string again = dir_ + "again.txt";
  // Round trip: reading our own output and writing it again must give identical bytes.
  ASSERT_EQ(Cli("process '" + Tone() + "' --markers-from '" + out + "' --markers-to '" + again + "' -o '" +
                dir_ + "again.wav'")
                .status,
            0);
  EXPECT_EQ(Contents(again), Contents(out));
}

TEST_F(CliMarkersTest, LabelsPastTheEndAreLeftOutWithAMessage) {
  // The tone is 40000 frames, 5 s. "Cut" runs to 9 s and is clipped to 5.0, while "Gone" starts at
  // 7 s and is dropped with a message.
  const std::string in = Write("long.txt", "1\t2\tIn\n4.5\t9\tCut\n7\t7\tGone\n");
  const std::string out = dir_ + "kept.txt";
  const TResult result = Cli("process '" + Tone() + "' --markers-from '" + in + "' --markers-to '" + out +
                             "' -o '" + dir_ + "kept.wav'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("past the end of the audio (40000 frames)"), std::string::npos) << result.err;
  EXPECT_EQ(Contents(out), "1.000000\t2.000000\tIn\n4.500000\t5.000000\tCut\n");
}

TEST_F(CliMarkersTest, MarkersAtSilenceFindTheStretchesOfSound) {
  // Made by sox this time: 1 s of tone, 2 s of silence, 1 s of tone, 0.1 s of silence, 1 s of tone.
  const std::string path = dir_ + "gaps.wav";
  // Layout: tone 0–1 s, silence 1–3 s, tone 3–4 s, silence 4–4.1 s, tone 4.1–5.1 s. Mono and
  // 16-bit, with -D so that no dither adds noise to the silences.
  ASSERT_TRUE(RunQuietly("sox -D -n -r 8000 -c 1 -b 16 '" + dir_ +
                         "t1.wav' synth 1 square 440 vol 0.5 && "
                         "sox -D -n -r 8000 -c 1 -b 16 '" +
                         dir_ +
                         "s2.wav' trim 0 2 && "
                         "sox -D -n -r 8000 -c 1 -b 16 '" +
                         dir_ +
                         "s01.wav' trim 0 0.1 && "
                         "sox -D '" +
                         dir_ + "t1.wav' '" + dir_ + "s2.wav' '" + dir_ + "t1.wav' '" + dir_ + "s01.wav' '" +
                         dir_ + "t1.wav' '" + path + "'"));
  struct TCase {
    std::string args;
    std::string labels;
  };
  // A 0.5 s minimum ignores the 0.1 s gap and gives two regions, while 50 ms splits it into three.
  // With a selection, only the selection is searched: its end frame 36000 is included, so the last
  // region ends at 36001 / 8000 = 4.500125 s.
  const std::vector<TCase> cases = {
      {"--markers-at-silence -40 0.5", "0.000000\t1.000000\tRegion 1\n3.000000\t5.100000\tRegion 2\n"},
      {"--markers-at-silence -40 50ms",
       "0.000000\t1.000000\tRegion 1\n3.000000\t4.000000\tRegion 2\n4.100000\t5.100000\tRegion 3\n"},
      {"--select 2.5s 4.5s --markers-at-silence -40 0.05",
       "3.000000\t4.000000\tRegion 1\n4.100000\t4.500125\tRegion 2\n"},
      {"--markers-at-silence 0 1", ""},  // nothing is louder than full scale
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = dir_ + "silences.txt";
    // Removed so that a case writing no labels is not judged on the previous case's file.
    fs::remove(out);
    const TResult result =
        Cli("process '" + path + "' " + c.args + " --markers-to '" + out + "' -o '" + dir_ + "silences.wav'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Contents(out), c.labels);
  }
}

TEST_F(CliMarkersTest, PlacedMarkersAreSavedInTheFileAndInfoReadsThemBack) {
  struct TCase {
    const char* file;
    const char* markers;  // info --json's lists of the saved file
    const char* notice;   // what the save says about the markers, "" for nothing
  };
  // At 8000 Hz, 1 s is frame 8000 and 2–4 s is 16000–32000. WAV and MP3 keep regions, while FLAC
  // keeps only each start and so turns the region into a marker.
  const TCase cases[] = {
      {"placed.wav",
       R"("markers": [{"position": 8000, "name": "Cue A"}], "regions": [{"start": 16000, "end": 32000, "name": "Verse é"}])",
       ""},
      {"placed.mp3",
       R"("markers": [{"position": 8000, "name": "Cue A"}], "regions": [{"start": 16000, "end": 32000, "name": "Verse é"}])",
       ""},
      {"placed.flac",
       R"("markers": [{"position": 8000, "name": "Cue A"}, {"position": 16000, "name": "Verse é"}], "regions": [])",
       "warning: This file format keeps only where each region starts: the regions are saved as markers.\n"},
  };
  for (const TCase& c : cases) {
    const std::string out = dir_ + c.file;
    const TResult saved =
        Cli("process '" + Tone() + "' --marker 1s 'Cue A' --region 2s 4s 'Verse \xc3\xa9' -o '" + out + "'");
    // Status 0 even with a notice, and an empty notice means stderr must be empty.
    ASSERT_EQ(saved.status, 0) << c.file << saved.err;
    // A notice, not a failure: the file is saved.
    EXPECT_EQ(saved.err, c.notice[0] == 0 ? std::string() : "sonvale-cli: " + out + ": " + c.notice) << c.file;
    const TResult json = Cli("info --json '" + out + "'");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(c.markers), std::string::npos) << c.file << "\n" << json.out;
    const TResult text = Cli("info '" + out + "'");
    EXPECT_NE(text.out.find("Marker: 8000 (00:00:01.000) Cue A\n"), std::string::npos) << c.file << text.out;
  }
}

TEST_F(CliMarkersTest, InfoAlwaysHasBothListsAndNoRowsWithoutMarkers) {
  // A file with no markers still gets both empty JSON lists, while the text form prints no marker
  // or region rows.
  const TResult json = Cli("info --json '" + Tone() + "'");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"markers\": [], \"regions\": []"), std::string::npos) << json.out;
  const TResult text = Cli("info '" + Tone() + "'");
  EXPECT_EQ(text.out.find("Marker:"), std::string::npos);
  EXPECT_EQ(text.out.find("Region:"), std::string::npos);
}

TEST_F(CliMarkersTest, SplitRegionsSavesEachRegionWithItsLengthAndTags) {
  const std::string tagged = dir_ + "show.flac";
  ASSERT_TRUE(Ffmpeg(tagged, "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=5:s=8000",
                     "-c:a flac -metadata title=Show -metadata artist=Band"));
  // When regions exist, only they become parts and the point at 2 s is left out. Part 1 is 1 s
  // (8000 frames) and part 2 is 1.25 s (10000 frames). The unnamed region keeps the file's own
  // title "Show".
  const std::string labels = Write("show.txt", "0.5\t1.5\tOpening / Act\n2\t2\tpoint\n3\t4.25\t\n");
  const std::string folder = Folder("parts");
  const TResult result = Cli("split '" + tagged + "' --regions --markers-from '" + labels + "' -o '" +
                             folder + "%n-%02d-%t.flac' --bits 24");
  ASSERT_EQ(result.status, 0) << result.err;
  // %n is the input's stem and %02d the two-digit part number. The "/" in the name becomes "_" in
  // the file name, while the TITLE tag keeps the slash.
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"show-01-Opening _ Act.flac", "show-02-2.flac"}));
  const std::vector<std::pair<int64_t, std::string>> expected = {{8000, "Opening / Act"}, {10000, "Show"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string file = folder + Listing(folder)[i];
    SCOPED_TRACE(file);
    // FfmpegFloats returns interleaved samples, so stereo holds twice the frame count.
    EXPECT_EQ(static_cast<int64_t>(FfmpegFloats(file).size()), expected[i].first * 2);
    const std::optional<TMetadata> tags = ReadMetadata(file);
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ(tags->Value("TITLE"), expected[i].second);
    EXPECT_EQ(tags->Value("TRACKNUMBER"), std::to_string(i + 1));
    EXPECT_EQ(tags->Value("ARTIST"), "Band");
    EXPECT_NE(
        CommandOutput("ffprobe -v error -show_entries stream=bits_per_raw_sample -of csv=p=0 '" + file + "'")
            .find("24"),
        std::string::npos);
  }

  // Without regions, the stretches between the markers; --tag still wins over the part's own tags.
  const std::string points = Write("points.txt", "1\t1\tSecond\n3\t3\tThird\n");
  const std::string between = Folder("between");
  // Markers at 1 s and 3 s cut the file into 0–1, 1–3 and 3–5 s, that is 8000, 16000 and 16000
  // frames. The first stretch has no marker and keeps the title "Show", the others take the
  // marker's name, and --tag ARTIST overrides "Band".
  const TResult cut = Cli("split '" + tagged + "' --regions --markers-from '" + points + "' -o '" + between +
                          "%d.wav' --tag ARTIST=Other");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(Listing(between), (std::vector<std::string>{"1.wav", "2.wav", "3.wav"}));
  const std::vector<std::pair<int64_t, std::string>> stretches = {
      {8000, "Show"}, {16000, "Second"}, {16000, "Third"}};
  for (size_t i = 0; i < stretches.size(); ++i) {
    const std::string file = between + std::to_string(i + 1) + ".wav";
    EXPECT_EQ(static_cast<int64_t>(FfmpegFloats(file).size()), stretches[i].first * 2) << file;
    const std::optional<TMetadata> tags = ReadMetadata(file);
    ASSERT_TRUE(tags.has_value());
    EXPECT_EQ(tags->Value("TITLE"), stretches[i].second);
    EXPECT_EQ(tags->Value("ARTIST"), "Other");
  }
}

TEST_F(CliMarkersTest, SplitRegionsRefusesClashesAndExistingFilesWritingNothing) {
  // The name "Same" is used twice so %t clashes, %n gives all three parts one name, and with %n-%d
  // the third part collides with the file made below.
  const std::string labels = Write("clash.txt", "0\t1\tSame\n2\t3\tSame\n3\t4\tOther\n");
  const std::string folder = Folder("refused");
  // A file the user owns. It must survive every refused run unchanged.
  std::ofstream(folder + "tone-3.wav") << "mine";
  struct TCase {
    std::string pattern;
    std::string message;
  };
  const std::vector<TCase> cases = {
      {"%t.wav", "Two parts would be saved as " + folder + "Same.wav"},
      {"%n.wav", "Two parts would be saved as " + folder + "tone.wav"},
      {"%n-%d.wav", folder + "tone-3.wav exists already"},
      {"%n-%q.wav", "%q"},
      {"%n-%d", "an extension naming the format"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    const TResult result = Cli("split '" + Tone() + "' --regions --markers-from '" + labels + "' -o '" +
                               folder + c.pattern + "'");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Every refusal exits with 2, and the folder still holds only the user's file. So the clash,
    // existing-file, pattern and extension checks all run before the first part is saved.
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"tone-3.wav"});
    EXPECT_EQ(Contents(folder + "tone-3.wav"), "mine");
  }
  // A file with no markers at all has nothing to split by.
  const TResult none = Cli("split '" + Tone() + "' --regions -o '" + folder + "%d.wav'");
  // Having nothing to split by exits with 1, unlike the pattern errors above, which exit with 2.
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no regions and no markers"), std::string::npos) << none.err;
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"tone-3.wav"});
}

TEST_F(CliMarkersTest, MarkerOptionMistakesAreReported) {
  const std::string in = Tone();
  const std::string bad = Write("bad.txt", "1\t2\tFine\n1.5 2.5 spaces\n");
  struct TCase {
    std::string args;  // after "process IN"
    int status;
    std::string message;
  };
  // Syntax and range mistakes exit with 2. A position past the 40000 frames, such as 6 s, exits
  // with 1 instead.
  const std::vector<TCase> cases = {
      {"--region 2s 1s Backwards", 2, "--region: the end must come after the start"},
      {"--region 1s 1s Empty", 2, "--region: the end must come after the start"},
      {"--marker 6s Late", 1, "--marker: the document has only 40000 frames"},
      {"--region 1s 6s Late", 1, "--region: the document has only 40000 frames"},
      {"--marker soon Name", 2, "--marker"},
      {"--markers-from '" + dir_ + "missing.txt'", 2,
       "--markers-from: Could not read " + dir_ + "missing.txt"},
      {"--markers-from '" + bad + "'", 2, "--markers-from: " + bad + ": Line 2 is not a label"},
      {"--markers-to '" + dir_ + "no/such/labels.txt'", 2, "--markers-to: the folder"},
      {"--markers-at-silence -100 1", 2, "--markers-at-silence: the threshold is in dB, from -90 to 0"},
      {"--markers-at-silence -40 long", 2, "--markers-at-silence: the shortest silence"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = dir_ + "mistake.wav";
    // Removed first so the check below proves that the failed run wrote no output.
    fs::remove(out);
    const TResult result = Cli("process '" + in + "' " + c.args + " -o '" + out + "'");
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // With several inputs the label file must be named per input.
  const TResult batch = Cli("process '" + in + "' '" + in + "' --markers-to '" + dir_ + "one.txt' -o '" +
                            dir_ + "batch-%d.wav'");
  // Two inputs with a single label-file name are refused with 2, and the message names the
  // offending file.
  EXPECT_EQ(batch.status, 2);
  EXPECT_NE(batch.err.find("one.txt"), std::string::npos) << batch.err;
}

}  // namespace
}  // namespace sonvale
