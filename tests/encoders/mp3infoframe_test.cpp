// The LAME info frame at the start of every MP3 the writer makes: "Info" for constant and "Xing" for
// variable and average bitrates, with the frame count, the encoder delay and the padding that give players
// the exact length. Read from the file's own bytes, and checked against ffprobe's duration.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "encoders/mp3format.h"

namespace sonvale {
namespace {

// What the first frame of an MP3 stream says about itself and the stream.
struct TInfoFrame {
  std::string tag;          // "Info" or "Xing"; empty when the first frame has neither
  int samplesPerFrame = 0;  // 1152 for MPEG-1, 576 for MPEG-2 and 2.5
  int64_t frames = -1;      // the frame count of the stream after the info frame
  std::string encoder;      // "LAME..." where LAME's extension follows
  int delay = -1;           // samples the encoder put before the audio
  int padding = -1;         // samples after it, to fill the last frame
};

uint32_t BigEndian(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Parses the first frame of `bytes` (a layer III stream without a leading tag) by the MPEG header and the
// Xing and LAME layouts.
TInfoFrame ReadInfoFrame(const std::string& bytes) {
  TInfoFrame info;
  if (bytes.size() < 200) return info;
  const uint32_t header = BigEndian(bytes, 0);
  if ((header >> 21) != 0x7FF) return info;                  // no frame sync
  const int version = static_cast<int>((header >> 19) & 3);  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const bool mono = ((header >> 6) & 3) == 3;
  info.samplesPerFrame = version == 3 ? 1152 : 576;
  const size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  // Where LAME puts the tag and readers look for it, with or without a checksum after the header.
  size_t at = 4 + sideInfo;
  info.tag = bytes.substr(at, 4);
  if (info.tag != "Info" && info.tag != "Xing") {
    info.tag.clear();
    return info;
  }
  const uint32_t flags = BigEndian(bytes, at + 4);
  at += 8;
  if (flags & 1) {
    info.frames = BigEndian(bytes, at);
    at += 4;
  }
  if (flags & 2) at += 4;    // byte count
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  info.encoder = bytes.substr(at, 9);
  // After the encoder's name: revision and method, lowpass, peak, two gains, flags, bitrate; then the delay
  // and the padding, twelve bits each.
  const size_t delayAt = at + 21;
  const auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  info.delay = byte(delayAt) << 4 | byte(delayAt + 1) >> 4;
  info.padding = (byte(delayAt + 1) & 0x0F) << 8 | byte(delayAt + 2);
  return info;
}

struct TMp3Case {
  const char* name;
  int mode;
  int rate;
  int channels;
  bool crc;
  const char* tag;
  bool storedRecord;  // the options come from a stored record (the dialog is not asked)
};

class Options : public TWriterCallbacks {
 public:
  explicit Options(const TMp3Case& c) : case_(c) {}
  bool AskOptions(TAudioWriter& writer) override {
    ++asked;
    auto& mp3 = dynamic_cast<TMP3Writer&>(writer);
    mp3.mode = case_.mode;
    mp3.bitrateIndex = 5;  // 128 (MPEG-1) or 80 kbit/s (MPEG-2)
    mp3.averageBitrateIndex = 3;
    mp3.maxBitrateIndex = 0;
    mp3.quality = 4;
    mp3.crc = case_.crc;
    return true;
  }
  void ShowOpenError(const std::string&) override {}
  int asked = 0;

 private:
  const TMp3Case& case_;
};

class Mp3InfoFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-mp3info-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

TEST_F(Mp3InfoFrameTest, EveryModeStartsWithLamesInfoFrameGivingTheExactLength) {
  const TMp3Case cases[] = {
      {"cbr.mp3", TMP3Writer::kCbr, 44100, 2, false, "Info", false},
      {"abr.mp3", TMP3Writer::kAbr, 44100, 2, false, "Xing", false},
      {"vbr.mp3", TMP3Writer::kVbr, 44100, 2, false, "Xing", false},
      {"cbr-crc-mono.mp3", TMP3Writer::kCbr, 48000, 1, true, "Info", false},
      {"cbr-mpeg2.mp3", TMP3Writer::kCbr, 22050, 2, false, "Info", false},
      {"vbr-mpeg2-mono.mp3", TMP3Writer::kVbr, 16000, 1, false, "Xing", false},
      // A record stored before every file had the frame: CBR with the VBR-header field off.
      {"stored-cbr.mp3", TMP3Writer::kCbr, 44100, 2, false, "Info", true},
      {"stored-abr.mp3", TMP3Writer::kAbr, 32000, 2, false, "Xing", true},
  };
  for (const TMp3Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1.3 s of a 1 kHz sine: not a whole number of frames, so the last one is padded.
    const int64_t frames = c.rate * 13 / 10;
    std::vector<float> samples(static_cast<size_t>(frames * c.channels));
    for (int64_t f = 0; f < frames; ++f)
      for (int ch = 0; ch < c.channels; ++ch)
        samples[static_cast<size_t>(f * c.channels + ch)] = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(f) / c.rate));

    Options options(c);
    TSettingsBlock settings;
    if (c.storedRecord) {
      settings = TMP3Writer::MakeRecord(c.rate, c.channels, c.mode, 5, 0, 3, 4, c.crc);
      ASSERT_EQ(settings[64], 0);  // the old record's VBR-header field: off
    }
    TWaveFormatEx format;
    FloatWaveFormat(static_cast<uint32_t>(c.rate), static_cast<uint16_t>(c.channels), 32, format);
    const std::string path = dir_ + c.name;
    TMP3Writer writer(path);
    ASSERT_TRUE(writer.Open(format, settings, options));
    EXPECT_EQ(options.asked, c.storedRecord ? 0 : 1);
    for (int64_t at = 0; at < frames; at += 4096)
      writer.Write(samples.data() + at * c.channels, std::min<int64_t>(4096, frames - at) * c.channels * 4);
    writer.Finish();

    std::ifstream in(writer.OutputPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const TInfoFrame info = ReadInfoFrame(bytes);
    EXPECT_EQ(info.tag, c.tag);
    EXPECT_EQ(info.encoder.substr(0, 4), "LAME") << info.encoder;
    EXPECT_EQ(info.samplesPerFrame, c.rate >= 32000 ? 1152 : 576);
    // LAME's own delay; the padding fills the last frame, so the frames hold exactly the input.
    EXPECT_EQ(info.delay, 576);
    EXPECT_GE(info.padding, 0);
    EXPECT_LT(info.padding, info.samplesPerFrame + 1152);
    EXPECT_EQ(info.frames * info.samplesPerFrame - info.delay - info.padding, frames)
        << "frames " << info.frames << " delay " << info.delay << " padding " << info.padding;

    // FFmpeg takes the delay and the padding from the frame: its decode gives back exactly the input's
    // samples, and its duration after the delay is within one frame of the input's.
    EXPECT_EQ(static_cast<int64_t>(testing::FfmpegFloats(writer.OutputPath()).size()), frames * c.channels);
    const std::string probe = testing::CommandOutput(
        "ffprobe -v error -show_entries stream=start_time,duration -of default=nw=1:nk=1 '" +
        writer.OutputPath() + "'");
    double start = 0;
    double duration = 0;
    ASSERT_EQ(std::sscanf(probe.c_str(), "%lf %lf", &start, &duration), 2) << probe;
    EXPECT_NEAR(duration - start, static_cast<double>(frames) / c.rate,
                static_cast<double>(info.samplesPerFrame) / c.rate)
        << probe;
  }
}

}  // namespace
}  // namespace sonvale
