/*
 * Checks the sample-rate converter TSRC2 end to end. Convert feeds interleaved input through
 * Process in fixed-size blocks and appends the Flush tail. Sine makes mono test tones.
 * ThdPlusNoiseDb fits a sine to the output and reports how much of it is left over, in dB. The
 * first test checks the output length, the distortion and that block size changes no sample. The
 * second checks channel mapping at equal rates and channel duplication while upsampling.
 */
#include "dsp/src2.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>

namespace sonvale {
namespace {

// Runs `input` (interleaved) through a converter in blocks of `block` frames, then flushes.
std::vector<float> Convert(TSRC2& converter, const std::vector<float>& input, int64_t block) {
  const int inCh = converter.SourceChannels();
  const int outCh = converter.TargetChannels();
  // Assumes the input holds a whole number of frames; a partial trailing frame is dropped by the
  // integer division.
  const int64_t frames = static_cast<int64_t>(input.size()) / inCh;
  // Sized for the larger of one block and TSRC2::kFlushFrames, so the same buffer serves every
  // Process call and the final Flush.
  std::vector<float> out(
      static_cast<size_t>(converter.MaxOutputFrames(std::max(block, TSRC2::kFlushFrames))) * outCh);
  std::vector<float> result;
  for (int64_t at = 0; at < frames; at += block) {
    // The last block may be short: 132300 frames in blocks of 4096 leave 132300 - 32*4096 = 1228
    // frames for the final call.
    const int64_t n = std::min(block, frames - at);
    const int64_t got = converter.Process(input.data() + at * inCh, n, out.data());
    // Process returns the number of frames it wrote, which can differ from n, so only that many
    // frames are copied out.
    result.insert(result.end(), out.begin(), out.begin() + got * outCh);
  }
  // Flush emits the frames the converter still holds after the last input; without it the result
  // would come up short.
  const int64_t tail = converter.Flush(out.data());
  result.insert(result.end(), out.begin(), out.begin() + tail * outCh);
  return result;
}

std::vector<float> Sine(double frequency, int rate, int64_t frames, double amplitude = 0.5) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) {
    s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
  }
  return s;
}

// THD+N in dB of a mono signal that should be a pure sine of `frequency`: the residual after a least-squares
// fit of a sine, a cosine and a constant, over the signal's energy.
double ThdPlusNoiseDb(const std::vector<float>& signal, size_t from, size_t to, double frequency, int rate) {
  // Sums of products of the basis functions sin, cos and 1 with each other (the matrix) and with
  // the signal (the right-hand side).
  double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, n = 0, ys = 0, yc = 0, y1 = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
    const double s = std::sin(w), c = std::cos(w), y = signal[i];
    ss += s * s, sc += s * c, s1 += s, cc += c * c, c1 += c, n += 1, ys += y * s, yc += y * c, y1 += y;
  }
  // Solve the 3x3 normal equations by Cramer's rule.
  const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
  // The right-hand side: the signal projected on sin, cos and the constant.
  const double v[3] = {ys, yc, y1};
  // Determinant by cofactor expansion along the first row.
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  double coef[3];
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mk[r][c] = c == k ? v[r] : m[r][c];
    coef[k] = det(mk) / d;
  }
  double residual = 0, energy = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
    const double fit = coef[0] * std::sin(w) + coef[1] * std::cos(w) + coef[2];
    residual += (signal[i] - fit) * (signal[i] - fit);
    // The ratio is taken against the fitted sine's energy, not the raw signal's, so noise does not
    // inflate the denominator.
    energy += fit * fit;
  }
  // A residual that is 1e-10 of the fit's energy gives 10*log10(1e-10) = -100 dB, the test's
  // limit.
  return 10 * std::log10(residual / energy);
}

TEST(SRC2, ConvertsA1kHzSineCleanlyWithoutSeamsAtBlockBoundaries) {
  const int64_t frames = 44100 * 3;
  const std::vector<float> input = Sine(1000, 44100, frames);
  TSRC2 converter(44100, 48000, 1, 1);
  const std::vector<float> output = Convert(converter, input, 4096);
  // 132300 * 48000 / 44100 = 144000 frames; the tolerance of 2 frames allows rounding at the ends.
  const int64_t expected = std::llround(frames * 48000.0 / 44100.0);
  EXPECT_NEAR(static_cast<double>(output.size()), static_cast<double>(expected), 2.0);
  // away from the filter's start and end transients
  EXPECT_LE(ThdPlusNoiseDb(output, 4800, output.size() - 4800, 1000, 48000), -100.0);

  // the block size does not change the result: there are no seams
  TSRC2 whole(44100, 48000, 1, 1);
  // A block as long as the whole input makes this a single Process call, the reference the blocked
  // run is compared against.
  const std::vector<float> oneBlock = Convert(whole, input, frames);
  ASSERT_EQ(oneBlock.size(), output.size());
  double worst = 0;
  for (size_t i = 0; i < output.size(); ++i)
    worst = std::max(worst, std::fabs(double(output[i]) - oneBlock[i]));
  EXPECT_LT(worst, 1e-6);
}

TEST(SRC2, MapsChannelsAndPassesEqualRatesThrough) {
  std::vector<float> stereo(2 * 1000);
  for (size_t i = 0; i < 1000; ++i) {
    stereo[2 * i] = 0.25f;
    stereo[2 * i + 1] = -0.75f;
  }
  TSRC2 toMono(22050, 22050, 2, 1);
  // Blocks of 300 over 1000 frames run as 300, 300, 300 and 100; the output is expected to be the
  // exact mean (0.25 - 0.75) / 2 = -0.25.
  const std::vector<float> mono = Convert(toMono, stereo, 300);
  ASSERT_EQ(mono.size(), 1000u);
  for (float s : mono) ASSERT_EQ(s, -0.25f);

  const std::vector<float> single = Sine(440, 8000, 800);
  TSRC2 toStereo(8000, 8000, 1, 2);
  const std::vector<float> both = Convert(toStereo, single, 256);
  ASSERT_EQ(both.size(), 1600u);
  for (size_t i = 0; i < 800; ++i) {
    // At equal rates mono to stereo copies each sample unchanged into both channels, so exact
    // equality holds.
    ASSERT_EQ(both[2 * i], single[i]);
    ASSERT_EQ(both[2 * i + 1], single[i]);
  }

  TSRC2 upAndWide(8000, 96000, 1, 2);
  const std::vector<float> wide = Convert(upAndWide, single, 4096);
  // 96000 / 8000 = 12, so 800 input frames should give about 9600 output frames; the size is
  // halved because there are two channels.
  EXPECT_NEAR(static_cast<double>(wide.size()) / 2, 800 * 12.0, 2.0);
  for (size_t i = 0; i < wide.size(); i += 2) ASSERT_EQ(wide[i], wide[i + 1]);
}

}  // namespace
}  // namespace sonvale
