/*
 * Turns a marker list into what info prints: one text row per entry in list order, or a JSON
 * fragment of two arrays, all points and then all regions. Rows add a clock time to each frame
 * position; the JSON keeps bare frames, so only the rows need the rate.
 */
#include "cli/markerrows.h"

#include "cli/jsontext.h"
#include "engine/utime.h"
#include "tags/tagrows.h"

namespace sonvale::cli {
namespace {

// A position as frames and as a time at `sampleRate`.
std::string PositionText(int64_t frame, int32_t sampleRate) {
  // A rate of zero or less gives 0 ms instead of dividing by zero; the division truncates, so
  // frame 22051 at 44100 Hz is 500 ms.
  const int64_t ms = sampleRate > 0 ? frame * 1000 / sampleRate : 0;
  return std::to_string(frame) + " (" + MsToTimeText(ms) + ")";
}

}  // namespace

std::vector<std::string> MarkerRows(const TMarkerList& markers, int32_t sampleRate) {
  std::vector<std::string> rows;
  for (const TMarker& marker : markers) {
    std::string row = marker.IsRegion() ? "Region: " + PositionText(marker.start, sampleRate) + " - " +
                                              PositionText(marker.end, sampleRate)
                                        : "Marker: " + PositionText(marker.start, sampleRate);
    if (!marker.name.empty()) row += " " + OneLine(marker.name);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string MarkersJson(const TMarkerList& markers) {
  std::string json = "\"markers\": [";
  const char* separator = "";
  for (const TMarker& point : markers.Points()) {
    json += separator;
    json += "{\"position\": " + JsonInteger(point.start) + ", \"name\": " + JsonString(point.name) + "}";
    separator = ", ";
  }
  json += "], \"regions\": [";
  separator = "";
  for (const TMarker& region : markers.Regions()) {
    json += separator;
    json += "{\"start\": " + JsonInteger(region.start) + ", \"end\": " + JsonInteger(region.end) +
            ", \"name\": " + JsonString(region.name) + "}";
    separator = ", ";
  }
  return json + "]";
}

}  // namespace sonvale::cli
