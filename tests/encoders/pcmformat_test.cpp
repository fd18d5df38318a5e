/*
 * Tests the WAV and AIFF writers through a callbacks object that stands in for the options dialog.
 * The object records what the dialog is shown and picks a codec by name, and each written file is
 * read back with libsndfile or as raw bytes. The offered codec list depends on the document's rate
 * and channels. The settings block is filled only when the dialog is accepted, and it is reused
 * while the format stays the same. The container decides the header tag and which codecs will
 * open. The last tests check the encoder manager's lookup by extension, its filter string and
 * registration order, and WithExtension's renaming.
 */
#include "encoders/pcmformat.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "encoders/encmanager.h"

namespace sonvale {
namespace {

// Records every dialog call: the caption, the offered codec names and the preselected one. It then
// selects the entry named `choose` if that name is offered and returns `accept`. When no offered
// name matches, SelectCodec is not called and the writer keeps its own preselection.
class RecordingCallbacks : public TWriterCallbacks {
 public:
  bool AskOptions(TAudioWriter& writer) override {
    ++asked;
    auto& pcm = dynamic_cast<TPCMWriter&>(writer);
    caption = pcm.DialogCaption();
    offered.clear();
    for (const TPcmCodec& codec : pcm.Codecs()) offered.push_back(codec.name);
    // Read before any SelectCodec call, so this is the writer's default choice and not the test's.
    preselected = offered[static_cast<size_t>(pcm.SelectedCodec())];
    for (size_t i = 0; i < offered.size(); ++i) {
      if (offered[i] == choose) pcm.SelectCodec(static_cast<int>(i));
    }
    // Returning false declines the dialog, which makes Open fail; the first test relies on this to
    // list codecs without writing a file.
    return accept;
  }
  // Messages are kept so tests can compare Open's exact error text.
  void ShowOpenError(const std::string& message) override { errors.push_back(message); }

  std::string choose = "PCM signed 16 bit";
  bool accept = true;
  int asked = 0;
  std::string caption;
  std::vector<std::string> offered;
  std::string preselected;
  std::vector<std::string> errors;
};

class PcmWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-pcm-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static TWaveFormatEx Format(uint32_t rate, uint16_t channels) {
    TWaveFormatEx format;
    FloatWaveFormat(rate, channels, 32, format);
    return format;
  }

  std::string folder_;
  // One callbacks object is shared across each test, so `asked` counts every Open the test makes
  // and `choose` carries over until it is changed.
  RecordingCallbacks callbacks_;
};

TEST_F(PcmWriterTest, CodecListFitsTheDocumentsRateAndChannels) {
  const std::string mu = "\xCE\xBC-law";
  struct Case {
    uint32_t rate;
    uint16_t channels;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      {44100,
       2,
       {"PCM unsigned 8 bit", "PCM signed 16 bit", "PCM signed 24 bit", "PCM signed 32 bit",
        "IEEE float signed 32 bit", mu, "A-law", "Microsoft ADPCM, 355kbps"}},
      {8000,
       1,
       {"PCM unsigned 8 bit", "PCM signed 16 bit", "PCM signed 24 bit", "PCM signed 32 bit",
        "IEEE float signed 32 bit", mu, "A-law", "IMA ADPCM, 32kbps", "GSM 6.10, 13kbps",
        "Microsoft ADPCM, 33kbps"}},
      {48000,
       2,
       {"PCM unsigned 8 bit", "PCM signed 16 bit", "PCM signed 24 bit", "PCM signed 32 bit",
        "IEEE float signed 32 bit", mu, "A-law"}},
  };
  for (const Case& c : cases) {
    TWAVWriter writer(folder_ + "x.wav");
    TSettingsBlock settings;
    // Declining the dialog makes Open return false and leaves the settings block empty, which the
    // last checks in this loop confirm.
    callbacks_.accept = false;
    EXPECT_FALSE(writer.Open(Format(c.rate, c.channels), settings, callbacks_));
    // The three lists share seven entries. The 44100 Hz stereo list adds one ADPCM entry, the 8000
    // Hz mono list adds three compressed entries, and the 48000 Hz stereo list adds none.
    EXPECT_EQ(callbacks_.offered, c.offered) << c.rate << " Hz, " << c.channels << " channels";
    EXPECT_EQ(callbacks_.preselected, "PCM signed 16 bit");
    EXPECT_EQ(callbacks_.caption, "WAV Settings");
    EXPECT_TRUE(settings.empty());
  }
}

// Writes one block through a writer of the given class and codec; returns the file's path.
template <class Writer>
std::string WriteBlock(const std::string& path, RecordingCallbacks& callbacks,
                       const std::vector<float>& samples, uint16_t channels, TSettingsBlock& settings) {
  Writer writer(path);
  TWaveFormatEx format;
  FloatWaveFormat(44100, channels, 32, format);
  // A failed Open yields an empty path, which the callers check with empty().
  if (!writer.Open(format, settings, callbacks)) return {};
  // Write takes a size in bytes, four per 32-bit float sample: the two stereo samples {0.1f, 0.2f}
  // make one frame of 8 bytes.
  writer.Write(samples.data(), static_cast<int64_t>(samples.size() * 4));
  writer.Finish();
  return writer.OutputPath();
}

TEST_F(PcmWriterTest, SixteenBitSaturatesInsteadOfWrapping) {
  TSettingsBlock settings;
  const std::string path =
      WriteBlock<TWAVWriter>(folder_ + "clip.wav", callbacks_, {1.5f, -1.5f, 0.5f, 1.0f}, 1, settings);
  ASSERT_FALSE(path.empty());
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  short pcm[4];
  ASSERT_EQ(sf_read_short(file, pcm, 4), 4);
  sf_close(file);
  // 1.5 and 1.0 both end at 32767 and -1.5 at -32768, so out-of-range input clamps to the 16-bit
  // ends rather than wrapping; 0.5 scales by 32768 to 16384.
  EXPECT_EQ(pcm[0], 32767);
  EXPECT_EQ(pcm[1], -32768);
  EXPECT_EQ(pcm[2], 16384);
  EXPECT_EQ(pcm[3], 32767);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

TEST_F(PcmWriterTest, HighResolutionWavUsesTheExtensibleHeader) {
  // Widths above 16 bits and float use tag 0xFFFE, the extensible header; 8-bit and 16-bit PCM
  // keep tag 1.
  const std::pair<const char*, uint16_t> cases[] = {{"PCM signed 16 bit", 1},
                                                    {"PCM signed 24 bit", 0xFFFE},
                                                    {"PCM signed 32 bit", 0xFFFE},
                                                    {"IEEE float signed 32 bit", 0xFFFE},
                                                    {"PCM unsigned 8 bit", 1}};
  for (const auto& [codec, tag] : cases) {
    callbacks_.choose = codec;
    TSettingsBlock settings;
    const std::string path = WriteBlock<TWAVWriter>(folder_ + "h.wav", callbacks_, {0.1f, 0.2f}, 2, settings);
    ASSERT_FALSE(path.empty()) << codec;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The format tag follows the chunk's four-byte id and four-byte size, 8 bytes after where "fmt
    // " starts.
    const size_t fmt = bytes.find("fmt ");
    ASSERT_NE(fmt, std::string::npos) << codec;
    uint16_t formatTag;
    std::memcpy(&formatTag, bytes.data() + fmt + 8, 2);
    EXPECT_EQ(formatTag, tag) << codec;
  }
}

TEST_F(PcmWriterTest, SettingsAreReusedForTheSameFormatOnly) {
  TSettingsBlock settings;
  callbacks_.choose = "A-law";
  ASSERT_FALSE(WriteBlock<TWAVWriter>(folder_ + "a.wav", callbacks_, {0.1f}, 1, settings).empty());
  // The accepted A-law choice is stored as a 12-byte block for a mono 44100 Hz document.
  ASSERT_EQ(settings.size(), 12u);
  EXPECT_EQ(callbacks_.asked, 1);
  callbacks_.choose = "PCM signed 24 bit";  // would be chosen if the dialog were shown again
  // The block from the first save matches this format, so the dialog is not asked and the 24-bit
  // choice never takes effect.
  const std::string again = WriteBlock<TWAVWriter>(folder_ + "b.wav", callbacks_, {0.1f}, 1, settings);
  EXPECT_EQ(callbacks_.asked, 1);
  SF_INFO info{};
  SNDFILE* file = sf_open(again.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  // Reading the file back as A-law shows that the stored choice, not `choose`, decided the codec.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_ALAW);
  // another channel count asks again
  WriteBlock<TWAVWriter>(folder_ + "c.wav", callbacks_, {0.1f, 0.1f}, 2, settings);
  // A two-channel document does not match the stored block, so the dialog runs a second time.
  EXPECT_EQ(callbacks_.asked, 2);
}

TEST_F(PcmWriterTest, AiffWritesAiffAndRefusesWhatTheContainerCannotHold) {
  TSettingsBlock settings;
  const std::string path =
      WriteBlock<TAIFFWriter>(folder_ + "song.aif", callbacks_, {0.25f, -0.25f}, 2, settings);
  // The ".aif" suffix given is replaced with ".aiff", the same way WithExtension replaces it.
  EXPECT_EQ(path, folder_ + "song.aiff");
  EXPECT_EQ(callbacks_.caption, "AIFF Settings");
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);

  // The ADPCM entry chosen here is one the AIFF container cannot hold. Open fails, returns no path
  // and reports exactly one message that names the path.
  callbacks_.choose = "Microsoft ADPCM, 355kbps";
  TSettingsBlock adpcm;
  EXPECT_TRUE(WriteBlock<TAIFFWriter>(folder_ + "adpcm.aiff", callbacks_, {0.1f, 0.1f}, 2, adpcm).empty());
  EXPECT_EQ(callbacks_.errors,
            std::vector<std::string>{"Could not create AIFF file: " + folder_ + "adpcm.aiff"});
}

TEST(EncoderManager, FindsWritersByExtensionInAnyCase) {
  TEncManager manager;
  manager.RegisterWriters();
  EXPECT_NE(manager.CreateWriter("/music/Song.WAV"), nullptr);
  EXPECT_NE(dynamic_cast<TAIFFWriter*>(manager.CreateWriter("take.Aiff").get()), nullptr);
  EXPECT_EQ(manager.CreateWriter("song.mp4"), nullptr);
  EXPECT_NE(manager.CreateWriter("Song.MP3"), nullptr);
  // Only the last component's suffix counts, so "folder.wav/file" has none and gets no writer.
  EXPECT_EQ(manager.CreateWriter("no-extension"), nullptr);
  EXPECT_EQ(manager.CreateWriter("folder.wav/file"), nullptr);
  EXPECT_TRUE(manager.CanWrite("x.wav"));
  EXPECT_FALSE(manager.CanWrite("x.mp4"));
  // Each entry is "description (*.ext)|*.ext", joined in the same order that ClassAt returns
  // below.
  EXPECT_EQ(
      manager.FilterString(),
      "WAV files (*.wav)|*.wav|MP3 files (*.mp3)|*.mp3|Ogg Opus files (*.opus)|*.opus|FLAC files "
      "(*.flac)|*.flac|"
      "AIFF files (*.aiff)|*.aiff|Ogg Vorbis files (*.ogg)|*.ogg|Windows Media Audio files (*.wma)|*.wma|"
      "MPEG4 AAC Audio (*.m4a)|*.m4a");
  ASSERT_EQ(manager.Count(), 8);
  const char* order[] = {"wav", "mp3", "opus", "flac", "aiff", "ogg", "wma", "m4a"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(manager.ClassAt(i).extension, order[i]);
}

// A suffix that already equals the wanted one, ignoring case, is kept. Any other suffix is
// replaced. When the last component has no dot, the suffix is appended, even if a folder name has
// one.
TEST(WriterNames, ExtensionIsReplacedUnlessItAlreadyMatches) {
  EXPECT_EQ(WithExtension("/a/Song.WAV", ".wav"), "/a/Song.WAV");
  EXPECT_EQ(WithExtension("/a/song.aif", ".aiff"), "/a/song.aiff");
  EXPECT_EQ(WithExtension("/a.b/song", ".wav"), "/a.b/song.wav");
}

}  // namespace
}  // namespace sonvale
