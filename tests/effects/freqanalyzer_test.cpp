/*
 * Drives the frequency analyzer through the FrequencyAnalysis command with dialog answers set on
 * the fixture's host. A sine placed exactly on a transform bin must read 0 dB in that bin with
 * every window, summed to +6 dB over two channels. A short selection of silence must read the -120
 * dB floor. The window functions are checked directly for their shape.
 */
#include "effects/freqanalyzer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

#include "docfixture.h"
#include "effects/effectcommands.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

class SpectrumTest : public DocumentTest {};

// A full-scale sine centred on bin `bin` of an N-point transform.
std::vector<float> BinSine(int bin, int n, int frames, int channels) {
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    // sin(2*pi*bin*i/n) completes exactly `bin` cycles every n samples, so each transform sees a
    // whole number of cycles.
    const float v = static_cast<float>(std::sin(2 * std::numbers::pi * bin * i / n));
    // Every channel gets the same value, so a stereo sum doubles the amplitude.
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] = v;
  }
  return s;
}

TEST_F(SpectrumTest, AFullScaleSineReadsZeroDbInItsBinWithEveryWindow) {
  auto mono = MakeDocument(BinSine(100, 1024, 1024 * 8, 1), 1);
  auto stereo = MakeDocument(BinSine(100, 1024, 1024 * 8, 2), 2);
  for (int window = 0; window < kSpectrumWindows; ++window) {
    SCOPED_TRACE(SpectrumWindowName(window));
    host_.configureEffect = [window](TEffect& effect) {
      auto& analyzer = dynamic_cast<TFrequencyAnalyzer&>(effect);
      analyzer.fftSize = 1024;
      analyzer.windowType = window;
    };
    TSpectrum spectrum;
    ASSERT_TRUE(FrequencyAnalysis(*mono, {}, spectrum));
    ASSERT_TRUE(spectrum.Ready());
    // A 1024-point transform gives 512 bins.
    EXPECT_EQ(spectrum.Bins(), 512);
    EXPECT_NEAR(-spectrum.Attenuation(100), 0.0, 0.05);
    TSpectrum both;
    ASSERT_TRUE(FrequencyAnalysis(*stereo, {}, both));
    EXPECT_NEAR(-both.Attenuation(100), 20 * std::log10(2.0), 0.05);  // the channels are summed: +6 dB
  }
  EXPECT_TRUE(mono->UndoStack().IsEmpty());  // analysis changes nothing
}

TEST_F(SpectrumTest, ShortSelectionsAreZeroPaddedAndSilenceReadsTheFloor) {
  auto document = MakeDocument(std::vector<float>(5000, 0.0f), 1);
  host_.configureEffect = [](TEffect& effect) { dynamic_cast<TFrequencyAnalyzer&>(effect).fftSize = 4096; };
  TSpectrum spectrum;
  // Frames 0 to 99 are far shorter than the 4096-point transform; the rest is zero-padded.
  ASSERT_TRUE(FrequencyAnalysis(*document, {true, 0, 99}, spectrum));
  // Silence reads an attenuation of 120 dB, the floor.
  EXPECT_EQ(spectrum.Attenuation(10), 120.0f);
  int frequency = 0;
  float level = 0;
  EXPECT_FALSE(spectrum.ReadAt(30, 500, frequency, level));  // over the labels
  ASSERT_TRUE(spectrum.ReadAt(500, 500, frequency, level));
  EXPECT_EQ(frequency, 22050);
  EXPECT_EQ(level, -120.0f);
}

TEST(SpectrumWindows, RectangularSumsToNAndTheOthersPeakInTheMiddle) {
  for (int w = 1; w < kSpectrumWindows; ++w) {
    // Window 0 is skipped; every other window must be larger at the middle sample 512 of 1025 than
    // at sample 10 near the edge.
    EXPECT_GT(SpectrumWindow(w, 512, 1025), SpectrumWindow(w, 10, 1025)) << SpectrumWindowName(w);
  }
  double sum = 0;
  for (int i = 0; i < 256; ++i) sum += SpectrumWindow(0, i, 256);
  // The rectangular window's 256 values add up to exactly 256.
  EXPECT_EQ(sum, 256.0);
}

}  // namespace
}  // namespace sonvale
