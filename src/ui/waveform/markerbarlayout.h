// Where the marker bar and the waveform view put the document's markers and regions, and what a point on the
// bar stands for: plain arithmetic over the view's own frame<->column mapping (TViewGeometry), so that a flag
// on the bar and its line over the waveform always share one column. No toolkit; any thread (as values).
//
// The bar has two rows: the points' flags on the upper one, the regions' spans on the lower one. A name is
// written right of its flag (inside its span) and is cut where the next name of its row begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/viewgeometry.h"
#include "tags/markerlist.h"

namespace sonvale {

// The column of the boundary before `frame` in a drawing `drawWidth` wide, or nothing when it falls outside
// the drawing. Frames far outside the view never reach the pixel arithmetic (which would overflow there).
std::optional<int> MarkerColumn(const TViewGeometry& geometry, int drawWidth, int64_t frame);

// The columns of a line over the waveform for each marker and each region edge in view.
struct TMarkerLine {
  int x = 0;
  bool region = false;
};
std::vector<TMarkerLine> MarkerLines(const TMarkerList& markers, const TViewGeometry& geometry,
                                     int drawWidth);

enum class TMarkerPart { Point, Body, StartEdge, EndEdge };

struct TMarkerBarItem {
  size_t index = 0;  // in the list
  bool region = false;
  int left = 0;   // the flag's column, or the span's first column (clamped to the drawing when cut off)
  int right = 0;  // a span's end column (clamped); a point's flag column
  bool startShown = false;  // the point, or the region's start edge, lies inside the drawing
  bool endShown = false;    // the region's end edge lies inside the drawing
  int labelLeft = 0;        // where the name starts
  int labelWidth = 0;       // the room the name has (0: not written)
};

struct TMarkerBarMetrics {
  int drawWidth = 0;  // the columns of the waveform's lanes
  int flagWidth = 6;  // a point's flag right of its column
  int padding = 3;    // between a flag or an edge and the name
  int tolerance = 4;  // how near an edge a press takes the edge
};

// The items in view, in list order (a later item is drawn over an earlier one).
std::vector<TMarkerBarItem> LayOutMarkerBar(const TMarkerList& markers, const TViewGeometry& geometry,
                                            const TMarkerBarMetrics& metrics);

struct TMarkerHit {
  size_t index = 0;
  TMarkerPart part = TMarkerPart::Point;
};
// What column `x` on the points' row (`regionRow` false) or the regions' row hits: the nearest flag; a
// region's edge within the tolerance, else the shortest region over x.
std::optional<TMarkerHit> HitMarker(const std::vector<TMarkerBarItem>& items, const TMarkerList& markers,
                                    const TMarkerBarMetrics& metrics, int x, bool regionRow);

// `marker` with `part` moved by `delta` frames, kept inside a document of `length` frames: a point or a
// whole region keeps its length, an edge stops one frame short of the other edge.
TMarker DraggedMarker(const TMarker& marker, TMarkerPart part, int64_t delta, int64_t length);

// The marker (point or region edge) at `frame`, the last one of the list there; nothing when none is.
std::optional<size_t> MarkerAt(const TMarkerList& markers, int64_t frame);
// The nearest marker position or region edge strictly after (`forward`) or before `frame`.
std::optional<int64_t> NeighbourMarkerPosition(const TMarkerList& markers, int64_t frame, bool forward);

// The number for a new default name "<prefix> N": one past the highest N that a name "<prefix> N" uses.
int64_t NextMarkerNumber(const TMarkerList& markers, const std::string& prefix);

}  // namespace sonvale
