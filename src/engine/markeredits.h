// How markers and regions follow the audio through an edit.
//
// An edit that removes or inserts audio is described as splices: frames [at, at + removed) gave way to
// `inserted` new frames. A marker after the splice moves by the difference; one strictly inside the removed
// frames goes with them (a marker at either edge stays, at `at`). A region keeps what is left of it: one the
// removal covers wholly goes, one it covers in part shrinks, and one that spans the splice grows or shrinks by
// the difference. Inserted frames at a marker's place come before it; at a region's end, after it. Pure.
#pragma once

#include <cstdint>
#include <vector>

#include "tags/markerlist.h"

namespace sonvale {

struct TSplice {
  int64_t at = 0;
  int64_t removed = 0;
  int64_t inserted = 0;
};

TMarkerList Spliced(const TMarkerList& markers, const TSplice& splice);
// The splices in the order the edit made them.
TMarkerList Spliced(const TMarkerList& markers, const std::vector<TSplice>& splices);
// What is left of the markers when only [start, end) of the audio is kept (crop, trim, a part saved alone).
TMarkerList Cropped(const TMarkerList& markers, int64_t start, int64_t end, int64_t length);
// The markers that lie within `length` frames (a file may name places past its audio): a region that
// runs past the end ends there.
TMarkerList WithinLength(const TMarkerList& markers, int64_t length);
// The same places at another sample rate, rounded to the nearest frame and kept within `length` frames.
TMarkerList Rescaled(const TMarkerList& markers, int32_t fromRate, int32_t toRate, int64_t length);

}  // namespace sonvale
