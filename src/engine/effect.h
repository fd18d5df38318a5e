// TEffect: the base of every sound-changing or measuring operation.
//
// An effect is made for one run of one command. The drivers use it in this order: Setup, then (two-pass runs)
// Analyze over the range and Prepare, then Process for each block and Flush once; or, for an analysis, Setup,
// Analyze per block and AnalysisDone. Samples are interleaved 32-bit floats: the document's channel count in,
// the target channel count out. Setup and AnalysisDone run on the user-interface thread; the others on the
// operation's worker thread (or, for preview, in the playback refill on the user-interface thread).
#pragma once

#include <cstdint>

namespace sonvale {

class TDocumentHost;
class Twavefile;

// What an effect knows of the document it is made for, taken when it is made: the document's format and
// peak, and its host (for the dialog and for messages). The document builds it (Twavefile::EffectContext) on
// the user-interface thread right before it runs the effect, and nothing changes the document between the
// two, so the peak is the one the effect's Setup would have read from the document itself. The host must
// outlive the effect.
struct TEffectContext {
  int32_t sampleRate = 44100;  // frames per second
  int32_t channels = 1;        // interleaved channels of the samples Process and Analyze receive
  float peak = 0.0f;           // the document's largest absolute sample, 0 for silence
  TDocumentHost& host;
  // The document itself, for the dialog's preview (its playback runs through the effect while the dialog
  // is open); nullptr for an effect made without one.
  Twavefile* document = nullptr;
};

class TEffect {
 public:
  explicit TEffect(const TEffectContext& context) : Context(context) {}
  virtual ~TEffect() = default;
  TEffect(const TEffect&) = delete;
  TEffect& operator=(const TEffect&) = delete;

  // Asks for the parameters (through the host's SetupEffect) and returns whether the operation should run.
  // Effects that need audio refuse a silent document.
  virtual bool Setup(bool hasSelection);
  // Turns `frames` input frames into output frames and returns how many it wrote; `out` holds 192 times the
  // input block. The base writes nothing and returns frames.
  virtual int64_t Process(const float* in, float* out, int64_t frames);
  // Accumulates measurements over the blocks of an analysis pass.
  virtual int Analyze(const float* /*samples*/, int64_t /*frames*/) { return 0; }
  // Frames by which the output lags the input.
  virtual int64_t Latency() const { return 0; }
  // Writes what the effect still holds back after the last block; returns the frames.
  virtual int64_t Flush(float* /*out*/) { return 0; }
  virtual void AnalysisDone() {}
  // Between the passes of a two-pass run: turns the measurements into processing parameters.
  virtual void Prepare() {}
  // Whether Setup refuses a document whose peak is 0.
  virtual bool NeedsAudio() const { return true; }

  const TEffectContext Context;
};

}  // namespace sonvale
