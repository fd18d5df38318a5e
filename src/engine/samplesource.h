// Sample sources: immutable stretches of audio shared by every store version that refers to them.
//
// A file source is a temporary file of raw interleaved little-endian 32-bit floats with no header: the sample
// of column c of frame k lies at byte offset (k * stride + c) * 4, and the source is `length` frames long.
// A silence source has no storage and reads as zeros. A source is written once, by the worker that produces
// it, and only read afterwards; reads use pread, so any number of threads may read one source at once.
//
// Lifetime: a source is reference-counted by TSourceRef handles (every segment holds one, and so does the
// producer while it still holds its handle). When the last handle goes, the source is freed and its backing
// file closed and deleted.
//
// A source holds no descriptor of its own: its file is opened by name when it is read or written
// (TSourceFiles keeps a few recently used ones open), so the number of versions is not bounded by the
// number of files a process may have open.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/sourcefiles.h"

namespace sonvale {

class TSourceRef;

enum class TSourceKind : uint16_t { File = 1, Silence = 2 };

class TSampleSource {
 public:
  // A new file source on a fresh temporary file (TempFileName) with `stride` interleaved columns (1 or 2).
  // Throws std::system_error when the file cannot be created.
  static TSourceRef CreateFile(int32_t stride);
  // Takes over an existing file of raw floats: its length is its size div (stride * 4); it is deleted when
  // the source is freed. Throws std::system_error when it cannot be opened.
  static TSourceRef AdoptFile(const std::string& path, int32_t stride);
  // A silence source of `length` frames, stride 1.
  static TSourceRef CreateSilence(int64_t length);

  TSampleSource(const TSampleSource&) = delete;
  TSampleSource& operator=(const TSampleSource&) = delete;
  ~TSampleSource();

  int64_t Length() const { return length_.load(std::memory_order_acquire); }
  TSourceKind Kind() const { return kind_; }
  int32_t Stride() const { return stride_; }
  const std::string& FileName() const { return fileName_; }
  // Handles that currently refer to this source.
  int32_t References() const { return references_.load(std::memory_order_acquire); }

  // Appends `frames` frames (frames * stride floats) at the end of the backing file. Only the producing
  // thread calls this. Readers may read the frames appended before they asked for Length() while more are
  // appended (a recording shown as it grows). Throws EDiskWrite when the disk does not take them.
  void Append(const float* samples, int64_t frames);

  // Flushes the file's data to the disk (fdatasync) unless nothing was appended since the last flush. Throws EDiskWrite when the disk reports an error.
  void SyncToDisk();

  // Reads up to `frames` frames starting at source frame `frame` into dst (frames * stride floats). Returns
  // the whole frames read, fewer at the end of the file. Any thread. Throws EReadTransaction on an I/O error.
  int64_t ReadFrames(float* dst, int64_t frame, int64_t frames) const;

 private:
  friend class TSourceRef;
  TSampleSource(TSourceKind kind, int32_t stride, std::string fileName, int64_t length);
  // The file's descriptor for one read or write; a file that cannot be opened throws TError (with the
  // system's error number where TError takes one).
  template <typename TError>
  TSourceFiles::TLease OpenFile() const;

  TSourceKind kind_;
  int32_t stride_;
  std::string fileName_;
  std::atomic<int64_t> length_;
  std::atomic<int32_t> references_{0};
  std::atomic<bool> synced_{false};
};

// A counted reference to a source; copying adds a reference, destruction drops one.
class TSourceRef {
 public:
  TSourceRef() = default;
  TSourceRef(const TSourceRef& other) : source_(other.source_) { Acquire(); }
  TSourceRef(TSourceRef&& other) noexcept : source_(other.source_) { other.source_ = nullptr; }
  TSourceRef& operator=(TSourceRef other) noexcept {
    std::swap(source_, other.source_);
    return *this;
  }
  ~TSourceRef() { Release(); }

  TSampleSource* get() const { return source_; }
  TSampleSource* operator->() const { return source_; }
  TSampleSource& operator*() const { return *source_; }
  explicit operator bool() const { return source_ != nullptr; }
  // Drops this handle's reference now.
  void reset() {
    Release();
    source_ = nullptr;
  }

 private:
  friend class TSampleSource;
  explicit TSourceRef(TSampleSource* adopted) : source_(adopted) { Acquire(); }
  void Acquire() {
    if (source_ != nullptr) source_->references_.fetch_add(1, std::memory_order_relaxed);
  }
  void Release();

  TSampleSource* source_ = nullptr;
};

}  // namespace sonvale
