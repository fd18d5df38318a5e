// sonvale-cli on hostile and damaged files: the memory it takes, what it says and how it exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "craftedfiles.h"

namespace sonvale {
namespace {

// A sanitizer's runtime reserves terabytes of address space and keeps shadow memory beside every byte, so a
// sanitized build can neither run under an address-space cap nor say anything about the program's own memory.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using testing::kThreeSeconds;
using testing::kThreeSecondsFrames;

// Every command on any of these files must stay under this peak resident size.
constexpr long kMemoryBudgetKb = 200 * 1024;

struct TRun {
  int status = -1;    // exit status; -1 when the child did not exit normally
  long maxRssKb = 0;  // the child's peak resident size
  std::string out;
  std::string err;
};

class HostileFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs sonvale-cli with `args` in a child and reads its peak memory from wait4. The child's address space
  // is capped at 4 GiB, so that a regression fails on its own allocation rather than exhausting the machine.
  static TRun Cli(const std::vector<std::string>& args) {
    const std::string outFile = dir_ + "stdout.txt";
    const std::string errFile = dir_ + "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      if (!kSanitized) {
        const rlimit cap{rlim_t{4} << 30, rlim_t{4} << 30};
        setrlimit(RLIMIT_AS, &cap);
      }
      std::vector<char*> argv{const_cast<char*>(SONVALE_CLI)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      setenv("LC_ALL", "C", 1);
      setenv("TMPDIR", dir_.c_str(), 1);
      execv(SONVALE_CLI, argv.data());
      _exit(127);
    }
    TRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    run.out = Slurp(outFile);
    run.err = Slurp(errFile);
    return run;
  }

  // The "Samples: N" row of info's output; -1 when there is none.
  static int64_t SamplesOf(const std::string& info) {
    const size_t at = info.find("Samples: ");
    return at == std::string::npos ? -1 : std::stoll(info.substr(at + 9));
  }

  static std::string dir_;
};
std::string HostileFileTest::dir_;

TEST_F(HostileFileTest, LengthsClaimedByHeadersCostNoMemory) {
  for (const auto& [file, make] : testing::kEndlessFiles) {
    SCOPED_TRACE(file);
    const std::string path = dir_ + file;
    ASSERT_TRUE(make(path));

    const TRun info = Cli({"info", path});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NEAR(SamplesOf(info.out), kThreeSecondsFrames, 2048) << info.out;
    if (!kSanitized) {
      EXPECT_LT(info.maxRssKb, kMemoryBudgetKb);
    }

    const TRun process = Cli({"process", path, "-o", dir_ + "out.wav"});
    EXPECT_EQ(process.status, 0) << process.err;
    if (!kSanitized) {
      EXPECT_LT(process.maxRssKb, kMemoryBudgetKb);
    }
    EXPECT_NEAR(static_cast<double>(testing::FfmpegFloats(dir_ + "out.wav").size()),
                2.0 * kThreeSecondsFrames, 4096);
  }
}

TEST_F(HostileFileTest, AnImpossibleSampleRateIsRefusedWithItsReason) {
  const std::string path = dir_ + "fast.wav";
  ASSERT_TRUE(testing::Ffmpeg(path, kThreeSeconds, "-c:a pcm_s16le"));
  ASSERT_TRUE(testing::SetWavRate(path, 300000000));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", path},
        std::vector<std::string>{"process", path, "-o", dir_ + "o.wav"}}) {
    SCOPED_TRACE(args[0]);
    const TRun run = Cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "sonvale-cli: " + path +
                  ": not loaded: The file's sample rate of 300000000 Hz is not supported; the rate must "
                  "be from 1000 to 1536000 Hz.\n");
    if (!kSanitized) {
      EXPECT_LT(run.maxRssKb, kMemoryBudgetKb);
    }
  }
}

TEST_F(HostileFileTest, ADamagedFileOpensWithAWarningAndExitsZero) {
  const std::string path = dir_ + "torn.wav";
  ASSERT_TRUE(testing::Ffmpeg(path, kThreeSeconds, "-c:a pcm_s16le"));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  const TRun info = Cli({"info", path});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(SamplesOf(info.out), kThreeSecondsFrames - 1);
  EXPECT_EQ(info.err,
            "sonvale-cli: " + path +
                ": warning: 1 damaged packet (less than 0.01 s of audio) could not be decoded and was "
                "skipped.\n");
  const TRun process = Cli({"process", path, "-o", dir_ + "torn-out.wav"});
  EXPECT_EQ(process.status, 0);
  EXPECT_NE(process.err.find("1 damaged packet"), std::string::npos) << process.err;
}

// Ten minutes cut to 6.4 seconds (a copy that stopped): the data chunk says how long the file was meant to
// be.
TEST_F(HostileFileTest, AWavCutShortSaysHowMuchOfItCouldBeRead) {
  const std::string path = dir_ + "cut short.wav";
  ASSERT_TRUE(testing::Ffmpeg(path, "sine=f=440:d=600:sample_rate=8000", "-c:a pcm_s16le"));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - (600 * 8000 - 64 * 800) * 2);
  const TRun info = Cli({"info", path});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(SamplesOf(info.out), 64 * 800);
  EXPECT_EQ(info.err,
            "sonvale-cli: " + path + ": warning: The file ends early: 6.4 s of 10:00 could be read.\n");
}

TEST_F(HostileFileTest, JunkAfterTheLastWavPackBlockKeepsTheAudioWithAWarning) {
  const std::string path = dir_ + "junk.wv";
  ASSERT_TRUE(testing::Ffmpeg(path, kThreeSeconds, "-c:a wavpack"));
  testing::TBytes bytes = testing::ReadBytes(path);
  const testing::TBytes junk = testing::RandomBytes(300, 0x3a3a);
  bytes.insert(bytes.end(), junk.begin(), junk.end());
  testing::WriteBytes(path, bytes);
  const TRun info = Cli({"info", path});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(SamplesOf(info.out), kThreeSecondsFrames);
  EXPECT_EQ(info.err, "sonvale-cli: " + path +
                          ": warning: The rest of the file could not be read after 3.00 s of audio (Invalid "
                          "data found when processing input); the audio before it was kept.\n");
}

// A WAV of about 4 KB whose LIST chunk claims 1.5 GB, with an INFO entry inside that claims 1.4 GB: before
// its data chunk, or after it. FFmpeg reads an INFO entry whole into memory, by the size it claims.
std::string MakeWavWithHugeList(const std::string& path, bool beforeData) {
  if (!testing::Ffmpeg(path, "sine=d=0.05:sample_rate=44100", "-c:a pcm_s16le -fflags +bitexact")) return {};
  testing::TBytes bytes = testing::ReadBytes(path);
  testing::TBytes list(28, 0);
  std::memcpy(list.data(), "LIST\0\0\0\0INFOINAM\0\0\0\0abc", 23);
  testing::PutLittle(list, 4, 1500000000, 4);
  testing::PutLittle(list, 16, 1400000000, 4);
  const size_t at = beforeData ? testing::Find(bytes, "data") : bytes.size();
  bytes.insert(bytes.begin() + static_cast<long>(at), list.begin(), list.end());
  testing::PutLittle(bytes, 4, bytes.size() - 8, 4);
  testing::WriteBytes(path, bytes);
  return path;
}

TEST_F(HostileFileTest, MetadataChunksLargerThanTheFileCostNoMemory) {
  const std::string before = MakeWavWithHugeList(dir_ + "list-first.wav", true);
  const std::string after = MakeWavWithHugeList(dir_ + "list-last.wav", false);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  ASSERT_LT(std::filesystem::file_size(before), 5000u);

  // Cut where the chunk starts, the file before it holds no audio chunk.
  const TRun refused = Cli({"info", before});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "sonvale-cli: " + before +
                ": not loaded: The file's format is not recognised/supported. (Invalid data found when "
                "processing input)\n");
  // The audio before the chunk is all there.
  const TRun opened = Cli({"info", after});
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(SamplesOf(opened.out), 2205);
  const TRun processed = Cli({"process", after, "-o", dir_ + "list-out.flac"});
  EXPECT_EQ(processed.status, 0) << processed.err;
  if (!kSanitized) {
    for (const TRun* run : {&refused, &opened, &processed}) EXPECT_LT(run->maxRssKb, kMemoryBudgetKb);
  }
}

TEST_F(HostileFileTest, WhatIsNoAudioFileSaysWhy) {
  const std::string pipe = dir_ + "pipe.wav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string bigFormat = dir_ + "big-fmt.wav";
  ASSERT_TRUE(testing::MakeWavWithFormatChunkPastTheEnd(bigFormat));
  const std::pair<std::string, std::string> cases[] = {
      {pipe, "can not open the file: not a regular file"},
      {"/dev/zero", "can not open the file: not a regular file"},
      {bigFormat, "The file's header is damaged or not recognised."},
  };
  for (const auto& [path, reason] : cases) {
    const TRun run = Cli({"info", path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "sonvale-cli: " + path + ": not loaded: " + reason + "\n");
  }
}

TEST_F(HostileFileTest, AFileOfMoreThanTwoChannelsSaysItIsMixedDown) {
  const std::string path = dir_ + "six.flac";
  ASSERT_TRUE(testing::Ffmpeg(path, "sine=d=0.2:sample_rate=48000", "-ac 6 -c:a flac"));
  const std::string warning = "sonvale-cli: " + path +
                              ": warning: The file has 6 channels and was mixed down to stereo; saving it "
                              "keeps only the stereo mix.\n";
  const TRun info = Cli({"info", path});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\nChannels: 2 (mixed down from 6)\n"), std::string::npos) << info.out;
  EXPECT_EQ(info.err, warning);
  const TRun json = Cli({"info", "--json", path});
  EXPECT_NE(json.out.find("\"channels\": 2, \"source_channels\": 6,"), std::string::npos) << json.out;
  const TRun process = Cli({"process", path, "-o", dir_ + "six-out.wav"});
  EXPECT_EQ(process.status, 0);
  EXPECT_EQ(process.err, warning);
  // Files of one or two channels say no such thing.
  const TRun stereo = Cli({"info", "--json", dir_ + "six-out.wav"});
  EXPECT_EQ(stereo.err, "");
  EXPECT_NE(stereo.out.find("\"channels\": 2, \"source_channels\": 2,"), std::string::npos) << stereo.out;
}

}  // namespace
}  // namespace sonvale
