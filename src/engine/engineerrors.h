// Exceptions the sample store and the overview raise. Their texts are shown to the user as they stand.
#pragma once

#include <stdexcept>
#include <string>

namespace sonvale {

// Any failed seek or read of a backing file inside a store read.
class EReadTransaction : public std::runtime_error {
 public:
  EReadTransaction() : std::runtime_error("Read transaction failed") {}
};

// A backing file could not take the samples written to it (disk full, quota, I/O error).
class EDiskWrite : public std::runtime_error {
 public:
  explicit EDiskWrite(int systemError = 0)
      : std::runtime_error("Can not write data to the disk!"), systemError_(systemError) {}
  // The errno of the failed write (0 when the disk took fewer bytes without an error).
  int SystemError() const { return systemError_; }

 private:
  int systemError_;
};

// A file of the engine (an overview snapshot) could not be created, opened, written or read.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An error whose text already names its file and the reason (FileProblemText), to be shown as it stands.
class EFileProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sonvale
