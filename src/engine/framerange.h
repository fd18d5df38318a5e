// TFrameRange and TSelection: stretches of frames, start first.
//
// Ranges travel as one value so that a start and an end can never be handed over in the wrong order. A
// TFrameRange is [start, end) with end exclusive, as operations use it; a TSelection is what the view shows,
// [start, end] with its last frame included, and whether there is one at all.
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

struct TSelection {
  bool has = false;
  int64_t start = 0;
  int64_t end = 0;  // inclusive

  // The selected frames as an operation range.
  constexpr TFrameRange Range() const { return {start, end + 1}; }
};

}  // namespace sonvale
