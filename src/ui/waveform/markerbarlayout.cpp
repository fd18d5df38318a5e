// The marker bar's layout, hit test and drag arithmetic over the view's geometry.
#include "ui/waveform/markerbarlayout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace sonvale {

namespace {

// A column for a frame that may lie outside the view: one column past the drawing's edge on that side.
int ClampedColumn(const TViewGeometry& geometry, int drawWidth, int64_t frame) {
  // Frames before the view map to -1 and frames past viewEnd + 1 map to drawWidth + 1, both
  // outside the columns. With drawWidth 800 these are -1 and 801.
  if (frame < geometry.viewStart) return -1;
  if (frame > geometry.viewEnd + 1) return drawWidth + 1;
  return geometry.FrameToPixel(frame);
}

bool Inside(int x, int drawWidth) {
  // Columns are the half-open range [0, drawWidth).
  return x >= 0 && x < drawWidth;
}

}  // namespace

std::optional<int> MarkerColumn(const TViewGeometry& geometry, int drawWidth, int64_t frame) {
  // Returns none when the view shows no frames or the frame's column is outside the drawing.
  if (geometry.visibleLength <= 0) return std::nullopt;
  const int x = ClampedColumn(geometry, drawWidth, frame);
  if (!Inside(x, drawWidth)) return std::nullopt;
  return x;
}

std::vector<TMarkerLine> MarkerLines(const TMarkerList& markers, const TViewGeometry& geometry,
                                     int drawWidth) {
  std::vector<TMarkerLine> lines;
  for (const TMarker& marker : markers) {
    // A point gives one line flagged false. A region gives a line at its start and another at its
    // end, both flagged true, each only where visible.
    if (const auto x = MarkerColumn(geometry, drawWidth, marker.start))
      lines.push_back({*x, marker.IsRegion()});
    if (!marker.IsRegion()) continue;
    if (const auto x = MarkerColumn(geometry, drawWidth, marker.end)) lines.push_back({*x, true});
  }
  return lines;
}

std::vector<TMarkerBarItem> LayOutMarkerBar(const TMarkerList& markers, const TViewGeometry& geometry,
                                            const TMarkerBarMetrics& metrics) {
  std::vector<TMarkerBarItem> items;
  const int width = metrics.drawWidth;
  // With no visible frames or no width, the result is empty.
  if (geometry.visibleLength <= 0 || width <= 0) return items;
  for (size_t i = 0; i < markers.Size(); ++i) {
    const TMarker& marker = markers[i];
    TMarkerBarItem item;
    item.index = i;
    item.region = marker.IsRegion();
    const int start = ClampedColumn(geometry, width, marker.start);
    if (!item.region) {
      // A point off the view gets no item.
      if (!Inside(start, width)) continue;
      item.left = item.right = start;
      item.startShown = true;
      item.labelLeft = start + metrics.flagWidth + metrics.padding;
    } else {
      const int end = ClampedColumn(geometry, width, marker.end);
      // A region is kept while any of it overlaps the view. Its sides are clamped to [0, width],
      // and each edge flag records whether that side is truly in view. With width 800, start -1
      // and end 300 give left 0, right 300, start hidden and end shown.
      if (end < 0 || start >= width) continue;  // wholly before or after the view
      item.left = std::max(start, 0);
      item.right = std::min(end, width);
      item.startShown = Inside(start, width);
      item.endShown = Inside(end, width);
      // A region that began left of the view keeps its name in sight at the view's left edge.
      item.labelLeft = item.left + metrics.padding;
    }
    items.push_back(item);
  }
  // Each name ends where the next one of its row begins (the list is in order of start), a region's name
  // also at its own end, and every name at the drawing's edge.
  for (size_t i = 0; i < items.size(); ++i) {
    int limit = width;
    if (items[i].region) limit = std::min(limit, items[i].right - metrics.padding);
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (items[j].region != items[i].region) continue;
      if (items[j].left >= items[i].left) {
        limit = std::min(limit, items[j].left - metrics.padding);
        break;
      }
    }
    items[i].labelWidth = std::max(0, limit - items[i].labelLeft);
  }
  return items;
}

std::optional<TMarkerHit> HitMarker(const std::vector<TMarkerBarItem>& items, const TMarkerList& markers,
                                    const TMarkerBarMetrics& metrics, int x, bool regionRow) {
  std::optional<TMarkerHit> best;
  // In the flag row a press counts from tolerance left of the line to tolerance past the flag's
  // tip. With tolerance 3 and flag 7, a flag at 100 takes x from 97 to 110.
  if (!regionRow) {
    // The nearest flag; among flags in one place the one drawn last (on top).
    int bestDistance = 0;
    for (const TMarkerBarItem& item : items) {
      if (item.region) continue;
      if (x < item.left - metrics.tolerance || x > item.left + metrics.flagWidth + metrics.tolerance)
        continue;
      const int distance = std::abs(x - item.left);
      // The nearest flag line wins, and with <= a tie goes to the later item.
      if (!best || distance <= bestDistance) {
        best = TMarkerHit{item.index, TMarkerPart::Point};
        bestDistance = distance;
      }
    }
    return best;
  }
  // In the region row, visible edges within tolerance come first, nearest wins and a tie goes to
  // the later item. Only then do bodies count.
  int bestDistance = 0;
  for (const TMarkerBarItem& item : items) {
    if (!item.region) continue;
    const auto consider = [&](bool shown, int edge, TMarkerPart part) {
      const int distance = std::abs(x - edge);
      if (!shown || distance > metrics.tolerance) return;
      if (!best || distance <= bestDistance) {
        best = TMarkerHit{item.index, part};
        bestDistance = distance;
      }
    };
    consider(item.startShown, item.left, TMarkerPart::StartEdge);
    consider(item.endShown, item.right, TMarkerPart::EndEdge);
  }
  if (best) return best;
  // Inside spans: the shortest region, the one nested deepest.
  for (const TMarkerBarItem& item : items) {
    // Bodies are [left, right). The shortest region wins, and the strict < leaves ties with the
    // earlier item.
    if (!item.region || x < item.left || x >= item.right) continue;
    if (!best || markers[item.index].Length() < markers[best->index].Length())
      best = TMarkerHit{item.index, TMarkerPart::Body};
  }
  return best;
}

TMarker DraggedMarker(const TMarker& marker, TMarkerPart part, int64_t delta, int64_t length) {
  TMarker moved = marker;
  switch (part) {
    case TMarkerPart::Point:
    case TMarkerPart::Body: {
      const int64_t span = marker.Length();
      // Moving keeps the length and clamps the start to [0, length - span]. With length 1000, span
      // 200, start 100 and delta 900, the start becomes 800 and the end 1000.
      moved.start = std::clamp<int64_t>(marker.start + delta, 0, std::max<int64_t>(length - span, 0));
      moved.end = moved.start + span;
      break;
    }
    case TMarkerPart::StartEdge:
      // Each edge stays at least one frame from the other edge.
      moved.start = std::clamp<int64_t>(marker.start + delta, 0, std::max<int64_t>(marker.end - 1, 0));
      break;
    case TMarkerPart::EndEdge:
      moved.end =
          std::clamp<int64_t>(marker.end + delta, marker.start + 1, std::max(length, marker.start + 1));
      break;
  }
  return moved;
}

std::optional<size_t> MarkerAt(const TMarkerList& markers, int64_t frame) {
  std::optional<size_t> found;
  for (size_t i = 0; i < markers.Size(); ++i)
    if (markers[i].start == frame || (markers[i].IsRegion() && markers[i].end == frame)) found = i;
  return found;
}

std::optional<int64_t> NeighbourMarkerPosition(const TMarkerList& markers, int64_t frame, bool forward) {
  std::optional<int64_t> best;
  const auto consider = [&](int64_t position) {
    // Only positions strictly after the frame (forward) or strictly before it count, and the
    // nearest one is kept; a region's end counts as a position.
    if (forward ? position <= frame : position >= frame) return;
    if (!best || (forward ? position < *best : position > *best)) best = position;
  };
  for (const TMarker& marker : markers) {
    consider(marker.start);
    if (marker.IsRegion()) consider(marker.end);
  }
  return best;
}

int64_t NextMarkerNumber(const TMarkerList& markers, const std::string& prefix) {
  int64_t highest = 0;
  const std::string lead = prefix + " ";
  for (const TMarker& marker : markers) {
    const std::string& name = marker.name;
    // The name must be the prefix, a space, and at least one more character. The rest must then
    // parse entirely as an integer.
    if (name.size() <= lead.size() || name.compare(0, lead.size(), lead) != 0) continue;
    int64_t number = 0;
    const char* first = name.data() + lead.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    // A number too large to count on is no one's to continue.
    if (error == std::errc() && end == last && number > highest && number < INT64_MAX) highest = number;
  }
  return highest + 1;
}

}  // namespace sonvale
