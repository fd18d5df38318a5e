// Saving each part of a region plan as its own file, through the document's normal range save.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/regionplan.h"
#include "engine/wavfile.h"

namespace sonvale {

struct TRegionSaveResult {
  std::vector<std::string> written;  // the files saved, in order
  size_t total = 0;                  // the parts the plan held
  // Why the saving stopped when the save itself did not say (a part's file appeared after the plan); "".
  std::string problem;
  bool Complete() const { return total > 0 && written.size() == total; }
};

// The tags a part is saved with, from the document's.
using TPartTags = std::function<TMetadata(const TRegionPart& part, const TMetadata& document)>;
// The document's tags with TRACKNUMBER set to the part's number and TITLE to its title (the document's
// title stays when the part has none).
TMetadata PartMetadata(const TRegionPart& part, const TMetadata& document);

// The markers a part's file holds: those within its range, from its start, without the region the part is
// (the file is that region) and without a marker where the part ends before the document does (the next
// part starts there).
TMarkerList PartMarkers(const TMarkerList& markers, const TRegionPart& part, int64_t length);

// Saves the plan's parts one after another with SaveRange, each with the tags `tags` makes. The writer's
// settings dialog is asked once, for the first part; every other part is written with the same choices.
// Stops at the first part that fails, is cancelled or whose file appeared meanwhile (the plan checked the
// names before; nothing is overwritten). A plan with a problem saves nothing. User-interface thread.
TRegionSaveResult SaveRegions(Twavefile& document, const TRegionPlan& plan,
                              const TPartTags& tags = PartMetadata);

// What happened, for a message: every file saved, or which were and that the others were not, and the
// result's problem.
std::string RegionSaveSummary(const TRegionSaveResult& result);

}  // namespace sonvale
