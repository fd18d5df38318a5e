/*
 * Writes the parts of a region plan one after another and turns the outcome into a sentence. For
 * each part SaveRegions checks again that the file does not exist. It gets tags from the caller's
 * `tags` callback (PartMetadata fits that role) and markers from PartMarkers, then saves the
 * range. The first failure stops the loop, and RegionSaveSummary reports from the written list,
 * the total and any problem.
 */
#include "engine/regionsave.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "engine/markeredits.h"

#include "tags/metadata.h"

namespace sonvale {

TMetadata PartMetadata(const TRegionPart& part, const TMetadata& document) {
  TMetadata metadata = document;
  metadata.Set("TRACKNUMBER", std::to_string(part.number));
  // An empty title leaves the document's TITLE in place.
  if (!part.title.empty()) metadata.Set("TITLE", part.title);
  return metadata;
}

TMarkerList PartMarkers(const TMarkerList& markers, const TRegionPart& part, int64_t length) {
  std::vector<TMarker> kept = Cropped(markers, part.range.start, part.range.end, length).Items();
  const TMarker whole{0, part.range.Length(), part.title};
  // A marker running exactly from 0 to the part's length under the part's title stands for the
  // part itself, and is dropped from its file.
  const auto own = std::find(kept.begin(), kept.end(), whole);
  if (own != kept.end()) kept.erase(own);
  // A marker where the part ends starts the next part, and is at its start there.
  if (part.range.end < length) {
    std::erase_if(kept, [&](const TMarker& m) { return !m.IsRegion() && m.start == part.range.Length(); });
  }
  return TMarkerList(std::move(kept));
}

TRegionSaveResult SaveRegions(Twavefile& document, const TRegionPlan& plan, const TPartTags& tags) {
  TRegionSaveResult result;
  result.total = plan.parts.size();
  // A plan with a problem, or a busy document, writes nothing; `total` is still set from the plan.
  if (!plan.problem.empty() || document.Busy) return result;
  TSettingsBlock settings;
  for (const TRegionPart& part : plan.parts) {
    struct stat status {};
    // Files can appear between planning and saving, so each name is checked again just before it
    // is written.
    if (lstat(part.fileName.c_str(), &status) == 0) {
      result.problem = part.fileName + " exists already.";
      break;
    }
    const TMetadata metadata = tags(part, document.Metadata());
    const TMarkerList markers = PartMarkers(document.Markers(), part, document.Length);
    // A failed save stops the loop without setting `problem`, so the summary then gives no reason.
    if (!document.SaveRange(part.fileName, part.range, &metadata, &settings, &markers) ||
        !document.RangeSaved())
      break;
    result.written.push_back(part.fileName);
  }
  return result;
}

std::string RegionSaveSummary(const TRegionSaveResult& result) {
  if (result.Complete()) {
    return result.total == 1 ? "Saved 1 file." : "Saved " + std::to_string(result.total) + " files.";
  }
  const std::string problem = result.problem.empty() ? std::string() : " " + result.problem;
  if (result.written.empty()) return "No part was saved." + problem;
  std::string text =
      "Saved " + std::to_string(result.written.size()) + " of " + std::to_string(result.total) + " parts (";
  // Lists the files that were written, separated by commas, in plan order.
  for (size_t i = 0; i < result.written.size(); ++i) text += (i == 0 ? "" : ", ") + result.written[i];
  return text + "); the others were not saved." + problem;
}

}  // namespace sonvale
