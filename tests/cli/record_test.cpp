// sonvale-cli record and devices on a private sound server: a played 1 kHz tone recorded from the null sink's
// monitor into several formats, a take ended by Ctrl+C, by the device vanishing and by a full scratch disk,
// the choice of the device, and what happens without a server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "audiofiles.h"
#include "childprocess.h"
#include "clifixture.h"
#include "smalldisk.h"
#include "soundserver.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutput;
using testing::FfmpegFloats;
using testing::TChild;

// What FFmpeg's decoder finds in a file: its format and every frame.
struct TDecoded {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;
  int64_t Frames() const { return channels == 0 ? 0 : static_cast<int64_t>(samples.size()) / channels; }
};

TDecoded Decode(const std::string& path) {
  TDecoded decoded;
  const std::string probe = CommandOutput(
      "ffprobe -v error -select_streams a:0 -show_entries "
      "stream=sample_rate,channels -of default=noprint_wrappers=1 '" +
      path + "'");
  std::smatch match;
  if (std::regex_search(probe, match, std::regex(R"(sample_rate=(\d+))"))) decoded.rate = std::stoi(match[1]);
  if (std::regex_search(probe, match, std::regex(R"(channels=(\d+))")))
    decoded.channels = std::stoi(match[1]);
  decoded.samples = FfmpegFloats(path);
  return decoded;
}

// The frames the summary line "recorded TIME (N frames at ...)" gives; -1 without one.
int64_t SummaryFrames(const std::string& out) {
  std::smatch match;
  if (!std::regex_search(out, match, std::regex(R"(recorded [0-9:.]+ \((\d+) frames at)"))) return -1;
  return std::stoll(match[1]);
}

// The tone in the first half second where it sounds without a break: its frequency and RMS level per channel.
struct TToneFound {
  bool found = false;
  double frequency[2] = {0, 0};
  double rms[2] = {0, 0};
};

TToneFound FindTone(const TDecoded& file) {
  TToneFound tone;
  const int64_t block = file.rate / 100;  // 10 ms
  const int64_t window = file.rate / 2;
  const int channels = file.channels;
  auto blockRms = [&](int64_t from) {
    double energy = 0;
    for (int64_t f = from; f < from + block; ++f)
      energy += double(file.samples[f * channels]) * file.samples[f * channels];
    return std::sqrt(energy / block);
  };
  int64_t start = 0;
  for (int64_t at = 0; at + block <= file.Frames(); at += block) {
    if (blockRms(at) < 0.2) {
      start = at + block;
      continue;
    }
    if (at + block - start < window) continue;
    tone.found = true;
    for (int c = 0; c < channels && c < 2; ++c) {
      int rises = 0;
      double energy = 0;
      for (int64_t f = start + 1; f < start + window; ++f) {
        const float previous = file.samples[(f - 1) * channels + c];
        const float sample = file.samples[f * channels + c];
        if (previous < 0 && sample >= 0) ++rises;
        energy += double(sample) * sample;
      }
      tone.frequency[c] = double(rises) * file.rate / double(window);
      tone.rms[c] = std::sqrt(energy / double(window - 1));
    }
    break;
  }
  return tone;
}

// A run of sonvale-cli in the background, so that a test can act while it records. Its output goes to files.
class TBackgroundRun {
 public:
  TBackgroundRun(const std::string& environment, const std::string& args, const std::string& files)
      : out_(files + ".out"), err_(files + ".err") {
    const std::string command =
        environment + " exec " SONVALE_CLI " " + args + " >'" + out_ + "' 2>'" + err_ + "'";
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TBackgroundRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  void Signal(int signal) const { kill(pid_, signal); }
  // Waits for the end of the run: its result.
  TResult Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out_), Read(err_)};
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string out_, err_;
  pid_t pid_ = -1;
};

// Waits until a file under `folder` holds `bytes`: the take's file in the run's scratch folder, once the
// device has delivered that much. False when none does within a minute, which only guards against a hang.
bool WaitForScratchBytes(const std::string& folder, uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code sizeError;
      if (it->is_regular_file(sizeError) && it->file_size(sizeError) >= bytes && !sizeError) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Another null sink for a test, unloaded when it ends (if the test did not unload it first).
class TExtraSink {
 public:
  explicit TExtraSink(const std::string& name) {
    module_ = CommandOutput("pactl load-module module-null-sink sink_name=" + name);
    while (!module_.empty() && (module_.back() == '\n' || module_.back() == ' ')) module_.pop_back();
  }
  ~TExtraSink() { Unload(); }
  TExtraSink(const TExtraSink&) = delete;
  TExtraSink& operator=(const TExtraSink&) = delete;
  bool Loaded() const {
    return !module_.empty() && module_.find_first_not_of("0123456789") == std::string::npos;
  }
  void Unload() {
    if (Loaded()) CommandOutput("pactl unload-module " + module_);
    module_.clear();
  }

 private:
  std::string module_;
};

class RecordTest : public CliTest {
 protected:
  // 1 kHz at half of full scale on both channels, made by sox, played into the null sink over and over for
  // the whole suite. The suite starts once the tone comes out of the sink's monitor.
  static void SetUpTestSuite() {
    CliTest::SetUpTestSuite();
    const std::string tone = dir_ + "tone.wav";
    ASSERT_TRUE(testing::RunQuietly("sox -n -r 48000 -c 2 -b 16 '" + tone + "' synth 60 sine 1000 vol 0.5"));
    player_ = fork();
    if (player_ == 0) {
      setpgid(0, 0);  // its own group: the loop and its paplay end together
      execl("/bin/sh", "sh", "-c", ("while paplay --device=testsink '" + tone + "'; do :; done").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(player_, player_);
    FILE* monitor =
        popen("parec --device=testsink.monitor --raw --format=s16le --channels=1 --rate=48000 2>/dev/null", "r");
    ASSERT_NE(monitor, nullptr);
    int16_t block[4800];
    bool sounding = false;
    for (int blocks = 0; !sounding && blocks < 600 && fread(block, sizeof block, 1, monitor) == 1; ++blocks) {
      for (const int16_t sample : block) sounding = sounding || std::abs(sample) > 8000;
    }
    pclose(monitor);
    ASSERT_TRUE(sounding) << "the tone does not reach the monitor";
  }
  static void TearDownTestSuite() {
    if (player_ > 0) {
      kill(-player_, SIGTERM);
      waitpid(player_, nullptr, 0);
    }
    CliTest::TearDownTestSuite();
  }

  // Runs sonvale-cli to its end with `tmp` as its temporary folder and `environment` added.
  static TResult CliIn(const std::string& tmp, const std::string& args, const std::string& environment = "") {
    static int runs = 0;
    TBackgroundRun run("LC_ALL=C TMPDIR='" + tmp + "' " + environment, args,
                       dir_ + "run" + std::to_string(++runs));
    return run.Wait();
  }

  // A fresh scratch folder for a run of its own.
  static std::string ScratchFolder(const std::string& name) {
    const std::string folder = dir_ + name + "-tmp";
    fs::create_directories(folder);
    return folder;
  }

  inline static pid_t player_ = -1;
};

struct TFormatCase {
  const char* output;
  const char* options;  // the device, the length and the writer options
  int rate;
  int channels;
  int64_t frames;
};

class RecordFormatTest : public RecordTest, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(RecordFormatTest, SavesTheToneAtTheAskedFormatAndExactLength) {
  const TFormatCase c = GetParam();
  const std::string out = dir_ + c.output;
  const TResult result = Cli(std::string("record ") + c.options + " -o '" + out + "'");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(SummaryFrames(result.out), c.frames) << result.out;
  EXPECT_EQ(result.out.find("dropout"), std::string::npos) << result.out;
  const TDecoded file = Decode(out);
  EXPECT_EQ(file.rate, c.rate);
  ASSERT_EQ(file.channels, c.channels);
  EXPECT_EQ(file.Frames(), c.frames);
  const TToneFound tone = FindTone(file);
  ASSERT_TRUE(tone.found);
  for (int channel = 0; channel < c.channels; ++channel) {
    EXPECT_NEAR(tone.frequency[channel], 1000.0, 6.0) << "channel " << channel;
    EXPECT_NEAR(20 * std::log10(tone.rms[channel] / (0.5 / std::sqrt(2.0))), 0.0, 0.5)
        << "channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordFormatTest,
    ::testing::Values(TFormatCase{"take.wav", "--device testsink.monitor --duration 2", 48000, 2, 96000},
                      TFormatCase{"take.flac", "--device 0 --duration 00:00:02.000 --bits 24", 48000, 2,
                                  96000},
                      TFormatCase{"take.mp3", "--duration 2000ms --bitrate 192", 48000, 2, 96000},
                      // A part of the name in another case; the length counts at the take's rate.
                      TFormatCase{"mono44.wav", "--device SINK.MON --rate 44100 --channels 1 --duration 1.5",
                                  44100, 1, 66150}));

TEST_F(RecordTest, CtrlCEndsTheTakeAndSavesWhatWasRecorded) {
  const std::string scratch = ScratchFolder("interrupted");
  const std::string out = dir_ + "interrupted.wav";
  TBackgroundRun run("LC_ALL=C TMPDIR='" + scratch + "'", "record --device testsink.monitor -o '" + out + "'",
                     dir_ + "interrupted");
  // Half a second of the device's float stereo has reached the take's file.
  ASSERT_TRUE(WaitForScratchBytes(scratch, 48000 * 8 / 2));
  run.Signal(SIGINT);
  const TResult result = run.Wait();
  ASSERT_EQ(result.status, 0) << result.err;
  const int64_t frames = SummaryFrames(result.out);
  EXPECT_GE(frames, 24000) << result.out;
  const TDecoded file = Decode(out);
  EXPECT_EQ(file.rate, 48000);
  EXPECT_EQ(file.channels, 2);
  EXPECT_EQ(file.Frames(), frames);
  // The run's scratch files went with it.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST_F(RecordTest, ADeviceThatVanishesMidTakeLeavesTheTakeSoFarSaved) {
  TExtraSink sink("vanishing");
  ASSERT_TRUE(sink.Loaded());
  const TChild player({"paplay", "--device=vanishing", dir_ + "tone.wav"});  // so that its monitor delivers
  const std::string scratch = ScratchFolder("vanished");
  const std::string out = dir_ + "vanished.flac";
  TBackgroundRun run("LC_ALL=C TMPDIR='" + scratch + "'",
                     "record --device vanishing.monitor --duration 60 -o '" + out + "'", dir_ + "vanished");
  ASSERT_TRUE(WaitForScratchBytes(scratch, 48000 * 8 / 4));
  sink.Unload();
  const TResult result = run.Wait();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("vanishing.monitor: the input device ended the take: "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(" recorded before are kept"), std::string::npos) << result.err;
  const int64_t frames = SummaryFrames(result.out);
  EXPECT_GE(frames, 12000) << result.out;
  EXPECT_LT(frames, 60 * 48000) << result.out;
  EXPECT_EQ(Decode(out).Frames(), frames);
}

TEST_F(RecordTest, AFullScratchDiskStopsTheTakeAndWhatReachedItIsSaved) {
  testing::TSmallDisk disk;
  disk.Fill(1 << 20);  // about 2.7 s of the device's float stereo
  const std::string out = dir_ + "diskfull.wav";
  const TResult result =
      CliIn(disk.Path(), "record --device testsink.monitor --duration 30 -o '" + out + "'");
  SCOPED_TRACE(disk.Kind());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("testsink.monitor: the scratch disk took no more of the take ("),
            std::string::npos)
      << result.err;
  const int64_t frames = SummaryFrames(result.out);
  EXPECT_GT(frames, 0) << result.out;
  EXPECT_LT(frames, 4 * 48000) << result.out;
  const TDecoded file = Decode(out);
  EXPECT_EQ(file.Frames(), frames);
}

struct TRefusalCase {
  const char* args;
  int status;
  const char* message;
};

class RecordRefusalTest : public RecordTest, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(RecordRefusalTest, NamesTheProblemAndTheInputs) {
  const TRefusalCase c = GetParam();
  const std::string out = dir_ + "refused.wav";
  const TResult result = Cli(std::string("record ") + c.args + " -o '" + out + "'");
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err.rfind(std::string("sonvale-cli: ") + c.message, 0), 0u) << result.err;
  EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RecordRefusalTest,
    ::testing::Values(TRefusalCase{"--device 1", 2,
                                   "--device 1: the inputs are 0 to 0: 0 [testsink.monitor]\n"},
                      TRefusalCase{"--device microphone", 2,
                                   "--device: no input device is named 'microphone'; the inputs are 0 "
                                   "[testsink.monitor]\n"},
                      TRefusalCase{"--duration 0", 2, "--duration: a take needs a length above 0\n"},
                      TRefusalCase{"--duration soon", 2, "--duration: 'soon' is not a time: "},
                      TRefusalCase{"--channels 3", 2, "--channels: '3' is not a channel count"}));

TEST_F(RecordTest, ANamePartOfSeveralInputsIsRefusedWithThem) {
  TExtraSink sink("othersink");
  ASSERT_TRUE(sink.Loaded());
  const TResult result = Cli("record --device SINK --duration 1 -o '" + dir_ + "ambiguous.wav'");
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--device: 'SINK' names several input devices: "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("[testsink.monitor]"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("[othersink.monitor]"), std::string::npos) << result.err;
  // A whole name is no part of another.
  EXPECT_EQ(Cli("record --device othersink.monitor --duration 100ms -o '" + dir_ + "other.wav'").status, 0);
}

TEST_F(RecordTest, DevicesListsTheOutputsThenTheInputsWithTheDefaultMarked) {
  const TResult result = Cli("devices");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("0: Default output device\n", 0), 0u) << result.out;
  const size_t inputs = result.out.find("\nInputs:\n");
  ASSERT_NE(inputs, std::string::npos) << result.out;
  // Every output line comes before the inputs; the inputs are indented, so no output parser takes them.
  EXPECT_EQ(result.out.find("\n  ", 0), result.out.find("\n  ", inputs)) << result.out;
  const std::regex monitor(R"(\n  0: [^\n]+ \[testsink\.monitor\] 48000 Hz, 2 channels, monitor, default\n)");
  EXPECT_TRUE(std::regex_search(result.out.substr(inputs), monitor)) << result.out;
}

// Without a sound server: the outputs are still listed and the inputs say why there are none; a take is
// refused.
TEST_F(RecordTest, WithoutASoundServerRecordFailsAndDevicesSaysWhy) {
  const std::string empty = ScratchFolder("noserver-run");
  const std::string environment = "XDG_RUNTIME_DIR='" + empty + "' PULSE_SERVER=unix:'" + empty + "/none'";
  const TResult devices = CliIn(dir_, "devices", environment);
  EXPECT_EQ(devices.status, 0) << devices.err;
  EXPECT_NE(devices.out.find("\nInputs:\n  none: "), std::string::npos) << devices.out;
  EXPECT_NE(devices.out.find("no sound server answers"), std::string::npos) << devices.out;
  const TResult record = CliIn(dir_, "record --duration 1 -o '" + dir_ + "noserver.wav'", environment);
  EXPECT_EQ(record.status, 1);
  EXPECT_NE(record.err.find("no sound server answers"), std::string::npos) << record.err;
  EXPECT_FALSE(fs::exists(dir_ + "noserver.wav"));
}

}  // namespace
}  // namespace sonvale

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    sonvale::testing::TSoundServer sound;
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
