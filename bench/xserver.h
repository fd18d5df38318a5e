// A private X server for the benchmarks that measure the editor on a real window system: Xvfb on a display
// number it picks itself (-displayfd), so that runs never meet a user's display or each other. The server
// goes when the object goes.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sonvale::bench {

class TXServer {
 public:
  // Starts Xvfb with one 1280x800 24-bit screen; Display() stays empty when it cannot be started.
  TXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // The server goes with the benchmark, however the benchmark ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string fd = std::to_string(fds[1]);
      // The server's own chatter (missing fonts, extensions) is not the benchmark's business.
      std::freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    // Xvfb writes the display number once it accepts clients; end of file means it did not start.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return;
    }
    display_ = ":" + number;
  }
  ~TXServer() { Stop(); }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  // ":N", or empty when there is no server.
  const std::string& Display() const { return display_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// A fresh folder for one benchmark run, with the user's settings, data and temporary folders pointed into
// it, so that the editor neither reads nor changes the user's own. Returns the folder with a trailing '/'.
inline std::string PrivateHome() {
  std::string pattern = "/tmp/sonvale-bench-XXXXXX";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    pattern = std::string(tmp) + "/sonvale-bench-XXXXXX";
  }
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::string dir = pattern + "/";
  for (const char* sub : {"home", "config", "data", "tmp"}) {
    if (mkdir((dir + sub).c_str(), 0700) != 0) std::exit(1);
  }
  setenv("HOME", (dir + "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
  setenv("TMPDIR", (dir + "tmp").c_str(), 1);
  return dir;
}

}  // namespace sonvale::bench
