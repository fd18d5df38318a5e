// Save temporaries: writing, removing and sweeping the records of running saves.
#include "engine/savetemps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/folderops.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {

constexpr const char* kMagic = "sonvale save temporary 1";
// A record names one path; anything larger is not a record of ours.
constexpr size_t kMaxRecordBytes = 65536;

// Whether `path` ends in a save's temporary name, "NAME.~svXXXXXX".
bool HasSaveTempName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.size() > 10 && name.compare(name.size() - 10, 4, ".~sv") == 0;
}

// Removes the file one record names, when it is still the file recorded.
void RemoveRecorded(const std::string& record) {
  std::istringstream in(record);
  std::string magic;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string path;
  if (!std::getline(in, magic) || magic != kMagic || !(in >> device >> inode) || in.get() != '\n' ||
      !std::getline(in, path) || path.empty() || path.front() != '/' || !HasSaveTempName(path)) {
    return;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<unsigned long long>(st.st_dev) != device ||
      static_cast<unsigned long long>(st.st_ino) != inode)
    return;
  unlink(path.c_str());
}

}  // namespace

TSaveTempRecord::TSaveTempRecord(const std::string& path) {
  const std::string folder = InstanceFolder();
  struct stat st {};
  if (folder.empty() || path.empty() || path.front() != '/' || lstat(path.c_str(), &st) != 0) return;
  std::string record = folder + kPrefix + "XXXXXX";
  const int fd = mkstemp(record.data());
  if (fd < 0) return;
  const std::string bytes = std::string(kMagic) + "\n" + std::to_string(st.st_dev) + " " +
                            std::to_string(st.st_ino) + "\n" + path + "\n";
  const bool written = WriteAll(fd, bytes) == 0;
  if (close(fd) != 0 || !written) {
    unlink(record.c_str());
    return;
  }
  record_ = record;
}

TSaveTempRecord::~TSaveTempRecord() {
  if (!record_.empty()) unlink(record_.c_str());
}

void RemoveRecordedSaveTemps(int dirFd) {
  const size_t prefix = std::strlen(TSaveTempRecord::kPrefix);
  for (const std::string& name : EntriesOf(dirFd)) {
    if (name.compare(0, prefix, TSaveTempRecord::kPrefix) != 0) continue;
    std::string bytes;
    if (ReadWholeFile(dirFd, name, bytes, kMaxRecordBytes)) RemoveRecorded(bytes);
    unlinkat(dirFd, name.c_str(), 0);
  }
}

}  // namespace sonvale
