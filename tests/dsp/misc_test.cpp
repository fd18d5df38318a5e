// Fade curves, the FFT, float to PCM and the loudness meter.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "dsp/fade.h"
#include "dsp/fft.h"
#include "dsp/loudnessmeter.h"
#include "dsp/pcmconvert.h"

namespace sonvale {
namespace {

TEST(FadeCurves, RiseMonotonicallyFromZeroToOneAndDifferFromEachOther) {
  // Curve 1 at the midpoint gives sin(π/4), about 0.707.
  EXPECT_NEAR(FadeShape(1, 0.5), std::sin(std::numbers::pi / 4), 1e-12);  // quarter of a sine wave
  // For every curve: exact 0 and 1 at the ends, no drop over 1001 points, and each pair differing
  // by at least 0.05 somewhere.
  for (int c = 0; c < kFadeCurves; ++c) {
    EXPECT_NEAR(FadeShape(c, 0.0), 0.0, 1e-12) << FadeCurveName(c);
    EXPECT_NEAR(FadeShape(c, 1.0), 1.0, 1e-12) << FadeCurveName(c);
    for (int i = 1; i <= 1000; ++i) {
      ASSERT_GE(FadeShape(c, i / 1000.0), FadeShape(c, (i - 1) / 1000.0)) << FadeCurveName(c);
    }
    for (int d = c + 1; d < kFadeCurves; ++d) {
      double most = 0;
      for (int i = 0; i <= 1000; ++i)
        most = std::max(most, std::fabs(FadeShape(c, i / 1000.0) - FadeShape(d, i / 1000.0)));
      EXPECT_GE(most, 0.05) << FadeCurveName(c) << " vs " << FadeCurveName(d);
    }
  }
}

TEST(FadeCurves, BlocksGiveTheSameResultAsOneCall) {
  const int64_t length = 10000;
  std::vector<float> in(2 * length, 0.75f);
  for (int direction : {1, -1}) {
    std::vector<float> whole(in.size()), pieces(in.size());
    // The sixth argument is where the block starts on the curve: counting up from 0 for direction
    // 1 and down from length for -1, which lets pieces continue exactly.
    fade_samples_f32(whole.data(), in.data(), length, 2, direction, direction > 0 ? 0 : length, length, 5);
    for (int64_t at = 0; at < length; at += 4096) {
      const int64_t n = std::min<int64_t>(4096, length - at);
      fade_samples_f32(pieces.data() + 2 * at, in.data() + 2 * at, n, 2, direction,
                       direction > 0 ? at : length - at, length, 5);
    }
    EXPECT_EQ(whole, pieces);
    // A fade-in's first frame is 0; a fade-out's last left sample is 0.75 times the curve one step
    // from its end.
    EXPECT_EQ(whole[direction > 0 ? 0 : 2 * (length - 1)],
              direction > 0 ? 0.0f : 0.75f * static_cast<float>(FadeShape(5, 1.0 / length)));
  }
}

TEST(Fft, ASineLandsInItsBin) {
  const int n = 256;
  // Output is read as n/2 complex bins in re, im pairs; with no scaling, a unit cosine of 10
  // cycles in 256 samples gives n/2 = 128 in bin 10 and near zero elsewhere.
  TFFT fft(n);
  std::vector<float> data(n);
  for (int i = 0; i < n; ++i) data[i] = static_cast<float>(std::cos(2 * std::numbers::pi * 10 * i / n));
  fft.Process(data.data());
  for (int k = 0; k < n / 2; ++k) {
    const double magnitude = std::hypot(data[2 * k], data[2 * k + 1]);
    EXPECT_NEAR(magnitude, k == 10 ? n / 2.0 : 0.0, 1e-3) << k;
  }
}

TEST(PcmConvert, SixteenAndPackedTwentyFourBitsSaturate) {
  const float in[5] = {0.0f, 0.5f, -1.0f, 1.5f, -0.25f};
  int16_t s16[5];
  // Scaled by 32768: 0.5 gives 16384 and -0.25 gives -8192, while 1.5 saturates at 32767.
  convertFromFloat(in, s16, kPcm16, 5);
  EXPECT_EQ(s16[0], 0);
  EXPECT_EQ(s16[1], 16384);
  EXPECT_EQ(s16[2], -32768);
  EXPECT_EQ(s16[3], 32767);
  EXPECT_EQ(s16[4], -8192);
  uint8_t s24[15];
  convertFromFloat(in, s24, kPcm24, 5);
  auto at = [&](int i) {
    // Three little-endian bytes; shifting left then right by 8 sign-extends bit 23, so 0.5 × 2^23
    // reads 4194304.
    return static_cast<int32_t>(s24[3 * i] | s24[3 * i + 1] << 8 | s24[3 * i + 2] << 16) << 8 >> 8;
  };
  EXPECT_EQ(at(1), 4194304);
  EXPECT_EQ(at(2), -8388608);
  EXPECT_EQ(at(3), 8388607);
}

TEST(LoudnessMeter, MeasuresAFullScaleSineAndReportsSilenceAsUnmeasurable) {
  TLoudnessMeter meter(1, 48000);
  std::vector<float> tone(48000 * 5);
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 997 * i / 48000.0));
  meter.AddFrames(tone.data(), static_cast<int64_t>(tone.size()));
  double lufs = 0;
  // The result comes back through the reference, and the return says whether there was a
  // measurement.
  ASSERT_TRUE(meter.LoudnessGlobal(lufs));
  EXPECT_NEAR(lufs, -3.01, 0.1);  // a 0 dBFS sine on one channel reads -3.01 LUFS
  TLoudnessMeter quiet(1, 48000);
  std::vector<float> silence(48000 * 2, 0.0f);
  quiet.AddFrames(silence.data(), static_cast<int64_t>(silence.size()));
  // All-zero input must report no measurement at all.
  EXPECT_FALSE(quiet.LoudnessGlobal(lufs));
}

}  // namespace
}  // namespace sonvale
