// The sixteen fade curves: shapes that rise monotonically from 0 at 0 to 1 at 1.
#pragma once

#include <cstdint>

namespace sonvale {

inline constexpr int kFadeCurves = 16;

// The curve's names, by index, as the fade dialog lists them.
const char* FadeCurveName(int curve);

// shape(x) of curve `curve` for x in [0, 1].
double FadeShape(int curve, double x);

// Applies a fade to `frames` interleaved frames: direction +1 (in) gives frame j of the block the gain
// shape((position + j) / length), direction -1 (out) the gain shape((position - j) / length), where position
// is the range frame the block starts at (for a fade out: length minus the frames already done).
void fade_samples_f32(float* out, const float* in, int64_t frames, int channels, int direction,
                      int64_t position, int64_t length, int curve);

}  // namespace sonvale
