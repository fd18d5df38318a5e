// Folder operations shared by the instance folders and the recovery of dead programs' folders: descriptors
// that close themselves, the per-user folder's checks, listing and removing without following links.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sonvale {

// How every folder below the base is opened: never through a symbolic link.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor when it goes out of scope.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// `folder` with a '/' at its end.
std::string WithSlash(std::string folder);
// Opens base/`userFolder` (sonvale-<user>), making both when `create`. Throws std::system_error or std::runtime_error when
// the folder can not be opened or is not safe to use (not this user's, open to others, a link).
int OpenUserFolder(const std::string& base, const std::string& userFolder, bool create);
// The names in the folder open as `dirFd`, without "." and "..".
std::vector<std::string> EntriesOf(int dirFd);
// Removes everything inside the folder open as `dirFd`, without following links.
void RemoveContentsAt(int dirFd);
// Reads the whole regular file `name` of the folder open as `dirFd` (never through a link) into `bytes`;
// false when it cannot be read, is no regular file or is larger than `maxBytes`.
bool ReadWholeFile(int dirFd, const std::string& name, std::string& bytes, size_t maxBytes = SIZE_MAX);
// Writes all of `bytes` to `fd` from its current position; the error number on failure (ENOSPC when the
// system writes nothing), 0 when all went.
int WriteAll(int fd, const std::string& bytes);

}  // namespace sonvale
