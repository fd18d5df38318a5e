// Every compressed format's writer, checked by decoders and tools nobody here wrote.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "encoders/aacformat.h"
#include "audiofiles.h"
#include "encoders/flacformat.h"
#include "encoders/mp3format.h"
#include "encoders/oggformat.h"
#include "encoders/opusformat.h"
#include "encoders/wmaformat.h"

namespace sonvale {
namespace {

using testing::FfmpegFloats;
using testing::RunQuietly;

// Stands in for the options dialog: it counts calls and keeps every error message. It lets each
// test set writer fields through an optional function, and it returns true on every call.
class Options : public TWriterCallbacks {
 public:
  explicit Options(std::function<void(TAudioWriter&)> set = nullptr) : set_(std::move(set)) {}
  bool AskOptions(TAudioWriter& writer) override {
    ++asked;
    // With no function given, the writer keeps its own default options.
    if (set_) set_(writer);
    return true;
  }
  void ShowOpenError(const std::string& message) override { errors.push_back(message); }
  int asked = 0;
  std::vector<std::string> errors;

 private:
  std::function<void(TAudioWriter&)> set_;
};

// Each test gets a fresh temporary folder, which is removed with everything in it afterwards, so
// tests can reuse file names.
class WritersTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-writers-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Interleaved test signal: a 1 kHz sine on the left and 1.5 kHz on the right, at half scale.
  static std::vector<float> Tone(int rate, int channels, int64_t frames) {
    std::vector<float> s(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) {
        // The product is evaluated left to right, starting from a double, so f / rate is never an
        // integer division.
        s[f * channels + c] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (1000 + 500 * c) * f / rate));
      }
    }
    return s;
  }

  // Writes `samples` through `writer` in 4096-frame blocks and finishes the file; returns the file's path
  // (empty when it did not open).
  static std::string Save(TAudioWriter& writer, const std::vector<float>& samples, int rate, int channels,
                          TWriterCallbacks& callbacks, TSettingsBlock& settings) {
    TWaveFormatEx format;
    FloatWaveFormat(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), 32, format);
    if (!writer.Open(format, settings, callbacks)) return {};
    // Integer division drops any trailing partial frame, so such samples are never written.
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    for (int64_t at = 0; at < frames; at += 4096) {
      // Each block is at most 4096 frames and is passed as a byte count. A full stereo block is
      // 4096·2·4 = 32768 bytes. The 132300-frame tone of the lossy test goes out as 32 full blocks
      // and one block of 1228 frames.
      writer.Write(samples.data() + at * channels, std::min<int64_t>(4096, frames - at) * channels * 4);
    }
    writer.Finish();
    return writer.OutputPath();
  }

  // Builds a writer of the given class at dir_ + name, with fresh Options and an empty settings
  // block, so nothing stored by an earlier save is reused. `set` fills the writer's fields during
  // Open's dialog call.
  template <class Writer>
  std::string SaveAs(const std::string& name, const std::vector<float>& samples, int rate, int channels,
                     std::function<void(TAudioWriter&)> set = nullptr) {
    Options options(std::move(set));
    TSettingsBlock settings;
    Writer writer(dir_ + name);
    return Save(writer, samples, rate, channels, options, settings);
  }

  std::string dir_;
};

// SNR in dB of `decoded` (mono channel `ch` of `channels`) against the original, after finding the codec's
// delay.
double SnrDb(const std::vector<float>& original, const std::vector<float>& decoded, int channels, int ch,
             int64_t& delay) {
  // Frames are counted per buffer, because a decoder may return more or fewer frames than were
  // encoded.
  const int64_t frames = static_cast<int64_t>(original.size()) / channels;
  const int64_t decodedFrames = static_cast<int64_t>(decoded.size()) / channels;
  double best = -1e300;
  delay = 0;
  // The delay is the lag, from 0 to 3999 frames, that gives the largest dot product of original
  // and decoded samples over original frames 10000 to 19999.
  for (int64_t lag = 0; lag < 4000 && lag < decodedFrames; ++lag) {
    double dot = 0;
    // The window also stops at the end of either buffer, so a short decode compares fewer frames.
    for (int64_t f = 10000; f < 20000 && f + lag < decodedFrames && f < frames; ++f) {
      dot += original[f * channels + ch] * decoded[(f + lag) * channels + ch];
    }
    // Because of the comma operator, both assignments happen only on a new maximum; a tie keeps
    // the earlier, smaller lag.
    if (dot > best) best = dot, delay = lag;
  }
  double signal = 0, noise = 0;
  // Signal and error are summed over the middle half of the original, shifted by the found delay,
  // away from the ends where codecs ramp in and pad.
  for (int64_t f = frames / 4; f < 3 * frames / 4 && f + delay < decodedFrames; ++f) {
    const double x = original[f * channels + ch];
    const double e = decoded[(f + delay) * channels + ch] - x;
    signal += x * x;
    noise += e * e;
  }
  // For example, an error one hundredth of the signal's amplitude gives a power ratio of 10000,
  // which is 40 dB. Zero error gives an infinite result, which passes any lower bound.
  return 10 * std::log10(signal / noise);
}

TEST_F(WritersTest, EveryLossyFormatDecodesWithTheRightStreamAndAClearSine) {
  struct Case {
    const char* file;
    const char* codec;
    int rate;
    std::function<std::string(WritersTest&, const std::vector<float>&)> save;
    // Used as the tolerance below: the decoded frame count must be within padding + 1 of the
    // input's.
    int64_t padding;  // frames a decoder may add or drop at the ends
  };
  // 3 s at 44100 Hz, and the same frame count for every case, so the Opus tone at 48000 Hz lasts
  // about 2.76 s.
  const int64_t frames = 44100 * 3;
  const Case cases[] = {
      {"a.mp3", "mp3", 44100,
       [](WritersTest& t, auto& s) { return t.SaveAs<TMP3Writer>("a.mp3", s, 44100, 2); }, 3000},
      {"a.ogg", "vorbis", 44100,
       [](WritersTest& t, auto& s) { return t.SaveAs<TOGGWriter>("a.ogg", s, 44100, 2); }, 0},
      {"a.opus", "opus", 48000,
       [](WritersTest& t, auto& s) { return t.SaveAs<TOPUSWriter>("a.opus", s, 48000, 2); }, 1000},
      {"a.wma", "wmav2", 44100,
       [](WritersTest& t, auto& s) { return t.SaveAs<TWMAwriter>("a.wma", s, 44100, 2); }, 4096},
      {"a.m4a", "aac", 44100,
       [](WritersTest& t, auto& s) { return t.SaveAs<TAACwriter>("a.m4a", s, 44100, 2); }, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<float> tone = Tone(c.rate, 2, frames);
    const std::string path = c.save(*this, tone);
    ASSERT_FALSE(path.empty());
    const std::string probe = testing::CommandOutput(
        "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
        "compact=p=0:nk=1 '" +
        path + "'");
    // Printed without keys as codec|rate|channels plus a newline for each stream, so an extra
    // stream or a resampled rate fails the match.
    EXPECT_EQ(probe, std::string(c.codec) + "|" + std::to_string(c.rate) + "|2\n");
    const std::vector<float> decoded = FfmpegFloats(path);
    EXPECT_NEAR(static_cast<double>(decoded.size() / 2), static_cast<double>(frames),
                static_cast<double>(c.padding) + 1);
    int64_t delay = 0;
    // Each channel runs its own delay search and must reach 30 dB.
    EXPECT_GE(SnrDb(tone, decoded, 2, 0, delay), 30.0);
    EXPECT_GE(SnrDb(tone, decoded, 2, 1, delay), 30.0);
  }
}

TEST_F(WritersTest, FlacPassesTheReferenceTestAndSixteenBitsRoundTripExactly) {
  std::vector<float> samples = Tone(44100, 2, 50000);
  // values exactly on the 16-bit grid survive unchanged
  for (float& s : samples) s = std::nearbyint(s * 32768.0f) / 32768.0f;
  const std::string path = SaveAs<TFLACWriter>("a.flac", samples, 44100, 2);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(RunQuietly("flac -t '" + path + "'"));
  EXPECT_EQ(FfmpegFloats(path), samples);

  // the scaling and clamping of each width
  struct Case {
    int bitsIndex;
    float in;
    const char* expected;
  };
  // bitsIndex picks the width from kBits. The expected values imply index 1 is 16-bit, index 0 is
  // 24-bit (1.5 clamps to 8388607) and index 2 is 8-bit (1.0 gives 127).
  const Case cases[] = {
      {1, 1.0f, "32767"}, {1, -1.0f, "-32768"}, {1, 0.5f, "16384"}, {0, 1.5f, "8388607"}, {2, 1.0f, "127"}};
  for (const Case& c : cases) {
    const std::string file = SaveAs<TFLACWriter>(
        "w" + std::to_string(c.bitsIndex) + ".flac", std::vector<float>(64, c.in), 8000, 1,
        [&](TAudioWriter& w) { dynamic_cast<TFLACWriter&>(w).bitsIndex = c.bitsIndex; });
    const int bits = TFLACWriter::kBits[c.bitsIndex];
    // decode to signed integers of the file's own width and look at the first sample
    const std::string raw = dir_ + "raw.bin";
    // Decodes to headerless little-endian signed samples, bits / 8 bytes each, so the first sample
    // is the first bytes of the file.
    ASSERT_TRUE(RunQuietly("flac -d -f --force-raw-format --endian=little --sign=signed -o '" + raw + "' '" +
                           file + "'"));
    std::ifstream in(raw, std::ios::binary);
    unsigned char bytes[4] = {};
    in.read(reinterpret_cast<char*>(bytes), bits / 8);
    int32_t value = 0;
    std::memcpy(&value, bytes, static_cast<size_t>(bits / 8));
    // Shifting left and then arithmetic-shifting right sign-extends the low bits. For 24 bits,
    // bytes FF FF 7F stay 8388607, while 00 00 80 becomes -8388608.
    value = (value << (32 - bits)) >> (32 - bits);
    EXPECT_EQ(std::to_string(value), c.expected) << bits << " bits, " << c.in;
  }
}

TEST_F(WritersTest, OggFilesAreValidCarryTheEncoderTagAndGetFreshSerials) {
  const std::vector<float> tone = Tone(44100, 2, 30000);
  Options options;
  TSettingsBlock settings;
  int serials[2];
  for (int i = 0; i < 2; ++i) {
    // The ".wav" name given to the Ogg writer is replaced, so FinalName ends in ".ogg".
    TOGGWriter writer(dir_ + "v" + std::to_string(i) + ".wav");
    // The options and the settings block are shared, so the second save reuses the first one's
    // stored choices.
    ASSERT_FALSE(Save(writer, tone, 44100, 2, options, settings).empty());
    serials[i] = writer.Serial();
    EXPECT_EQ(writer.FinalName(), dir_ + "v" + std::to_string(i) + ".ogg");
  }
  // Each writer picks its own stream serial, and two saves in a row must get different ones.
  EXPECT_NE(serials[0], serials[1]);
  EXPECT_EQ(options.asked, 1);  // the second save reused the options
  const std::string info = testing::CommandOutput("ogginfo '" + dir_ + "v0.ogg'");
  // ogginfo must show the writer's ENCODER comment and report no warning or error.
  EXPECT_NE(info.find("ENCODER=Sonvale"), std::string::npos) << info;
  EXPECT_EQ(info.find("WARNING"), std::string::npos) << info;
  EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;

  const std::string opus =
      SaveAs<TOPUSWriter>("take.wav", Tone(48000, 2, 30000), 48000, 2, [](TAudioWriter& w) {
        auto& o = dynamic_cast<TOPUSWriter&>(w);
        o.mode = 1;
        o.bitrateIndex = 0;  // 510 kbit/s, variable
      });
  // The ".wav" name is replaced by ".opus" as well.
  EXPECT_EQ(opus, dir_ + "take.opus");
  const std::string opusInfo = testing::CommandOutput("opusinfo '" + opus + "'");
  EXPECT_EQ(opusInfo.find("WARNING"), std::string::npos) << opusInfo;
  EXPECT_EQ(opusInfo.find("ERROR"), std::string::npos) << opusInfo;
}

TEST_F(WritersTest, Mp3RecordsAndHeaders) {
  // ABR at 44100 Hz with a targeted 192 kbit/s
  const TSettingsBlock abr = TMP3Writer::MakeRecord(44100, 2, TMP3Writer::kAbr, 0, 0, 3, 0, false);
  // Reads a native-order int32 at a byte offset of the 349-byte record.
  auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, abr.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(abr.size(), 349u);
  EXPECT_EQ(at(0), 256);
  EXPECT_EQ(at(8), 331);
  // Average index 3 at 44100 Hz stores 192000 at offset 76; offset 64, the VBR-header field, stays
  // 0.
  EXPECT_EQ(at(76), 192000);
  EXPECT_EQ(at(32), 11);
  EXPECT_EQ(at(80), 4);
  EXPECT_EQ(at(68), -1);
  EXPECT_EQ(at(64), 0);
  EXPECT_EQ(at(72), 8);  // quality bar 0
  // rates outside the groups encode at 128 whatever is chosen; the quality bar runs the other way
  const TSettingsBlock odd = TMP3Writer::MakeRecord(24000, 1, TMP3Writer::kVbr, 5, 7, 0, 8, true);
  int32_t v;
  std::memcpy(&v, odd.data() + 24, 4);
  // At 24000 Hz, bitrate index 5 still stores 128 at offset 24.
  EXPECT_EQ(v, 128);
  std::memcpy(&v, odd.data() + 72, 4);
  // Quality 8 stores 0 at offset 72, where quality 0 stored 8 above.
  EXPECT_EQ(v, 0);
  std::memcpy(&v, odd.data() + 20, 4);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(TMP3Writer::BitrateTable(22050).front(), 160);

  // a VBR file carries the Xing header, a CBR file LAME's "Info" frame (mp3infoframe_test reads them through)
  const std::vector<float> tone = Tone(44100, 2, 44100);
  const std::string vbr = SaveAs<TMP3Writer>("vbr.mp3", tone, 44100, 2, [](TAudioWriter& w) {
    auto& m = dynamic_cast<TMP3Writer&>(w);
    m.mode = TMP3Writer::kVbr;
    // Index 13 is the 32 kbit/s minimum, as the existing comment states.
    m.bitrateIndex = 13;  // 32 kbit/s minimum
  });
  const std::string cbr = SaveAs<TMP3Writer>("cbr.mp3", tone, 44100, 2);
  auto content = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Only the first 512 bytes are searched, where the first frame's tag sits.
  EXPECT_NE(content(vbr).substr(0, 512).find("Xing"), std::string::npos);
  EXPECT_EQ(content(cbr).substr(0, 512).find("Xing"), std::string::npos);
  EXPECT_NE(content(cbr).substr(0, 512).find("Info"), std::string::npos);

  // a mono document saved again at the same rate reuses its options; stereo asks again
  Options options;
  TSettingsBlock settings;
  // The settings block is shared. The first mono save asks, the second matches and reuses it, and
  // the stereo save asks again, so two asks in all.
  for (int channels : {1, 1, 2}) {
    TMP3Writer writer(dir_ + "m.mp3");
    ASSERT_FALSE(Save(writer, Tone(44100, channels, 8192), 44100, channels, options, settings).empty());
  }
  EXPECT_EQ(options.asked, 2);
}

TEST_F(WritersTest, AacFramingAndTheFortyFourKbpsEntry) {
  TAACwriter writer(dir_ + "frames.wav");
  // Index 11 is the 44 kbit/s entry, which Bitrate reports in bits per second as 44000.
  Options options([](TAudioWriter& w) { dynamic_cast<TAACwriter&>(w).bitrateIndex = 11; });
  TSettingsBlock settings;
  TWaveFormatEx format;
  FloatWaveFormat(44100, 2, 32, format);
  ASSERT_TRUE(writer.Open(format, settings, options));
  EXPECT_EQ(writer.Bitrate(), 44000);
  const std::vector<float> samples = Tone(44100, 2, 2500);
  writer.Write(samples.data(), static_cast<int64_t>(samples.size()) * 4);
  // 2500 frames fill two whole 1024-frame encoder frames (2048) and leave 452 frames buffered.
  EXPECT_EQ(writer.FramesSubmitted(), 2);  // two whole 1024-frame frames while writing
  writer.Finish();
  // Finish pads those 452 frames with silence into a third encoder frame.
  EXPECT_EQ(writer.FramesSubmitted(), 3);  // and a third, padded with silence
  const std::string probe = testing::CommandOutput(
      "ffprobe -v error -show_entries stream=codec_name,profile -of compact=p=0:nk=1 '" +
      writer.OutputPath() + "'");
  // ffprobe must report the AAC LC profile.
  EXPECT_EQ(probe, "aac|LC\n");
}

TEST_F(WritersTest, WmaListsWhatTheEncodersAcceptAndRefusesTheRest) {
  const auto codecs = TWMAwriter::Codecs(44100, 2);
  ASSERT_FALSE(codecs.empty());
  const auto formats = TWMAwriter::Formats(codecs[0].index, 44100, 2);
  ASSERT_FALSE(formats.empty());
  // Each description is "<kbps> kbps, <rate> Hz, stereo CBR", with the kbps taken from the entry's
  // bitrate.
  EXPECT_EQ(formats[0].description,
            std::to_string(formats[0].bitrate / 1000) + " kbps, 44100 Hz, stereo CBR");
  // At 44100 Hz stereo, every format listed for the first codec is constant bitrate.
  for (const TWmaFormat& f : formats) EXPECT_EQ(f.vbr, 0);

  Options options;
  TSettingsBlock settings;
  TWMAwriter writer(dir_ + "hi.wma");
  TWaveFormatEx format;
  FloatWaveFormat(96000, 2, 32, format);
  // 96000 Hz is refused with one message naming the rate and the channel count, and no file is
  // created.
  EXPECT_FALSE(writer.Open(format, settings, options));
  EXPECT_EQ(options.errors, std::vector<std::string>{
                                "Audio format [96000Hz/2channel(s)] not supported by Windows Media Encoder"});
  EXPECT_FALSE(std::filesystem::exists(dir_ + "hi.wma"));

  // the settings block is the chosen format entry, 28 bytes
  TWMAwriter again(dir_ + "x.wma");
  FloatWaveFormat(44100, 2, 32, format);
  TSettingsBlock chosen;
  ASSERT_TRUE(again.Open(format, chosen, options));
  // The accepted format entry is stored as the 28-byte settings block.
  EXPECT_EQ(chosen.size(), 28u);
}

TEST_F(WritersTest, AWriterWhoseOpenFailedRefusesEveryLaterCall) {
  // Every later call must fail cleanly instead of reaching an encoder that never started.
  struct Case {
    std::string name;
    std::function<std::unique_ptr<TAudioWriter>(const std::string&)> make;
    int rate;
    std::string error;
  };
  const Case cases[] = {
      {"none/a.mp3", [](const std::string& n) { return std::make_unique<TMP3Writer>(n); }, 44100,
       "Could not create MP3 file: "},
      {"none/a.flac", [](const std::string& n) { return std::make_unique<TFLACWriter>(n); }, 44100,
       "Could not create FLAC file: "},
      {"none/a.ogg", [](const std::string& n) { return std::make_unique<TOGGWriter>(n); }, 44100,
       "Could not create OGG file: "},
      {"none/a.opus", [](const std::string& n) { return std::make_unique<TOPUSWriter>(n); }, 48000,
       "Could not create OPUS file: "},
      {"none/a.m4a", [](const std::string& n) { return std::make_unique<TAACwriter>(n); }, 44100,
       "Could not create MP4 AAC file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    TSettingsBlock settings;
    std::unique_ptr<TAudioWriter> writer = c.make(dir_ + c.name);
    TWaveFormatEx format;
    FloatWaveFormat(static_cast<uint32_t>(c.rate), 2, 32, format);
    // Each path lies in a "none" folder that was never created, so Open fails.
    EXPECT_FALSE(writer->Open(format, settings, options));
    // The message ends with the writer's FinalName, which includes any suffix the writer replaced.
    EXPECT_EQ(options.errors, std::vector<std::string>{c.error + writer->FinalName()});
    const std::vector<float> samples = Tone(44100, 2, 1000);
    // Write and Finish throw runtime_error, and Finished stays false.
    EXPECT_THROW(writer->Write(samples.data(), static_cast<int64_t>(samples.size()) * 4), std::runtime_error);
    EXPECT_THROW(writer->Finish(), std::runtime_error);
    EXPECT_FALSE(writer->Finished());
    writer.reset();  // frees without touching the encoder again
  }
}

TEST_F(WritersTest, TinyFilesOfEveryFrameCountDecode) {
  // Fewer frames than one encoder frame, and a single block shorter than the encoders' look-ahead.
  for (int64_t frames : {1, 100, 1025}) {
    SCOPED_TRACE(frames);
    const std::vector<float> tone = Tone(48000, 2, frames);
    for (const std::string& path :
         {SaveAs<TMP3Writer>("t.mp3", tone, 48000, 2), SaveAs<TOGGWriter>("t.ogg", tone, 48000, 2),
          SaveAs<TOPUSWriter>("t.opus", tone, 48000, 2), SaveAs<TWMAwriter>("t.wma", tone, 48000, 2),
          SaveAs<TAACwriter>("t.m4a", tone, 48000, 2), SaveAs<TFLACWriter>("t.flac", tone, 48000, 2)}) {
      // ffprobe must find a stream in every file, including the WMA file that decodes to nothing.
      EXPECT_NE(testing::CommandOutput("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                       path + "'"),
                "")
          << path;
      // FFmpeg's WMA decoder drops its first frame as the encoder's delay, so a file this short decodes to
      // nothing there (FFmpeg's own encoder's files too).
      if (path.ends_with(".wma")) continue;
      // Every other format must give back at least one decoded sample.
      EXPECT_FALSE(FfmpegFloats(path).empty()) << path;
    }
  }
}

}  // namespace
}  // namespace sonvale
