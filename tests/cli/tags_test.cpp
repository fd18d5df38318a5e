// Tags and cover pictures through sonvale-cli: every source format into every output format, read back by
// FFmpeg's own reader; --tag and --no-tags; loudness fields after effects and edits; numbered split parts;
// a save whose tags do not fit leaves the old file alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "audiofiles.h"
#include "tags/tagreader.h"
#include "tags/tagwriter.h"

namespace sonvale {
namespace {

using testing::CommandOutput;
using testing::RunQuietly;

const char* const kTitle =
    "\xC3\x9Cn\xC3\xAF"
    "code T\xC3\xAFtle \xE2\x98\x80";  // "Ünïcode Tïtle ☀"

// The fields every source carries, by the names ffprobe gives them.
const std::map<std::string, std::string>& CommonFields() {
  static const std::map<std::string, std::string> fields = {{"title", kTitle},
                                                            {"artist", "Quill Ensemble"},
                                                            {"album", "Hours"},
                                                            {"track", "3"},
                                                            {"date", "2021"},
                                                            {"genre", "Folk"},
                                                            {"comment", "Made at dawn"},
                                                            {"studio_note", "take two"}};
  return fields;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `command`; what it writes on stdout, byte for byte, goes into `bytes`. Returns its exit status (-1
// when it did not exit).
int RunPipe(const std::string& command, std::vector<unsigned char>& bytes) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  unsigned char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The audio stream's and the file's tags as ffprobe reads them, keys in lower case.
std::map<std::string, std::string> ProbeTags(const std::string& path) {
  std::map<std::string, std::string> tags;
  std::istringstream lines(
      CommandOutput("ffprobe -v error -select_streams a -show_entries "
                    "format_tags:stream_tags -of default=noprint_wrappers=1 '" +
                    path + "'"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("TAG:")) continue;
    const size_t equals = line.find('=');
    std::string key = line.substr(4, equals - 4);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tags.emplace(key, line.substr(equals + 1));
  }
  return tags;
}

// The bytes of the file's first picture as FFmpeg extracts them; empty without one.
std::vector<unsigned char> ProbePicture(const std::string& path) {
  std::vector<unsigned char> bytes;
  RunPipe("ffmpeg -nostdin -v error -i '" + path + "' -map 0:v:0 -c copy -f rawvideo - 2>/dev/null", bytes);
  return bytes;
}

class TagsCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-tags-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    ASSERT_TRUE(RunQuietly("ffmpeg -nostdin -y -f lavfi -i testsrc=size=96x96:rate=1 -frames:v 1 '" + dir_ +
                           "cover.jpg'"));
    cover_ = FileBytes(dir_ + "cover.jpg");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  // Runs sonvale-cli with `args` (quoted for the shell); its exit status, and stdout and stderr in `output`.
  static int Cli(const std::string& args, std::string* output = nullptr, const std::string& limits = "") {
    const std::string command =
        "bash -c \"" + limits + "LC_ALL=C TMPDIR='" + dir_ + "' exec " SONVALE_CLI " " + args + "\" 2>&1";
    std::vector<unsigned char> out;
    const int status = RunPipe(command, out);
    if (output != nullptr) output->assign(out.begin(), out.end());
    return status;
  }

  // A 0.5 s stereo source at 48 kHz in the format of `extension`, carrying the common fields and the cover.
  // FFmpeg writes the tags and the cover where its muxer can; TagLib adds what FFmpeg cannot put into that
  // format (a custom MP4 field, a cover in Ogg or ASF, an ID3 chunk in WAV).
  static std::string MakeSource(const std::string& extension) {
    const std::string path = dir_ + "src" + extension;
    static const std::map<std::string, std::string> codecs = {
        {".mp3", "-c:a libmp3lame"}, {".flac", "-c:a flac"},     {".ogg", "-c:a libvorbis"},
        {".opus", "-c:a libopus"},   {".m4a", "-c:a aac"},       {".wma", "-c:a wmav2"},
        {".wav", "-c:a pcm_s16le"},  {".aiff", "-c:a pcm_s16be"}};
    const bool coverByFfmpeg = extension == ".mp3" || extension == ".flac" || extension == ".m4a";
    std::string command =
        "ffmpeg -nostdin -y -v error -f lavfi -i 'sine=frequency=440:duration=0.5:sample_rate=48000' ";
    if (coverByFfmpeg) {
      command += "-i '" + dir_ +
                 "cover.jpg' -map 0 -map 1 -c:v copy -disposition:v attached_pic "
                 "-metadata:s:v comment='Cover (front)' ";
    }
    command += "-ac 2 " + codecs.at(extension) + " -fflags +bitexact";
    for (const auto& [key, value] : CommonFields()) command += " -metadata '" + key + "=" + value + "'";
    EXPECT_TRUE(RunQuietly(command + " '" + path + "'")) << command;
    if (!coverByFfmpeg || extension == ".m4a") {
      std::optional<TMetadata> metadata = ReadMetadata(path);
      EXPECT_TRUE(metadata.has_value()) << path;
      if (!metadata) return path;
      for (const auto& [key, value] : CommonFields()) {
        if (metadata->Value(key == "track" ? "TRACKNUMBER" : key).empty()) metadata->Set(key, value);
      }
      if (metadata->pictures.empty()) metadata->pictures.push_back(TPicture{3, "image/jpeg", "", cover_});
      WriteMetadata(path, extension, *metadata);
    }
    return path;
  }

  static std::string dir_;
  static std::vector<unsigned char> cover_;
};
std::string TagsCliTest::dir_;
std::vector<unsigned char> TagsCliTest::cover_;

class TagsMatrixTest : public TagsCliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagsMatrixTest, EveryFieldAndTheCoverReachEveryOutputFormat) {
  const std::string source = MakeSource(GetParam());
  ASSERT_EQ(ProbePicture(source), cover_) << "the source has no cover";
  for (const char* target : {".wav", ".aiff", ".flac", ".mp3", ".ogg", ".opus", ".wma", ".m4a"}) {
    SCOPED_TRACE(std::string(GetParam()) + " to " + target);
    const std::string out = dir_ + "out-" + std::string(GetParam()).substr(1) + target;
    std::string output;
    ASSERT_EQ(Cli("process '" + source + "' -o '" + out + "'", &output), 0) << output;
    const std::map<std::string, std::string> tags = ProbeTags(out);
    for (const auto& [key, value] : CommonFields()) {
      // A RIFF INFO list, which FFmpeg reads in preference to the ID3 chunk, has no custom fields; ASF
      // names the year by its own attribute.
      if (std::string(target) == ".wav" && key == "studio_note") continue;
      const std::string name = std::string(target) == ".wma" && key == "date" ? "wm/year" : key;
      const auto found = tags.find(name);
      EXPECT_TRUE(found != tags.end() && found->second == value)
          << name << " is " << (found == tags.end() ? "missing" : "'" + found->second + "'");
    }
    EXPECT_EQ(ProbePicture(out), cover_);
    std::filesystem::remove(out);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, TagsMatrixTest,
                         ::testing::Values(".mp3", ".flac", ".ogg", ".opus", ".m4a", ".wma", ".wav"),
                         [](const auto& info) { return std::string(info.param).substr(1); });

// The bytes of an IFF text chunk (NAME, AUTH, "(c) ", ANNO), padded to an even length.
std::vector<unsigned char> IffTextChunk(const char* id, const std::string& text) {
  std::vector<unsigned char> chunk(id, id + 4);
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<unsigned char>(text.size() >> shift));
  chunk.insert(chunk.end(), text.begin(), text.end());
  if (text.size() % 2 != 0) chunk.push_back(0);
  return chunk;
}

// A Vorbis comment block's body: vendor string, then each "NAME=value".
std::vector<unsigned char> VorbisComments(const std::vector<std::string>& comments) {
  std::vector<unsigned char> body;
  const auto put32 = [&body](size_t value) {
    for (int shift = 0; shift < 32; shift += 8) body.push_back(static_cast<unsigned char>(value >> shift));
  };
  const std::string vendor = "crafted";
  put32(vendor.size());
  body.insert(body.end(), vendor.begin(), vendor.end());
  put32(comments.size());
  for (const std::string& comment : comments) {
    put32(comment.size());
    body.insert(body.end(), comment.begin(), comment.end());
  }
  return body;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(TagsCliTest, TagsOnlyFfmpegReadsAreShownAndSaved) {
  const std::string sine = "-f lavfi -i 'sine=frequency=440:duration=0.5:sample_rate=48000' ";
  const auto ffmpeg = [](const std::string& arguments, const std::string& path) {
    EXPECT_TRUE(RunQuietly("ffmpeg -nostdin -y -v error " + arguments + " '" + path + "'")) << path;
    return path;
  };
  struct TCase {
    std::string file;
    std::vector<std::string> rows;  // "KEY: value" lines info must print, before and after the save
  };
  std::vector<TCase> cases;

  // FFmpeg writes an AIFF's title, author, copyright and comment as text chunks, which the tag library does
  // not read (it reads only an ID3 chunk).
  cases.push_back(
      {ffmpeg(sine + "-c:a pcm_s16be -metadata title='Chunk Title' -metadata author='Chunk Author' "
                     "-metadata copyright='2020 Quill' -metadata comment='An annotation'",
              dir_ + "chunks.aiff"),
       {"TITLE: Chunk Title", "AUTHOR: Chunk Author", "COPYRIGHT: 2020 Quill", "COMMENT: An annotation"}});

  // An AIFF-C file with the same chunks put in by hand, odd lengths padded, after its COMM chunk.
  {
    const std::string path = ffmpeg(sine + "-c:a pcm_f32be", dir_ + "chunks.aifc");
    std::vector<unsigned char> bytes = FileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_EQ(text.substr(8, 4), "AIFC");
    const size_t comm = text.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    const size_t commSize = static_cast<size_t>(bytes[comm + 4]) << 24 |
                            static_cast<size_t>(bytes[comm + 5]) << 16 |
                            static_cast<size_t>(bytes[comm + 6]) << 8 | bytes[comm + 7];
    std::vector<unsigned char> chunks;
    for (const auto& [id, value] : {std::pair{"NAME", "Hand Name"}, std::pair{"AUTH", "Hand Author"},
                                    std::pair{"(c) ", "1999 Hand"}, std::pair{"ANNO", "Made by hand"}}) {
      const std::vector<unsigned char> chunk = IffTextChunk(id, value);
      chunks.insert(chunks.end(), chunk.begin(), chunk.end());
    }
    bytes.insert(bytes.begin() + static_cast<long>(comm + 8 + commSize + commSize % 2), chunks.begin(),
                 chunks.end());
    const size_t formSize = bytes.size() - 8;
    for (int i = 0; i < 4; ++i)
      bytes[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(formSize >> (24 - 8 * i));
    WriteBytes(path, bytes);
    cases.push_back(
        {path, {"TITLE: Hand Name", "AUTHOR: Hand Author", "COPYRIGHT: 1999 Hand", "COMMENT: Made by hand"}});
  }

  // A FLAC file with a second Vorbis comment block in front of FFmpeg's: the values of both are the file's.
  {
    const std::string path = ffmpeg(sine + "-c:a flac -metadata title=Second -metadata artist='Block Artist'",
                                    dir_ + "two-blocks.flac");
    std::vector<unsigned char> bytes = FileBytes(path);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
    bytes[4] &= 0x7F;  // STREAMINFO is no longer the last block
    const std::vector<unsigned char> body = VorbisComments({"TITLE=First", "GENRE=Drone", "MOOD=calm"});
    std::vector<unsigned char> block = {4, static_cast<unsigned char>(body.size() >> 16),
                                        static_cast<unsigned char>(body.size() >> 8),
                                        static_cast<unsigned char>(body.size())};
    block.insert(block.end(), body.begin(), body.end());
    bytes.insert(bytes.begin() + 8 + 34, block.begin(), block.end());
    WriteBytes(path, bytes);
    cases.push_back(
        {path, {"TITLE: First", "TITLE: Second", "ARTIST: Block Artist", "GENRE: Drone", "MOOD: calm"}});
  }

  // An Ogg file whose first stream is video: the audio stream's comments are its tags.
  cases.push_back({ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=0.5 " + sine +
                              "-c:v libtheora -c:a libvorbis -metadata:s:a:0 title='Stream Title' "
                              "-metadata:s:a:0 artist='Stream Artist'",
                          dir_ + "with-video.ogg"),
                   {"TITLE: Stream Title", "ARTIST: Stream Artist"}});

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string saved = c.file + ".flac";
    std::string before;
    std::string after;
    std::string output;
    ASSERT_EQ(Cli("info '" + c.file + "'", &before), 0) << before;
    ASSERT_EQ(Cli("process '" + c.file + "' -o '" + saved + "'", &output), 0) << output;
    ASSERT_EQ(Cli("info '" + saved + "'", &after), 0) << after;
    for (const std::string& row : c.rows) {
      EXPECT_NE(before.find("\nTag " + row + "\n"), std::string::npos) << row << " not shown:\n" << before;
      EXPECT_NE(after.find("\nTag " + row + "\n"), std::string::npos) << row << " not saved:\n" << after;
    }
  }
}

TEST_F(TagsCliTest, TagOptionsSetReplaceAndRemove) {
  const std::string source = MakeSource(".flac");
  struct TCase {
    const char* options;
    std::map<std::string, std::string> present;
    std::vector<std::string> absent;
    bool picture;
  };
  const TCase cases[] = {
      {"--tag TITLE=New --tag genre= --tag EXTRA=x",
       {{"title", "New"}, {"extra", "x"}, {"artist", "Quill Ensemble"}},
       {"genre"},
       true},
      {"--no-tags", {}, {"title", "artist", "studio_note"}, false},
      {"--no-tags --tag TITLE=Only", {{"title", "Only"}}, {"artist", "track"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = dir_ + "options.mp3";
    std::string output;
    ASSERT_EQ(Cli("process '" + source + "' " + c.options + " -o '" + out + "'", &output), 0) << output;
    const auto tags = ProbeTags(out);
    for (const auto& [key, value] : c.present) {
      EXPECT_TRUE(tags.contains(key) && tags.at(key) == value) << key;
    }
    for (const std::string& key : c.absent) EXPECT_FALSE(tags.contains(key)) << key;
    EXPECT_EQ(!ProbePicture(out).empty(), c.picture);
  }
  std::string output;
  EXPECT_EQ(Cli("process '" + source + "' --tag NOVALUE -o '" + dir_ + "x.flac'", &output), 2);
  EXPECT_NE(output.find("--tag takes KEY=VALUE"), std::string::npos) << output;
  // A name the Edit Tags dialog refuses is refused before the work, with the dialog's reason.
  const std::pair<std::string, std::string> badNames[] = {
      {"'MOOD~=calm'", "--tag: The field name \"MOOD~\" may hold only the letters A to Z"},
      {"'CAF\xC3\x89=x'", "--tag: The field name \"CAF\xC3\x89\" may hold only the letters A to Z"},
      {"$'TAB\\tKEY=x'", "--tag: The field name \"TAB\tKEY\" may hold only"},
      {"'  =x'", "--tag: A field needs a name."},
  };
  for (const auto& [tag, message] : badNames) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Cli("process '" + source + "' --tag " + tag + " -o '" + dir_ + "bad.flac'", &output), 2);
    EXPECT_NE(output.find(message), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "bad.flac"));
  }
}

TEST_F(TagsCliTest, InfoListsEveryTagAndPicture) {
  const std::string source = MakeSource(".flac");
  std::string output;
  ASSERT_EQ(Cli("info '" + source + "'", &output), 0) << output;
  // After the fifteen property rows, in the order of their names.
  EXPECT_NE(output.find("Genre: Folk\nTag ALBUM: Hours\nTag ARTIST: Quill Ensemble\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Tag TITLE: " + std::string(kTitle) + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Tag STUDIO_NOTE: take two\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Picture: Front Cover, image/jpeg, " + std::to_string(cover_.size()) + " bytes\n"),
            std::string::npos)
      << output;
}

TEST_F(TagsCliTest, LoudnessFieldsGoWhenAnEffectChangedTheAudio) {
  const std::string source = dir_ + "gain.flac";
  ASSERT_TRUE(
      RunQuietly("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.5 -c:a flac -metadata title=Gain "
                 "-metadata REPLAYGAIN_TRACK_GAIN='-3.20 dB' -metadata REPLAYGAIN_TRACK_PEAK=0.5 '" +
                 source + "'"));
  const std::pair<const char*, bool> cases[] = {
      {"--volume 50", false},
      {"--select 0 999 --mute", false},
      {"--select 0 999 --delete", true},
      {"--volume 50 --undo", true},  // the version the save writes is the unchanged one
  };
  for (const auto& [operations, kept] : cases) {
    SCOPED_TRACE(operations);
    const std::string out = dir_ + "gain-out.flac";
    std::string output;
    ASSERT_EQ(Cli("process '" + source + "' " + operations + " -o '" + out + "'", &output), 0) << output;
    const auto tags = ProbeTags(out);
    EXPECT_EQ(tags.contains("replaygain_track_gain"), kept);
    EXPECT_EQ(tags.contains("replaygain_track_peak"), kept);
    EXPECT_EQ(tags.count("title"), 1u);
  }
}

TEST_F(TagsCliTest, SplitPartsAreNumberedUnlessATagSaysOtherwise) {
  const std::string source = MakeSource(".flac");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {"1", "2", "3"}},
      {"--tag TRACKNUMBER=9", {"9", "9", "9"}},
  };
  for (const auto& [options, tracks] : cases) {
    SCOPED_TRACE(options);
    std::string output;
    ASSERT_EQ(Cli("split '" + source + "' --parts 3 " + options + " -o '" + dir_ + "part%d.mp3'", &output), 0)
        << output;
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string part = dir_ + "part" + std::to_string(i + 1) + ".mp3";
      const auto tags = ProbeTags(part);
      EXPECT_EQ(tags.count("track") ? tags.at("track") : "missing", tracks[i]) << part;
      EXPECT_EQ(tags.count("title") ? tags.at("title") : "missing", kTitle) << part;
      EXPECT_EQ(ProbePicture(part), cover_) << part;
    }
  }
}

TEST_F(TagsCliTest, TagsThatCannotBeWrittenFailTheSaveAndKeepTheTarget) {
  // A megabyte of cover that the file size limit below leaves no room for, while the audio itself fits.
  const std::string source = dir_ + "bigcover.flac";
  ASSERT_TRUE(RunQuietly("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.5 -c:a flac '" + source + "'"));
  TMetadata metadata;
  metadata.Set("TITLE", "Big");
  std::vector<unsigned char> picture(1 << 20);
  std::mt19937 random(7);
  for (unsigned char& byte : picture) byte = static_cast<unsigned char>(random());
  metadata.pictures.push_back(TPicture{3, "image/jpeg", "", picture});
  WriteMetadata(source, ".flac", metadata);

  const std::string target = dir_ + "keep.wav";
  std::ofstream(target) << "the file that was there before";
  std::string output;
  EXPECT_EQ(Cli("process '" + source + "' -o '" + target + "'", &output, "trap '' XFSZ; ulimit -f 600; "), 1)
      << output;
  EXPECT_NE(output.find("Could not write the tags into " + target), std::string::npos) << output;
  std::ifstream kept(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            "the file that was there before");
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find("keep.wav.~sv"), std::string::npos) << entry.path();
  }
}

// TagLib takes an RF64 file for a RIFF one: it would move the samples to put its chunks in front of them and
// write a 32-bit size over the RF64 mark. Such a file is left byte for byte; a RIFF file that keeps room for
// a ds64 chunk in a JUNK chunk (as FFmpeg and our writer do) gets its tags and keeps its samples.
TEST_F(TagsCliTest, Rf64WavIsLeftWholeAndWavWithReservedRoomGetsItsTags) {
  TMetadata metadata;
  metadata.Set("TITLE", "Long take");
  const std::string rf64 = dir_ + "always.wav";
  ASSERT_TRUE(RunQuietly("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.5:sample_rate=48000 -rf64 always '" +
                         rf64 + "'"));
  const std::vector<unsigned char> before = FileBytes(rf64);
  ASSERT_EQ(std::string(before.begin(), before.begin() + 4), "RF64");
  EXPECT_NO_THROW(WriteMetadata(rf64, ".wav", metadata));
  EXPECT_TRUE(FileBytes(rf64) == before);

  const std::string reserved = dir_ + "auto.wav";
  ASSERT_TRUE(RunQuietly("ffmpeg -nostdin -y -f lavfi -i sine=duration=0.5:sample_rate=48000 -rf64 auto '" +
                         reserved + "'"));
  const std::vector<unsigned char> plain = FileBytes(reserved);
  ASSERT_EQ(std::string(plain.begin(), plain.begin() + 4), "RIFF");
  ASSERT_EQ(std::string(plain.begin() + 12, plain.begin() + 16), "JUNK");
  std::vector<unsigned char> samplesBefore;
  ASSERT_EQ(RunPipe("ffmpeg -nostdin -loglevel error -i '" + reserved + "' -f s16le -", samplesBefore), 0);
  WriteMetadata(reserved, ".wav", metadata);
  const std::optional<TMetadata> read = ReadMetadata(reserved);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Value("TITLE"), "Long take");
  EXPECT_EQ(ProbeTags(reserved)["title"], "Long take");
  std::vector<unsigned char> samplesAfter;
  ASSERT_EQ(RunPipe("ffmpeg -nostdin -loglevel error -i '" + reserved + "' -f s16le -", samplesAfter), 0);
  EXPECT_TRUE(samplesAfter == samplesBefore);
  EXPECT_EQ(samplesAfter.size(), 24000u * 2);
}

}  // namespace
}  // namespace sonvale
