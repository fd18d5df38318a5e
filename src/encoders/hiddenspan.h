// THiddenSpanFile: an output file as a codec library sees it when the writer keeps some bytes of it to
// itself.
//
// `length` bytes from `at` are hidden: the library's offsets from `at` on land `length` bytes further into
// the file, and its length is the file's less the hidden bytes. The library writes its own layout unaware of
// the span, which the writer fills and completes itself. A span of length 0 passes every call straight
// through. Like TOutputFile, the calls never throw (libraries call them from C); failures are kept by the
// file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoders/outputfile.h"

namespace sonvale {

class THiddenSpanFile {
 public:
  THiddenSpanFile(TOutputFile& file, int64_t at, int64_t length) : file_(file), at_(at), length_(length) {}
  // Hides another span instead.
  void Hide(int64_t at, int64_t length) {
    at_ = at;
    length_ = length;
  }

  // Writes or reads at the current position, in the library's offsets.
  bool Put(const void* data, size_t bytes) noexcept;
  int64_t Read(void* data, size_t bytes) noexcept;
  // lseek's meaning, in the library's offsets; -1 on failure.
  int64_t Seek(int64_t offset, int whence) noexcept;
  int64_t Tell() noexcept;
  int64_t Length() noexcept;

 private:
  // The library's offset of a position in the file, and back. A position inside the span counts as its end.
  int64_t Outside(int64_t inFile) const;
  int64_t InFile(int64_t outside) const { return outside < at_ ? outside : outside + length_; }
  // Moves a position that lies inside the span to its end: the library's next byte goes after it.
  bool StepOverSpan() noexcept;
  // How many of `bytes` from the current position lie before the span (all of them when none reach it).
  size_t BeforeSpan(size_t bytes) noexcept;

  TOutputFile& file_;
  int64_t at_;
  int64_t length_;
};

}  // namespace sonvale
