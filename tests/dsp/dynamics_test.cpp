// The gate, the limiter, the compressor and the declicker, measured on generated signals.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/declicker.h"
#include "dsp/dynamics.h"

namespace sonvale {
namespace {

// Every signal in this file is generated at 48 kHz, so 48 samples make one period of 1 kHz and
// kRate frames make one second.
constexpr int kRate = 48000;

// Builds mono samples of amplitude * sin(2π f i / kRate) that start at phase zero; the amplitude
// is linear, so 0.01 is a -40 dB peak and 0.5 about -6 dB.
std::vector<float> Sine(double frequency, double amplitude, int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / kRate));
  }
  return s;
}

double RmsDb(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return 10 * std::log10(sum / static_cast<double>(to - from));
}

// Harmonic distortion of a sine of `frequency` (power at harmonics 2..10 over the fundamental), by
// correlation.
double ThdPercent(const std::vector<float>& x, size_t from, size_t to, double frequency) {
  // Correlates the range with a cosine and a sine at f and returns the squared magnitude; only
  // ratios of these are used, so no scaling is needed, and whole periods in the range (a full
  // second of 1 kHz here) keep leakage between frequencies small.
  auto power = [&](double f) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
      const double w = 2 * std::numbers::pi * f * static_cast<double>(i) / kRate;
      re += x[i] * std::cos(w);
      im += x[i] * std::sin(w);
    }
    return re * re + im * im;
  };
  double harmonics = 0;
  for (int h = 2; h <= 10; ++h) harmonics += power(frequency * h);
  // The square root turns the power ratio into an amplitude ratio, given in percent.
  return 100 * std::sqrt(harmonics / power(frequency));
}

TEST(NoiseGate, AttenuatesBelowTheThresholdAndPassesAbove) {
  TNoiseGate gate(kRate, 1);
  gate.SetParam(2, -30.0f);
  // Parameter 2 was given -30, above this tone's level and below the loud one's.
  std::vector<float> quiet = Sine(1000, 0.01, kRate);  // -40 dB
  std::vector<float> loud = Sine(1000, 0.5, kRate);
  std::vector<float> out(kRate);
  // Only the second half is compared, so the gate's settling time at the start is left out of both
  // tests.
  gate.Process(quiet.data(), out.data(), kRate);
  EXPECT_LE(RmsDb(out, kRate / 2, kRate) - RmsDb(quiet, kRate / 2, kRate), -40.0);
  // The same gate, closed by the quiet tone, must open and pass the loud tone within half a second
  // to within 0.1 dB.
  gate.Process(loud.data(), out.data(), kRate);
  EXPECT_NEAR(RmsDb(out, kRate / 2, kRate), RmsDb(loud, kRate / 2, kRate), 0.1);
}

TEST(Limiter, NeverExceedsTheCeilingAndDoesNotClip) {
  TPeakLimiter limiter(kRate, 2);
  limiter.SetParam(2, -12.0f);                                                 // threshold
  limiter.SetParam(1, -1.0f);                                                  // ceiling
  // 10^(-6/20) is a peak of about 0.501.
  std::vector<float> tone = Sine(1000, std::pow(10.0, -6.0 / 20), kRate * 2);  // 6 dB over the threshold
  std::vector<float> stereo(tone.size() * 2);
  // Both channels carry the same tone.
  for (size_t i = 0; i < tone.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = tone[i];
  // a few bursts far above everything
  for (int i = 5000; i < 5100; ++i) stereo[2 * i] = 3.0f;
  // The bursts just written reach 3.0 on the left channel only for frames 5000 to 5099, far above
  // both threshold and ceiling.
  std::vector<float> out(stereo.size());
  limiter.Process(stereo.data(), out.data(), static_cast<int64_t>(tone.size()));
  // 10^(-1/20) is about 0.891 in linear terms.
  const float ceiling = static_cast<float>(std::pow(10.0, -1.0 / 20));
  // Every sample of both channels is checked, burst region included, so a single overshoot fails
  // the test.
  for (float s : out) ASSERT_LE(std::fabs(s), ceiling);
  std::vector<float> left(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) left[i] = out[2 * i];
  // Distortion is measured over the second second only, on the left channel that took the bursts,
  // once the limiter has had a full second to recover from them.
  EXPECT_LT(ThdPercent(left, kRate, 2 * kRate, 1000), 1.0);
  // and the steady sine comes out at the ceiling
  float peak = 0;
  for (size_t i = kRate; i < 2 * static_cast<size_t>(kRate); ++i) peak = std::max(peak, std::fabs(left[i]));
  // The steady tone's input peak is about 0.501, yet its output peak must sit within 0.01 of about
  // 0.891.
  EXPECT_NEAR(peak, ceiling, 0.01);
}

TEST(Compressor, SlopeAttackAndReleaseFollowTheParameters) {
  struct Case {
    float ratio;
    float over;  // dB above the threshold
  };
  // A fresh compressor per case keeps gain state from one case out of the next.
  for (const Case c : {Case{3, 10}, Case{4, 20}, Case{2, 6}, Case{16, 15}}) {
    TCompressor compressor(kRate, 1, 4096);
    // Parameter 0 gets the -30 that each input level is built on, and parameter 4 gets the ratio.
    compressor.SetParam(0, -30.0f);
    compressor.SetParam(4, c.ratio);
    std::vector<float> in = Sine(1000, std::pow(10.0, (-30.0 + c.over) / 20), kRate * 2);
    std::vector<float> out(in.size());
    compressor.Process(in.data(), out.data(), static_cast<int64_t>(in.size()));
    // Both levels use the second second, after the gain has settled; the -3 dB of a sine's RMS
    // cancels in the difference.
    const double reduction = RmsDb(in, kRate, 2 * kRate) - RmsDb(out, kRate, 2 * kRate);
    // Above the threshold each dB over becomes 1/ratio dB, so the cut is over * (1 - 1/ratio):
    // ratio 3 at 10 dB over gives 6.67 dB, ratio 16 at 15 dB over gives 14.06 dB.
    EXPECT_NEAR(reduction, (1 - 1 / c.ratio) * c.over, 0.5) << c.ratio << " " << c.over;
  }

  // Attack and release: the gain's step response reaches 63 % of its change within 25 % of the time constant.
  for (const auto& [attackMs, releaseMs] : {std::pair{30.0f, 150.0f}, std::pair{10.0f, 400.0f}}) {
    TCompressor compressor(kRate, 1, 4096);
    compressor.SetParam(0, -30.0f);
    compressor.SetParam(4, 4.0f);
    compressor.SetParam(2, attackMs);
    compressor.SetParam(3, releaseMs);
    const int n = kRate * 3;
    std::vector<float> in(n), out(n);
    for (int i = 0; i < n; ++i) {
      // The loud burst fills the second second; the quiet tone around it stays below the
      // threshold, so the gain starts from and returns toward 0 dB.
      const double amplitude = (i >= kRate && i < 2 * kRate) ? 0.5 : 0.01;  // -6 dB burst over a -40 dB tone
      in[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 1000 * i / kRate));
    }
    compressor.Process(in.data(), out.data(), n);
    // the gain per 1 ms (one period), as out/in in dB
    auto gainAt = [&](int start) { return RmsDb(out, start, start + 48) - RmsDb(in, start, start + 48); };
    // Steps one window at a time from `from` and returns the milliseconds until the first window
    // whose gain reaches the target; 1e9 if none does, which fails the check.
    auto crossing = [&](int from, double target, bool falling) {
      for (int i = from; i + 48 < n; i += 48) {
        if (falling ? gainAt(i) <= target : gainAt(i) >= target) return (i - from) * 1000.0 / kRate;
      }
      return 1e9;
    };
    // Read 10 ms before the burst ends, once the attack has long settled.
    const double steady = gainAt(2 * kRate - 480);  // -18 dB in, 24 dB over, ratio 4: -18 dB gain
    EXPECT_NEAR(steady, -0.75 * 24, 0.5);
    // Attack target is 1 - 1/e of the change, one time constant: with -18 dB that is about -11.4
    // dB, to be reached in 30 ± 8.5 ms for the first pair.
    EXPECT_NEAR(crossing(kRate, 0.632 * steady, true), attackMs, 0.25 * attackMs + 1.0);
    // Release target keeps 1/e of the reduction, about -6.6 dB, for a rising gain after the burst;
    // 150 ms allows ± 38.5 ms.
    EXPECT_NEAR(crossing(2 * kRate, 0.368 * steady, false), releaseMs, 0.25 * releaseMs + 1.0);
  }
}

TEST(Compressor, LookAheadDelaysByWhatItReports) {
  TCompressor compressor(kRate, 1, 4096);
  // No look-ahead before parameter 6 is set, so no delay is reported.
  EXPECT_EQ(compressor.Delay(), 0);
  compressor.SetParam(6, 1.0f);
  const int64_t delay = compressor.Delay();
  EXPECT_GT(delay, 0);
  std::vector<float> in(1000, 0.0f), out(1000);
  in[100] = 0.001f;  // quiet: no gain change
  compressor.Process(in.data(), out.data(), 1000);
  // At 0.001 the impulse is far below any threshold, so unity gain must move it exactly Delay()
  // samples with a bit-identical value.
  EXPECT_EQ(out[100 + delay], 0.001f);
}

TEST(Declicker, RepairsBurstsAndLeavesACleanSineAlone) {
  const int n = kRate * 2;
  const std::vector<float> clean = Sine(440, 0.3, n);
  std::vector<float> damaged = clean;
  uint32_t seed = 1;
  for (int k = 0; k < 20; ++k) {
    // Twenty bursts 4500 frames apart from 3000; the last starts at 88500 and ends well before n =
    // 96000. Lengths run 1 to 50, e.g. k = 8 gives 1 + 56 % 50 = 7.
    const int at = 3000 + k * 4500;
    const int length = 1 + (k * 7) % 50;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The generator's top 24 bits divided by 2^24 lie in [0, 1), scaled to noise in [-0.8, 0.8).
      damaged[at + i] = static_cast<float>((seed >> 8) / 16777216.0 * 1.6 - 0.8);
    }
  }
  // A fresh declicker per run; each Process call returns how many frames it wrote, which may
  // differ from the 4096 fed, and those are appended.
  auto run = [&](const std::vector<float>& in) {
    TDeclicker declicker(kRate, 1);
    std::vector<float> out;
    std::vector<float> block(8192 + TDeclicker::Lag());
    for (int at = 0; at < n; at += 4096) {
      // The last block is the remainder: 96000 - 23 * 4096 = 1792 frames.
      const int64_t got = declicker.Process(in.data() + at, block.data(), std::min(4096, n - at));
      out.insert(out.end(), block.begin(), block.begin() + got);
    }
    const int64_t rest = declicker.Flush(block.data());
    out.insert(out.end(), block.begin(), block.begin() + rest);
    return out;
  };
  const std::vector<float> repaired = run(damaged);
  ASSERT_EQ(repaired.size(), clean.size());  // what it held back comes out in the flush
  double before = 0, after = 0;
  for (int i = 0; i < n; ++i) {
    before += std::pow(double(damaged[i]) - clean[i], 2);
    after += std::pow(double(repaired[i]) - clean[i], 2);
  }
  // The repaired signal's error energy must be at least 20 dB below the damage's.
  EXPECT_LE(10 * std::log10(after / before), -20.0);

  const std::vector<float> untouched = run(clean);
  double difference = 0, energy = 0;
  for (int i = 0; i < n; ++i) {
    difference += std::pow(double(untouched[i]) - clean[i], 2);
    energy += double(clean[i]) * clean[i];
  }
  // The 1e-30 floor keeps the log finite when the output is bit-identical; otherwise the change
  // must be 60 dB below the tone's energy.
  EXPECT_LE(10 * std::log10(std::max(difference, 1e-30) / energy), -60.0);
}

}  // namespace
}  // namespace sonvale
