// The filters and the equalizer, checked against sox and against their own response formula.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "dsp/biquad.h"
#include "dsp/equalizer.h"

namespace sonvale {
namespace {

// A linear congruential generator; its top 24 bits map to [0, 1), then centred and halved to
// [-0.25, 0.25). A seed always yields the same sequence, so each test's input is reproducible.
std::vector<float> Noise(size_t n, uint32_t seed) {
  std::vector<float> x(n);
  for (float& s : x) {
    seed = seed * 1664525u + 1013904223u;
    s = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.5f;
  }
  return x;
}

// Level in dB of a steady sine of `frequency` after the equalizer, relative to its level before.
double EqGainDb(TEqualizer& eq, double frequency, int rate) {
  // One second of tone; only the second half counts, after the filters' transient, and the ratio
  // of summed squares is the power gain.
  const int n = rate;  // one second
  std::vector<float> in(n), out(n);
  for (int i = 0; i < n; ++i)
    in[i] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * frequency * i / rate));
  eq.Process(in.data(), out.data(), n);
  double a = 0, b = 0;
  for (int i = n / 2; i < n; ++i) a += double(in[i]) * in[i], b += double(out[i]) * out[i];
  return 10 * std::log10(b / a);
}

TEST(Biquad, EveryTypeFiltersExactlyAsSoxWithTheSameCoefficients) {
  const std::string dir = (std::filesystem::temp_directory_path() / "sonvale-biquad-test").string();
  std::filesystem::create_directories(dir);
  const std::vector<float> input = Noise(20000, 99);
  {
    std::ofstream raw(dir + "/in.f32", std::ios::binary);
    // Raw native-endian 32-bit floats, the layout sox reads with -t f32.
    raw.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 4));
  }
  // Each integer type from kLowPass through kHighShelf is run with a cut and a boost.
  for (int type = kLowPass; type <= kHighShelf; ++type) {
    for (double gain : {-9.0, 6.0}) {
      SCOPED_TRACE("type " + std::to_string(type) + " gain " + std::to_string(gain));
      const TBiquadCoefficients c = BiquadCoefficients(type, 2500, 44100, 0.8, gain);
      TBiquad ours(1);
      ours.SetCoefficients(c);
      std::vector<float> filtered = input;
      ours.ProcessInterleaved(filtered.data(), static_cast<int64_t>(filtered.size()));

      char command[1024];
      // Sox's biquad takes b0 b1 b2 a0 a1 a2, so the struct's a0..a2 fill the numerator, the
      // denominator's leading term is 1, and b1 b2 follow; %.17g prints each double exactly enough
      // to read back unchanged.
      std::snprintf(
          command, sizeof command,
          "sox -t f32 -r 44100 -c 1 '%s/in.f32' -t f32 '%s/out.f32' biquad %.17g %.17g %.17g 1 %.17g %.17g",
          dir.c_str(), dir.c_str(), c.a0, c.a1, c.a2, c.b1, c.b2);
      // A nonzero exit, including sox not being found, stops this test.
      ASSERT_EQ(std::system(command), 0);
      std::ifstream raw(dir + "/out.f32", std::ios::binary);
      std::vector<float> theirs(input.size());
      raw.read(reinterpret_cast<char*>(theirs.data()), static_cast<std::streamsize>(theirs.size() * 4));
      // A short read would leave zeros that could pass the comparison, so the byte count is
      // checked.
      ASSERT_EQ(raw.gcount(), static_cast<std::streamsize>(theirs.size() * 4));
      double worst = 0;
      for (size_t i = 0; i < theirs.size(); ++i)
        worst = std::max(worst, std::fabs(double(theirs[i]) - filtered[i]));
      // An absolute tolerance rather than bit equality, since the two run the same coefficients in
      // different code.
      EXPECT_LE(worst, 1e-4);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Biquad, ResponseFormulaMatchesWhatTheFilterDoes) {
  // A peak of +6 dB at 1 kHz: the drawn level there is the level the filter gives a 1 kHz sine.
  const TBiquadCoefficients c = BiquadCoefficients(kPeak, 1000, 48000, 0.7, 6);
  // The second argument is radians per sample: 2π × 1000 / 48000 = π × 1000 / 24000, the peak's
  // centre.
  EXPECT_NEAR(BiquadResponseDb(c, std::numbers::pi * 1000 / 24000), 6.0, 1e-6);
  EXPECT_NEAR(BiquadResponseDb(c, 0), 0.0, 1e-6);
  const TBiquadCoefficients low = BiquadCoefficients(kLowPass, 3000, 44100, 0.7, 0);
  EXPECT_NEAR(BiquadResponseDb(low, 0), 0.0, 1e-6);
  // 0.9π is 90 % of Nyquist, about 19.8 kHz at 44100.
  EXPECT_LT(BiquadResponseDb(low, std::numbers::pi * 0.9), -30.0);
}

TEST(Biquad, NewCoefficientsKeepTheFilterMemory) {
  TBiquad a(1), b(1);
  a.Set(kLowPass, 1000.0 / 44100, 0.7, 0);
  b.Set(kLowPass, 1000.0 / 44100, 0.7, 0);
  std::vector<float> x = Noise(2000, 5);
  std::vector<float> y = x;
  a.ProcessInterleaved(x.data(), 1000);
  b.ProcessInterleaved(y.data(), 1000);
  // If Set cleared the filter's history here, b's second half would differ from a's, which never
  // had Set called again.
  b.Set(kLowPass, 1000.0 / 44100, 0.7, 0);  // same coefficients again: no reset, no click
  a.ProcessInterleaved(x.data() + 1000, 1000);
  b.ProcessInterleaved(y.data() + 1000, 1000);
  EXPECT_EQ(x, y);
}

TEST(Equalizer, FlatIsIdentityAndEachBandLiftsItsOwnFrequency) {
  TEqualizer flat(44100, 2);
  const std::vector<float> in = Noise(2 * 5000, 17);
  std::vector<float> out(in.size());
  // Default parameters, two channels of 5000 frames, must pass every sample within 1e-5.
  flat.Process(in.data(), out.data(), 5000);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-5);

  for (int band = 1; band <= TEqualizer::kBands; ++band) {
    TEqualizer eq(48000, 1);
    eq.SetParam(band, 12.0f);
    // Bands are numbered from 1, while CentreFrequencies() counts from 0.
    const double f = TEqualizer::CentreFrequencies()[band - 1];
    if (!eq.BandUsable(band)) continue;
    EXPECT_NEAR(EqGainDb(eq, f, 48000), 12.0, 1.0) << f << " Hz";
  }
}

TEST(Equalizer, BandsNearNyquistAreLeftOut) {
  TEqualizer eq(8000, 1);
  int usable = 0;
  for (int band = 1; band <= TEqualizer::kBands; ++band) {
    eq.SetParam(band, 12.0f);
    usable += eq.BandUsable(band);
  }
  EXPECT_EQ(usable, 23);  // up to 3150 Hz; 4000 Hz and above are at or over 0.45 x 8000
  // 3000 Hz lies near the top usable band, so the tolerance is 4 dB.
  EXPECT_NEAR(EqGainDb(eq, 3000, 8000), 12.0, 4.0);
  std::vector<float> in = Noise(4000, 3), out(4000);
  eq.Process(in.data(), out.data(), 4000);
  // Bands left out near Nyquist must not make any output sample NaN or infinite.
  for (float s : out) ASSERT_TRUE(std::isfinite(s));
}

}  // namespace
}  // namespace sonvale
