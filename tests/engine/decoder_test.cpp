// The decoder on its own: read errors and lengths beyond what a document holds.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "audiofiles.h"
#include "craftedfiles.h"
#include "engine/decoder.h"

namespace sonvale {
namespace {

using testing::Ffmpeg;
using testing::kThreeSeconds;
using testing::kThreeSecondsFrames;

class DecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-decoder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    files_ = pattern + "/";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(files_); }

  // Decodes the whole file; returns the frames decoded, or throws what Decode throws.
  static int64_t DecodeAll(TDecoder& decoder) {
    int64_t samples = 0;
    decoder.StartDecoding();
    while (decoder.IsActive()) {
      const float* buffer = nullptr;
      int64_t count = 0;
      decoder.Decode(buffer, count);
      samples += count;
    }
    return samples / decoder.Channels();
  }

  static std::string files_;
};
std::string DecoderTest::files_;

TEST_F(DecoderTest, AReadErrorFailsWithTheSystemsReasonInsteadOfEndingTheFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"io.wav", "-c:a pcm_s16le"},
      {"io.flac", "-c:a flac"},
      {"io.mp3", "-c:a libmp3lame"},
      {"io.ogg", "-c:a libvorbis"},
  };
  for (const auto& [file, options] : cases) {
    SCOPED_TRACE(file);
    const std::string path = files_ + file;
    ASSERT_TRUE(Ffmpeg(path, kThreeSeconds, options));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));

    // Bad bytes past the end of the file: the seam itself reads the whole file.
    TDecoderOptions past;
    past.badFrom = size + 1;
    past.badTo = size + 4097;
    TDecoder whole(path, past);
    ASSERT_TRUE(whole.Ok()) << whole.ErrorText();
    EXPECT_NEAR(DecodeAll(whole), kThreeSecondsFrames, 2048);

    // A bad stretch at the start, where the format is probed, and half way through, as a failing disk gives.
    // Where the stretch is found first (opening or decoding) depends on how the demuxer reads the file;
    // either way the user gets the file's name and the system's reason, not "unknown format" and not a
    // shorter document.
    for (const int64_t at : {int64_t{0}, size / 2}) {
      for (const int error : {EIO, ENXIO}) {
        SCOPED_TRACE(at);
        TDecoderOptions faulty;
        faulty.badFrom = at;
        faulty.badTo = at + 4096;
        faulty.badError = error;
        TDecoder decoder(path, faulty);
        std::string reason = decoder.ErrorText();
        if (decoder.Ok()) {
          try {
            const int64_t frames = DecodeAll(decoder);
            reason = "decoded " + std::to_string(frames) + " frames without a word";
          } catch (const std::runtime_error& e) {
            reason = e.what();
          }
        }
        EXPECT_EQ(reason, std::string("The file could not be read.\n") + file + ": " + std::strerror(error));
      }
    }
  }
}

TEST_F(DecoderTest, NamesAreFilesNeverFfmpegProtocols) {
  ASSERT_TRUE(Ffmpeg(files_ + "part.wav", kThreeSeconds, "-c:a pcm_s16le"));
  // A real file whose name looks like a protocol opens as that file.
  const std::string colon = files_ + "concat:part.wav";
  std::filesystem::copy_file(files_ + "part.wav", colon);
  {
    TDecoder decoder(colon);
    EXPECT_TRUE(decoder.Ok()) << decoder.ErrorText();
  }
  // Protocol names that are no file: none of them may reach another file, standard input or the network.
  const std::string refused[] = {"concat:" + files_ + "part.wav|" + files_ + "part.wav",
                                 "subfile,,start,0,end,0,,:" + files_ + "part.wav", "pipe:0",
                                 "http://127.0.0.1:9/x.wav"};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    TDecoder decoder(name);
    EXPECT_FALSE(decoder.Ok());
  }
}

TEST_F(DecoderTest, DecodingStopsWithAMessageBeyondTheLongestDocument) {
  const std::string path = files_ + "long.flac";
  ASSERT_TRUE(Ffmpeg(path, kThreeSeconds, "-c:a flac"));
  for (const int64_t limit : {kThreeSecondsFrames, kThreeSecondsFrames - 1, int64_t{10000}}) {
    SCOPED_TRACE(limit);
    TDecoderOptions options;
    options.maxFrames = limit;
    TDecoder decoder(path, options);
    ASSERT_TRUE(decoder.Ok());
    if (limit >= kThreeSecondsFrames) {
      EXPECT_EQ(DecodeAll(decoder), kThreeSecondsFrames);
      continue;
    }
    try {
      DecodeAll(decoder);
      ADD_FAILURE() << "decoded past the limit";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "The file is too long: a document can hold at most " +
                                           std::to_string(limit) + " samples per channel.\nlong.flac");
    }
  }
}

}  // namespace
}  // namespace sonvale
