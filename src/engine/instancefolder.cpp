// TInstanceFolder: a running program's own folder of temporary files, and the sweep of dead programs'
// folders.
#include "instancefolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "tempfiles.h"

namespace sonvale {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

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

// Opens base/sonvale-<user>, making both when `create`. The user folder must be a real folder (not a link)
// owned by this user with no rights for anybody else; otherwise another user could read or plant our files.
int OpenUserFolder(const std::string& base, bool create) {
  if (create) {
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);  // a failure shows up as open's error below
  }
  const TFd baseFd(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (baseFd.Get() < 0)
    throw std::system_error(errno, std::generic_category(), "Can not open the folder " + base);
  const std::string name = UserFolderName();
  const std::string path = WithSlash(base) + name;
  if (create && mkdirat(baseFd.Get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "Can not create the folder " + path);
  }
  TFd fd(openat(baseFd.Get(), name.c_str(), kDirFlags));
  if (fd.Get() < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      throw std::runtime_error("The temporary folder " + path + " is not a folder; it is not used.");
    }
    throw std::system_error(errno, std::generic_category(), "Can not open the folder " + path);
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0)
    throw std::system_error(errno, std::generic_category(), "Can not read " + path);
  if (st.st_uid != geteuid()) {
    throw std::runtime_error("The temporary folder " + path + " belongs to another user; it is not used.");
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw std::runtime_error("The temporary folder " + path + " is open to other users (mode " + mode +
                             "); it is not used.");
  }
  return fd.Release();
}

std::vector<std::string> EntriesOf(int dirFd) {
  std::vector<std::string> names;
  const int fd = dup(dirFd);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Removes everything inside the folder open as `dirFd`, without following links.
void RemoveContentsAt(int dirFd) {
  for (const std::string& name : EntriesOf(dirFd)) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const TFd sub(openat(dirFd, name.c_str(), kDirFlags));
      if (sub.Get() >= 0) RemoveContentsAt(sub.Get());
      unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(dirFd, name.c_str(), 0);
    }
  }
}

std::string NewInstanceName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = std::to_string(getpid()) + "-";
  for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string UserFolderName() {
  const uid_t uid = geteuid();
  std::string user;
  if (const passwd* entry = getpwuid(uid); entry != nullptr && entry->pw_name != nullptr)
    user = entry->pw_name;
  if (user.empty() || user == "." || user == ".." || user.find('/') != std::string::npos) {
    user = std::to_string(uid);
  }
  return "sonvale-" + user;
}

TInstanceFolder::TInstanceFolder(const std::string& base) {
  TFd user(OpenUserFolder(base, true));
  // A sweeper in another program may take a folder whose lock is not held yet; then it removes the folder
  // and the lock this program gets afterwards belongs to a deleted file. Such a folder is given up for a
  // new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NewInstanceName();
    if (mkdirat(user.Get(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      throw std::system_error(errno, std::generic_category(),
                              "Can not create a folder in " + WithSlash(base) + UserFolderName());
    }
    TFd dir(openat(user.Get(), name.c_str(), kDirFlags));
    if (dir.Get() < 0) continue;
    TFd lock(openat(dir.Get(), kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.Get() < 0) continue;
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat lockStat {
    }, dirStat{}, named{};
    if (fstat(lock.Get(), &lockStat) != 0 || lockStat.st_nlink == 0 || fstat(dir.Get(), &dirStat) != 0 ||
        fstatat(user.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(dirStat, named)) {
      continue;
    }
    name_ = name;
    path_ = WithSlash(base) + UserFolderName() + "/" + name + "/";
    userFd_ = user.Release();
    instanceFd_ = dir.Release();
    lockFd_ = lock.Release();
    SetInstanceFolder(path_);
    return;
  }
  throw std::runtime_error("Can not create a folder in " + WithSlash(base) + UserFolderName());
}

TInstanceFolder::~TInstanceFolder() {
  SetInstanceFolder("");
  // The lock is held until the folder is gone, so no sweeper works on it at the same time.
  RemoveContentsAt(instanceFd_);
  unlinkat(userFd_, name_.c_str(), AT_REMOVEDIR);
  close(instanceFd_);
  close(lockFd_);
  close(userFd_);
}

int SweepDeadInstances(const std::string& base, const std::string& keep) {
  int userFd = -1;
  try {
    userFd = OpenUserFolder(base, false);
  } catch (const std::exception&) {
    return 0;
  }
  const TFd user(userFd);
  int removed = 0;
  for (const std::string& name : EntriesOf(user.Get())) {
    if (name == keep) continue;
    const TFd dir(openat(user.Get(), name.c_str(), kDirFlags));
    if (dir.Get() < 0) continue;
    // No lock file: a program is making this folder right now.
    const TFd lock(openat(dir.Get(), TInstanceFolder::kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.Get() < 0) continue;
    if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // its program is running
    RemoveContentsAt(dir.Get());
    if (unlinkat(user.Get(), name.c_str(), AT_REMOVEDIR) == 0) ++removed;
  }
  return removed;
}

}  // namespace sonvale
