/*
 * Tests saving a document through the document fixture's fake host. The cases cover each PCM
 * codec, read back with libsndfile, the very large sizes and rate checks that saving applies, and
 * saving a range without touching the document's state. They also cover reusing the chosen
 * options, cancelled saves that leave an existing file intact, and the error for a missing folder.
 * SaveTest gives each test an `out_` folder and helpers that read files back, list folder contents
 * in sorted order and build a sine. The host settings `pcmCodec`, `cancelAtProgress` and
 * `acceptWriterDialog` are set before a save, and reset where later saves in the same test depend
 * on them.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

namespace fs = std::filesystem;

class SaveTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // A folder of its own, so FilesIn sees only what the saves wrote; the trailing slash lets
    // tests append bare file names.
    out_ = folder_ + "/out/";
    fs::create_directory(out_);
  }

  // Frames and samples of a saved file, read back with libsndfile.
  static std::vector<float> ReadBack(const std::string& path, SF_INFO& info) {
    // sf_open in read mode fills `info`. If the open fails, the empty vector makes the callers'
    // size assertions fail instead of reading garbage.
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    // Interleaved samples: for example, 20000 frames of 2 channels give 40000 floats.
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
  }

  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the list is sorted to compare it with a literal
    // vector.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<float> Sine(int64_t frames, int channels) {
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    // Peak 0.6 stays inside [-1, 1], so no integer codec clips. The index runs over interleaved
    // samples, so the two channels differ by one step.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.6f * std::sin(0.01f * static_cast<float>(i));
    return samples;
  }

  std::string out_;
};

TEST_F(SaveTest, SaveAsWritesTheChosenCodecAndMarksTheDocumentSaved) {
  const std::vector<float> samples = Sine(20000, 2);
  auto document = MakeDocument(samples, 2);
  struct Case {
    const char* file;
    const char* codec;
    int format;
    double tolerance;
  };
  // Each tolerance is one quantization step of the codec: 1/32768 for 16 bit, 1/8388608 for 24
  // bit, and none for float. The empty codec is expected to give 16-bit PCM in plain WAV.
  const Case cases[] = {
      {"a.wav", "", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768},
      {"b.wav", "PCM signed 24 bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 1.0 / 8388608},
      {"c.wav", "IEEE float signed 32 bit", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 0},
      {"d.aiff", "PCM signed 32 bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1e-7},
  };
  for (const Case& c : cases) {
    host_.pcmCodec = c.codec;
    // Cleared each round so that exactly this save's caption is compared.
    host_.captions.clear();
    ASSERT_TRUE(document->SaveAs(out_ + c.file)) << c.file;
    EXPECT_TRUE(document->Saved);
    EXPECT_FALSE(document->Modified);
    EXPECT_EQ(document->FileName, out_ + c.file);
    // The caption carries the bare file name, not the folder.
    EXPECT_EQ(host_.captions, std::vector<std::string>{std::string("Saving Audio File: ") + c.file});
    SF_INFO info;
    const std::vector<float> back = ReadBack(out_ + c.file, info);
    EXPECT_EQ(info.format, c.format) << c.file;
    EXPECT_EQ(info.samplerate, 44100);
    ASSERT_EQ(back.size(), samples.size()) << c.file;
    for (size_t i = 0; i < back.size(); ++i)
      ASSERT_NEAR(back[i], samples[i], c.tolerance) << c.file << " " << i;
  }
  // Only the four targets remain; no temporary file is left beside them.
  EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "d.aiff"}));
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(SaveTest, TheRateWarningStopsBeforeAnyFileIsTouchedAndLongSavesStart) {
  // Just over 4 GiB of float data, made of silence so that nothing is written to disk.
  auto store = std::make_unique<TLargeFile>(2, 44100);
  // 536870913 frames × 2 channels × 4 bytes is 4294967304 bytes, eight bytes over 2^32.
  store->AppendSourceToAll(TLargeFile::CreateSilenceSource(536870913));
  store->UpdateLength();
  auto overview = std::make_unique<TFilter>(2);
  // The overview is filled with zeros to the store's length, because NewFromStore takes the store
  // and the overview together.
  overview->InsertZeros(kAllChannels, store->Length(), 0, 0);
  auto huge = std::make_unique<Twavefile>(host_, encoders_);
  huge->NewFromStore(folder_ + "/untitled.wav", std::move(store), std::move(overview));
  // No format is limited to 4 GiB: a WAV that large becomes RF64. The saves start (and are cancelled here,
  // to spare the disk).
  host_.cancelAtProgress = 1;
  // The upper-case extension is still taken as WAV.
  EXPECT_TRUE(huge->SaveAs(out_ + "huge.WAV"));
  EXPECT_TRUE(huge->SaveAs(out_ + "huge.aiff"));
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(huge->FileName, folder_ + "/untitled.wav");
  // -1 turns cancelling off for the rest of the test.
  host_.cancelAtProgress = -1;

  auto cd = MakeDocument(Sine(100, 2), 2, 44100);
  // 44100 Hz is refused for Opus before any file is created, which the empty folder check below
  // confirms.
  EXPECT_FALSE(cd->SaveAs(out_ + "song.opus"));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text,
            "Current sampling rate not supported by OPUS encoder (allowed only 8000, 12000, 16000, 24000 and "
            "48000Hz). Please convert the format before saving or select another codec.");
  EXPECT_TRUE(FilesIn(out_).empty());
  auto dat = MakeDocument(Sine(100, 2), 2, 48000);
  EXPECT_TRUE(dat->SaveAs(out_ + "song.opus"));
  // Still one message: the 48000 Hz save adds none.
  EXPECT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"song.opus"});
}

TEST_F(SaveTest, SaveSelectedWritesTheRangeAndLeavesTheDocumentAsItWas) {
  auto document = MakeDocument(Sine(5000, 1), 1);
  ASSERT_TRUE(document->Modified);
  ASSERT_FALSE(document->Saved);
  host_.pcmCodec = "IEEE float signed 32 bit";
  ASSERT_TRUE(document->SaveRange(out_ + "part.wav",
                                  TFrameRange{0, 999}));  // selection [0, 999]: the end frame is not written
  SF_INFO info;
  const std::vector<float> back = ReadBack(out_ + "part.wav", info);
  EXPECT_EQ(info.frames, 999);
  EXPECT_EQ(document->FileName, folder_ + "/untitled.wav");
  EXPECT_TRUE(document->Modified);
  EXPECT_FALSE(document->Saved);

  // The options chosen for the range do not become the document's: its next Save As asks again.
  const int asked = host_.optionDialogs;
  ASSERT_TRUE(document->SaveAs(out_ + "whole.wav"));
  EXPECT_EQ(host_.optionDialogs, asked + 1);
}

TEST_F(SaveTest, OptionsAreAskedOnceAndKeptWhenSaveAsIsCancelled) {
  auto document = MakeDocument(Sine(3000, 2), 2);
  host_.pcmCodec = "PCM signed 24 bit";
  ASSERT_TRUE(document->SaveAs(out_ + "first.wav"));
  // Save reuses the options from SaveAs, so the count stays at one.
  ASSERT_TRUE(document->Save());
  EXPECT_EQ(host_.optionDialogs, 1);

  host_.acceptWriterDialog = false;
  // Refusing the writer dialog makes SaveAs fail and keeps the earlier name.
  EXPECT_FALSE(document->SaveAs(out_ + "second.wav"));
  EXPECT_EQ(document->FileName, out_ + "first.wav");
  EXPECT_EQ(host_.optionDialogs, 2);
  // Marked modified again so that Save writes the file.
  document->Modified = true;
  ASSERT_TRUE(document->Save());  // the first options are still there: no dialog
  EXPECT_EQ(host_.optionDialogs, 2);
  SF_INFO info;
  ReadBack(out_ + "first.wav", info);
  // SF_FORMAT_SUBMASK keeps only the sample encoding, which must still be the first save's 24 bit.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"first.wav"});
}

TEST_F(SaveTest, AnExistingFileIsReplacedOnlyByACompleteOne) {
  const std::string target = out_ + "keep.wav";
  std::ofstream(target) << "the user's precious file";
  // Distinct permissions, so the test can later check that the replacement kept them.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // a long save, cancelled part way: the old file is untouched and nothing else is left behind
  auto document = MakeDocument(Sine(3000000, 2), 2);
  host_.cancelAtProgress = 200;
  // A cancelled save returns true and reports itself through Canceled.
  EXPECT_TRUE(document->SaveAs(target));
  EXPECT_TRUE(document->Canceled);
  EXPECT_FALSE(document->Saved);
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "the user's precious file");
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"keep.wav"});

  // a dialog cancelled before anything was written
  host_.cancelAtProgress = -1;
  host_.acceptWriterDialog = false;
  EXPECT_FALSE(document->SaveAs(target));
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"keep.wav"});

  // a complete save replaces it and keeps its permissions
  host_.acceptWriterDialog = true;
  ASSERT_TRUE(document->SaveAs(target));
  EXPECT_TRUE(document->Saved);
  SF_INFO info;
  // 3000000 frames × 2 channels.
  EXPECT_EQ(ReadBack(target, info).size(), 6000000u);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FilesIn(out_), std::vector<std::string>{"keep.wav"});
}

TEST_F(SaveTest, AFolderThatRefusesTheFileReportsIt) {
  auto document = MakeDocument(Sine(100, 1), 1);
  // The missing folder must produce a single error carrying the system's message.
  EXPECT_FALSE(document->SaveAs(folder_ + "/no/such/folder/x.wav"));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].kind, TMessageKind::Error);
  EXPECT_NE(host_.messages[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(document->FileName, folder_ + "/untitled.wav");
}

}  // namespace
}  // namespace sonvale
