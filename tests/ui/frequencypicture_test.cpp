// The spectrum picture: its grid and labels, the curve's fill and stroke, and the mouse read-out, checked on
// images painted from real spectra of generated signals.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <vector>

#include "effects/freqanalyzer.h"
#include "ui/dialogs/frequency/frequencydrawing.h"

namespace sonvale {
namespace {

constexpr int kRate = 44100;

// The spectrum of `frames` mono samples made by `sample(i)`.
template <class TSample>
TSpectrum SpectrumOf(int n, int windowType, int rate, int frames, TSample sample) {
  std::vector<float> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) samples[i] = static_cast<float>(sample(i));
  TSpectrum spectrum;
  spectrum.Configure(n, 1, windowType, rate);
  spectrum.Feed(samples.data(), frames);
  spectrum.Finish();
  return spectrum;
}

// A sine of `amplitude` exactly on bin `bin` of a 1024-point transform, through the Rectangular window: all
// its power lands in that one bin.
TSpectrum BinTone(int bin, double amplitude) {
  return SpectrumOf(1024, 0, kRate, 1024 * 4,
                    [&](int i) { return amplitude * std::sin(2 * std::numbers::pi * bin * i / 1024.0); });
}

QImage Paint(const TSpectrum& spectrum, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::magenta);  // anything left unpainted shows
  QPainter painter(&image);
  DrawSpectrum(painter, image.rect(), spectrum);
  return image;
}

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

// `colour` within `tolerance` per channel of `expected`.
::testing::AssertionResult Near(const QColor& colour, const QColor& expected, int tolerance) {
  if (std::abs(colour.red() - expected.red()) <= tolerance &&
      std::abs(colour.green() - expected.green()) <= tolerance &&
      std::abs(colour.blue() - expected.blue()) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << colour.name().toStdString() << " is not near " << expected.name().toStdString();
}

// `over` composed at alpha kSpectrumFillAlpha over `under`.
QColor Tinted(const QColor& under, const QColor& over) {
  const double a = kSpectrumFillAlpha / 255.0;
  return QColor::fromRgbF(static_cast<float>(under.redF() * (1 - a) + over.redF() * a),
                          static_cast<float>(under.greenF() * (1 - a) + over.greenF() * a),
                          static_cast<float>(under.blueF() * (1 - a) + over.blueF() * a));
}

TEST(SpectrumGrid, FrequencyLinesAreAtLeast45PxApartAndLabelledUpToHalfTheRate) {
  // 362 px of plot: 8 divisions, one line per division boundary, placed and labelled with rounding half up.
  const std::vector<TFrequencyLine> lines = FrequencyGrid(kRate, 400);
  const std::vector<std::pair<int, int>> expected = {{83, 2741},   {129, 5543},  {174, 8284}, {219, 11025},
                                                     {264, 13766}, {310, 16568}, {355, 19309}};
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x, expected[i].first) << i;
    EXPECT_EQ(lines[i].hz, expected[i].second) << i;
  }

  // A plot under two spacings wide has no lines; at exactly two, one in the middle.
  EXPECT_TRUE(FrequencyGrid(kRate, 38 + 89).empty());
  ASSERT_EQ(FrequencyGrid(kRate, 38 + 90).size(), 1u);
  EXPECT_EQ(FrequencyGrid(kRate, 38 + 90)[0].x, 38 + 45);
  EXPECT_EQ(FrequencyGrid(kRate, 38 + 90)[0].hz, 11025);
  EXPECT_TRUE(FrequencyGrid(kRate, 20).empty());
}

TEST(SpectrumGrid, TheFrequencyScaleEndsAtHalfTheSampleRateAndTheReadOutAgreesWithTheLabels) {
  // A 450 px plot has ten divisions: the fifth line is a quarter of the rate, the ninth 0.9 of half of it.
  const struct {
    int rate, middle, ninth;
  } cases[] = {{8000, 2000, 3600},  {11025, 2756, 4961},  // half of an odd rate is rounded down first
               {22050, 5513, 9923}, {44100, 11025, 19845}, {48000, 12000, 21600}, {96000, 24000, 43200}};
  const int plotRight = 38 + 450;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::vector<TFrequencyLine> lines = FrequencyGrid(c.rate, plotRight);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4].hz, c.middle);
    EXPECT_EQ(lines[8].hz, c.ninth);
    // The mouse over a line reads the line's label.
    const TSpectrum spectrum = SpectrumOf(256, 2, c.rate, 1000, [](int i) { return i % 7 * 0.1; });
    for (const TFrequencyLine& line : lines) {
      const auto text = SpectrumReadout(spectrum, {line.x, 10}, {plotRight, 300});
      ASSERT_TRUE(text.has_value());
      EXPECT_TRUE(text->startsWith(QStringLiteral("%1Hz / ").arg(line.hz))) << text->toStdString();
    }
  }
}

TEST(SpectrumGrid, LevelLinesDivideThePlotHeightInTenths) {
  EXPECT_EQ(LevelGrid(180), (std::vector<int>{18, 36, 54, 72, 90, 108, 126, 144, 162}));
  EXPECT_EQ(LevelGrid(25), (std::vector<int>{3, 5, 8, 10, 13, 15, 18, 20, 23}));
}

TEST(SpectrumPicture, WithoutASpectrumOnlyTheAxesAndTheGridAreDrawn) {
  TSpectrum spectrum;
  spectrum.Configure(1024, 1, 2, kRate);  // configured, never finished: not ready
  const QImage image = Paint(spectrum, 400, 200);

  // Plot 38..399 x 0..179; the frequency axis on row 180 from column 38, the level axis on column 38.
  EXPECT_EQ(At(image, 2, 100), kSpectrumBackground);
  EXPECT_EQ(At(image, 38, 3), kSpectrumAxis);
  EXPECT_EQ(At(image, 38, 180), kSpectrumAxis);
  EXPECT_EQ(At(image, 399, 180), kSpectrumAxis);
  EXPECT_EQ(At(image, 37, 180), kSpectrumBackground);
  EXPECT_EQ(At(image, 200, 181), kSpectrumBackground);
  // A frequency line: full plot height, one pixel wide, with a white tick of 4 px below the axis.
  for (int y : {0, 100, 179}) EXPECT_EQ(At(image, 129, y), kSpectrumGrid) << y;
  EXPECT_EQ(At(image, 128, 100), kSpectrumPlotBackground);
  EXPECT_EQ(At(image, 130, 100), kSpectrumPlotBackground);
  for (int y = 180; y < 184; ++y) EXPECT_EQ(At(image, 129, y), kSpectrumText) << y;
  // Level lines from the axis to the right edge.
  for (int y : {18, 90, 162}) {
    EXPECT_EQ(At(image, 39, y), kSpectrumGrid) << y;
    EXPECT_EQ(At(image, 399, y), kSpectrumGrid) << y;
    EXPECT_EQ(At(image, 399, y + 1), kSpectrumPlotBackground) << y;
  }
  // Labels: white text left of the plot and below it.
  auto hasText = [&](QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (At(image, x, y).lightness() > 160) return true;
    return false;
  };
  EXPECT_TRUE(hasText(QRect(5, 84, 32, 14)));     // "-50 dB"
  EXPECT_TRUE(hasText(QRect(100, 184, 60, 16)));  // "5543Hz"
  // No curve and no fill anywhere.
  for (int y = 0; y < 180; ++y) {
    for (int x = 39; x < 400; ++x) {
      const QColor c = At(image, x, y);
      ASSERT_TRUE(c == kSpectrumPlotBackground || c == kSpectrumGrid) << x << "," << y;
    }
  }
}

TEST(SpectrumPicture, TheCurveIsStrokedOverAFaintFillThatReachesTheBottomLine) {
  // One impulse per frame: a flat spectrum at -20 log10(512) = -54.19 dB, so row trunc(0.5419 * 180) = 97.
  const TSpectrum flat =
      SpectrumOf(1024, 0, kRate, 1024 * 3, [](int i) { return i % 1024 == 0 ? 1.0 : 0.0; });
  const QImage image = Paint(flat, 400, 200);
  for (int x : {45, 200, 300, 398}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(At(image, x, 96), kSpectrumPlotBackground);
    EXPECT_TRUE(Near(At(image, x, 97), kSpectrumCurve, 2));
    EXPECT_TRUE(Near(At(image, x, 98), Tinted(kSpectrumPlotBackground, kSpectrumCurve), 2));
    EXPECT_TRUE(Near(At(image, x, 178), Tinted(kSpectrumPlotBackground, kSpectrumCurve), 2));
    EXPECT_EQ(At(image, x, 180), kSpectrumAxis);  // the fill stops on the plot's last row
  }
  // The fill covers the grid too, and the grid above the curve stays as it was.
  EXPECT_TRUE(Near(At(image, 219, 140), Tinted(kSpectrumGrid, kSpectrumCurve), 2));
  EXPECT_TRUE(Near(At(image, 300, 144), Tinted(kSpectrumGrid, kSpectrumCurve), 2));
  EXPECT_EQ(At(image, 219, 40), kSpectrumGrid);
  EXPECT_EQ(At(image, 300, 36), kSpectrumGrid);
}

TEST(SpectrumPicture, AToneRisesFromTheBottomLineToItsLevelAtItsBinsColumn) {
  // Bin 100 of 511 sits at column 38 + round(362 * 100 / 511) = 109; its neighbours at 108 and 110 have no
  // power and lie on the plot's last row. At 0.5 amplitude the peak is at -6.02 dB: row trunc(0.0602 * 180).
  const QImage image = Paint(BinTone(100, 0.5), 400, 200);
  EXPECT_TRUE(Near(At(image, 109, 11), kSpectrumCurve, 40));
  EXPECT_TRUE(Near(At(image, 109, 90), kSpectrumCurve, 40));
  EXPECT_EQ(At(image, 109, 6), kSpectrumPlotBackground);
  EXPECT_EQ(At(image, 105, 90), kSpectrumGrid);  // on the -50 dB line, away from the peak
  EXPECT_EQ(At(image, 112, 60), kSpectrumPlotBackground);
  for (int x : {60, 200, 390}) EXPECT_TRUE(Near(At(image, x, 179), kSpectrumCurve, 2)) << x;
  EXPECT_EQ(At(image, 200, 178), kSpectrumPlotBackground);
}

TEST(SpectrumReadout, ReadsOnlyOverThePlotOfAFinishedSpectrum) {
  const TSpectrum tone = BinTone(100, 0.5);
  const QSize size(400, 200);
  const struct {
    QPoint pos;
    const char* text;  // nullptr: no read-out
  } cases[] = {
      {{109, 50}, "4325Hz / -6.02dB"},   // the tone's column
      {{109, 179}, "4325Hz / -6.02dB"},  // the plot's last row still reads
      {{109, 180}, nullptr},             // over the frequency labels
      {{109, 199}, nullptr},
      {{38, 50}, nullptr},  // over the level labels (and the axis)
      {{0, 50}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pos.x()) + "," + std::to_string(c.pos.y()));
    const auto text = SpectrumReadout(tone, c.pos, size);
    if (c.text == nullptr) {
      EXPECT_FALSE(text.has_value());
    } else {
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->toStdString(), c.text);
    }
  }
  // The first column right of the axis reads the lowest bins.
  const auto first = SpectrumReadout(tone, {39, 50}, size);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->startsWith("61Hz / -")) << first->toStdString();

  TSpectrum unfinished;
  unfinished.Configure(1024, 1, 2, kRate);
  EXPECT_FALSE(SpectrumReadout(unfinished, {109, 50}, size).has_value());
}

}  // namespace
}  // namespace sonvale
