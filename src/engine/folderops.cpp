// Folder operations below the temporary base folder, all relative to open descriptors.
#include "engine/folderops.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace sonvale {

std::string WithSlash(std::string folder) {
  // An empty folder gives "/". "tmp" gives "tmp/", and "tmp/" stays as it is.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The user folder must be a real folder (not a link)
// owned by this user with no rights for anybody else; otherwise another user could read or plant our files.
int OpenUserFolder(const std::string& base, const std::string& userFolder, bool create) {
  if (create) {
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);  // a failure shows up as open's error below
  }
  const TFd baseFd(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (baseFd.Get() < 0)
    throw std::system_error(errno, std::generic_category(), "Can not open the folder " + base);
  const std::string& name = userFolder;
  const std::string path = WithSlash(base) + name;
  // An existing folder is accepted here, and the owner and mode checks below decide whether it may
  // be used. The 0700 of a new folder can still be narrowed by the umask.
  if (create && mkdirat(baseFd.Get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::system_error(errno, std::generic_category(), "Can not create the folder " + path);
  }
  // kDirFlags carries O_NOFOLLOW, so a link in place of the folder fails with ELOOP and a plain
  // file with ENOTDIR. Both get the "not a folder" message.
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
  // Any group or other permission bit refuses the folder: mode 0755 is reported as "(mode 0755)".
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw std::runtime_error("The temporary folder " + path + " is open to other users (mode " + mode +
                             "); it is not used.");
  }
  // The caller owns the returned descriptor; baseFd closes itself on return.
  return fd.Release();
}

std::vector<std::string> EntriesOf(int dirFd) {
  std::vector<std::string> names;
  // The duplicate shares its read position with dirFd, hence the rewind below. closedir closes
  // only the duplicate, so dirFd stays open for the caller.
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
    // AT_SYMLINK_NOFOLLOW makes a link to a folder count as a non-folder, so the link itself is
    // unlinked and its target is left alone. An entry that vanished meanwhile is skipped.
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const TFd sub(openat(dirFd, name.c_str(), kDirFlags));
      if (sub.Get() >= 0) RemoveContentsAt(sub.Get());
      // Runs after the folder's contents are removed. Its result, like that of every unlinkat
      // here, is not checked.
      unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(dirFd, name.c_str(), 0);
    }
  }
}


bool ReadWholeFile(int dirFd, const std::string& name, std::string& bytes, size_t maxBytes) {
  const TFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Checked before the resize, so a file over the limit allocates nothing.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return false;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 before the size from fstat is reached, as when the file shrank meanwhile, counts
    // as failure.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes 0 bytes without an error is reported as ENOSPC.
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace sonvale
