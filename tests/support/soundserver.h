// Test support: a private PulseAudio server with a null sink that plays in real time, and an ALSA device
// "sonvaletap" that records everything played through it to a file before passing it on to that server.
// Everything lives in a temporary folder; the server is stopped by its process id.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace sonvale::testing {

class TSoundServer {
 public:
  // Starts the server and points this process's HOME and XDG_RUNTIME_DIR at it. Throws when it does not
  // start.
  TSoundServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/run");
    std::filesystem::create_directories(dir_ + "/home");
    std::ofstream(dir_ + "/pa.conf")
        << "load-module module-null-sink sink_name=testsink rate=48000 channels=2\n"
           "load-module module-native-protocol-unix\n"
           "set-default-sink testsink\n";
    std::ofstream(dir_ + "/home/.asoundrc")
        << "pcm.sonvaletap {\n  type file\n  slave { pcm \"pulse\" }\n  file \"" << TapFile()
        << "\"\n  format \"raw\"\n"
        << "  hint { show on description \"Sonvale test tap\" }\n}\n";
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    pid_ = fork();
    if (pid_ == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execlp("pulseaudio", "pulseaudio", "-n", "-F", (dir_ + "/pa.conf").c_str(), "--daemonize=no",
             "--exit-idle-time=-1", "--disable-shm=yes", static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(dir_ + "/run/pulse/native")) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
        Stop();
        throw std::runtime_error("the test sound server did not start");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A null sink that no stream asks for low latency renders in two-second steps, and a new stream then
    // waits for the next step. A silent stream with a short latency keeps it moving as a sound card would.
    keeper_ = fork();
    if (keeper_ == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      execlp("pacat", "pacat", "--raw", "--latency-msec=20", "--format=s16le", "--rate=48000", "--channels=2",
             "/dev/zero", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once the sink runs with that stream: polled, with a deadline that only guards against a hang.
    const auto running = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!SinkRunning()) {
      if (std::chrono::steady_clock::now() > running) {
        Stop();
        throw std::runtime_error("the test sound server's sink does not run");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~TSoundServer() {
    Stop();
    std::filesystem::remove_all(dir_);
  }
  TSoundServer(const TSoundServer&) = delete;
  TSoundServer& operator=(const TSoundServer&) = delete;

  // Where the "sonvaletap" device writes the raw frames it plays.
  std::string TapFile() const { return dir_ + "/played.raw"; }

 private:
  // Whether the server's null sink is running, as it is while a stream plays into it.
  static bool SinkRunning() {
    FILE* pipe = popen("pactl list short sinks 2>/dev/null", "r");
    if (pipe == nullptr) return false;
    std::string listing;
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, got);
    pclose(pipe);
    const size_t sink = listing.find("testsink");
    return sink != std::string::npos && listing.find("RUNNING", sink) < listing.find('\n', sink);
  }

  void Stop() {
    if (keeper_ > 0) {
      kill(keeper_, SIGTERM);
      waitpid(keeper_, nullptr, 0);
      keeper_ = -1;
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  std::string dir_;
  pid_t pid_ = -1;
  pid_t keeper_ = -1;
};

// A test suite on `TBase` with the private sound server running for as long as the suite runs.
template <class TBase>
class TWithSoundServer : public TBase {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<TSoundServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

 private:
  static inline std::unique_ptr<TSoundServer> server_;
};

}  // namespace sonvale::testing
