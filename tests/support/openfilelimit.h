// Test support: leaves this process only a few more files to open, as when a program reaches its limit.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sonvale::testing {

// While it lives, the process may open only `more` files: the limit is lowered to just above the highest
// descriptor open now, and the free numbers below it are taken by placeholders.
class TOpenFileLimit {
 public:
  explicit TOpenFileLimit(int more) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(HighestOpen() + 1 + more);
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd = open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
         fd = open("/dev/null", O_RDONLY | O_CLOEXEC))
      placeholders_.push_back(fd);
    for (int i = 0; i < more && !placeholders_.empty(); ++i) {
      close(placeholders_.back());
      placeholders_.pop_back();
    }
  }
  ~TOpenFileLimit() {
    for (const int fd : placeholders_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  TOpenFileLimit(const TOpenFileLimit&) = delete;
  TOpenFileLimit& operator=(const TOpenFileLimit&) = delete;

 private:
  static int HighestOpen() {
    int highest = 2;
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9')
          highest = std::max(highest, std::atoi(entry->d_name));
      }
      closedir(dir);
    }
    return highest;
  }

  rlimit saved_{};
  std::vector<int> placeholders_;
};

}  // namespace sonvale::testing
