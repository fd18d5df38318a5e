// sonvale-cli on hostile and damaged files: the memory it takes, what it says and how it exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

}  // namespace
}  // namespace sonvale
