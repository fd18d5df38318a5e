// MeasureLoudness and its thread.
#include "effects/loudnessmeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/loudnessmeter.h"
#include "engine/largefile.h"
#include "engine/storereader.h"

namespace sonvale {
namespace {

// Frames read per block, which is also how often a stop request is seen.
constexpr int64_t kBlockFrames = 1 << 15;

}  // namespace

std::optional<double> TLoudnessReading::PeakAfterDb(double targetLufs) const {
  if (!hasLoudness || peak <= 0.0f) return std::nullopt;
  // The gain in dB that moves the loudness to the target is added to the peak in dBFS: peak 0.5
  // (-6.02 dBFS) at -20 LUFS with a target of -16 gives -2.02.
  return 20.0 * std::log10(static_cast<double>(peak)) + (targetLufs - lufs);
}

std::optional<TLoudnessReading> MeasureLoudness(const TLargeFile& store, TChannelMask mask, TFrameRange range,
                                                std::stop_token stop) {
  const int channels = store.Channels();
  TLoudnessMeter meter(channels, store.SampleRate());
  TLoudnessReading reading;
  // The range is clamped into the store, and an end before the start shrinks it to empty; an empty
  // range reads nothing, and the meter then decides whether there is a loudness.
  range.start = std::clamp<int64_t>(range.start, 0, store.Length());
  range.end = std::clamp<int64_t>(range.end, range.start, store.Length());
  if (range.Length() > 0) {
    TStoreReader reader(store);
    reader.SetRange(range.Length(), range.start);
    reader.Seek(TSeekOrigin::RangeStart, 0);
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
    for (;;) {
      if (stop.stop_requested()) return std::nullopt;
      const int64_t frames = reader.Read(mask, block.data(), kBlockFrames);
      if (frames <= 0) break;
      meter.AddFrames(block.data(), frames);
      // The peak takes every channel of the block, the masked ones reading as silence.
      for (int64_t i = 0; i < frames * channels; ++i)
        reading.peak = std::max(reading.peak, std::fabs(block[i]));
    }
  }
  reading.hasLoudness = meter.LoudnessGlobal(reading.lufs);
  return reading;
}

TLoudnessMeasure::TLoudnessMeasure(const TLargeFile& store, TChannelMask mask, TFrameRange range, TDone done)
    : thread_([&store, mask, range, done = std::move(done)](std::stop_token stop) {
        std::optional<TLoudnessReading> reading;
        try {
          reading = MeasureLoudness(store, mask, range, stop);
          if (!reading) return;  // stopped: nobody waits for it
        } catch (...) {
          // A reading is only advice: a file that can not be read says so when the effect itself runs.
        }
        // An exception leaves the reading empty, which done receives as audio that could not be
        // read.
        if (!stop.stop_requested()) done(reading);
      }) {}

TLoudnessMeasure::~TLoudnessMeasure() = default;  // the jthread asks the measure to stop and joins it

}  // namespace sonvale
