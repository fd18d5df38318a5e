// Markers as chapters: files whose chapters other programs wrote open with the right markers, and our saves
// in each chapter format hold the markers (as ffprobe and our own reader see them) next to the tags.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "audiofiles.h"
#include "docfixture.h"
#include "engine/markerfile.h"
#include "tags/chapterfields.h"

namespace sonvale {
namespace {

using testing::CommandOutput;
using testing::DocumentTest;
using testing::FfmpegFloats;
using testing::RunQuietly;

namespace fs = std::filesystem;

// A marker at the audio's rate from times in milliseconds; a point when `endMs` is left out.
TMarker At(int32_t rate, int64_t startMs, std::string name, int64_t endMs = -1) {
  const auto frames = [rate](int64_t ms) { return static_cast<int64_t>(std::llround(ms * rate / 1000.0)); };
  return TMarker{frames(startMs), frames(endMs < 0 ? startMs : endMs), std::move(name)};
}

// One chapter as ffprobe reports it.
struct TProbedChapter {
  double start = 0;
  double end = 0;
  std::string name;
};

std::vector<TProbedChapter> ProbeChapters(const std::string& path) {
  const std::string out = CommandOutput(
      "ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title -of flat '" + path +
      "'");
  std::vector<TProbedChapter> chapters;
  const std::regex line(R"(chapters\.chapter\.(\d+)\.(start_time|end_time|tags\.title)=\"(.*)\")");
  std::istringstream lines(out);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (!std::regex_match(text, match, line)) continue;
    const size_t index = std::stoul(match[1]);
    if (chapters.size() <= index) chapters.resize(index + 1);
    if (match[2] == "start_time") chapters[index].start = std::stod(match[3]);
    if (match[2] == "end_time") chapters[index].end = std::stod(match[3]);
    if (match[2] == "tags.title") chapters[index].name = match[3];
  }
  return chapters;
}

bool HasChapterField(const TMetadata& metadata) {
  return std::any_of(metadata.fields.begin(), metadata.fields.end(),
                     [](const auto& field) { return IsChapterField(field.first); });
}

class ChapterTest : public DocumentTest {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "sonvale-chapters-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    files_ = pattern + "/";
    ASSERT_TRUE(testing::Ffmpeg(files_ + "tone.wav", "sine=frequency=440:sample_rate=44100:duration=4",
                                "-ac 2 -c:a pcm_s16le"));
    // A point, a region, then a gap: the chapters as FFmpeg's own metadata file gives them.
    std::ofstream(files_ + "apart.txt") << ";FFMETADATA1\ntitle=Whole\n"
                                           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=500\ntitle=Point\n"
                                           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Région\n";
    // Chapters that follow one another, as most programs write them.
    std::ofstream(files_ + "contiguous.txt")
        << ";FFMETADATA1\ntitle=Whole\n"
           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Intro\n"
           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3250\ntitle=Verse é\n";
  }
  static void TearDownTestSuite() { fs::remove_all(files_); }

  std::unique_ptr<Twavefile> Load(const std::string& path) {
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    bool loaded = false;
    document->FOnLoaded = [&loaded](Twavefile&, bool ok) { loaded = ok; };
    document->LoadFile(path);
    EXPECT_TRUE(loaded) << path;
    return document;
  }

  static std::string files_;
};
std::string ChapterTest::files_;

TEST_F(ChapterTest, ChaptersOtherProgramsWroteOpenAsMarkers) {
  const std::string wav = files_ + "tone.wav";
  const std::string ffmpegIn = "ffmpeg -nostdin -y -i '" + wav + "' ";
  // Comments as oggenc, opusenc, flac and sox take them: the same chapters with the tag TITLE.
  const std::string comments[] = {"TITLE=Whole",           "CHAPTER001=00:00:00.500",
                                  "CHAPTER001NAME=Point",  "CHAPTER002=00:00:01.000",
                                  "CHAPTER002NAME=Région", "CHAPTER002URL=https://example.org/"};
  const auto each = [&comments](const std::string& option) {
    std::string out;
    for (const std::string& comment : comments) out += " " + option + " '" + comment + "'";
    return out;
  };
  struct Case {
    std::string file;
    std::string command;  // makes files_ + file
    int32_t rate;
    std::vector<TMarker> markers;
  };
  const auto points = [](int32_t rate) {
    return std::vector<TMarker>{At(rate, 500, "Point"), At(rate, 1000, "Région")};
  };
  const std::vector<Case> cases = {
      // ID3 CHAP frames keep their own ends: a region, and a point that ends where it starts.
      {"ffmpeg.mp3",
       ffmpegIn + "-i '" + files_ + "apart.txt' -map 0 -map_metadata 1 -map_chapters 1",
       44100,
       {At(44100, 500, "Point"), At(44100, 1000, "Région", 2000)}},
      // LAME's audio with chapters added by FFmpeg's stream copy: chapters that meet are regions that meet.
      {"lame.mp3",
       "lame --quiet '" + wav + "' '" + files_ + "lame-plain.mp3' && ffmpeg -nostdin -y -i '" + files_ +
           "lame-plain.mp3' -i '" + files_ + "contiguous.txt' -map 0 -map_metadata 1 -map_chapters 1 -c copy",
       44100,
       {At(44100, 0, "Intro", 1500), At(44100, 1500, "Verse é", 3250)}},
      // A chapter track keeps starts only.
      {"ffmpeg.m4a",
       ffmpegIn + "-i '" + files_ + "contiguous.txt' -map 0 -map_metadata 1 -map_chapters 1",
       44100,
       {At(44100, 0, "Intro"), At(44100, 1500, "Verse é")}},
      {"oggenc.ogg", "oggenc --quiet" + each("-c") + " '" + wav + "' -o", 44100, points(44100)},
      {"opusenc.opus", "opusenc --quiet" + each("--comment") + " '" + wav + "'", 48000, points(48000)},
      {"flac.flac", "flac --silent --force" + each("-T") + " '" + wav + "' -o", 44100, points(44100)},
      {"sox.ogg", "sox '" + wav + "'" + each("--add-comment"), 44100, points(44100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = files_ + c.file;
    ASSERT_TRUE(RunQuietly(c.command + " '" + path + "'"));
    EXPECT_EQ(ReadFileMarkers(path, c.rate).Items(), c.markers);
    const auto document = Load(path);
    EXPECT_EQ(document->SampleRate, c.rate);
    EXPECT_EQ(document->Markers().Items(), c.markers);
    EXPECT_EQ(document->Metadata().Value("TITLE"), "Whole");
    EXPECT_FALSE(HasChapterField(document->Metadata()));
  }
}

TEST_F(ChapterTest, SavesHoldTheMarkersAsChaptersBesideTheTags) {
  constexpr int32_t kRate = 48000;  // every chapter format takes it, Opus included
  std::vector<float> samples(static_cast<size_t>(4 * kRate) * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(0.02f * static_cast<float>(i / 2));
  auto document = MakeDocument(samples, 2, kRate);
  auto bare = MakeDocument(samples, 2, kRate);  // the same audio without markers or tags

  TMetadata metadata;
  metadata.Set("TITLE", "Song");
  metadata.Set("ARTIST", "Band");
  // Chapter comments carried in the tags from elsewhere are stale: the markers alone say the chapters.
  metadata.Set("CHAPTER009", "00:00:03.500");
  metadata.Set("CHAPTER009NAME", "Stale");
  // A whole one-pixel PNG: FFmpeg decodes the picture stream while reading the audio back.
  const std::vector<unsigned char> png = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
      0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
      0x48, 0xaf, 0xa4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  metadata.pictures.push_back(TPicture{3, "image/png", "", png});
  document->SetMetadata(metadata);
  const TMarkerList markers(
      {At(kRate, 250, "Start é"), At(kRate, 1000, "Middle", 2000), At(kRate, 3000, "")});
  ASSERT_TRUE(document->SetMarkers(markers, TUndoOperation::EditMarkers));
  // The same markers where only starts are kept.
  const TMarkerList starts({At(kRate, 250, "Start é"), At(kRate, 1000, "Middle"), At(kRate, 3000, "")});

  struct Case {
    const char* extension;
    std::vector<TProbedChapter> probed;  // ends checked only where the format keeps them (end > 0)
    const TMarkerList& markers;
  };
  const std::vector<TProbedChapter> startsProbed = {{0.25, 0, "Start é"}, {1.0, 0, "Middle"}, {3.0, 0, ""}};
  const Case cases[] = {
      // FFmpeg names an untitled CHAP frame after its element ID.
      {".mp3", {{0.25, 0.25, "Start é"}, {1.0, 2.0, "Middle"}, {3.0, 3.0, "chp3"}}, markers},
      {".ogg", startsProbed, starts},
      {".opus", startsProbed, starts},
      {".flac", startsProbed, starts},
      // The track starts at the beginning: an unnamed chapter fills the time before the first marker.
      {".m4a", {{0, 0.25, ""}, {0.25, 1.0, "Start é"}, {1.0, 3.0, "Middle"}, {3.0, 0, ""}}, starts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    host_.messages.clear();
    const std::string plain = folder_ + "/plain" + c.extension;
    const std::string path = folder_ + "/chapters" + c.extension;
    ASSERT_TRUE(bare->SaveAs(plain));
    ASSERT_TRUE(document->SaveAs(path));
    ASSERT_TRUE(document->Saved);
    for (const auto& message : host_.messages) EXPECT_NE(message.kind, TMessageKind::Error) << message.text;

    const std::vector<TProbedChapter> probed = ProbeChapters(path);
    ASSERT_EQ(probed.size(), c.probed.size());
    for (size_t i = 0; i < probed.size(); ++i) {
      EXPECT_NEAR(probed[i].start, c.probed[i].start, 0.001) << i;
      if (c.probed[i].end > 0) {
        EXPECT_NEAR(probed[i].end, c.probed[i].end, 0.001) << i;
      }
      EXPECT_EQ(probed[i].name, c.probed[i].name) << i;
    }

    const auto back = Load(path);
    EXPECT_EQ(back->Markers(), c.markers);
    EXPECT_EQ(back->Metadata().Value("TITLE"), "Song");
    EXPECT_EQ(back->Metadata().Value("ARTIST"), "Band");
    EXPECT_FALSE(HasChapterField(back->Metadata()));
    ASSERT_EQ(back->Metadata().pictures.size(), 1u);
    EXPECT_EQ(back->Metadata().pictures[0].data, png);
    // Writing the chapters left the audio as the writer made it (an MP4's encoder delay included).
    EXPECT_EQ(FfmpegFloats(path).size(), FfmpegFloats(plain).size());
    EXPECT_FALSE(FfmpegFloats(path).empty());
  }
}

}  // namespace
}  // namespace sonvale
