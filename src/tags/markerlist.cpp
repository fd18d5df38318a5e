// TMarkerList: keeping the list in order of start and end.
#include "tags/markerlist.h"

#include <algorithm>

namespace sonvale {
namespace {

// Names play no part, so two markers with the same start and end compare equal here.
bool Before(const TMarker& a, const TMarker& b) {
  return a.start != b.start ? a.start < b.start : a.end < b.end;
}

}  // namespace

// Adding one at a time sorts the input whatever its order. Markers that compare equal keep their
// input order.
TMarkerList::TMarkerList(std::vector<TMarker> markers) {
  for (TMarker& marker : markers) Add(std::move(marker));
}

size_t TMarkerList::Add(TMarker marker) {
  marker.end = std::max(marker.end, marker.start);
  // The end is raised to the start first, so {10, 5} goes in as the point {10, 10}. upper_bound
  // then puts the marker after every one that compares equal to it.
  const auto at = std::upper_bound(items_.begin(), items_.end(), marker, Before);
  return static_cast<size_t>(items_.insert(at, std::move(marker)) - items_.begin());
}

// The returned index can differ from `index` once the marker has moved. An out-of-range index
// removes nothing, and the marker is simply added.
size_t TMarkerList::Replace(size_t index, TMarker marker) {
  Remove(index);
  return Add(std::move(marker));
}

void TMarkerList::Remove(size_t index) {
  if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<TMarker> TMarkerList::Points() const {
  std::vector<TMarker> points;
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(points),
               [](const TMarker& m) { return !m.IsRegion(); });
  return points;
}

std::vector<TMarker> TMarkerList::Regions() const {
  std::vector<TMarker> regions;
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(regions),
               [](const TMarker& m) { return m.IsRegion(); });
  return regions;
}

bool TMarkerList::HasRegions() const {
  return std::any_of(items_.begin(), items_.end(), [](const TMarker& m) { return m.IsRegion(); });
}

}  // namespace sonvale
