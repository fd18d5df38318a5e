// The fade, filter and compressor drawings: the label margins, the grid, the dB scale that follows the
// response, and the antialiased curve, checked on the pixels of an image they draw into.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSlider>
#include <cmath>
#include <complex>
#include <numbers>

#include "ui/dialogs/effects/barsform.h"
#include "ui/dialogs/effects/biquadviz.h"
#include "ui/dialogs/effects/compressorviz.h"
#include "ui/dialogs/effects/fadeviz.h"
#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {
namespace {

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

template <class Viz>
QImage Drawn(const Viz& viz, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  viz.Draw(painter, image.rect());
  return image;
}

// The frame before any curve: axes on the plot's left and bottom edges, vertical grid lines every 45 pixels
// or more (none when fewer than two would fit), everything else the background.
TEST(PlotFrame, AxesAndVerticalGridSitAtTheirPixels) {
  struct TCase {
    int width;
    std::vector<int> grid;  // x of the vertical grid lines
  };
  // 400 wide: the plot is 362, so 8 parts of 45.25: 38 + round(362 i / 8).
  const TCase cases[] = {{400, {83, 129, 174, 219, 264, 310, 355}}, {128, {83}}, {127, {}}, {120, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.width);
    TFadeViz viz;  // not computed: the frame only
    const QImage image = Drawn(viz, c.width, 248);
    const int axisY = 248 - TPlotFrame::kBottomHeight;
    for (int y = 0; y <= axisY; ++y) EXPECT_EQ(At(image, 38, y), TPlotFrame::kGrid) << y;
    for (int x = 38; x < c.width; ++x) EXPECT_EQ(At(image, x, axisY), TPlotFrame::kGrid) << x;
    std::vector<int> found;
    for (int x = 39; x < c.width; ++x) {
      if (At(image, x, 100) == TPlotFrame::kGrid) found.push_back(x);
    }
    EXPECT_EQ(found, c.grid);
    EXPECT_EQ(At(image, 20, 100), TPlotFrame::kBackground);
    EXPECT_EQ(At(image, c.width - 5, axisY + 10), TPlotFrame::kBackground);
  }
}

// The fade's curve: one point per plot column at H − H × gain, drawn antialiased in the curve colour; the
// level lines every tenth of the plot's height.
TEST(FadeViz, TheCurveFollowsTheGainOfEachColumn) {
  constexpr int kWidth = 400, kHeight = 248, kPlotHeight = kHeight - 20;
  for (const int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    TFadeViz viz;
    viz.Compute(0, direction, kWidth);  // linear
    ASSERT_EQ(viz.Gains().size(), size_t{kWidth - 38});
    EXPECT_NEAR(viz.Gains().front(), direction > 0 ? 0.0 : 1.0, 0.01);
    EXPECT_NEAR(viz.Gains().back(), direction > 0 ? 1.0 : 0.0, 0.01);
    const QImage image = Drawn(viz, kWidth, kHeight);
    int partial = 0;
    for (const int column : {60, 150, 240, 330}) {
      const int x = 38 + column;
      const double y = kPlotHeight - kPlotHeight * viz.Gains()[column];
      // The bluest pixel of the column lies on the curve, in the curve colour.
      int best = 0;
      for (int row = 1; row < kPlotHeight; ++row) {
        if (At(image, x, row).blue() > At(image, x, best).blue()) best = row;
        const QColor c = At(image, x, row);
        if (c != TPlotFrame::kBackground && c != TPlotFrame::kGrid && c != TPlotFrame::kCurve) ++partial;
      }
      EXPECT_NEAR(best, y, 1.5) << column;
      // Antialiased, it is the curve colour laid over the background with some coverage.
      const QColor peak = At(image, x, best);
      const QColor bg = TPlotFrame::kBackground, curve = TPlotFrame::kCurve;
      const double cover = double(peak.blue() - bg.blue()) / (curve.blue() - bg.blue());
      EXPECT_GT(cover, 0.5) << column;
      EXPECT_NEAR(peak.red(), bg.red() + cover * (curve.red() - bg.red()), 6) << column;
      EXPECT_NEAR(peak.green(), bg.green() + cover * (curve.green() - bg.green()), 6) << column;
    }
    EXPECT_GT(partial, 0) << "the curve is not antialiased";
    // Level lines at round(228 i / 10), away from the curve at the left for a fade in.
    const int x = direction > 0 ? 45 : kWidth - 8;
    for (int i = 1; i <= 9; ++i) {
      const int y = static_cast<int>(std::lround(kPlotHeight * i / 10.0));
      EXPECT_EQ(At(image, x, y), TPlotFrame::kGrid) << i;
      EXPECT_EQ(At(image, x, y + 2), TPlotFrame::kBackground) << i;
      // Its label sits in the margin, centred on the line.
      bool text = false;
      for (int lx = 5; lx < 33; ++lx) text = text || At(image, lx, y).lightness() > 150;
      EXPECT_TRUE(text) << i;
    }
  }
}

// The response against |H(e^jw)| computed directly from the coefficients, and the scale's ends.
TEST(BiquadViz, ScaleFollowsTheResponse) {
  struct TCase {
    int type;
    int gain;
    double q;
    double frequency;
    int top;
    int bottom;  // 0: the lowest level rounded, which must be at most -10
  };
  const TCase cases[] = {
      {0, 3, 0.7, 3000, 10, -100},  // low pass: about 0 dB at the left, falling
      {1, 3, 0.7, 3000, 10, -100}, {2, 0, 10.0, 1000, 10, -100}, {4, -12, 0.7, 1000, 10, 0},
      {4, 3, 0.7, 1000, 10, -10},  {4, 20, 0.7, 1000, 20, -10},  // +20 dB peak lifts the top
      {5, -25, 0.7, 300, 10, 0},   {6, 6, 0.7, 5000, 10, -10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type * 1000 + c.gain);
    TBiquadViz viz;
    viz.SetSampleRate(44100);
    viz.Compute(c.type, c.gain, c.q, c.frequency);
    ASSERT_EQ(viz.Levels().size(), size_t{TBiquadViz::kPoints});
    const auto& k = viz.Coefficients();
    for (const int i : {0, 40, 200, 480}) {
      const double w = std::numbers::pi * i / 511;
      const std::complex<double> z = std::polar(1.0, -w);
      const double h = std::abs((k.a0 + k.a1 * z + k.a2 * z * z) / (1.0 + k.b1 * z + k.b2 * z * z));
      if (h > 1e-8) {
        EXPECT_NEAR(viz.Levels()[static_cast<size_t>(i)], 20 * std::log10(h), 0.05) << i;
      }
    }
    EXPECT_EQ(viz.Top(), c.top);
    if (c.bottom != 0) {
      EXPECT_EQ(viz.Bottom(), c.bottom);
    } else {
      EXPECT_LE(viz.Bottom(), std::min(-10, c.gain));
    }
  }
  TBiquadViz lowPass;
  lowPass.Compute(0, 0, 0.7, 3000);
  EXPECT_NEAR(lowPass.Levels().front(), 0.0, 0.01);
  EXPECT_LT(lowPass.Levels()[480], -40.0);
}

// The drawn response: each point at (top − level) ÷ range of the plot's height, and the frequency labels
// under the grid lines.
TEST(BiquadViz, TheCurveSitsAtItsLevel) {
  constexpr int kWidth = 550, kHeight = 217, kPlotHeight = kHeight - 20;
  TBiquadViz viz;
  viz.Compute(4, 9, 1.0, 2000);
  const QImage image = Drawn(viz, kWidth, kHeight);
  const double range = viz.Top() - viz.Bottom();
  for (const int i : {30, 120, 300}) {
    const int x = static_cast<int>(std::lround(38 + i / 511.0 * (kWidth - 38)));
    const double y = (viz.Top() - viz.Levels()[static_cast<size_t>(i)]) / range * kPlotHeight;
    int best = 0;
    for (int row = 1; row < kPlotHeight; ++row) {
      if (At(image, x, row).blue() > At(image, x, best).blue()) best = row;
    }
    EXPECT_NEAR(best, y, 2.0) << i;
  }
  for (const int x : TPlotFrame::VerticalGrid(kWidth - 38)) {
    bool text = false;
    for (int dx = -15; dx <= 15; ++dx) {
      for (int y = kPlotHeight + 5; y < kHeight; ++y)
        text = text || At(image, 38 + x + dx, y).lightness() > 150;
    }
    EXPECT_TRUE(text) << x;
    EXPECT_EQ(At(image, 38 + x, kPlotHeight + 3), TPlotFrame::kGrid) << "tick under line " << x;
  }
}

// The compressor's curve is the level a steady input comes out at: unchanged below the threshold, rising
// 1/ratio dB per dB above it, rounded over the knee, and raised by the makeup.
TEST(CompressorViz, TheCurveIsTheCompressorsSteadyLevel) {
  struct TCase {
    float threshold, knee, ratio, makeup;
    double input;
    double output;
  };
  const TCase cases[] = {
      {-20, 0, 4, 0, -60, -60},    {-20, 0, 4, 0, -40, -40},       {-20, 0, 4, 0, -20, -20},
      {-20, 0, 4, 0, 0, -15},      {-20, 0, 4, 5, -60, -55},       {-20, 0, 4, 5, 0, -10},
      {-20, 10, 4, 0, -26, -26},   {-20, 10, 4, 0, -20, -20.9375},  // the knee's middle: 3/4 × 5² ÷ 20 lower
      {-20, 10, 4, 0, -14, -18.5}, {0, 0, 16, 0, -3, -3},          {-30, 0, 1, 0, -10, -10},
  };
  TCompressorViz viz;
  for (const TCase& c : cases) {
    viz.Compute(c.threshold, c.knee, c.ratio, c.makeup);
    EXPECT_NEAR(viz.OutputAt(c.input), c.output, 0.01)
        << c.threshold << " " << c.knee << " " << c.ratio << " " << c.makeup << " at " << c.input;
  }
  viz.Compute(0, 0, 1, 0);
  EXPECT_EQ(viz.Top(), 0);
  viz.Compute(-10, 0, 2, 12);  // 0 dB in comes out at +7 dB: the scale reaches +10
  EXPECT_EQ(viz.Top(), 10);
}

TEST(CompressorViz, TheCurveSitsAtItsLevel) {
  constexpr int kWidth = 460, kHeight = 220, kPlotHeight = kHeight - 20, kPlotWidth = kWidth - 38;
  TCompressorViz viz;
  viz.Compute(-30, 0, 4, 10);
  const QImage image = Drawn(viz, kWidth, kHeight);
  const double range = viz.Top() - TCompressorViz::kLowDb;
  for (const double input : {-50.0, -30.0, -10.0}) {
    const int x = static_cast<int>(std::lround(38 + (input + 60) / 60 * kPlotWidth));
    const double y = (viz.Top() - viz.OutputAt(input)) / range * kPlotHeight;
    int best = 0;
    for (int row = 1; row < kPlotHeight; ++row) {
      if (At(image, x, row).blue() > At(image, x, best).blue()) best = row;
    }
    EXPECT_NEAR(best, y, 2.0) << input;
  }
}

// The dialog draws the curve of its bars and follows each one that shapes it.
TEST(CompressorViz, TheDialogDrawsTheCurveOfItsBars) {
  Tcompsettings dialog;
  dialog.Load({{-200, 0, 300, 1500, 40, 0}, false});
  EXPECT_NEAR(dialog.Viz().OutputAt(0), -15, 0.01);
  dialog.Bar(5)->setValue(50);  // makeup +5 dB
  EXPECT_NEAR(dialog.Viz().OutputAt(0), -10, 0.01);
  dialog.Bar(1)->setValue(100);  // a 10 dB knee
  EXPECT_NEAR(dialog.Viz().OutputAt(-20), -15.9375, 0.01);
}

}  // namespace
}  // namespace sonvale
