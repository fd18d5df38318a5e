// Peak levels from an overview or from the samples, and an overview built by reading a store.
#include "engine/peaks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sonvale {
namespace {

constexpr int64_t kScanFrames = 4096;

}  // namespace

void PeaksOf(const TLargeFile& store, const TFilter& overview, float channelPeaks[2]) {
  channelPeaks[0] = channelPeaks[1] = 0.0f;
  if (overview.BlockCount() >= 2) {
    overview.PeaksFromBlocks(channelPeaks);
    return;
  }
  const int channels = store.Channels();
  std::vector<float> block(static_cast<size_t>(kScanFrames) * channels);
  for (int64_t pos = 0; pos < store.Length();) {
    const int64_t got = store.ReadAt(kAllChannels, block.data(), std::min(kScanFrames, store.Length() - pos), pos);
    if (got <= 0) break;
    for (int64_t i = 0; i < got * channels; ++i) {
      float& peak = channelPeaks[i % channels];
      peak = std::max(peak, std::fabs(block[static_cast<size_t>(i)]));
    }
    pos += got;
  }
}

std::unique_ptr<TFilter> ScanOverview(const TLargeFile& store) {
  const int channels = store.Channels();
  auto overview = std::make_unique<TFilter>(channels);
  std::vector<float> block(static_cast<size_t>(kScanFrames) * channels);
  for (int64_t pos = 0; pos < store.Length();) {
    const int64_t got = store.ReadAt(kAllChannels, block.data(), std::min(kScanFrames, store.Length() - pos), pos);
    if (got <= 0) break;
    overview->Feed(block.data(), got * channels);
    pos += got;
  }
  overview->Finish();
  return overview;
}

}  // namespace sonvale
