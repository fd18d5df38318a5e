// How markers and regions follow the audio through an edit.
#include "engine/markeredits.h"

#include <algorithm>
#include <cmath>

namespace sonvale {
namespace {

// Where a start (or a point) goes: inside the removed frames it would go with them.
int64_t MovedStart(int64_t position, const TSplice& s) {
  // Positions before the splice point are untouched by it.
  if (position < s.at) return position;
  // At the splice point itself, a removal leaves the position at `at`, while a pure insertion
  // pushes it past the new frames: at=10, removed=0, inserted=5 moves 10 to 15.
  if (position == s.at) return s.removed > 0 ? position : position + s.inserted;
  // Positions inside the removed frames collapse onto the splice point.
  if (position < s.at + s.removed) return s.at;
  // Later positions shift by the net change: at=10, removed=4, inserted=2 moves 20 to 18.
  return position - s.removed + s.inserted;
}

// Where a region's end goes: frames inserted at the end come after the region.
int64_t MovedEnd(int64_t position, const TSplice& s) {
  // Unlike a start, an end exactly at the splice point stays put, so frames inserted there fall
  // after the region.
  if (position <= s.at) return position;
  if (position < s.at + s.removed) return s.at;
  return position - s.removed + s.inserted;
}

}  // namespace

TMarkerList Spliced(const TMarkerList& markers, const TSplice& splice) {
  std::vector<TMarker> kept;
  kept.reserve(markers.Size());
  for (const TMarker& m : markers) {
    TMarker moved = m;
    if (m.IsRegion()) {
      moved.start = MovedStart(m.start, splice);
      moved.end = MovedEnd(m.end, splice);
      // A region the removal has emptied is dropped: [12, 14) under at=10, removed=5 maps to [10,
      // 10).
      if (moved.end <= moved.start) continue;
    } else {
      // Point markers strictly inside the removed frames go with them; one at `at` survives and
      // stays there.
      if (m.start > splice.at && m.start < splice.at + splice.removed) continue;
      moved.start = moved.end = MovedStart(m.start, splice);
    }
    kept.push_back(std::move(moved));
  }
  return TMarkerList(std::move(kept));
}

TMarkerList Spliced(const TMarkerList& markers, const std::vector<TSplice>& splices) {
  TMarkerList result = markers;
  // Each splice is applied to the previous result, so each one's positions must already account
  // for the splices before it.
  for (const TSplice& splice : splices) result = Spliced(result, splice);
  return result;
}

TMarkerList Cropped(const TMarkerList& markers, int64_t start, int64_t end, int64_t length) {
  end = std::clamp<int64_t>(end, 0, length);
  start = std::clamp<int64_t>(start, 0, end);
  // The tail is cut first so the head splice at 0 is unaffected by it: with length 100, start 20
  // and end 60, a marker at 30 ends up at 10.
  return Spliced(markers, {TSplice{end, length - end, 0}, TSplice{0, start, 0}});
}

TMarkerList WithinLength(const TMarkerList& markers, int64_t length) {
  std::vector<TMarker> kept;
  for (const TMarker& m : markers) {
    // A point marker exactly at `length` is kept, but a region starting there would be empty and
    // is dropped.
    if (m.start < 0 || m.start > length || (m.IsRegion() && m.start == length)) continue;
    TMarker clipped = m;
    clipped.end = std::min(m.end, length);
    kept.push_back(std::move(clipped));
  }
  return TMarkerList(std::move(kept));
}

TMarkerList Rescaled(const TMarkerList& markers, int32_t fromRate, int32_t toRate, int64_t length) {
  // Invalid or equal rates leave the list as it is.
  if (fromRate <= 0 || toRate <= 0 || fromRate == toRate) return markers;
  const double ratio = static_cast<double>(toRate) / static_cast<double>(fromRate);
  auto scale = [&](int64_t position) {
    return std::clamp<int64_t>(std::llround(static_cast<double>(position) * ratio), 0, length);
  };
  std::vector<TMarker> scaled;
  for (const TMarker& m : markers) {
    TMarker moved = m;
    moved.start = scale(m.start);
    // A region is kept at least one frame long even when both ends round to the same frame.
    moved.end = m.IsRegion() ? std::max(scale(m.end), moved.start + 1) : moved.start;
    scaled.push_back(std::move(moved));
  }
  return TMarkerList(std::move(scaled));
}

}  // namespace sonvale
