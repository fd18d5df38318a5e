// TInstanceFolder: a running program's own folder of temporary files, and the sweep of dead programs'
// folders.
#include "engine/instancefolder.h"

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

#include "engine/folderops.h"
#include "engine/savetemps.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {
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
  TFd user(OpenUserFolder(base, UserFolderName(), true));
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

bool HoldsJournals(int dirFd) {
  const TFd journal(openat(dirFd, TInstanceFolder::kJournalName, kDirFlags));
  if (journal.Get() < 0) return false;
  for (const std::string& name : EntriesOf(journal.Get())) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".svj") == 0) return true;
  }
  return false;
}

int SweepDeadInstances(const std::string& base, const std::string& keep) {
  int userFd = -1;
  try {
    userFd = OpenUserFolder(base, UserFolderName(), false);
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
    // A save it was running when it died left its temporary file beside the target, unsaved work or not.
    RemoveRecordedSaveTemps(dir.Get());
    if (HoldsJournals(dir.Get())) continue;  // unsaved work: offered by the editor
    RemoveContentsAt(dir.Get());
    if (unlinkat(user.Get(), name.c_str(), AT_REMOVEDIR) == 0) ++removed;
  }
  return removed;
}

}  // namespace sonvale
