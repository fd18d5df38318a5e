// The capture layer on a real sound server: the list of sources, a take of a known tone from a null sink's
// monitor, a source that vanishes mid-take, and a consumer that refuses data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/capturedevices.h"
#include "audio/capturestream.h"
#include "soundserver.h"

namespace sonvale {
namespace {

// The output of a shell command line, with the private server's environment.
std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  return output;
}

// A program started in the background and stopped by its process id when it goes out of scope.
class TChild {
 public:
  explicit TChild(std::vector<std::string> arguments) {
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

 private:
  pid_t pid_ = -1;
};

// What a stream delivered, and how it ended, gathered from the capture thread. `accept` decides per call
// whether the frames are taken.
class TTake {
 public:
  explicit TTake(std::function<bool()> accept = [] { return true; }) : accept_(std::move(accept)) {}

  TCaptureStream::TFramesCallback Frames(int channels) {
    return [this, channels](const float* frames, size_t count) {
      std::lock_guard lock(mutex_);
      if (!accept_()) {
        refused_ += count;
        ++refusals_;
        changed_.notify_all();
        return false;
      }
      if (frames == nullptr)  // a gap stands as silence
        samples_.insert(samples_.end(), count * static_cast<size_t>(channels), 0.0f);
      else
        samples_.insert(samples_.end(), frames, frames + count * static_cast<size_t>(channels));
      changed_.notify_all();
      return true;
    };
  }
  TCaptureStream::TEndCallback End() {
    return [this](TCaptureEnd reason, const std::string& detail) {
      std::lock_guard lock(mutex_);
      end_ = reason;
      detail_ = detail;
      changed_.notify_all();
    };
  }

  // Waits until `done` holds; false when it did not within a minute, which only guards against a hang.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), done);
  }

  // Read these inside WaitUntil's predicate, or after the stream stopped.
  std::vector<float> samples_;
  size_t refused_ = 0;
  size_t refusals_ = 0;
  std::optional<TCaptureEnd> end_;
  std::string detail_;

 private:
  std::function<bool()> accept_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// The first frame whose first channel rises above `threshold`; `frames` when none does.
size_t Onset(const std::vector<float>& samples, int channels, float threshold) {
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  for (size_t f = 0; f < frames; ++f) {
    if (std::fabs(samples[f * channels]) > threshold) return f;
  }
  return frames;
}

class CaptureTest : public ::testing::Test {
 protected:
  // Made by another program than ours: 1 kHz at half of full scale, the same on both channels. Each suite
  // makes it afresh and removes it when it ends.
  static std::string ToneFile() {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("sonvale-capture-tone-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    if (!std::filesystem::exists(file))
      Shell("sox -n -r 48000 -c 2 -b 16 '" + file + "' synth 5 sine 1000 vol 0.5");
    return file;
  }
  static void TearDownTestSuite() { std::filesystem::remove(ToneFile()); }
};

TEST_F(CaptureTest, ListsTheSourcesWithTheNullSinksMonitorMarked) {
  const std::vector<TCaptureSourceInfo> sources = ListCaptureSources();
  const TCaptureSourceInfo* monitor = nullptr;
  for (const TCaptureSourceInfo& source : sources) {
    if (source.name == "testsink.monitor") monitor = &source;
  }
  ASSERT_NE(monitor, nullptr) << "sources: " << sources.size();
  EXPECT_TRUE(monitor->isMonitor);
  EXPECT_EQ(monitor->rate, 48000);
  EXPECT_EQ(monitor->channels, 2);
  EXPECT_FALSE(monitor->description.empty());
  // The server's default source is the default sink's monitor when there is no other source.
  EXPECT_TRUE(monitor->isDefault);
  const std::string listed = Shell("pactl list short sources");
  EXPECT_NE(listed.find(std::to_string(monitor->index) + "\ttestsink.monitor"), std::string::npos) << listed;
}

struct TToneCase {
  int askedRate;
  int askedChannels;
  int rate;
  int channels;
};

class CaptureToneTest : public CaptureTest, public ::testing::WithParamInterface<TToneCase> {};

TEST_P(CaptureToneTest, RecordsThePlayedToneAtTheAskedFormat) {
  const TToneCase c = GetParam();
  TTake take;
  TCaptureStream stream("testsink.monitor", c.askedRate, c.askedChannels, take.Frames(c.channels),
                        take.End());
  EXPECT_EQ(stream.Rate(), c.rate);
  EXPECT_EQ(stream.Channels(), c.channels);
  stream.Start();
  TChild player({"paplay", "--device=testsink", ToneFile()});
  // About a second of the tone after it starts, and a tenth more to skip its start.
  const size_t wanted = static_cast<size_t>(c.rate) * 11 / 10;
  ASSERT_TRUE(take.WaitUntil([&] {
    const size_t onset = Onset(take.samples_, c.channels, 0.05f);
    return take.samples_.size() / c.channels >= onset + wanted;
  }));
  stream.Stop();
  EXPECT_FALSE(take.end_.has_value());
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / c.channels);
  EXPECT_EQ(stream.Overruns(), 0u);

  const size_t start = Onset(take.samples_, c.channels, 0.05f) + c.rate / 10;
  const size_t frames = static_cast<size_t>(c.rate);
  for (int channel = 0; channel < c.channels; ++channel) {
    size_t rises = 0;
    double energy = 0;
    for (size_t f = start; f < start + frames; ++f) {
      const float sample = take.samples_[f * c.channels + channel];
      const float previous = take.samples_[(f - 1) * c.channels + channel];
      if (previous < 0 && sample >= 0) ++rises;
      energy += double(sample) * sample;
    }
    const double frequency = static_cast<double>(rises) * c.rate / frames;
    EXPECT_NEAR(frequency, 1000.0, 3.0) << "channel " << channel;
    const double level = 20 * std::log10(std::sqrt(energy / frames) / (0.5 / std::sqrt(2.0)));
    EXPECT_NEAR(level, 0.0, 0.5) << "channel " << channel << ", dB from the played level";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureToneTest,
                         ::testing::Values(TToneCase{0, 0, 48000, 2},  // the source's own
                                           TToneCase{44100, 1, 44100, 1}, TToneCase{96000, 2, 96000, 2}));

TEST_F(CaptureTest, ASourceThatVanishesEndsTheTakeAndKeepsItsFrames) {
  const std::string module =
      Shell("pactl load-module module-null-sink sink_name=vanishing rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TTake take;
  TCaptureStream stream("vanishing.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  TChild player({"paplay", "--device=vanishing", ToneFile()});
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  Shell("pactl unload-module " + module);
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  EXPECT_TRUE(stream.Ended());
  EXPECT_EQ(*take.end_, TCaptureEnd::SourceVanished);
  EXPECT_FALSE(take.detail_.empty());
  stream.Stop();
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
  // Pausing or stopping an ended take is harmless.
  stream.Pause();
  stream.Stop();
}

// A second server of the test's own, named through PULSE_SERVER while it runs, so that it can be killed
// without taking the suite's server with it.
class TDoomedServer {
 public:
  TDoomedServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-doomed-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    std::ofstream(dir_ + "/pa.conf")
        << "load-module module-null-sink sink_name=doomed rate=48000 channels=2\n"
           "load-module module-native-protocol-unix socket="
        << dir_
        << "/native\n"
           "set-default-sink doomed\n";
    if (const char* previous = std::getenv("PULSE_SERVER")) saved_ = previous;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      execlp("pulseaudio", "pulseaudio", "-n", "-F", (dir_ + "/pa.conf").c_str(), "--daemonize=no",
             "--exit-idle-time=-1", "--disable-shm=yes", "--log-target=file:/dev/null",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    setenv("PULSE_SERVER", ("unix:" + dir_ + "/native").c_str(), 1);
  }
  ~TDoomedServer() {
    Kill();
    if (saved_)
      setenv("PULSE_SERVER", saved_->c_str(), 1);
    else
      unsetenv("PULSE_SERVER");
    std::filesystem::remove_all(dir_);
  }
  TDoomedServer(const TDoomedServer&) = delete;
  TDoomedServer& operator=(const TDoomedServer&) = delete;

  // Whether it listens yet.
  bool Listening() const { return std::filesystem::exists(dir_ + "/native"); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::optional<std::string> saved_;
};

TEST_F(CaptureTest, AServerThatGoesAwayEndsTheTakeAndKeepsItsFrames) {
  TDoomedServer server;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!server.Listening() && std::chrono::steady_clock::now() < guard)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(server.Listening());
  TTake take;
  TCaptureStream stream("", 0, 0, take.Frames(2), take.End());
  EXPECT_EQ(stream.Source(), "doomed.monitor");
  stream.Start();
  TChild player({"paplay", ToneFile()});
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  server.Kill();
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  EXPECT_EQ(*take.end_, TCaptureEnd::ServerGone);
  stream.Stop();
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
}

TEST_F(CaptureTest, RefusedFramesAreCountedAsOverruns) {
  size_t calls = 0;
  TTake take([&calls] { return ++calls % 2 == 0; });
  TCaptureStream stream("testsink.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  ASSERT_TRUE(take.WaitUntil([&] { return take.refusals_ >= 3 && !take.samples_.empty(); }));
  stream.Stop();
  EXPECT_EQ(stream.FramesRefused(), take.refused_);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
  EXPECT_GE(stream.Overruns(), take.refusals_);
}

TEST_F(CaptureTest, PauseCorksTheStreamAndResumeDeliversAgain) {
  TTake take;
  TCaptureStream stream("testsink.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  ASSERT_TRUE(take.WaitUntil([&] { return !take.samples_.empty(); }));
  stream.Pause();
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: yes"), std::string::npos);
  stream.Resume();
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: no"), std::string::npos);
  const uint64_t before = stream.FramesDelivered();
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() / 2 > before + 4800; }));
  stream.Stop();
  EXPECT_FALSE(take.end_.has_value());
}

TEST_F(CaptureTest, ASourceThatDoesNotExistIsAClearError) {
  TTake take;
  try {
    TCaptureStream stream("no-such-source", 0, 0, take.Frames(2), take.End());
    FAIL() << "opened a source that does not exist";
  } catch (const ECaptureError& e) {
    EXPECT_NE(std::string(e.what()).find("no such input source"), std::string::npos) << e.what();
  }
}

TEST_F(CaptureTest, NoServerIsAClearError) {
  const char* previous = std::getenv("PULSE_SERVER");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server", 1);
  std::string listed, opened;
  try {
    ListCaptureSources();
  } catch (const ECaptureError& e) {
    listed = e.what();
  }
  try {
    TTake take;
    TCaptureStream stream("", 0, 0, take.Frames(2), take.End());
  } catch (const ECaptureError& e) {
    opened = e.what();
  }
  if (saved)
    setenv("PULSE_SERVER", saved->c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  EXPECT_NE(listed.find("no sound server answers"), std::string::npos) << listed;
  EXPECT_NE(opened.find("no sound server answers"), std::string::npos) << opened;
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
