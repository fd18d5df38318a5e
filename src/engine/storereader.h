// TStoreReader: one sequential reader of a store, with its own window and position.
//
// Several readers may read one store at once (saving, an effect pass, playback and the drawing of the view
// never move one another's place). The window is [range start, range end] with range end inclusive, as
// SetRange gives it; positions returned are relative to range start. A reader belongs to one thread at a
// time; the store must outlive it and must not change while it reads (complete stores never change).
#pragma once

#include <cstdint>

#include "engine/channelmask.h"
#include "engine/largefile.h"

namespace sonvale {

enum class TSeekOrigin { RangeStart, RangeEnd };

class TStoreReader {
 public:
  // A reader over the whole store, positioned at its start.
  explicit TStoreReader(const TLargeFile& store);

  const TLargeFile& Store() const { return *store_; }
  // Goes on reading from `same`, a store of the same frames (a version that changed only its markers or
  // tags), at the same place.
  void Rebind(const TLargeFile& same) { store_ = &same; }
  // Window [start, start + count - 1]; returns its inclusive end. The position is not moved: Seek next.
  int64_t SetRange(int64_t count, int64_t start);
  // RangeStart: range start + offset; RangeEnd: range end - offset; clamped into the window. Returns the
  // position relative to range start.
  int64_t Seek(TSeekOrigin origin, int64_t offset);
  // Reads forward from the position, never past range end; advances. Returns frames read (0 at the end).
  // Throws EReadTransaction on an I/O error.
  int64_t Read(TChannelMask mask, float* buffer, int64_t frames);
  // Reads the block that ends at the position (in forward order) and moves the position back before it.
  int64_t ReadBackward(TChannelMask mask, float* buffer, int64_t frames);

 private:
  const TLargeFile* store_;
  int64_t readPos_ = 0;
  int64_t rangeStart_ = 0;
  int64_t rangeEnd_;
};

}  // namespace sonvale
