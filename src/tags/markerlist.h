// TMarker and TMarkerList: the named points and regions of a document's audio, as a plain value.
//
// A marker names one point: the place before frame `start`. A region names the frames [start, end); a marker
// is a region of no length, so both live in one list, in order of start and then end, and every format,
// view and command sees them the same way. Positions are frames at the document's own rate. Copy it, compare
// it, hand it between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sonvale {

struct TMarker {
  int64_t start = 0;
  int64_t end = 0;  // exclusive; equal to start for a point
  std::string name;

  bool IsRegion() const { return end > start; }
  int64_t Length() const { return end - start; }
  bool operator==(const TMarker&) const = default;
};

class TMarkerList {
 public:
  TMarkerList() = default;
  // The list of `markers` in order; an end before its start is taken as the start (a point).
  explicit TMarkerList(std::vector<TMarker> markers);

  const std::vector<TMarker>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }
  size_t Size() const { return items_.size(); }
  const TMarker& operator[](size_t index) const { return items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  // Adds `marker` after every other one at the same place; returns where it went.
  size_t Add(TMarker marker);
  // Replaces entry `index` (moved, resized or renamed); returns where it went.
  size_t Replace(size_t index, TMarker marker);
  void Remove(size_t index);

  // The points and the regions, each in order.
  std::vector<TMarker> Points() const;
  std::vector<TMarker> Regions() const;
  bool HasRegions() const;

  bool operator==(const TMarkerList&) const = default;

 private:
  std::vector<TMarker> items_;
};

}  // namespace sonvale
