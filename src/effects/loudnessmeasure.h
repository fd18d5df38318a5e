// The loudness reading of a stretch of a document version: its integrated loudness (EBU R128, measured by
// the same meter as the loudness effect) and its sample peak, so that the loudness dialog can say what the
// effect will do before it runs. Measured on a thread of its own, stoppable at every block.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include "engine/channelmask.h"
#include "engine/framerange.h"

namespace sonvale {

class TLargeFile;

struct TLoudnessReading {
  // False when everything lies below the meter's gate: there is no integrated loudness to correct.
  bool hasLoudness = false;
  double lufs = 0.0;
  // The largest absolute sample of the channels measured, as a fraction of full scale.
  float peak = 0.0f;

  // The sample peak in dBFS after the gain that brings the loudness to `targetLufs`; nothing without a
  // loudness or for silence.
  std::optional<double> PeakAfterDb(double targetLufs) const;
};

// Reads [range) of `store` (channels outside `mask` read as silence, as the effect's own pass reads them)
// and measures it. Nothing when `stop` was requested before the end. Throws what the store's reading
// throws.
std::optional<TLoudnessReading> MeasureLoudness(const TLargeFile& store, TChannelMask mask, TFrameRange range,
                                                std::stop_token stop = {});

// MeasureLoudness on its own thread.
class TLoudnessMeasure {
 public:
  // The reading, or nothing when the audio could not be read.
  using TDone = std::function<void(const std::optional<TLoudnessReading>&)>;
  // Starts at once. `done` runs on the measuring thread once the measure has ended, unless it was stopped.
  // The store must outlive this object.
  TLoudnessMeasure(const TLargeFile& store, TChannelMask mask, TFrameRange range, TDone done);
  // Stops the measure at its next block and waits for that block.
  ~TLoudnessMeasure();
  TLoudnessMeasure(const TLoudnessMeasure&) = delete;
  TLoudnessMeasure& operator=(const TLoudnessMeasure&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace sonvale
