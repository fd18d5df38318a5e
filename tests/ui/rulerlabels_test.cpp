// The ruler's labelled ticks over a table of zooms, measured with the view's own font: labels never overlap,
// never repeat, and stay useful when single samples are a few pixels apart.
#include "ui/waveform/rulerlabels.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <set>
#include <string>

#include "ui/waveform/rulersteps.h"

namespace sonvale {
namespace {

struct TZoom {
  const char* name;
  int32_t rate;
  int64_t length;
  int64_t viewStart;
  int64_t visible;
  int drawWidth;
};

// From the whole of a long document down to the fewest frames a zoom in leaves, at several rates and widths.
const TZoom kZooms[] = {
    {"an hour at 48 kHz, whole", 48000, 172'800'000, 0, 172'800'000, 1200},
    {"10 s at 44.1 kHz, whole", 44100, 441'000, 0, 441'000, 1000},
    {"one frame per column", 44100, 441'000, 123'456, 1001, 1000},
    {"4 px per frame", 44100, 441'000, 12'345, 251, 1000},
    {"8 px per frame, late in the file", 44100, 441'000, 440'000, 126, 1000},
    {"16 frames in 1000 px", 44100, 441'000, 220'000, 16, 1000},
    {"16 frames in 500 px", 44100, 441'000, 9'700, 16, 500},
    {"16 frames at 192 kHz", 192000, 17'280'000, 12'345'678, 16, 1500},
    {"64 frames at 8 kHz", 8000, 80'000, 40'000, 64, 700},
    {"16 frames of a 20-minute file at 96 kHz", 96000, 115'200'000, 115'199'000, 16, 1600},
};

TViewGeometry ViewOf(const TZoom& zoom) {
  TViewGeometry view;
  view.viewStart = zoom.viewStart;
  view.visibleLength = zoom.visible;
  view.viewEnd = zoom.viewStart + zoom.visible - 1;
  view.FitWidth(zoom.drawWidth);
  return view;
}

class RulerLabels : public ::testing::TestWithParam<bool> {
 protected:
  QFontMetrics metrics_{QFont()};
  int Width(const QString& text) const { return metrics_.horizontalAdvance(text); }
  TRulerTicks Ticks(const TZoom& zoom, bool time) const {
    return RulerTicks(ViewOf(zoom), zoom.rate, zoom.length, time, zoom.drawWidth,
                      [this](const QString& text) { return Width(text); });
  }
};

TEST_P(RulerLabels, NeverOverlapAndAreDistinctAtEveryZoom) {
  const bool time = GetParam();
  for (const TZoom& zoom : kZooms) {
    SCOPED_TRACE(zoom.name);
    const TRulerTicks ruler = Ticks(zoom, time);
    // At least two labels inside the view: a ruler with one label tells no distances.
    int inside = 0;
    for (const TRulerTick& tick : ruler.ticks) inside += tick.x >= 0 && tick.x < zoom.drawWidth ? 1 : 0;
    EXPECT_GE(inside, 2);
    std::set<QString> texts;
    for (size_t i = 0; i < ruler.ticks.size(); ++i) {
      const TRulerTick& tick = ruler.ticks[i];
      EXPECT_TRUE(texts.insert(tick.text).second) << "repeated " << tick.text.toStdString();
      if (i == 0) continue;
      const TRulerTick& before = ruler.ticks[i - 1];
      EXPECT_GT(tick.x, before.x);
      // A gap of at least a few pixels between two labels.
      EXPECT_GE(tick.left, before.left + Width(before.text) + 4)
          << before.text.toStdString() << " | " << tick.text.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TimeAndSamples, RulerLabels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Time" : "Samples");
                         });

// Where each sample is a point, the sample ruler counts frames 1, 2, 5, 10 ... apart, each tick on its
// frame's column, and the time ruler's labels show the digits their step needs.
TEST(RulerLabelsAtSampleZoom, SampleStepsAreOneTwoFiveAndTimesGainDigits) {
  const QFontMetrics metrics{QFont()};
  const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
  const QLocale locale;
  for (const TZoom& zoom : kZooms) {
    const TViewGeometry view = ViewOf(zoom);
    if (view.framesPerPixel > 0.25) continue;  // not zoomed in to the points
    SCOPED_TRACE(zoom.name);
    const TRulerTicks samples = RulerTicks(view, zoom.rate, zoom.length, false, zoom.drawWidth, width);
    ASSERT_GE(samples.ticks.size(), 2u);
    const int64_t first = locale.toLongLong(samples.ticks[0].text);
    const int64_t step = locale.toLongLong(samples.ticks[1].text) - first;
    EXPECT_EQ(step, OneTwoFiveStep(static_cast<double>(step)));
    EXPECT_EQ(first % step, 0);
    for (size_t i = 0; i < samples.ticks.size(); ++i) {
      const int64_t frame = locale.toLongLong(samples.ticks[i].text);
      EXPECT_EQ(frame, first + static_cast<int64_t>(i) * step);
      EXPECT_EQ(samples.ticks[i].x, view.FrameToPixel(frame));
    }

    const TRulerTicks times = RulerTicks(view, zoom.rate, zoom.length, true, zoom.drawWidth, width);
    ASSERT_GE(times.ticks.size(), 2u);
    const qsizetype digits = times.ticks[0].text.size();
    for (const TRulerTick& tick : times.ticks) EXPECT_EQ(tick.text.size(), digits) << tick.text.toStdString();
  }
}

TEST(RulerLabelsAtSampleZoom, SubMillisecondLabelsReadAsTimes) {
  // 16 frames at 44.1 kHz from frame 44100 (1 s): 0.36 ms across 1000 px.
  const TZoom zoom{"", 44100, 441'000, 44'100, 16, 1000};
  const TViewGeometry view = ViewOf(zoom);
  const QFontMetrics metrics{QFont()};
  const TRulerTicks ruler =
      RulerTicks(view, zoom.rate, zoom.length, true, zoom.drawWidth,
                 [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
  ASSERT_GE(ruler.ticks.size(), 2u);
  EXPECT_EQ(ruler.ticks[0].text.left(12), "00:00:01.000");
  EXPECT_GT(ruler.ticks[0].text.size(), 12);
  // 1 s is frame 44100 exactly: the first label's tick sits on that frame's column.
  EXPECT_EQ(ruler.ticks[0].x, 0);
}

}  // namespace
}  // namespace sonvale
