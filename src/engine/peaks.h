// Peak levels of a version, worked out from its overview or its samples.
#pragma once

#include <memory>

#include "engine/cache.h"
#include "engine/largefile.h"

namespace sonvale {

// Per channel, the largest absolute sample of `store` (channel 1 is 0 for mono). Read from the overview's
// blocks, or from every sample when the store is too short for the overview to say anything reliable. Any
// thread; throws EReadTransaction when the store cannot be read.
void PeaksOf(const TLargeFile& store, const TFilter& overview, float channelPeaks[2]);

// The overview of a complete store, built by reading all of it. Any thread.
std::unique_ptr<TFilter> ScanOverview(const TLargeFile& store);

}  // namespace sonvale
