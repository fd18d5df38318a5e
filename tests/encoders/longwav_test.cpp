// WAV files past what a RIFF header's 32-bit sizes state are RF64 with a ds64 chunk; files that fit stay RIFF
// WAVE files that other programs read. The writer's size limit is lowered so that small files cross it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "craftedfiles.h"
#include "encoders/pcmformat.h"

namespace sonvale {
namespace {

using testing::TBytes;

uint64_t Little(const TBytes& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
  return value;
}

struct TChunk {
  std::string id;
  size_t at;  // where its header starts
  uint32_t size;
};

// The chunks after the file header, walked as a reader walks them; a size of 0xFFFFFFFF (RF64's "see ds64")
// ends the walk.
std::vector<TChunk> Chunks(const TBytes& bytes) {
  std::vector<TChunk> chunks;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const auto size = static_cast<uint32_t>(Little(bytes, at + 4, 4));
    chunks.push_back(
        {std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4), at,
         size});
    if (size == 0xFFFFFFFF) break;
    at += 8 + size + (size & 1);
  }
  return chunks;
}

const TChunk* FindChunk(const std::vector<TChunk>& chunks, const std::string& id) {
  for (const TChunk& chunk : chunks) {
    if (chunk.id == id) return &chunk;
  }
  return nullptr;
}

// What a command prints on its standard output, byte for byte.
TBytes RawOutput(const std::string& command) {
  TBytes out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  unsigned char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + got);
  pclose(pipe);
  return out;
}

// A pattern every 16-bit and wider format holds exactly: multiples of 1/32768 all over the range.
float Sample(int64_t i) {
  return static_cast<float>((i * 7919) % 65536 - 32768) / 32768.0f;
}

class PickCodec : public TWriterCallbacks {
 public:
  explicit PickCodec(std::string codec) : codec_(std::move(codec)) {}
  bool AskOptions(TAudioWriter& writer) override {
    auto& pcm = dynamic_cast<TPCMWriter&>(writer);
    for (size_t i = 0; i < pcm.Codecs().size(); ++i) {
      if (codec_ == pcm.Codecs()[i].name) pcm.SelectCodec(static_cast<int>(i));
    }
    return true;
  }
  void ShowOpenError(const std::string& message) override { ADD_FAILURE() << message; }

 private:
  std::string codec_;
};

class LongWavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-longwav-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Saves `frames` frames of the pattern at 8 kHz in blocks of at most 4096 frames, as a save does.
  std::string Save(const std::string& name, const std::string& codec, uint16_t channels, int64_t frames,
                   uint64_t limit = kRiffSizeLimit) {
    TWAVWriter writer(folder_ + name, limit);
    TWaveFormatEx format;
    FloatWaveFormat(8000, channels, 32, format);
    TSettingsBlock settings;
    PickCodec pick(codec);
    if (!writer.Open(format, settings, pick)) return {};
    for (int64_t done = 0; done < frames;) {
      const int64_t block = std::min<int64_t>(4096, frames - done);
      std::vector<float> samples(static_cast<size_t>(block * channels));
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = Sample(done * channels + static_cast<int64_t>(i));
      writer.Write(samples.data(), static_cast<int64_t>(samples.size() * 4));
      done += block;
    }
    writer.Finish();
    return writer.OutputPath();
  }

  static std::vector<float> Pattern(int64_t samples) {
    std::vector<float> pattern(static_cast<size_t>(samples));
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = Sample(static_cast<int64_t>(i));
    return pattern;
  }

  std::string folder_;
};

TEST_F(LongWavTest, PastTheLimitTheFileIsRf64WithItsSizesInDs64) {
  struct Case {
    const char* codec;
    uint16_t channels;
    bool exact;  // the format holds the pattern without loss
  };
  const Case cases[] = {
      {"PCM signed 16 bit", 2, true},
      {"PCM signed 24 bit", 2, true},         // extensible format chunk
      {"IEEE float signed 32 bit", 1, true},  // extensible, with fact and PEAK chunks before the data
      {"\xCE\xBC-law", 1, false},             // plain format chunk with a fact chunk
      {"PCM unsigned 8 bit", 1, false},       // an odd number of data bytes
  };
  constexpr int64_t kFrames = 5001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::string plain = Save("plain.wav", c.codec, c.channels, kFrames);
    const std::string rf64 = Save("long.wav", c.codec, c.channels, kFrames, 4096);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(rf64.empty());
    const TBytes bytes = testing::ReadBytes(rf64);
    ASSERT_GT(bytes.size(), 4096u + 8);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
    EXPECT_EQ(Little(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");

    const std::vector<TChunk> chunks = Chunks(bytes);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].id, "ds64");
    EXPECT_EQ(chunks[0].at, 12u);
    EXPECT_EQ(chunks[0].size, 28u);
    const TChunk* data = FindChunk(chunks, "data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size, 0xFFFFFFFFu);
    const size_t samplesAt = data->at + 8;
    const uint64_t dataBytes = Little(bytes, 28, 8);
    EXPECT_EQ(Little(bytes, 20, 8), bytes.size() - 8);                 // RIFF size
    EXPECT_EQ(samplesAt + dataBytes + (dataBytes & 1), bytes.size());  // an odd size has a pad byte
    EXPECT_EQ(Little(bytes, 36, 8), static_cast<uint64_t>(kFrames));
    EXPECT_EQ(Little(bytes, 44, 4), 0u);  // no table

    // The plain file's data size, and the same samples byte for byte.
    const TBytes plainBytes = testing::ReadBytes(plain);
    const std::vector<TChunk> plainChunks = Chunks(plainBytes);
    const TChunk* plainData = FindChunk(plainChunks, "data");
    ASSERT_NE(plainData, nullptr);
    EXPECT_EQ(plainData->size, dataBytes);
    EXPECT_TRUE(std::equal(bytes.begin() + static_cast<long>(samplesAt), bytes.end(),
                           plainBytes.begin() + static_cast<long>(plainData->at + 8), plainBytes.end()));

    // FFmpeg and libsndfile read every frame, and what FFmpeg reads is what the plain file holds.
    const std::vector<float> decoded = testing::FfmpegFloats(rf64);
    EXPECT_EQ(decoded.size(), static_cast<size_t>(kFrames * c.channels));
    EXPECT_EQ(decoded, testing::FfmpegFloats(plain));
    if (c.exact) {
      EXPECT_EQ(decoded, Pattern(kFrames * c.channels));
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(rf64.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
  }
}

TEST_F(LongWavTest, AFileAsLargeAsTheLimitStaysRiffAndOneByteMoreIsRf64) {
  const std::string plain = Save("plain.wav", "PCM signed 16 bit", 2, 1000);
  ASSERT_FALSE(plain.empty());
  const uint64_t riffBytes = std::filesystem::file_size(plain) - 8;
  const std::pair<uint64_t, const char*> cases[] = {{riffBytes, "RIFF"}, {riffBytes - 1, "RF64"}};
  for (const auto& [limit, kind] : cases) {
    const TBytes bytes = testing::ReadBytes(Save("edge.wav", "PCM signed 16 bit", 2, 1000, limit));
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), kind) << "limit " << limit;
  }
}

TEST_F(LongWavTest, UnderTheLimitTheFileIsPlainRiffThatOtherProgramsRead) {
  constexpr int64_t kFrames = 3000;
  const std::string path = Save("small.wav", "PCM signed 16 bit", 2, kFrames);
  ASSERT_FALSE(path.empty());
  const TBytes bytes = testing::ReadBytes(path);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(Little(bytes, 4, 4), bytes.size() - 8);
  const std::vector<TChunk> chunks = Chunks(bytes);
  ASSERT_EQ(chunks.size(), 3u);
  // The room kept for a ds64 chunk is a JUNK chunk of zeros, which readers skip.
  EXPECT_EQ(chunks[0].id, "JUNK");
  EXPECT_EQ(chunks[0].size, 28u);
  EXPECT_TRUE(std::all_of(bytes.begin() + 20, bytes.begin() + 48, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(chunks[1].id, "fmt ");
  EXPECT_EQ(chunks[2].id, "data");
  EXPECT_EQ(chunks[2].at + 8 + chunks[2].size, bytes.size());

  std::vector<int16_t> expected(static_cast<size_t>(kFrames * 2));
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<int16_t>(Sample(static_cast<int64_t>(i)) * 32768.0f);
  const TBytes expectedBytes(reinterpret_cast<const uint8_t*>(expected.data()),
                             reinterpret_cast<const uint8_t*>(expected.data() + expected.size()));
  const std::string readers[] = {
      "ffmpeg -nostdin -loglevel error -i '" + path + "' -f s16le -",
      "sox '" + path + "' -t raw -e signed -b 16 -",
      "python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); "
      "assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, 8000); "
      "sys.stdout.buffer.write(w.readframes(w.getnframes()))' '" +
          path + "'",
  };
  for (const std::string& reader : readers) EXPECT_EQ(RawOutput(reader), expectedBytes) << reader;
}

}  // namespace
}  // namespace sonvale
