// TSourceFiles: a least-recently-used set of open sample-file descriptors, reopened by path on demand.
#include "engine/sourcefiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <list>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace sonvale {
namespace {

struct TEntry {
  const void* owner;
  int fd;
  int users;
};

// Most recently used first.
struct TOpenFiles {
  std::mutex mutex;
  std::list<TEntry> order;
  std::unordered_map<const void*, std::list<TEntry>::iterator> byOwner;
  size_t limit = TSourceFiles::kDefaultLimit;

  // Closes idle descriptors, oldest first, until fewer than `keep` are open. Descriptors in use stay: there
  // are never more of them than reads and writes running at once.
  void MakeRoom(size_t keep) {
    for (auto it = order.end(); order.size() >= keep && it != order.begin();) {
      --it;
      if (it->users > 0) continue;
      close(it->fd);
      byOwner.erase(it->owner);
      it = order.erase(it);
    }
  }
};

// The idle descriptors to keep: `limit`, but never more than a quarter of what the process may have open, so
// that the rest of the program (overview snapshots, journals, the files it opens and saves) has room.
size_t KeptOpen(size_t limit) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return limit;
  return std::min<size_t>(limit, std::max<rlim_t>(files.rlim_cur / 4, 1));
}

// Never destroyed: sources that static objects hold (the clipboard) are freed after every function-local
// static at exit, and still forget their descriptors then.
TOpenFiles& Files() {
  static TOpenFiles* const files = new TOpenFiles;
  return *files;
}

}  // namespace

TSourceFiles::TLease::~TLease() {
  TOpenFiles& files = Files();
  std::lock_guard lock(files.mutex);
  if (auto found = files.byOwner.find(owner_); found != files.byOwner.end()) --found->second->users;
}

TSourceFiles::TLease TSourceFiles::Open(const void* owner, const std::string& path) {
  TOpenFiles& files = Files();
  std::lock_guard lock(files.mutex);
  if (auto found = files.byOwner.find(owner); found != files.byOwner.end()) {
    files.order.splice(files.order.begin(), files.order, found->second);
    ++found->second->users;
    return TLease(owner, found->second->fd);
  }
  files.MakeRoom(KeptOpen(files.limit));
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
    // The process (or the system) is out of descriptors: the idle ones go first.
    files.MakeRoom(0);
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "can not open " + path);
  files.order.push_front(TEntry{owner, fd, 1});
  files.byOwner[owner] = files.order.begin();
  return TLease(owner, fd);
}

void TSourceFiles::Forget(const void* owner) {
  TOpenFiles& files = Files();
  std::lock_guard lock(files.mutex);
  const auto found = files.byOwner.find(owner);
  if (found == files.byOwner.end()) return;
  close(found->second->fd);
  files.order.erase(found->second);
  files.byOwner.erase(found);
}

size_t TSourceFiles::OpenCount() {
  TOpenFiles& files = Files();
  std::lock_guard lock(files.mutex);
  return files.order.size();
}

void TSourceFiles::SetLimit(size_t limit) {
  TOpenFiles& files = Files();
  std::lock_guard lock(files.mutex);
  files.limit = limit == 0 ? kDefaultLimit : limit;
  files.MakeRoom(files.limit);
}

}  // namespace sonvale
