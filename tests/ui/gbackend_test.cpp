// The backend's direct drawing of a zoomed-out waveform lights the same pixels as a one-pixel line through
// the same points would.
#include "ui/waveform/gbackend.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <random>
#include <vector>

namespace sonvale {
namespace {

TEST(GBackend, ColumnRunsLightWhatTheLineThroughThePointsLights) {
  constexpr int kWidth = 400, kHeight = 200, kRuler = 20, kScale = 30;
  const QColor wave(230, 240, 250);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> y(kRuler + 5, kHeight - 5);
  std::vector<QPoint> points;
  for (int x = 0; x < kWidth - kScale; ++x) {
    const int a = y(rng), b = y(rng);
    points.emplace_back(x, std::min(a, b));
    points.emplace_back(x, std::max(a, b));
  }
  TGBackend backend(kWidth, kHeight, kRuler, kScale);
  backend.DrawBackground(1, kAllChannels, Qt::black, Qt::black, Qt::black, Qt::black);
  backend.DrawPolylines(1, kAllChannels, Qt::gray, wave, false, &points);
  const QImage& ours = backend.Wave();

  QImage reference(ours.size(), QImage::Format_RGB32);
  reference.fill(Qt::black);
  {
    QPainter p(&reference);
    QPen pen(wave, 1);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setClipRect(QRect(0, kRuler, kWidth - kScale, kHeight - kRuler));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  // Compare the waveform area column by column: the lit runs must match to within a pixel at each end in
  // nearly every column (line drawers differ in where a steep join changes column), never by more than two.
  int worst = 0;
  int offByMore = 0;
  for (int x = 1; x < kWidth - kScale - 1; ++x) {
    auto run = [&](const QImage& image) {
      int top = -1, bottom = -1;
      for (int row = kRuler + 1; row < kHeight; ++row) {
        if (image.pixelColor(x, row) == wave) {
          if (top < 0) top = row;
          bottom = row;
        }
      }
      return std::pair{top, bottom};
    };
    const auto [t1, b1] = run(ours);
    const auto [t2, b2] = run(reference);
    const int off = std::max(std::abs(t1 - t2), std::abs(b1 - b2));
    worst = std::max(worst, off);
    if (off > 1) ++offByMore;
  }
  EXPECT_LE(worst, 2);
  EXPECT_LE(offByMore, (kWidth - kScale) / 50);
}

}  // namespace
}  // namespace sonvale
