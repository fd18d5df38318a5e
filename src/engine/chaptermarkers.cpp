// Placeholder until the chapter code lands: no chapters read or written.
#include "engine/chaptermarkers.h"

namespace sonvale {

TMarkerList ReadChapterMarkers(const std::string&, int32_t) { return {}; }
void WriteChapterMarkers(const std::string&, const std::string&, const TMarkerList&, int32_t) {}

}  // namespace sonvale
