// Opening files of every format the machine's encoders can write, checked against FFmpeg's own decode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "audiofiles.h"
#include "craftedfiles.h"
#include "engine/downmix.h"
#include "engine/fileproperties.h"
#include "storefixture.h"
#include "testhost.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

using testing::Ffmpeg;
using testing::FfmpegFloats;
using testing::kThreeSeconds;
using testing::kThreeSecondsFrames;
using testing::ReadAll;
using testing::ReadBytes;
using testing::RunQuietly;
using testing::TBytes;
using testing::TempFolderTest;
using testing::TTestHost;
using testing::WriteBytes;

// Tests that loading a file into a Twavefile document yields the samples, channel count, bit
// depth, length, tags and overview that FFmpeg's command-line decode implies, and that damaged,
// cut, oversized or unreadable files either load partly or fail with one exact message. Each test
// makes its input with FFmpeg, sox, mpcenc or byte edits in one folder shared by the whole suite.
// It loads the file through the fixture's Load, then checks the document against the test host's
// recorded messages, captions and progress. Files with more than two channels are expected to come
// out as stereo, and FfmpegFloats is the reference decode throughout.
const char* const kMono = "sine=f=440:d=1.5:sample_rate=44100";
// Two channels with different peaks (0.8 and 0.5) and pitches, so a swapped or merged channel
// shows up as a sample mismatch.
const char* const kStereo = "aevalsrc=0.8*sin(2*PI*440*t)|0.5*sin(2*PI*660*t):d=1.5:s=44100";
// Six channels at equal amplitude and distinct pitches, one second at 48000 Hz; the loader is
// expected to mix these down to stereo.
const char* const kSix =
    "aevalsrc=0.3*sin(2*PI*100*t)|0.3*sin(2*PI*200*t)|0.3*sin(2*PI*300*t)|0.3*sin(2*PI*400*t)|"
    "0.3*sin(2*PI*500*t)|0.3*sin(2*PI*600*t):d=1:s=48000";

// A DSD stream file (DSF) of one channel with a fixed bit pattern, written byte by byte.
void WriteTinyDsf(const std::string& path) {
  // Each channel's data is stored in blocks of this many bytes; with one channel, four blocks make
  // the whole payload.
  const uint32_t blockSize = 4096;
  // 8 bits per byte × 4096 bytes × 4 blocks = 131072 one-bit samples in the single channel.
  const uint64_t sampleBits = 8 * blockSize * 4;  // four blocks of one channel
  std::ofstream out(path, std::ios::binary);
  // Both writers emit the integer's in-memory bytes, so the header comes out little-endian only on
  // a little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u64 = [&](uint64_t v) { out.write(reinterpret_cast<const char*>(&v), 8); };
  // The data chunk's size counts its own 12-byte header (4-byte id and 8-byte size) plus 16384
  // payload bytes: 16396.
  const uint64_t dataSize = 12 + blockSize * 4;
  out.write("DSD ", 4);
  // The "DSD " chunk is 28 bytes: id 4, size 8, total file size 8, metadata offset 8.
  u64(28);
  // Total file size: 28-byte DSD chunk + 52-byte fmt chunk + the data chunk.
  u64(28 + 52 + dataSize);
  u64(0);  // no metadata
  out.write("fmt ", 4);
  // 52 = id 4 + size 8 + six 4-byte fields + 8-byte sample count + 4-byte block size + 4 reserved
  // bytes.
  u64(52);
  u32(1);        // format version
  u32(0);        // DSD raw
  u32(1);        // channel type: mono
  u32(1);        // channels
  u32(2822400);  // DSD64
  u32(1);        // bits per sample: LSB first
  u64(sampleBits);
  u32(blockSize);
  u32(0);
  out.write("data", 4);
  u64(dataSize);
  // Two byte values alternate with every third byte differing, so the payload is not constant;
  // exactly blockSize × 4 bytes follow, matching dataSize.
  for (uint32_t i = 0; i < blockSize * 4; ++i) out.put(static_cast<char>(i % 3 == 0 ? 0x69 : 0x96));
}

// Fixture whose tests share one temporary folder for inputs; each test gets a fresh host, encoder
// manager and load record from TempFolderTest's per-test construction.
class LoadTest : public TempFolderTest {
 protected:
  // Runs once before the suite: mkdtemp replaces the trailing XXXXXX in place, which is why it is
  // given the string's writable buffer.
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The trailing slash lets every test build paths by plain concatenation, as in files_ +
    // "u8.wav".
    files_ = pattern + "/";
  }
  // Deletes the folder and every file the suite's tests made in it, once after the last test.
  static void TearDownTestSuite() { std::filesystem::remove_all(files_); }

  // Loads `path` into a new document; the document is ready when the load succeeded.
  std::unique_ptr<Twavefile> Load(const std::string& path) {
    // Each call builds a separate document on the same host and encoders, so messages from several
    // loads in one test pile up in host_ unless cleared.
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    // Records the success flag of every completion callback; tests compare the whole vector to
    // prove the callback fired exactly once.
    document->FOnLoaded = [this](Twavefile&, bool ok) { loaded_.push_back(ok); };
    // The tests check Ready, LoadFailed and loaded_ as soon as Load returns, so they rely on
    // LoadFile completing before it returns.
    document->LoadFile(path);
    return document;
  }

  // Path of the suite's shared folder, ending in a slash; set in SetUpTestSuite and defined out of
  // class below.
  static std::string files_;
  TTestHost host_;
  TEncManager encoders_;
  // One entry per FOnLoaded call, in order.
  std::vector<bool> loaded_;
};
std::string LoadTest::files_;

// The single message the load showed, which must be a warning after a successful load.
std::string OnlyWarning(const TTestHost& host) {
  // Requires exactly one message; when there is none, an empty string comes back so callers' own
  // comparisons fail instead of reading past the vector.
  EXPECT_EQ(host.messages.size(), 1u);
  if (host.messages.empty()) return {};
  EXPECT_EQ(host.messages[0].kind, TMessageKind::Warning);
  EXPECT_EQ(host.messages[0].caption, "Warning");
  return host.messages[0].text;
}

// For every format listed, the loaded samples must match FFmpeg's float decode within 1e-6, and
// Length and the overview's block count must follow from the sample count.
TEST_F(LoadTest, EveryFormatDecodesLikeFfmpeg) {
  struct Case {
    const char* file;
    const char* source;
    // Passed to the Ffmpeg helper together with `source`; unused for the Musepack and DSF cases,
    // which are built separately below.
    const char* options;  // ffmpeg output options; empty for files made another way
    // The document's channel count, which is 2 for the six- and eight-channel sources because they
    // are mixed down.
    int channels;
    // Lossy formats are expected to report 32 bits and the DSF file 1 bit; lossless formats report
    // their stored depth.
    int bits;
  };
  const Case cases[] = {
      {"u8.wav", kStereo, "-c:a pcm_u8", 2, 8},
      {"s16-mono.wav", kMono, "-c:a pcm_s16le", 1, 16},
      {"s24.wav", kStereo, "-c:a pcm_s24le", 2, 24},
      {"s32.wav", kStereo, "-c:a pcm_s32le", 2, 32},
      {"f32.wav", kStereo, "-c:a pcm_f32le", 2, 32},
      {"s16.aiff", kStereo, "-c:a pcm_s16be", 2, 16},
      {"s16.flac", kStereo, "-c:a flac -sample_fmt s16", 2, 16},
      {"s24-stereo.flac", kStereo, "-c:a flac -sample_fmt s32", 2, 24},
      {"s24.flac", kMono, "-c:a flac -sample_fmt s32 -bits_per_raw_sample 24", 1, 24},
      {"lame.mp3", kStereo, "-c:a libmp3lame -b:a 192k", 2, 32},
      {"vorbis.ogg", kStereo, "-c:a libvorbis -q:a 5", 2, 32},
      {"opus.opus", kStereo, "-c:a libopus -b:a 128k", 2, 32},
      {"aac.m4a", kStereo, "-c:a aac -b:a 160k", 2, 32},
      {"alac.m4a", kStereo, "-c:a alac -sample_fmt s16p", 2, 16},
      {"wma2.wma", kStereo, "-c:a wmav2 -b:a 128k", 2, 32},
      {"ac3.ac3", kStereo, "-c:a ac3 -b:a 192k", 2, 32},
      {"wavpack.wv", kStereo, "-c:a wavpack -sample_fmt s16p", 2, 16},
      {"wavpack-float.wv", kStereo, "-c:a wavpack", 2, 32},
      {"tta.tta", kStereo, "-c:a tta -sample_fmt s16", 2, 16},
      {"speex.spx", "sine=f=440:d=1.5:sample_rate=16000", "-c:a libspeex", 1, 32},
      {"six.wav", kSix, "-c:a pcm_f32le", 2, 32},
      {"eight.flac",
       "aevalsrc=0.1*sin(2*PI*100*t)|0.2*sin(2*PI*150*t)|0.3*sin(2*PI*200*t)|0.1*sin(2*PI*250*t)|"
       "0.2*sin(2*PI*300*t)|0.3*sin(2*PI*350*t)|0.1*sin(2*PI*400*t)|0.2*sin(2*PI*450*t):d=1:s=44100",
       "-c:a flac -sample_fmt s16", 2, 16},
      {"musepack.mpc", nullptr, "", 2, 32},
      {"dsd.dsf", nullptr, "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = files_ + c.file;
    // Musepack is encoded by the external mpcenc tool from a 16-bit WAV made first.
    if (std::string(c.file) == "musepack.mpc") {
      ASSERT_TRUE(Ffmpeg(files_ + "for-mpc.wav", kStereo, "-c:a pcm_s16le"));
      ASSERT_TRUE(RunQuietly("mpcenc --overwrite '" + files_ + "for-mpc.wav' '" + path + "'"));
    } else if (std::string(c.file) == "dsd.dsf") {
      WriteTinyDsf(path);
    } else {
      ASSERT_TRUE(Ffmpeg(path, c.source, c.options));
    }

    const auto document = Load(path);
    // On failure the last host message is printed, which is the loader's reason.
    ASSERT_TRUE(document->Ready) << (host_.messages.empty() ? "" : host_.messages.back().text);
    EXPECT_EQ(document->Channels, c.channels);
    EXPECT_EQ(document->Bits, c.bits);

    const std::vector<float> ours = ReadAll(*document->Store());
    std::vector<float> reference = FfmpegFloats(path);
    // An empty reference would make every later comparison pass trivially, so it stops the case.
    ASSERT_FALSE(reference.empty());
    if (reference.size() != ours.size()) {
      // more channels than the document: mix FFmpeg's decode down with the same table
      const int fileChannels = static_cast<int>(reference.size() / (ours.size() / 2));
      // A ratio below 3 means the sizes differ for some reason other than a mix-down, so the case
      // stops.
      ASSERT_GE(fileChannels, 3);
      const size_t frames = reference.size() / static_cast<size_t>(fileChannels);
      // Downmix works in place on FFmpeg's buffer with the same table the loader uses, and must
      // return the stereo float count; the leftover tail is then cut off.
      ASSERT_EQ(Downmix(reference.data(), fileChannels, static_cast<int64_t>(frames)),
                static_cast<int64_t>(ours.size()));
      reference.resize(ours.size());
    }
    ASSERT_EQ(ours.size(), reference.size());
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      worst = std::max(worst, std::fabs(double(ours[i]) - reference[i]));
    // Absolute tolerance on the worst single sample over all channels.
    EXPECT_LE(worst, 1e-6);
    EXPECT_EQ(document->Length, static_cast<int64_t>(ours.size()) / c.channels);
    // One overview block per 1024 frames, rounding up: 66150 frames (1.5 s at 44100) give (66150 +
    // 1023) / 1024 = 65 blocks.
    EXPECT_EQ(document->Overview()->BlockCount(), (document->Length + 1023) / 1024);
  }
}

TEST_F(LoadTest, SixChannelsMixDownWithTheTable) {
  const std::string path = files_ + "six-steps.wav";
  // Each channel holds a constant, so every output frame is the weighted sum of the six.
  ASSERT_TRUE(Ffmpeg(path, "aevalsrc=0.1|0.2|0.3|0.4|0.5|0.6:d=0.1:s=8000", "-c:a pcm_f32le"));
  const auto document = Load(path);
  ASSERT_TRUE(document->Ready);
  ASSERT_EQ(document->Channels, 2);
  EXPECT_EQ(document->Length, 800);
  float frame[2];
  // Reads one interleaved stereo frame from the middle of the file, at frame 400.
  ASSERT_EQ(document->Store()->ReadAt(kAllChannels, frame, 1, 400), 1);
  // Channel 1 feeds only the right output and channel 0 only the left; channels 2 and 3 go equally
  // to both; channels 4 and 5 split 0.4582/0.2645 in opposite directions. Left comes to about
  // 0.7026, right to about 0.7748.
  const float left = 0.1f * 0.529f + 0.3f * 0.3741f + 0.4f * 0.3741f + 0.5f * 0.4582f + 0.6f * 0.2645f;
  const float right = 0.2f * 0.529f + 0.3f * 0.3741f + 0.4f * 0.3741f + 0.5f * 0.2645f + 0.6f * 0.4582f;
  EXPECT_NEAR(frame[0], left, 1e-6);
  EXPECT_NEAR(frame[1], right, 1e-6);
}

TEST_F(LoadTest, MoreThanEightChannelsAreRefusedWithAClearMessage) {
  const std::string path = files_ + "ten.wav";
  // Ten silent channels, two more than the loader accepts.
  ASSERT_TRUE(Ffmpeg(path, "aevalsrc=0|0|0|0|0|0|0|0|0|0:d=0.1:s=8000", "-c:a pcm_s16le"));
  const auto document = Load(path);
  EXPECT_FALSE(document->Ready);
  EXPECT_TRUE(document->LoadFailed);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].caption, "File Loading Error!");
  EXPECT_EQ(host_.messages[0].text,
            "The file has 10 channels; at most 8 channels can be mixed down to stereo.\nten.wav");
  // A refused load must not leave any temporary file of the fixture's behind.
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(LoadTest, AMixedDownFileSaysSoOnceAndShowsItsOwnChannelCount) {
  const std::string path = files_ + "six.flac";
  // Six channels in FLAC, so the mix-down path is tested in a lossless container as well as in
  // WAV.
  ASSERT_TRUE(Ffmpeg(path, kSix, "-c:a flac"));
  const auto document = Load(path);
  ASSERT_TRUE(document->Ready);
  EXPECT_EQ(document->Channels, 2);
  // SourceChannels holds the file's own channel count only when a mix-down happened; the stereo
  // case below expects 0.
  EXPECT_EQ(document->SourceChannels, 6);
  // The warning is the only message, so the mix-down is reported once for the load.
  EXPECT_EQ(OnlyWarning(host_),
            "The file has 6 channels and was mixed down to stereo; saving it keeps only the stereo mix.");
  // Re-reads the properties on each call, so the same lambda shows the row before and after
  // saving.
  const auto channelsRow = [&document] {
    for (const TPropertyRow& row : FilePropertyRows(*document)) {
      if (row.property == "Channels") return row.value;
    }
    return std::string();
  };
  EXPECT_EQ(channelsRow(), "2 (mixed down from 6)");
  // Once saved, the document's file holds what the document does.
  encoders_.RegisterWriters();
  ASSERT_TRUE(document->SaveAs(files_ + "six-saved.wav"));
  EXPECT_TRUE(document->Saved);
  // After saving as stereo WAV the document's file is stereo, so the row no longer mentions a
  // mix-down.
  EXPECT_EQ(channelsRow(), "2");

  // A stereo file says nothing of the kind.
  host_.messages.clear();
  ASSERT_TRUE(Ffmpeg(files_ + "two.flac", kStereo, "-c:a flac"));
  const auto stereo = Load(files_ + "two.flac");
  ASSERT_TRUE(stereo->Ready);
  EXPECT_EQ(stereo->SourceChannels, 0);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(LoadTest, TagsAreReadFromEveryContainer) {
  // Quoted values carry spaces through the shell; the date must come back reduced to its year and
  // the track number must start with 3.
  const std::string metadata =
      "-metadata title='Night Song' -metadata artist=Quill -metadata album='First Light' -metadata "
      "genre=Ambient "
      "-metadata date=2021-06-01 -metadata track=3";
  // Each container stores tags its own way, so every one gets its own pass over the same metadata.
  for (const char* file : {"tags.flac", "tags.mp3", "tags.ogg", "tags.m4a", "tags.wav", "tags.opus"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(
        Ffmpeg(files_ + file, kMono, metadata + (std::string(file) == "tags.opus" ? " -ar 48000" : "")));
    const auto document = Load(files_ + file);
    ASSERT_TRUE(document->Ready);
    EXPECT_EQ(document->Tags.title, "Night Song");
    EXPECT_EQ(document->Tags.artist, "Quill");
    EXPECT_EQ(document->Tags.album, "First Light");
    EXPECT_EQ(document->Tags.genre, "Ambient");
    EXPECT_EQ(document->Tags.year, "2021");
    // Only the first character is checked, so forms such as "3" and "3/10" both pass.
    EXPECT_EQ(document->Tags.track.substr(0, 1), "3");
  }
}

TEST_F(LoadTest, FailuresSayWhyAndLeaveNoTemporaryFile) {
  const std::string garbage = files_ + "garbage.wav";
  // 5000 bytes of 'x' under a .wav name: no format recognises it.
  std::ofstream(garbage) << std::string(5000, 'x');
  const std::string empty = files_ + "empty.mp3";
  // Creates a zero-length file.
  std::ofstream{empty};
  // A named pipe nobody writes to: opening it to read would wait for ever.
  const std::string pipe = files_ + "pipe.wav";
  // Mode 0600 lets only the owner read and write it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Headers whose damage FFmpeg reports in words that mislead: a format chunk that runs past the end gives
  // "Cannot allocate memory", a STREAMINFO block longer than the file "Input/output error".
  const std::string bigFormat = files_ + "big-fmt.wav";
  // The helper reports success as a bool; a false result stops the test before the cases run.
  ASSERT_TRUE(testing::MakeWavWithFormatChunkPastTheEnd(bigFormat));
  const std::string longInfo = files_ + "long-streaminfo.flac";
  ASSERT_TRUE(Ffmpeg(longInfo, kMono, "-c:a flac"));
  TBytes bytes = ReadBytes(longInfo);
  // In FLAC, offset 5 holds the first metadata block's 24-bit length, after the 4-byte marker and
  // one block-header byte; it is set to 0xFFFFFF, far longer than the file.
  testing::PutBig(bytes, 5, 0xFFFFFF, 3);
  WriteBytes(longInfo, bytes);
  // The file as the person knows it and the system's or FFmpeg's reason, under the described text.
  const std::string cannotOpen = "can not open the file\n";
  const std::string unknown = "The file's format is not recognised/supported.\n";
  const std::string damaged = "The file's header is damaged or not recognised.\n";
  const std::pair<std::string, std::string> cases[] = {
      {files_ + "missing.flac", cannotOpen + "missing.flac: No such file or directory"},
      {pipe, cannotOpen + "pipe.wav: not a regular file"},
      {files_,
       cannotOpen + std::filesystem::path(files_).parent_path().filename().string() + ": not a regular file"},
      {"/dev/null", cannotOpen + "null: not a regular file"},
      {garbage, unknown + "garbage.wav: Invalid data found when processing input"},
      {empty, unknown + "empty.mp3: the file is empty"},
      {bigFormat, damaged + "big-fmt.wav"},
      {longInfo, damaged + "long-streaminfo.flac"},
  };
  for (const auto& [path, text] : cases) {
    // Messages and load results are cleared per case, so each failure must produce exactly one
    // message and one false callback.
    host_.messages.clear();
    loaded_.clear();
    const auto document = Load(path);
    EXPECT_FALSE(document->Ready) << path;
    EXPECT_TRUE(document->LoadFailed) << path;
    // Exactly one completion callback, reporting failure.
    EXPECT_EQ(loaded_, std::vector<bool>{false}) << path;
    ASSERT_EQ(host_.messages.size(), 1u) << path;
    EXPECT_EQ(host_.messages[0].kind, TMessageKind::Warning);
    EXPECT_EQ(host_.messages[0].caption, "File Loading Error!");
    EXPECT_EQ(host_.messages[0].text, text) << path;
  }
  // None of the failed loads may leave a temporary file behind.
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(LoadTest, LoadedStereoIsOneSourceWithOverviewAndPeaks) {
  const std::string path = files_ + "stereo.flac";
  // Left peaks at 0.5 and right at 0.25, two seconds at 44100 Hz.
  ASSERT_TRUE(Ffmpeg(path, "aevalsrc=0.5*sin(2*PI*100*t)|0.25*sin(2*PI*100*t):d=2:s=44100", "-c:a flac"));
  const auto document = Load(path);
  ASSERT_TRUE(document->Ready);
  EXPECT_EQ(loaded_, std::vector<bool>{true});
  // The load shows a single progress caption.
  EXPECT_EQ(host_.captions, std::vector<std::string>{"Loading Audio File..."});
  EXPECT_EQ(document->Length, 88200);
  // 88200 frames × 2 channels × 4-byte floats.
  EXPECT_EQ(document->DataSize, 88200 * 8);
  EXPECT_DOUBLE_EQ(document->Duration, 2.0);
  ASSERT_EQ(document->Store()->Segments(0).size(), 1u);
  ASSERT_EQ(document->Store()->Segments(1).size(), 1u);
  // Both channels point at one shared source, which holds the interleaved samples and so has
  // stride 2.
  EXPECT_EQ(document->Store()->Segments(0)[0].source.get(), document->Store()->Segments(1)[0].source.get());
  EXPECT_EQ(document->Store()->Segments(0)[0].source->Stride(), 2);
  EXPECT_NEAR(document->ChannelPeaks[0], 0.5f, 1e-3);
  EXPECT_NEAR(document->ChannelPeaks[1], 0.25f, 1e-3);
  // 20 × log10(0.5) ≈ −6.02 dB, the louder channel's peak.
  EXPECT_NEAR(document->PeakDb, 20 * std::log10(0.5), 1e-2);
  EXPECT_FALSE(host_.progress.empty());
  // Progress must never go down; the last report is excluded from the ordering check.
  EXPECT_TRUE(std::is_sorted(host_.progress.begin(), host_.progress.end() - 1));
  // A fresh load is not a change to the document.
  EXPECT_FALSE(document->Modified);
}

TEST_F(LoadTest, CancelledLoadShowsNothingAndDeletesItsFile) {
  const std::string path = files_ + "long.flac";
  // Two minutes of FLAC, so the load runs long enough for the host's progress-based cancel setting
  // to apply.
  ASSERT_TRUE(Ffmpeg(path, "sine=f=440:d=120:sample_rate=44100", "-c:a flac"));
  host_.cancelAtProgress = 100;
  const auto document = Load(path);
  EXPECT_FALSE(document->Ready);
  EXPECT_TRUE(document->Canceled);
  EXPECT_EQ(loaded_, std::vector<bool>{false});
  // A cancelled load shows no message at all, unlike a failed one.
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(LoadTest, LoadingLeavesTheUsersFilePermissionsAlone) {
  const std::string path = files_ + "readonly.wav";
  ASSERT_TRUE(Ffmpeg(path, kMono, "-c:a pcm_s16le"));
  // 0440: readable by owner and group, writable by no one.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const auto before = std::filesystem::status(path).permissions();
  const auto document = Load(path);
  EXPECT_TRUE(document->Ready);
  // Compares the whole permission set, so any change the load makes to the user's file fails the
  // test.
  EXPECT_EQ(std::filesystem::status(path).permissions(), before);
}

// Damaged files: what FFmpeg's own command line decodes from them, we open, and the user hears about the
// rest.

TEST_F(LoadTest, WavCutPartWayThroughAFrameOpensLikeFfmpeg) {
  // Matches the torn-frame warning whether the lost audio is reported as under 0.01 s or as about
  // 0.00 to 0.09 s.
  static constexpr const char* kTornFrame =
      "1 damaged packet \\((less than 0\\.01|about 0\\.0[0-9]) s of audio\\) could not be decoded and was "
      "skipped\\.";
  struct Case {
    const char* file;
    const char* codec;
    // When nonzero, the file is cut to exactly this many bytes and `cut` is ignored.
    size_t keep;  // bytes kept: 0 keeps all but `cut`
    size_t cut;
    // A regular expression, matched against the whole warning.
    const char* warning = kTornFrame;  // a pattern
  };
  // A few bytes short, the torn frame is a packet the codec refused, and the user is told so; far more than
  // that, the data chunk's size says how much is missing.
  const Case cases[] = {
      {"cut-s16-1.wav", "pcm_s16le", 0, 1},
      {"cut-s16-3.wav", "pcm_s16le", 0, 3},
      {"cut-s24-1.wav", "pcm_s24le", 0, 1},
      {"cut-s24-5.wav", "pcm_s24le", 0, 5},
      {"cut-f32-6.wav", "pcm_f32le", 0, 6},
      {"cut-u8-1.wav", "pcm_u8", 0, 1},
      {"cut-s16-middle.wav", "pcm_s16le", 300001, 0,
       "The file ends early: 1\\.7 s of 3\\.0 s could be read\\."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host_.messages.clear();
    const std::string path = files_ + c.file;
    ASSERT_TRUE(Ffmpeg(path, kThreeSeconds, std::string("-c:a ") + c.codec));
    const std::filesystem::path file(path);
    // A cut of 1 byte on 16-bit, or 5 bytes on 24-bit, leaves a partial sample, i.e. a torn frame
    // at the end.
    std::filesystem::resize_file(file, c.keep > 0 ? c.keep : std::filesystem::file_size(file) - c.cut);

    const auto document = Load(path);
    ASSERT_TRUE(document->Ready) << (host_.messages.empty() ? "" : host_.messages.back().text);
    const std::vector<float> reference = FfmpegFloats(path);
    const std::vector<float> ours = ReadAll(*document->Store());
    ASSERT_EQ(ours.size(), reference.size());
    // The decoded samples must be identical to FFmpeg's, not just close.
    EXPECT_EQ(ours, reference);
    if (c.keep == 0) {
      // Cutting a few bytes may lose at most the last frame.
      EXPECT_GE(document->Length, kThreeSecondsFrames - 1);
    }
    // OnlyWarning also checks there is exactly one message and that it is a warning.
    EXPECT_TRUE(std::regex_match(OnlyWarning(host_), std::regex(c.warning))) << OnlyWarning(host_);
  }
}

TEST_F(LoadTest, AFileCutShortSaysHowMuchOfItCouldBeRead) {
  // Seventy seconds whose headers say so, cut to two fifths in the middle of a packet.
  struct Case {
    const char* file;
    const char* codec;
  };
  const Case cases[] = {
      {"long.flac", "flac"},
      {"long.mp3", "libmp3lame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host_.messages.clear();
    const std::string path = files_ + c.file;
    ASSERT_TRUE(Ffmpeg(path, "sine=f=440:d=70:sample_rate=22050", std::string("-c:a ") + c.codec));
    const auto size = std::filesystem::file_size(path);
    // Two fifths of the size plus one byte, so the cut falls inside a packet rather than on a
    // boundary.
    std::filesystem::resize_file(path, size * 2 / 5 + 1);
    const auto document = Load(path);
    ASSERT_TRUE(document->Ready);
    // The tone is mono, so FFmpeg's float count equals the frame count.
    EXPECT_EQ(document->Length, static_cast<int64_t>(FfmpegFloats(path).size()));
    char read[32];
    // Formats the readable part with one decimal; the header's 70 s are shown as 1:10 in the
    // expected text.
    std::snprintf(read, sizeof read, "%.1f s", static_cast<double>(document->Length) / 22050);
    EXPECT_EQ(OnlyWarning(host_), "The file ends early: " + std::string(read) + " of 1:10 could be read.");
  }
}

// FFmpeg measures a WAV or AIFF file by its size on the disk; the audio chunk's header says how long it was
// meant to be. Ten minutes cut to 6.4 seconds, once on a frame's edge and once in the middle of a frame.
TEST_F(LoadTest, AWavOrAiffCutShortSaysHowMuchOfItCouldBeRead) {
  const std::string tone = "sine=f=440:d=600:sample_rate=8000";
  struct Case {
    const char* file;
    std::string make;  // a shell command that writes the file, {} standing for its path
    int64_t frameBytes;
  };
  const Case cases[] = {
      {"ffmpeg.wav", "ffmpeg -nostdin -y -f lavfi -i '" + tone + "' -c:a pcm_s16le {}", 2},
      {"ffmpeg-stereo24.wav", "ffmpeg -nostdin -y -f lavfi -i '" + tone + "' -ac 2 -c:a pcm_s24le {}", 6},
      {"ffmpeg.aiff", "ffmpeg -nostdin -y -f lavfi -i '" + tone + "' -c:a pcm_s16be {}", 2},
      {"sox.wav", "sox -n -r 8000 -c 1 -b 16 {} synth 600 sine 440", 2},
      {"sox-stereo.aiff", "sox -n -r 8000 -c 2 -b 16 {} synth 600 sine 440", 4},
  };
  // 600 s × 8000 Hz = 4800000 frames, minus 6.4 s × 8000 = 51200 kept, leaves 4748800 frames to
  // remove.
  constexpr int64_t kMissing = (600 * 8000) - (64 * 800);  // frames after 6.4 s
  for (const Case& c : cases) {
    const std::string path = files_ + c.file;
    std::string make = c.make;
    // The path is quoted for the shell in place of the {} marker.
    make.replace(make.find("{}"), 2, "'" + path + "'");
    ASSERT_TRUE(RunQuietly(make)) << make;
    // The audio chunk is the file's last: what goes is the audio after 6.4 s, then a byte more.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - kMissing * c.frameBytes);
    // Second pass: one more byte goes, tearing the last frame, so one frame fewer is expected.
    for (const int64_t torn : {int64_t{0}, int64_t{1}}) {
      SCOPED_TRACE(std::string(c.file) + (torn != 0 ? ", torn frame" : ""));
      host_.messages.clear();
      // The earlier cut stays in effect, so this byte comes off an already shortened file.
      if (torn != 0) std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
      const auto document = Load(path);
      ASSERT_TRUE(document->Ready);
      EXPECT_EQ(document->Length, 64 * 800 - torn);
      // The duration the header claims, 600 s, is shown as 10:00; the torn case still reads as 6.4
      // s.
      EXPECT_EQ(OnlyWarning(host_), "The file ends early: 6.4 s of 10:00 could be read.");
    }
  }
}

// A WAV written to a pipe keeps its writer's placeholder sizes: whole, it opens without a word.
TEST_F(LoadTest, AStreamedWavWithPlaceholderSizesOpensWithoutAWarning) {
  const std::pair<const char*, const char*> cases[] = {
      {"ffmpeg-piped.wav",
       "ffmpeg -nostdin -f lavfi -i 'sine=d=3:sample_rate=8000' -c:a pcm_s16le -f wav - > "},
      {"sox-piped.wav", "sox -n -r 8000 -c 1 -b 16 -t wav - synth 3 sine 440 > "},
  };
  for (const auto& [file, make] : cases) {
    SCOPED_TRACE(file);
    host_.messages.clear();
    const std::string path = files_ + file;
    // Writing through a pipe leaves the writer unable to seek back to fill in the sizes; the
    // subshell sends its output to the quoted path.
    ASSERT_TRUE(RunQuietly(std::string("(") + make + "'" + path + "')"));
    const auto document = Load(path);
    ASSERT_TRUE(document->Ready);
    // 3 s × 8000 Hz = 24000 frames: the whole audio despite the placeholder sizes.
    EXPECT_EQ(document->Length, 3 * 8000);
    // A whole streamed file must open with no message at all.
    EXPECT_TRUE(host_.messages.empty()) << host_.messages.front().text;
  }
}

TEST_F(LoadTest, WavPackWithATagOrJunkAfterItsLastBlockKeepsAllItsAudio) {
  const std::string clean = files_ + "clean.wv";
  ASSERT_TRUE(Ffmpeg(clean, kThreeSeconds, "-c:a wavpack"));
  const std::vector<float> reference = FfmpegFloats(clean);
  // Stereo: two floats per frame over the full three seconds.
  ASSERT_EQ(reference.size(), 2u * kThreeSecondsFrames);
  TBytes id3v1(128, 0);
  // 128 bytes opening with "TAG", the shape of a trailing ID3v1 tag; the rest stays zero.
  std::memcpy(id3v1.data(), "TAGA Title", 10);
  const std::pair<const char*, TBytes> cases[] = {
      {"id3v1.wv", id3v1},
      {"junk.wv", testing::RandomBytes(300, 0x3a3a)},
  };
  for (const auto& [file, tail] : cases) {
    SCOPED_TRACE(file);
    host_.messages.clear();
    const std::string path = files_ + file;
    TBytes bytes = ReadBytes(clean);
    // The tail goes after the last WavPack block, leaving the audio bytes untouched.
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    WriteBytes(path, bytes);

    const auto document = Load(path);
    ASSERT_TRUE(document->Ready) << (host_.messages.empty() ? "" : host_.messages.back().text);
    // Every sample before the tail must survive exactly.
    EXPECT_EQ(ReadAll(*document->Store()), reference);
    // The trailing bytes are reported once, with FFmpeg's reason, while all 3.00 s of audio are
    // kept.
    EXPECT_EQ(OnlyWarning(host_),
              "The rest of the file could not be read after 3.00 s of audio (Invalid data found when "
              "processing input); the audio before it was kept.");
  }
}

TEST_F(LoadTest, PacketsTheCodecRejectsAreSkippedAndReported) {
  // Every edit lands in the middle of the file, well clear of the headers.
  using TEdit = void (*)(TBytes&);
  struct Case {
    const char* file;
    const char* options;
    TEdit damage;
  };
  const Case cases[] = {
      {"noise.mp3", "-c:a libmp3lame -b:a 128k",
       [](TBytes& b) {
         // A fixed seed and linear congruential steps make the 3000 overwritten bytes the same on
         // every run; the upper bits of the state become each byte.
         uint32_t state = 7;
         for (size_t i = b.size() / 2; i < b.size() / 2 + 3000; ++i) {
           state = state * 1103515245u + 12345u;
           b[i] = static_cast<uint8_t>(state >> 16);
         }
       }},
      {"side-info.mp3", "-c:a libmp3lame -b:a 128k",
       [](TBytes& b) {
         // Overwrites the side information of five frames, which gives "big_values too big".
         int frames = 0;
         // Starts in the file's middle; the i + 40 bound keeps both the sync test and the fill
         // inside the buffer.
         for (size_t i = b.size() / 2; i + 40 < b.size() && frames < 5; ++i) {
           // An MPEG audio frame starts with eleven set bits: 0xFF, then a byte whose top three
           // bits are set.
           if (b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0) {
             // Bytes 4 to 39 follow the 4-byte frame header and are set to 0xFF.
             std::fill(b.begin() + static_cast<long>(i) + 4, b.begin() + static_cast<long>(i) + 40, 0xFF);
             ++frames;
             // Jumps past the damaged frame, 101 bytes with the loop's own step, so the same frame
             // is not matched again.
             i += 100;
           }
         }
       }},
      {"flipped.flac", "-c:a flac",
       [](TBytes& b) {
         // Inverts every 37th byte over 2000 bytes, 55 bytes in all, each inside frame data.
         for (size_t i = b.size() / 2; i < b.size() / 2 + 2000; i += 37) b[i] ^= 0xFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host_.messages.clear();
    const std::string path = files_ + c.file;
    ASSERT_TRUE(Ffmpeg(path, kThreeSeconds, c.options));
    TBytes bytes = ReadBytes(path);
    c.damage(bytes);
    WriteBytes(path, bytes);

    const auto document = Load(path);
    ASSERT_TRUE(document->Ready) << (host_.messages.empty() ? "" : host_.messages.back().text);
    // FFmpeg's command line skips the same packets, so the lengths agree to the frame.
    EXPECT_EQ(document->Length * 2, static_cast<int64_t>(FfmpegFloats(path).size()));
    EXPECT_LT(document->Length, kThreeSecondsFrames);
    // Some audio must be lost, but no more than a fifth of the three seconds.
    EXPECT_GT(document->Length, kThreeSecondsFrames * 8 / 10);
    std::smatch match;
    const std::string text = OnlyWarning(host_);
    // Captures the packet count and the seconds lost; the singular and plural wordings are both
    // allowed.
    ASSERT_TRUE(std::regex_match(
        text, match,
        std::regex("([0-9]+) damaged packets? \\(about ([0-9.]+) s of audio\\) could not be decoded and "
                   "(was|were) skipped\\.")))
        << text;
    EXPECT_GE(std::stoi(match[1]), 1);
    // The audio said to be lost is about what is missing.
    const double missing = static_cast<double>(kThreeSecondsFrames - document->Length) / 44100;
    EXPECT_NEAR(std::stod(match[2]), missing, 0.1) << text;
  }
}

TEST_F(LoadTest, NonFiniteSamplesBecomeSilenceAndAreCounted) {
  // (frame, channel, value) of the poisoned samples; frames are 0.5 s of stereo.
  struct Poison {
    int64_t frame;
    int channel;
    double value;
  };
  // Three samples are infinite and two are NaN, spread over three frames and both channels.
  const Poison poison[] = {{100, 0, INFINITY}, {2000, 1, NAN}, {3000, 0, -INFINITY}, {3000, 1, NAN}};
  struct Case {
    const char* file;
    const char* codec;
    // Used both to step through the data and to choose between a 4-byte float and an 8-byte double
    // write.
    int bytes;   // per sample
    // A nonzero cut also tears the last sample, so a skipped packet is reported alongside the
    // count.
    size_t cut;  // bytes cut off the end as well
    std::string expected;
  };
  const Case cases[] = {
      {"poison-f32.wav", "pcm_f32le", 4, 0, "4 samples were infinite or not a number and were set to 0."},
      {"poison-f64.wav", "pcm_f64le", 8, 0, "4 samples were infinite or not a number and were set to 0."},
      {"poison-cut.wav", "pcm_f32le", 4, 3,
       "1 damaged packet (less than 0.01 s of audio) could not be decoded and was skipped. 4 samples were "
       "infinite or not a number and were set to 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host_.messages.clear();
    const std::string path = files_ + c.file;
    // 0.5 s at 8000 Hz is 4000 frames, so frames 100, 2000 and 3000 all lie inside the data.
    ASSERT_TRUE(Ffmpeg(path, "aevalsrc=0.5*sin(2*PI*100*t)|0.25*sin(2*PI*100*t):d=0.5:s=8000",
                       std::string("-c:a ") + c.codec));
    const std::vector<float> clean = FfmpegFloats(path);
    TBytes bytes = ReadBytes(path);
    // The samples begin 8 bytes after the "data" id, past the chunk's 4-byte id and 4-byte size.
    const size_t data = testing::Find(bytes, "data") + 8;
    for (const Poison& p : poison) {
      // Interleaved stereo: frame 2000 on channel 1 in 32-bit float sits (2000 × 2 + 1) × 4 =
      // 16004 bytes into the data.
      const size_t at = data + static_cast<size_t>((p.frame * 2 + p.channel) * c.bytes);
      if (c.bytes == 4) {
        // The float conversion keeps infinity and NaN as they are.
        const float value = static_cast<float>(p.value);
        std::memcpy(&bytes[at], &value, 4);
      } else {
        std::memcpy(&bytes[at], &p.value, 8);
      }
    }
    bytes.resize(bytes.size() - c.cut);
    WriteBytes(path, bytes);

    const auto document = Load(path);
    ASSERT_TRUE(document->Ready);
    EXPECT_EQ(OnlyWarning(host_), c.expected);
    // The clean decode cut to the loaded length, since the cut case loses its torn last frame.
    std::vector<float> expected(clean.begin(), clean.begin() + document->Length * 2);
    // Each poisoned sample must read back as exactly 0.
    for (const Poison& p : poison) expected[static_cast<size_t>(p.frame * 2 + p.channel)] = 0.0f;
    EXPECT_EQ(ReadAll(*document->Store()), expected);
    // The peaks come from the finite samples alone, so they match those of the clean file.
    EXPECT_NEAR(document->ChannelPeaks[0], 0.5f, 1e-3);
    EXPECT_NEAR(document->ChannelPeaks[1], 0.25f, 1e-3);
    EXPECT_NEAR(document->PeakDb, 20 * std::log10(0.5), 1e-2);
  }
}

TEST_F(LoadTest, SampleRatesOutsideTheDocumentRangeAreRefused) {
  // The accepted range is 1000 to 1536000 Hz with both ends included, as the cases just outside
  // and exactly on each bound check.
  const std::string refused = " Hz is not supported; the rate must be from 1000 to 1536000 Hz.";
  const std::pair<uint32_t, std::string> cases[] = {
      {300000000, "The file's sample rate of 300000000" + refused + "\nrate.wav"},
      {1536001, "The file's sample rate of 1536001" + refused + "\nrate.wav"},
      {999, "The file's sample rate of 999" + refused + "\nrate.wav"},
      {1536000, ""},
      {1000, ""},
  };
  for (const auto& [rate, text] : cases) {
    SCOPED_TRACE(rate);
    host_.messages.clear();
    const std::string path = files_ + "rate.wav";
    // The file is remade on every pass because the previous pass rewrote its rate field.
    ASSERT_TRUE(Ffmpeg(path, kMono, "-c:a pcm_s16le"));
    ASSERT_TRUE(testing::SetWavRate(path, rate));
    const auto document = Load(path);
    if (text.empty()) {
      ASSERT_TRUE(document->Ready);
      EXPECT_EQ(document->SampleRate, static_cast<int32_t>(rate));
      EXPECT_TRUE(host_.messages.empty());
    } else {
      EXPECT_TRUE(document->LoadFailed);
      ASSERT_EQ(host_.messages.size(), 1u);
      EXPECT_EQ(host_.messages[0].caption, "File Loading Error!");
      EXPECT_EQ(host_.messages[0].text, text);
    }
  }
  // Refused rates must not leave a temporary file.
  EXPECT_TRUE(TempFiles().empty());
}

// Caps this process's address space at what it uses now plus `extra` bytes while it lives, so that a load
// that believes a hostile header fails on its own allocation instead of taking the machine's memory.
class TAddressSpaceCap {
 public:
  // The first field of /proc/self/statm is the process's total size in pages; times the page size,
  // plus `extra`, gives the new soft limit.
  explicit TAddressSpaceCap(uint64_t extra) {
    getrlimit(RLIMIT_AS, &old_);
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit capped = old_;
    capped.rlim_cur = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + extra;
    // Only the soft limit changes, so the destructor can put the old limit back.
    setrlimit(RLIMIT_AS, &capped);
  }
  // Restores the limit saved at construction, ending the cap when the object leaves scope.
  ~TAddressSpaceCap() { setrlimit(RLIMIT_AS, &old_); }
  TAddressSpaceCap(const TAddressSpaceCap&) = delete;
  TAddressSpaceCap& operator=(const TAddressSpaceCap&) = delete;

 private:
  // The limits in force before the cap, kept for the destructor.
  rlimit old_{};
};

TEST_F(LoadTest, LengthsClaimedByHeadersSizeNothing) {
  // Each file is three seconds long but its header claims days, which once sized the overview.
  for (const auto& [file, make] : testing::kEndlessFiles) {
    SCOPED_TRACE(file);
    const std::string path = files_ + file;
    ASSERT_TRUE(make(path));
    const auto document = [&] {
      // A 1 GiB cap applies only inside this lambda, so FfmpegFloats and the checks after it run
      // without it.
      const TAddressSpaceCap cap(uint64_t{1} << 30);
      return Load(path);
    }();
    ASSERT_TRUE(document->Ready);
    // The three seconds of real stereo audio must all be read, however long the header claims the
    // file is.
    EXPECT_EQ(document->Length * 2, static_cast<int64_t>(FfmpegFloats(path).size()));
    // Within 2048 frames, two overview blocks, of the true three seconds.
    EXPECT_NEAR(document->Length, kThreeSecondsFrames, 2048);
    const int64_t blocks = (document->Length + 1023) / 1024;
    EXPECT_EQ(document->Overview()->BlockCount(), blocks);
    // Each channel's overview storage has exactly one slot per block, none reserved for the length
    // the header claimed.
    for (const auto& channel : document->Overview()->Entries()) EXPECT_EQ(channel.capacity(), blocks);
  }
}

}  // namespace
}  // namespace sonvale
