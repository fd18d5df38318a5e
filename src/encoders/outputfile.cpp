// TOutputFile: a writer's output file over a descriptor, with every failure kept.
#include "encoders/outputfile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sonvale {

void ThrowWriteFailure(int error) {
  throw std::runtime_error(std::string("Can not write data to the disk! (") + std::strerror(error) + ")");
}

TOutputFile::~TOutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TOutputFile::Open(const std::string& path) {
  // Read and write, because writers read back and overwrite what they wrote; O_TRUNC empties a
  // file left from earlier.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw std::runtime_error(std::strerror(errno));
  // A fresh open forgets any failure or abandon from the previous file.
  error_ = 0;
  abandoned_ = false;
}

void TOutputFile::Fail(int error) noexcept {
  // Only the first failure is kept; an error of 0 is recorded as EIO, so the file still counts as
  // failed.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool TOutputFile::Put(const void* data, size_t bytes) noexcept {
  // An abandoned file reports success, so callers go on without touching the file.
  if (abandoned_) return true;
  if (error_ != 0 || fd_ < 0) return false;
  const auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t done = ::write(fd_, at, bytes);
    // Retries an interrupted call; partial writes loop until every byte is out.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      Fail(done < 0 ? errno : ENOSPC);  // a write that takes nothing means the device is full
      return false;
    }
    at += done;
    bytes -= static_cast<size_t>(done);
  }
  return true;
}

bool TOutputFile::PutAt(int64_t offset, const void* data, size_t bytes) noexcept {
  if (abandoned_) return true;
  if (error_ != 0 || fd_ < 0) return false;
  const auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    // pwrite leaves the current position where Put continues.
    const ssize_t done = ::pwrite(fd_, at, bytes, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      Fail(done < 0 ? errno : ENOSPC);
      return false;
    }
    at += done;
    offset += done;
    bytes -= static_cast<size_t>(done);
  }
  return true;
}

void TOutputFile::Write(const void* data, size_t bytes) {
  if (!Put(data, bytes)) ThrowWriteFailure(error_);
}

int64_t TOutputFile::Seek(int64_t offset, int whence) noexcept {
  if (fd_ < 0) return -1;
  const off_t position = ::lseek(fd_, offset, whence);
  if (position < 0) Fail(errno);
  return position;
}

int64_t TOutputFile::Length() noexcept {
  // Finds the end and moves back, so callers keep their position.
  const int64_t here = Tell();
  const int64_t end = Seek(0, SEEK_END);
  Seek(here, SEEK_SET);
  return end;
}

int64_t TOutputFile::Read(void* data, size_t bytes) noexcept {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t done = ::read(fd_, data, bytes);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) Fail(errno);
    // Returns after a single read, so fewer than bytes may come back before the end.
    return done;
  }
}

void TOutputFile::Check() const {
  if (error_ != 0) ThrowWriteFailure(error_);
}

void TOutputFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // fd_ is cleared before closing, so a second Close returns at once and the destructor does not
  // close again; an interrupted close is not counted as a failure.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno);
  Check();
}

}  // namespace sonvale
