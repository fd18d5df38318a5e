// TOutputFile: the file a writer fills, written through a plain descriptor so that every failed write is
// seen, including those made from inside codec libraries' callbacks.
//
// Offsets and sizes are in bytes. Put, PutAt, Seek and Read never throw (codec libraries call them from C);
// they record the first failure, which Write, Check and Close turn into std::runtime_error. The destructor
// only closes the descriptor. After Abandon, writes are dropped: a writer that gives up lets its libraries
// free themselves (some write their trailers while doing so) without touching the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonvale {

class TOutputFile {
 public:
  TOutputFile() = default;
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Creates or truncates `path` for reading and writing; throws std::runtime_error with the system's words.
  void Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }

  // Writes all `bytes` at the current position; false (and the failure recorded) when the system refused.
  bool Put(const void* data, size_t bytes) noexcept;
  // Writes at `offset` without moving the current position.
  bool PutAt(int64_t offset, const void* data, size_t bytes) noexcept;
  // Put that throws the failure.
  void Write(const void* data, size_t bytes);
  // lseek's meaning; -1 on failure (recorded).
  int64_t Seek(int64_t offset, int whence) noexcept;
  int64_t Tell() noexcept { return Seek(0, SEEK_CUR); }
  int64_t Length() noexcept;
  // Bytes read at the current position, 0 at the end, -1 on failure.
  int64_t Read(void* data, size_t bytes) noexcept;

  // Throws when any operation so far failed.
  void Check() const;
  // Closes the file; throws when an earlier operation or the close itself failed.
  void Close();
  // Drops every later write; for giving up on the file.
  void Abandon() noexcept { abandoned_ = true; }

 private:
  void Fail(int error) noexcept;

  int fd_ = -1;
  int error_ = 0;  // errno of the first failure
  bool abandoned_ = false;
};

// The exception a failed write raises: "Can not write data to the disk!" with the system's reason.
[[noreturn]] void ThrowWriteFailure(int error);

}  // namespace sonvale
