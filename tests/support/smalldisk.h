// Test support: a small file system that a test fills up, so that writes fail the way they do on a full disk.
//
// Where the process may mount file systems (root in a container that allows it), the folder is a tmpfs of its
// own, and filling it means a ballast file takes all but the requested free space: writes then fail with
// ENOSPC, as on a real full disk. Where mounting is refused (or SONVALE_TEST_NO_MOUNT is set), the folder is
// a plain one and filling it caps the size of every file this process writes (RLIMIT_FSIZE with SIGXFSZ
// ignored): writes then fail with EFBIG, as under a quota. Kind() says which one a test got.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonvale::testing {

// Caps the size of every file this process writes while it lives: writes beyond it fail with EFBIG (SIGXFSZ
// is ignored meanwhile instead of ending the process).
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previousHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

class TSmallDisk {
 public:
  // A new folder under the system temporary folder; a tmpfs of `bytes` on it when mounting is allowed.
  explicit TSmallDisk(size_t bytes = size_t{8} << 20) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-disk-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    path_ = pattern;
    const char* noMount = std::getenv("SONVALE_TEST_NO_MOUNT");
    if (noMount == nullptr || *noMount == '\0') {
      const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
      mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
  }
  ~TSmallDisk() {
    Free();
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  // The folder, without a trailing '/'.
  const std::string& Path() const { return path_; }
  const char* Kind() const { return mounted_ ? "a full tmpfs" : "a file size limit"; }
  // Whether the files share the free space (the tmpfs) rather than each having its own allowance.
  bool SharedSpace() const { return mounted_; }

  // From now on, writes fail once about `freeBytes` more bytes have gone to the disk (on the tmpfs, rounded
  // down to whole pages; under the size limit, per file).
  void Fill(size_t freeBytes = 0) {
    Free();
    if (!mounted_) {
      limit_.emplace(freeBytes);
      return;
    }
    ballast_ = path_ + "/.ballast";
    const int fd = open(ballast_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> zeros(1 << 16, 1);
    off_t size = 0;
    for (;;) {
      const ssize_t written = write(fd, zeros.data(), zeros.size());
      if (written <= 0) break;
      size += written;
    }
    const off_t page = static_cast<off_t>(sysconf(_SC_PAGESIZE));
    const off_t giveBack = (static_cast<off_t>(freeBytes) + page - 1) / page * page;
    EXPECT_EQ(ftruncate(fd, size > giveBack ? size - giveBack : 0), 0);
    close(fd);
  }

  // Gives the space back.
  void Free() {
    limit_.reset();
    if (!ballast_.empty()) {
      unlink(ballast_.c_str());
      ballast_.clear();
    }
  }

  // Bytes the file system has left (the ballast counted as used).
  uint64_t FreeBytes() const {
    struct statvfs info {};
    if (statvfs(path_.c_str(), &info) != 0) return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string ballast_;
  std::optional<TFileSizeLimit> limit_;
};

}  // namespace sonvale::testing
