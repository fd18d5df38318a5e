// THiddenSpanFile: a codec library's offsets mapped around the span the writer keeps.
#include "encoders/hiddenspan.h"

#include <cstdio>

namespace sonvale {

// Example with at_ 100 and length_ 20: file offset 50 stays 50, 110 (inside the span) gives 100,
// and 130 gives 110; InFile maps 110 back to 130.
int64_t THiddenSpanFile::Outside(int64_t inFile) const {
  if (inFile < at_) return inFile;
  return inFile < at_ + length_ ? at_ : inFile - length_;
}

// Put and Read call this before every piece, so a position the library left at the span's start
// (file offset 100 in the example above) moves to 120 before any byte lands.
bool THiddenSpanFile::StepOverSpan() noexcept {
  if (length_ == 0) return true;
  const int64_t here = file_.Tell();
  if (here < 0) return false;
  if (here >= at_ && here < at_ + length_) return file_.Seek(at_ + length_, SEEK_SET) >= 0;
  return true;
}

// With at_ 100, a write of 30 bytes from 90 gets 10 here; the loop's next StepOverSpan moves to
// 120, and the other 20 then go in one piece, since a position at or past at_ gets all its bytes.
size_t THiddenSpanFile::BeforeSpan(size_t bytes) noexcept {
  if (length_ == 0) return bytes;
  const int64_t here = file_.Tell();
  if (here < 0 || here >= at_ || here + static_cast<int64_t>(bytes) <= at_) return bytes;
  return static_cast<size_t>(at_ - here);
}

bool THiddenSpanFile::Put(const void* data, size_t bytes) noexcept {
  const auto* at = static_cast<const char*>(data);
  while (bytes > 0) {
    if (!StepOverSpan()) return false;
    const size_t part = BeforeSpan(bytes);
    if (!file_.Put(at, part)) return false;
    at += part;
    bytes -= part;
  }
  return true;
}

int64_t THiddenSpanFile::Read(void* data, size_t bytes) noexcept {
  auto* at = static_cast<char*>(data);
  int64_t total = 0;
  while (bytes > 0) {
    if (!StepOverSpan()) return -1;
    const size_t part = BeforeSpan(bytes);
    const int64_t got = file_.Read(at, part);
    if (got < 0) return -1;
    total += got;
    // A short read ends the loop; total still counts the bytes read on both sides of the span.
    if (got < static_cast<int64_t>(part)) break;  // the end of the file
    at += got;
    bytes -= part;
  }
  return total;
}

int64_t THiddenSpanFile::Seek(int64_t offset, int whence) noexcept {
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return file_.Seek(offset, whence);
  int64_t target = offset;
  if (whence == SEEK_CUR) target += Tell();
  if (whence == SEEK_END) target += Length();
  if (target < 0) return file_.Seek(target, SEEK_SET);  // refused, as the system refuses it
  return file_.Seek(InFile(target), SEEK_SET) < 0 ? -1 : target;
}

int64_t THiddenSpanFile::Tell() noexcept {
  const int64_t here = file_.Tell();
  return here < 0 ? -1 : Outside(here);
}

int64_t THiddenSpanFile::Length() noexcept {
  const int64_t length = file_.Length();
  return length < 0 ? -1 : Outside(length);
}

}  // namespace sonvale
