// Test support for the capture tests: an environment variable set for a scope, a take gathered from the
// capture thread, a tone file made by another program, and a second server that a test may kill.
#pragma once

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

#include "audio/captureinput.h"
#include "childprocess.h"

namespace sonvale::testing {

// An environment variable set for a scope, and put back as it was after it.
class TScopedEnv {
 public:
  TScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* previous = std::getenv(name_.c_str())) saved_ = previous;
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// What a stream delivered, and how it ended, gathered from the capture thread. `accept` decides per call
// whether the frames are taken.
class TTake {
 public:
  explicit TTake(std::function<bool()> accept = [] { return true; }) : accept_(std::move(accept)) {}

  TCaptureInput::TFramesCallback Frames(int channels) {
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
  TCaptureInput::TEndCallback End() {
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
inline size_t Onset(const std::vector<float>& samples, int channels, float threshold) {
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  for (size_t f = 0; f < frames; ++f) {
    if (std::fabs(samples[f * channels]) > threshold) return f;
  }
  return frames;
}

// The frequency (from rising zero crossings) and the level (dB relative to a sine of `amplitude`) of one
// channel over `frames` frames from `start`.
struct TToneMeasure {
  double frequency;
  double level;
};
inline TToneMeasure MeasureTone(const std::vector<float>& samples, int channels, int channel, size_t start,
                                size_t frames, int rate, double amplitude) {
  size_t rises = 0;
  double energy = 0;
  for (size_t f = start; f < start + frames; ++f) {
    const float sample = samples[f * channels + channel];
    const float previous = samples[(f - 1) * channels + channel];
    if (previous < 0 && sample >= 0) ++rises;
    energy += double(sample) * sample;
  }
  return {static_cast<double>(rises) * rate / frames,
          20 * std::log10(std::sqrt(energy / frames) / (amplitude / std::sqrt(2.0)))};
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
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      execlp("pulseaudio", "pulseaudio", "-n", "-F", (dir_ + "/pa.conf").c_str(), "--daemonize=no",
             "--exit-idle-time=-1", "--disable-shm=yes", "--log-target=file:/dev/null",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    server_.emplace("PULSE_SERVER", "unix:" + dir_ + "/native");
  }
  ~TDoomedServer() {
    Kill();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  TDoomedServer(const TDoomedServer&) = delete;
  TDoomedServer& operator=(const TDoomedServer&) = delete;

  // Whether it listens yet.
  bool Listening() const { return std::filesystem::exists(dir_ + "/native"); }
  // Waits until it listens; false when it did not within a minute, which only guards against a hang.
  bool WaitListening() const {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Listening() && std::chrono::steady_clock::now() < guard)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Listening();
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::optional<TScopedEnv> server_;
};

}  // namespace sonvale::testing
