// The loudness meter: libebur128's state, fed in blocks.
#include "dsp/loudnessmeter.h"

#include <ebur128.h>
#include <cmath>
#include <stdexcept>

namespace sonvale {

struct TLoudnessMeter::TState {
  ebur128_state* meter = nullptr;
  // ebur128_destroy takes the pointer's address, so the library can release the state and clear
  // the pointer.
  ~TState() { ebur128_destroy(&meter); }
};

TLoudnessMeter::TLoudnessMeter(int channels, int sampleRate) : state_(std::make_unique<TState>()) {
  state_->meter = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                               EBUR128_MODE_M | EBUR128_MODE_I);
  if (state_->meter == nullptr) throw std::runtime_error("The loudness meter could not be created");
}

TLoudnessMeter::~TLoudnessMeter() = default;

void TLoudnessMeter::AddFrames(const float* samples, int64_t frames) {
  // `samples` holds interleaved frames with the channel count given at construction; the frame
  // count is narrowed to size_t.
  ebur128_add_frames_float(state_->meter, samples, static_cast<size_t>(frames));
}

bool TLoudnessMeter::LoudnessGlobal(double& lufs) const {
  // `lufs` may be written even when false is returned; a non-finite value counts as no result, as
  // does any status other than EBUR128_SUCCESS.
  return ebur128_loudness_global(state_->meter, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs);
}

}  // namespace sonvale
