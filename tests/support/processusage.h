// Test support: what the running test process holds, read from /proc: resident memory and open file
// descriptors, and the files in a folder. Linux only, as the soak tests that use it.
#pragma once

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace sonvale::testing {

// Resident memory in bytes (the second field of /proc/self/statm, in pages); -1 when it cannot be read.
inline int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = -1;
  if (!(statm >> size >> resident)) return -1;
  return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// Open file descriptors of this process, not counting the one that lists them.
inline int64_t OpenDescriptors() {
  int64_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;
}

// Paths of the entries directly in `folder`, leaving out the names in `except`.
inline std::set<std::string> EntriesIn(const std::string& folder, const std::set<std::string>& except = {}) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (except.count(entry.path().filename().string()) == 0) paths.insert(entry.path().string());
  }
  return paths;
}

}  // namespace sonvale::testing
