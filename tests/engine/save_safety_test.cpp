// Saves that fail part way, saves of nothing, and saves through links: the user's file is either replaced by
// a complete one or left exactly as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "audiofiles.h"

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
namespace fs = std::filesystem;

// Every extension the save tests cover. The loops below expect six of them to accept an empty
// recording and two to refuse it.
const char* const kAllFormats[] = {"wav", "aiff", "mp3", "flac", "ogg", "opus", "wma", "m4a"};

// Limits the size of every file this process writes, as a full disk or a quota would; writes beyond it fail
// with EFBIG instead of killing the process.
class TFileSizeLimit {
 public:
  // Only the soft limit changes, and the hard maximum stays as it was, so the destructor can raise
  // it back. SIGXFSZ is ignored so that an oversized write returns an error instead of ending the
  // test.
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    // Restores the old limit and handler, so saves after the scope run unlimited.
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

// The codec of the file's audio stream as ffprobe reads it; empty when ffprobe cannot open it.
std::string ProbedCodec(const std::string& path) {
  // csv=p=0 prints the bare codec name and a newline, and the loop strips trailing newlines so it
  // compares equal to a plain name.
  std::string codec = testing::CommandOutput(
      "ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 '" + path + "'");
  while (!codec.empty() && codec.back() == '\n') codec.pop_back();
  return codec;
}

// Reads the whole file as bytes. A missing or unreadable file yields an empty string.
std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SaveSafetyTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // A subfolder of its own, so FilesIn sees only what the saves left, including any stray
    // temporary files.
    out_ = folder_ + "/out/";
    fs::create_directory(out_);
  }

  // Sorted, because directory order is not fixed and the tests compare whole lists.
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<float> Sine(int64_t frames, int channels) {
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    // Interleaved samples with an amplitude of 0.6, staying inside full scale so no format needs
    // to clip.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.6f * std::sin(0.01f * static_cast<float>(i));
    return samples;
  }

  std::string out_;
};

TEST_F(SaveSafetyTest, AnEmptyDocumentBecomesAnEmptyFileOfEveryFormatOrIsRefused) {
  auto document = MakeDocument({}, 2, 48000);
  const std::map<std::string, std::string> codecs = {{"wav", "pcm_s16le"}, {"aiff", "pcm_s16be"},
                                                     {"flac", "flac"},     {"ogg", "vorbis"},
                                                     {"opus", "opus"},     {"wma", "wmav2"}};
  for (const char* extension : kAllFormats) {
    SCOPED_TRACE(extension);
    host_.messages.clear();
    const std::string name = out_ + "empty." + extension;
    const auto codec = codecs.find(extension);
    if (codec != codecs.end()) {
      // The empty range {0, 0} must give a file that ffprobe opens and reads as the mapped codec.
      ASSERT_TRUE(document->SaveRange(name, TFrameRange{0, 0}));
      EXPECT_TRUE(host_.messages.empty());
      EXPECT_EQ(ProbedCodec(name), codec->second);
    } else {
      // MP3 and MP4 have no valid file without audio: refused before anything is written.
      EXPECT_FALSE(document->SaveRange(name, TFrameRange{0, 0}));
      ASSERT_EQ(host_.messages.size(), 1u);
      EXPECT_EQ(host_.messages[0].kind, TMessageKind::Warning);
      EXPECT_NE(host_.messages[0].text.find("An empty recording can not be saved as"), std::string::npos);
      EXPECT_FALSE(fs::exists(name));
    }
  }
  // Six files: one per accepted format, and none from the two refusals.
  EXPECT_EQ(FilesIn(out_).size(), 6u);
}

TEST_F(SaveSafetyTest, AWriteFailureAtAnyStageLeavesTheTargetAsItWasAndNothingBehind) {
  auto document = MakeDocument(Sine(48000 * 2, 2), 2, 48000);
  const std::string kept = "the user's precious file";
  const std::string tooLarge = std::strerror(EFBIG);
  for (const char* extension : kAllFormats) {
    SCOPED_TRACE(extension);
    const std::string target = out_ + "keep." + extension;
    // the size the complete file has
    ASSERT_TRUE(document->SaveRange(target, TFrameRange{0, document->Length}));
    ASSERT_FALSE(ProbedCodec(target).empty());
    const auto size = static_cast<rlim_t>(fs::file_size(target));
    std::ofstream(target, std::ios::trunc) << kept;

    struct Stage {
      const char* name;
      rlim_t limit;
    };
    // A limit of 0 makes the first write fail, half the size fails mid-stream, and size - 1 fails
    // on the last byte. For a 1000-byte file the limits would be 0, 500 and 999.
    const Stage stages[] = {{"open", 0}, {"middle", size / 2}, {"finish", size - 1}};
    for (const Stage& stage : stages) {
      SCOPED_TRACE(stage.name);
      host_.messages.clear();
      {
        // The limit lasts only for this save, so the checks below and the next stage are not
        // restricted by it.
        TFileSizeLimit limit(stage.limit);
        document->SaveRange(target, TFrameRange{0, document->Length});
      }
      ASSERT_EQ(host_.messages.size(), 1u);
      const std::string& text = host_.messages[0].text;
      EXPECT_EQ(host_.messages[0].kind, TMessageKind::Error);
      // A failed open shows the writer's own message; everything later names the system's reason.
      const bool openMessage = text.rfind("Could not create ", 0) == 0;
      // Past the open, the message must carry the text for EFBIG. Only with a limit of 0 may the
      // writer's own "Could not create" message stand in for it.
      EXPECT_TRUE(text.find(tooLarge) != std::string::npos || (stage.limit == 0 && openMessage)) << text;
      EXPECT_EQ(Content(target), kept);
      // The folder still holds just the target, so no half-written temporary file is left beside
      // it.
      EXPECT_EQ(FilesIn(out_), std::vector<std::string>{std::string("keep.") + extension});
    }
    // without the limit the same save replaces the file
    host_.messages.clear();
    ASSERT_TRUE(document->SaveRange(target, TFrameRange{0, document->Length}));
    EXPECT_TRUE(host_.messages.empty());
    // The same size as the first save shows the failed attempts left nothing that changes a later
    // save.
    EXPECT_EQ(fs::file_size(target), size);
    // Removed so the next format's FilesIn check sees only its own file.
    fs::remove(target);
  }
}

TEST_F(SaveSafetyTest, SavingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  fs::create_directory(out_ + "real");
  fs::create_directory(out_ + "links");
  std::ofstream(out_ + "real/song.wav") << "old";
  // One relative link to an existing file, and one absolute link to a file not yet made. Saving
  // through each must write into real/ and leave the link itself alone.
  fs::create_symlink("../real/song.wav", out_ + "links/song.wav");
  fs::create_symlink(out_ + "real/new.wav", out_ + "links/new.wav");  // not there yet
  auto document = MakeDocument(Sine(1000, 1), 1);
  for (const char* name : {"song.wav", "new.wav"}) {
    SCOPED_TRACE(name);
    const std::string link = out_ + "links/" + name;
    const fs::path pointsTo = fs::read_symlink(link);
    ASSERT_TRUE(document->SaveAs(link));
    EXPECT_TRUE(document->Saved);
    EXPECT_EQ(document->FileName, link);
    EXPECT_TRUE(fs::is_symlink(link));
    // The link still holds the same target text, so it was not replaced by a regular file.
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_EQ(ProbedCodec(out_ + "real/" + name), "pcm_s16le");
  }
  // Each folder holds exactly its two names, so no temporary file is left in either.
  EXPECT_EQ(FilesIn(out_ + "real"), (std::vector<std::string>{"new.wav", "song.wav"}));
  EXPECT_EQ(FilesIn(out_ + "links"), (std::vector<std::string>{"new.wav", "song.wav"}));
  EXPECT_TRUE(host_.messages.empty());

  // A loop of links is reported, and nothing is created.
  fs::create_symlink(out_ + "loop-b.wav", out_ + "loop-a.wav");
  fs::create_symlink(out_ + "loop-a.wav", out_ + "loop-b.wav");
  // Two links pointing at each other cannot be resolved. The save fails with the system's text for
  // ELOOP and creates no file.
  EXPECT_FALSE(document->SaveAs(out_ + "loop-a.wav"));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].text.find(std::strerror(ELOOP)), std::string::npos);
  EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"links", "loop-a.wav", "loop-b.wav", "real"}));
}

TEST_F(SaveSafetyTest, AHardLinkKeepsTheOldContents) {
  // Replacing by rename makes a new file: the other name of the old one still shows the old contents.
  std::ofstream(out_ + "a.wav") << "old";
  fs::create_hard_link(out_ + "a.wav", out_ + "b.wav");
  auto document = MakeDocument(Sine(1000, 1), 1);
  ASSERT_TRUE(document->SaveAs(out_ + "a.wav"));
  EXPECT_EQ(ProbedCodec(out_ + "a.wav"), "pcm_s16le");
  // b.wav still names the old file, so the save made a new file rather than writing into the old
  // one.
  EXPECT_EQ(Content(out_ + "b.wav"), "old");
}

TEST_F(SaveSafetyTest, AnotherUsersFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const std::string target = out_ + "theirs.wav";
  std::ofstream(target) << "old";
  // An owner other than the running user and mode 0640 give a newly created file visibly different
  // attributes unless the save carries them over.
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  auto document = MakeDocument(Sine(1000, 1), 1);
  ASSERT_TRUE(document->SaveAs(target));
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  // Masks to the permission, setuid, setgid and sticky bits, leaving out the file-type bits.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ProbedCodec(target), "pcm_s16le");
}

TEST_F(SaveSafetyTest, ARateOutsideTheEnginesRangeIsRefusedBeforeAnyFileIsMade) {
  auto document = MakeDocument(Sine(1000, 2), 2);
  document->SampleRate = 300000000;  // what a damaged header may claim
  for (const char* extension : {"mp3", "wav"}) {
    host_.messages.clear();
    // PCM and a lossy encoder refuse alike, and the message names the rate in Hz.
    EXPECT_FALSE(document->SaveAs(out_ + "x." + extension));
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_NE(host_.messages[0].text.find("300000000 Hz"), std::string::npos);
  }
  // Both refusals come before anything is created, so the folder stays empty.
  EXPECT_TRUE(FilesIn(out_).empty());
}

}  // namespace
}  // namespace sonvale
