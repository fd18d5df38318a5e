// The view's ruler when single samples are a few pixels apart: the sample ruler ticks frames 1, 2, 5 or 10
// apart on the frames' own columns, and the time ruler still has labelled ticks to read.
#include <QColor>
#include <set>

#include "ui/settings/viewcolors.h"
#include "viewfixture.h"

namespace sonvale::testing {
namespace {

// The columns of the ruler's labelled ticks: 7 px long, they alone reach row 5 (the small ones end at row 3
// and the labels start at row 6).
std::vector<int> MajorTicks(const QImage& image, const TWaveView& view) {
  const QColor text = ResolveColor(view.Colors().textcolor, view.palette());
  std::vector<int> columns;
  for (int x = 0; x < view.DrawWidth(); ++x) {
    const QColor pixel = image.pixelColor(static_cast<int>(x * image.devicePixelRatio()),
                                          static_cast<int>(5 * image.devicePixelRatio()));
    if (pixel == text) columns.push_back(x);
  }
  return columns;
}

TEST_F(ViewTest, AtSampleZoomTheSampleRulerTicksRoundFrameSteps) {
  Open(
      44100, 1, [](int64_t f, int) { return Sine(f, 20.0); }, 1030, 220);
  view_->SetTimeRuler(false);
  const struct { int64_t start, visible; } cases[] = {{1000, 16}, {20001, 40}, {30'000, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    view_->SetViewRange(c.start, c.start + c.visible - 1, c.visible);
    ASSERT_LE(view_->SamplesPerPixel(), 0.25);
    const std::vector<int> ticks = MajorTicks(SaveGrab("ruler_samples_" + std::to_string(c.visible)), *view_);
    ASSERT_GE(ticks.size(), 2u);
    // Some step of 1, 2, 5, 10 ... frames puts a tick on the column of every frame it divides before the
    // view's last, and nowhere else.
    bool matched = false;
    for (const int64_t step : {1, 2, 5, 10, 20, 50}) {
      std::vector<int> expected;
      for (int64_t f = c.start; f < c.start + c.visible - 1; ++f)
        if (f % step == 0) expected.push_back(view_->SampleToPixel(f));
      matched = matched || expected == ticks;
    }
    EXPECT_TRUE(matched) << "first ticks at " << ticks[0] << ", " << ticks[1];
  }
}

TEST_F(ViewTest, AtSampleZoomTheTimeRulerKeepsSeveralTicks) {
  Open(
      44100, 1, [](int64_t f, int) { return Sine(f, 20.0); }, 1030, 220);
  view_->SetTimeRuler(true);
  view_->SetViewRange(22050, 22050 + 15, 16);  // 0.34 ms from 0.5 s
  const std::vector<int> ticks = MajorTicks(SaveGrab("ruler_time_16"), *view_);
  ASSERT_GE(ticks.size(), 2u);
  // 0.5 s is frame 22050 exactly: a tick at the view's first column.
  EXPECT_EQ(ticks[0], 0);
}

}  // namespace
}  // namespace sonvale::testing
