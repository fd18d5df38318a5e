// How far the demuxer may read a WAV file, and the audio size its header claims, for RIFF and RF64 files
// made by FFmpeg and edited.
#include "engine/chunkbounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "craftedfiles.h"

namespace sonvale {
namespace {

using testing::TBytes;

class ChunkBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-chunks-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Half a second of a tone at 8 kHz, 16-bit mono (8000 bytes of samples), as FFmpeg writes it with `rf64`
  // ("always" or "never").
  TBytes Made(const std::string& rf64) {
    const std::string path = folder_ + "made.wav";
    EXPECT_TRUE(testing::Ffmpeg(path, "sine=d=0.5:sample_rate=8000", "-c:a pcm_s16le -rf64 " + rf64));
    return testing::ReadBytes(path);
  }
  std::string Saved(const std::string& name, const TBytes& bytes) {
    testing::WriteBytes(folder_ + name, bytes);
    return folder_ + name;
  }

  std::string folder_;
};

// A metadata chunk after the samples that claims more than the file: in an RF64 file it is found by the data
// size the ds64 chunk gives, as FFmpeg finds it.
TEST_F(ChunkBoundsTest, AChunkPastTheEndIsFoundAfterRf64Samples) {
  TBytes bytes = Made("always");
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64");
  const size_t data = testing::Find(bytes, "data");
  ASSERT_NE(data, std::string::npos);
  ASSERT_EQ(data + 8 + 8000, bytes.size());
  const size_t list = bytes.size();
  const std::string chunk = "LIST\xF0\xFF\xFF\x7FINFO";
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(ReadableEnd(Saved("hostile.wav", bytes)), static_cast<int64_t>(list));

  // Without the data size (a streaming writer leaves ds64 at zero) the samples run on to the end.
  testing::PutLittle(bytes, 12 + 16, 0, 8);
  EXPECT_EQ(ReadableEnd(Saved("streamed.wav", bytes)), static_cast<int64_t>(bytes.size()));
}

TEST_F(ChunkBoundsTest, ClaimedAudioBytesComeFromAPlainDataChunkOnly) {
  const TBytes plain = Made("never");
  const size_t data = testing::Find(plain, "data");
  ASSERT_NE(data, std::string::npos);
  TBytes placeholder = plain;
  testing::PutLittle(placeholder, data + 4, 0xFFFFFFFF, 4);
  const std::pair<std::string, int64_t> cases[] = {
      {Saved("plain.wav", plain), 8000},
      {Saved("placeholder.wav", placeholder), -1},
      {Saved("rf64.wav", Made("always")), -1},  // FFmpeg measures it by the ds64 chunk
  };
  for (const auto& [path, bytes] : cases) {
    EXPECT_EQ(ClaimedAudioBytes(path), bytes) << path;
    EXPECT_EQ(ReadableEnd(path), static_cast<int64_t>(std::filesystem::file_size(path))) << path;
  }
}

}  // namespace
}  // namespace sonvale
