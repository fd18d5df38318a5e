// TSourceFiles: the open descriptors of the sample files, few at a time.
//
// Every version of a document may bring a sample file of its own, and an unlimited undo history keeps them
// all; one descriptor held open per file would run into the process's limit of open files after about a
// thousand versions. The files are opened on demand instead, by path, and a small number of the recently
// used descriptors stay open. A file is never renamed or removed while a source refers to it (its name is
// what the crash journal records), so reopening it by path always finds the same file.
#pragma once

#include <cstddef>
#include <string>

namespace sonvale {

class TSourceFiles {
 public:
  // How many descriptors stay open while nobody uses them (fewer under a low limit of open files).
  static constexpr size_t kDefaultLimit = 32;

  // One use of an open descriptor: it is not closed while the lease lives. Leases of one file may be held on
  // several threads at once.
  class TLease {
   public:
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    ~TLease();
    int Fd() const { return fd_; }

   private:
    friend class TSourceFiles;
    TLease(const void* owner, int fd) : owner_(owner), fd_(fd) {}
    const void* owner_;
    int fd_;
  };

  // A descriptor of `path` (read and write) for `owner` (the source), from those open or newly opened; the
  // least recently used idle descriptor is closed to make room. Throws std::system_error when the file
  // cannot be opened.
  static TLease Open(const void* owner, const std::string& path);
  // Closes the owner's descriptor; the owner is going and nobody holds a lease of it.
  static void Forget(const void* owner);

  // For tests: how many descriptors are open, and the number kept open (0 restores the default).
  static size_t OpenCount();
  static void SetLimit(size_t limit);
};

}  // namespace sonvale
