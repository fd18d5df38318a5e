// TStoreReader: windowed sequential reading, forwards and backwards, over a complete store.
#include "engine/storereader.h"

#include <algorithm>

namespace sonvale {

TStoreReader::TStoreReader(const TLargeFile& store) : store_(&store), rangeEnd_(store.Length() - 1) {}

int64_t TStoreReader::SetRange(int64_t count, int64_t start) {
  rangeStart_ = start;
  rangeEnd_ = start + count - 1;
  return rangeEnd_;
}

int64_t TStoreReader::Seek(TSeekOrigin origin, int64_t offset) {
  readPos_ = origin == TSeekOrigin::RangeStart ? rangeStart_ + offset : rangeEnd_ - offset;
  readPos_ = std::max(std::min(readPos_, rangeEnd_), rangeStart_);
  return readPos_ - rangeStart_;
}

int64_t TStoreReader::Read(TChannelMask mask, float* buffer, int64_t frames) {
  if (readPos_ + frames - 1 > rangeEnd_) frames = rangeEnd_ - readPos_ + 1;
  if (frames <= 0) return 0;
  const int64_t got = store_->ReadAt(mask, buffer, frames, readPos_);
  readPos_ += got;
  return got;
}

int64_t TStoreReader::ReadBackward(TChannelMask mask, float* buffer, int64_t frames) {
  // An empty window (count 0) clamps the position one past its end: there is nothing to read.
  if (readPos_ > rangeEnd_) return 0;
  if (readPos_ - rangeStart_ < frames - 1) frames = readPos_ - rangeStart_ + 1;
  if (frames <= 0) return 0;
  const int64_t got = store_->ReadAt(mask, buffer, frames, readPos_ - frames + 1);
  readPos_ -= got;
  return got;
}

}  // namespace sonvale
