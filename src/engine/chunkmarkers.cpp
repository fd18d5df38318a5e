// Placeholder until the chunk code lands: no markers read or written.
#include "engine/chunkmarkers.h"

namespace sonvale {

TMarkerList ReadWavMarkers(const std::string&) { return {}; }
TMarkerList ReadAiffMarkers(const std::string&) { return {}; }
void WriteWavMarkers(const std::string&, const TMarkerList&) {}
void WriteAiffMarkers(const std::string&, const TMarkerList&) {}

}  // namespace sonvale
