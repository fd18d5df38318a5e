// Markers in WAV and AIFF chunks: files whose chunks another program wrote (a small Python helper that builds
// them byte by byte over audio from ffmpeg and sox), read into documents; documents saved with markers and
// tags, read back by the helper, by our own reader and by ffprobe and sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>

#include "audiofiles.h"
#include "docfixture.h"
#include "engine/chunkmarkers.h"

namespace sonvale {
namespace {

using testing::CommandOutput;
using testing::DocumentTest;
using testing::RunQuietly;

// One line per marker as the helper prints them: start, end, name.
std::string Describe(const TMarkerList& markers) {
  std::string text;
  for (const TMarker& marker : markers)
    text += std::to_string(marker.start) + "\t" + std::to_string(marker.end) + "\t" + marker.name + "\n";
  return text;
}

// What a format that keeps only starts makes of `markers`: each region a marker at its start.
TMarkerList StartsOnly(const TMarkerList& markers) {
  std::vector<TMarker> points;
  for (const TMarker& marker : markers) points.push_back(TMarker{marker.start, marker.start, marker.name});
  return TMarkerList(std::move(points));
}

class ChunkMarkersTest : public DocumentTest {
 protected:
  static std::string Helper(const std::string& arguments) {
    // The interpreter itself rather than a version manager's wrapper, which takes seconds to start.
    static const std::string python = [] {
      std::string path = CommandOutput("python3 -c 'import sys; print(sys.executable)'");
      while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
      return path.empty() ? std::string("python3") : path;
    }();
    return "'" + python + "' '" + SONVALE_MARKER_CHUNKS + "' " + arguments;
  }

  // What the helper reads in a file: its top-level chunk ids in order and its markers as Describe writes
  // them; `markers` says what went wrong when the chunks are not laid out right.
  struct TParsed {
    std::vector<std::string> chunks;
    std::string markers;
    int Count(const std::string& id) const {
      return static_cast<int>(std::count(chunks.begin(), chunks.end(), id));
    }
  };
  static TParsed Parse(const std::string& path) {
    const std::string text = CommandOutput(Helper("parse '" + path + "'"));
    const size_t line = text.find('\n');
    if (text.rfind("chunks: ", 0) != 0 || line == std::string::npos) return {{}, "not parsed: " + text};
    TParsed parsed{{}, text.substr(line + 1)};
    std::istringstream ids(text.substr(8, line - 8));
    for (std::string id; std::getline(ids, id, ',');) parsed.chunks.push_back(id);
    return parsed;
  }

  // `path` made by `producer` (a command with {} for the output file), then rewritten by the helper with the
  // chunks of `layout`.
  std::string Fixture(const std::string& name, std::string producer, const std::string& layout) {
    const std::string audio = folder_ + "/source-" + name;
    const std::string path = folder_ + "/" + name;
    producer.replace(producer.find("{}"), 2, "'" + audio + "'");
    EXPECT_TRUE(RunQuietly(producer)) << producer;
    const bool aiff = name.ends_with(".aiff");
    EXPECT_TRUE(RunQuietly(
        Helper(std::string(aiff ? "aiff" : "wav") + " '" + audio + "' '" + path + "' '" + layout + "'")))
        << layout;
    return path;
  }

  std::unique_ptr<Twavefile> Load(const std::string& path) {
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    document->LoadFile(path);
    return document;
  }

  static int64_t FfprobeFrames(const std::string& path) {
    return std::atoll(CommandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts "
                                    "-of default=nw=1:nk=1 '" +
                                    path + "'")
                          .c_str());
  }
  static int64_t SoxFrames(const std::string& path) {
    // sox warns about some headers it reads well (a float WAV's short fmt chunk): only the count counts.
    return std::atoll(CommandOutput("{ soxi -s '" + path + "' 2>/dev/null; }").c_str());
  }
};

const char* const kFfmpegMono =
    "ffmpeg -nostdin -y -f lavfi -i sine=f=440:d=0.5:sample_rate=44100 -c:a pcm_s16le -f wav {}";
const char* const kSox24Stereo = "sox -n -r 48000 -c 2 -b 24 -t wav {} synth 0.5 sine 300";
const char* const kFfmpegRf64 =
    "ffmpeg -nostdin -y -f lavfi -i sine=f=440:d=0.5:sample_rate=44100 -c:a pcm_s16le -rf64 always -f wav {}";
const char* const kSoxAiff = "sox -n -r 44100 -c 1 -b 16 -t aiff {} synth 0.5 sine 300";
const char* const kFfmpegAiff =
    "ffmpeg -nostdin -y -f lavfi -i sine=f=440:d=0.5:sample_rate=48000 -f aiff {}";

TEST_F(ChunkMarkersTest, MarkersThatOtherProgramsWroteAreRead) {
  struct Case {
    const char* file;
    const char* producer;
    int64_t frames;
    const char* layout;
    const char* expected;
  };
  const Case cases[] = {
      {"before-data.wav", kSox24Stereo, 24000,
       R"({"before": [{"cue": [[1, 1000], [2, 5000], [3, 9000]]},
                      {"adtl": [["labl", 1, "Intro"], ["labl", 2, "Verse"], ["ltxt", 2, 4000, "rgn "],
                                ["labl", 3, "Ünïcödé ✓"]]}]})",
       "1000\t1000\tIntro\n5000\t9000\tVerse\n9000\t9000\tÜnïcödé ✓\n"},
      // The names may come before their points.
      {"names-first.wav", kSox24Stereo, 24000,
       R"({"before": [{"adtl": [["ltxt", 8, 10, "rgn "], ["labl", 8, "Eight"]]}, {"cue": [[8, 800]]}]})",
       "800\t810\tEight\n"},
      // Odd-sized chunks with their pad bytes around the data and between the names.
      {"after-data.wav", kFfmpegMono, 22050,
       R"({"before": [{"raw": "odd ", "bytes": 5}],
           "after": [{"raw": "xtra", "bytes": 3}, {"cue": [[7, 20000], [9, 300]]},
                     {"adtl": [["labl", 7, "Odd", {"nul": false}], ["labl", 9, "Even", {"nul": false}]]},
                     {"raw": "last", "bytes": 1}]})",
       "300\t300\tEven\n20000\t20000\tOdd\n"},
      // A note names a point without a label; a label wins over a note; any ltxt length makes a region.
      {"notes.wav", kFfmpegMono, 22050,
       R"({"after": [{"cue": [[1, 10], [2, 20], [3, 30]]},
                     {"adtl": [["note", 1, "Noted"], ["note", 2, "Not this"], ["labl", 2, "Café", {"latin1": true}],
                               ["ltxt", 3, 15, "cue "]]}]})",
       "10\t10\tNoted\n20\t20\tCafé\n30\t45\t\n"},
      {"unnamed.wav", kSox24Stereo, 24000, R"({"before": [{"cue": [[4, 6], [5, 5]]}]})", "5\t5\t\n6\t6\t\n"},
      // Counts and sizes larger than their chunks: what the bytes hold is read, nothing past them.
      {"damaged-counts.wav", kFfmpegMono, 22050,
       R"({"after": [{"cue": [[1, 40], [2, 80]], "count": 100000}, {"raw": "zero", "bytes": 48, "fill": 0},
                     {"adtl": [["labl", 1, "First"], ["labl", 2, "Second", {"size": 5000}]]}]})",
       "40\t40\tFirst\n80\t80\t\n"},
      {"cue-past-the-end.wav", kFfmpegMono, 22050, R"({"after": [{"truncated": "cue ", "claims": 100000}]})",
       ""},
      {"rf64.wav", kFfmpegRf64, 22050,
       R"({"after": [{"cue": [[1, 123], [2, 200]]}, {"adtl": [["labl", 1, "Long"], ["ltxt", 2, 100, "rgn "]]}]})",
       "123\t123\tLong\n200\t300\t\n"},
      {"sox.aiff", kSoxAiff, 22050,
       R"({"before": [{"mark": [[1, 100, "A"], [2, 2000, "Bee"], [3, 50, ""], [4, 70, "Déjà"]]}]})",
       "50\t50\t\n70\t70\tDéjà\n100\t100\tA\n2000\t2000\tBee\n"},
      {"ffmpeg.aiff", kFfmpegAiff, 24000,
       R"({"after": [{"raw": "odd ", "bytes": 3}, {"mark": [[1, 10, "Ten"], [2, 20, "Twenty"]], "count": 900}]})",
       "10\t10\tTen\n20\t20\tTwenty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file, c.producer, c.layout);
    const auto document = Load(path);
    ASSERT_TRUE(document->Ready) << (host_.messages.empty() ? "" : host_.messages.back().text);
    EXPECT_EQ(document->Length, c.frames);
    EXPECT_EQ(Describe(document->Markers()), c.expected);
  }
}

TEST_F(ChunkMarkersTest, SavedMarkersAndTagsAreReadBackByOtherReadersAndOurs) {
  // An odd number of frames, so that the 8-bit file's data chunk needs its pad byte.
  constexpr int64_t kFrames = 22051;
  std::vector<float> samples(kFrames);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(0.02f * static_cast<float>(i));
  auto document = MakeDocument(samples, 1);
  const TMarkerList markers({{100, 100, "Start"},
                             {500, 9000, "Verse one"},
                             {9000, 9000, ""},
                             {12345, 20001, "Ünïcödé ✓"},
                             {20000, 20000, "odd"},
                             {kFrames - 1, kFrames - 1, "Last"}});
  ASSERT_TRUE(document->SetMarkers(markers, TUndoOperation::EditMarkers));
  TMetadata tags;
  tags.Set("TITLE", "Song");
  tags.Set("ARTIST", "Band");
  document->SetMetadata(tags);

  struct Case {
    const char* file;
    const char* codec;
    bool regions;
  };
  const Case cases[] = {
      {"pcm16.wav", "", true},
      {"pcm24.wav", "PCM signed 24 bit", true},
      {"float.wav", "IEEE float signed 32 bit", true},
      {"pcm8.wav", "PCM unsigned 8 bit", true},
      {"pcm16.aiff", "", false},
      {"float.aiff", "IEEE float signed 32 bit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host_.pcmCodec = c.codec;
    const std::string path = folder_ + "/" + c.file;
    ASSERT_TRUE(document->SaveAs(path));
    const TMarkerList kept = c.regions ? markers : StartsOnly(markers);
    EXPECT_EQ(Parse(path).markers, Describe(kept));
    EXPECT_EQ(FfprobeFrames(path), kFrames);
    EXPECT_EQ(SoxFrames(path), kFrames);

    const auto loaded = Load(path);
    ASSERT_TRUE(loaded->Ready);
    EXPECT_EQ(loaded->Markers(), kept);
    EXPECT_EQ(loaded->Metadata().Value("TITLE"), "Song");
    EXPECT_EQ(loaded->Metadata().Value("ARTIST"), "Band");
  }
}

TEST_F(ChunkMarkersTest, WritingAgainReplacesTheMarkersTheFileHad) {
  const TMarkerList first({{10, 10, "one"}, {20, 60, "two"}});
  const TMarkerList second({{30, 30, "three"}, {40, 90, "four"}, {50, 50, "five"}});
  struct Case {
    const char* file;
    const char* producer;
    const char* layout;  // the file's own markers, before and after its audio
    const char* markerChunk;
    bool regions;
  };
  const Case cases[] = {
      {"had-markers.wav", kSox24Stereo,
       R"({"before": [{"cue": [[1, 5]]}, {"adtl": [["labl", 1, "old"]]}], "after": [{"raw": "odd ", "bytes": 7}]})",
       "cue", true},
      {"had-markers-after.wav", kFfmpegMono,
       R"({"after": [{"cue": [[1, 5]]}, {"adtl": [["labl", 1, "old"]]}]})", "cue", true},
      {"had-markers.aiff", kSoxAiff, R"({"before": [{"mark": [[1, 5, "old"]]}]})", "MARK", false},
      {"had-markers-after.aiff", kFfmpegAiff, R"({"after": [{"mark": [[1, 5, "old"]]}]})", "MARK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file, c.producer, c.layout);
    const int64_t frames = FfprobeFrames(path);
    for (const TMarkerList* markers : {&first, &second}) {
      if (c.regions) {
        WriteWavMarkers(path, *markers);
      } else {
        WriteAiffMarkers(path, *markers);
      }
      const TParsed parsed = Parse(path);
      EXPECT_EQ(parsed.Count(c.markerChunk), 1);
      EXPECT_EQ(parsed.markers, Describe(c.regions ? *markers : StartsOnly(*markers)));
      EXPECT_EQ(FfprobeFrames(path), frames);
    }
  }

  // Through the document: open a file with markers, rename one, save in place.
  const std::string path = Fixture(
      "edited.wav", kFfmpegMono, R"({"after": [{"cue": [[1, 5], [2, 7]]}, {"adtl": [["labl", 1, "old"]]}]})");
  auto document = Load(path);
  ASSERT_TRUE(document->Ready);
  TMarkerList renamed = document->Markers();
  ASSERT_EQ(renamed.Size(), 2u);
  renamed.Replace(0, TMarker{5, 5, "new"});
  ASSERT_TRUE(document->SetMarkers(renamed, TUndoOperation::RenameMarker));
  ASSERT_TRUE(document->Save());
  const TParsed parsed = Parse(path);
  EXPECT_EQ(parsed.Count("cue"), 1);
  EXPECT_EQ(parsed.markers, "5\t5\tnew\n7\t7\t\n");
}

TEST_F(ChunkMarkersTest, AFileWhoseChunksRunPastItsEndIsLeftAsItIs) {
  const TMarkerList markers({{10, 10, "one"}});
  for (const char* name : {"damaged.wav", "damaged.aiff"}) {
    SCOPED_TRACE(name);
    const bool aiff = std::string(name).ends_with(".aiff");
    const std::string path =
        Fixture(name, aiff ? kSoxAiff : kFfmpegMono, R"({"after": [{"truncated": "abcd", "claims": 5000}]})");
    const std::string before = testing::CommandOutput("md5sum < '" + path + "'");
    EXPECT_THROW(aiff ? WriteAiffMarkers(path, markers) : WriteWavMarkers(path, markers), std::runtime_error);
    EXPECT_EQ(testing::CommandOutput("md5sum < '" + path + "'"), before);
  }
}

}  // namespace
}  // namespace sonvale
