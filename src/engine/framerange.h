// TFrameRange: a stretch of frames [start, end), start first.
//
// Ranges travel as one value so that a start and an end can never be handed over in the wrong order; the
// fields are frames, end exclusive, and an empty range has start == end.
#pragma once

#include <cstdint>

namespace sonvale {

struct TFrameRange {
  int64_t start = 0;
  int64_t end = 0;  // exclusive

  // [first, last]: a selection whose last frame is included.
  static constexpr TFrameRange Inclusive(int64_t first, int64_t last) { return {first, last + 1}; }
  constexpr int64_t Length() const { return end - start; }
  friend constexpr bool operator==(const TFrameRange&, const TFrameRange&) = default;
};

}  // namespace sonvale
