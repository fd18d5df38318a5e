// TBiquadViz: the biquad's magnitude response over the shared plot frame.
#include "ui/dialogs/effects/biquadviz.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {

void TBiquadViz::Compute(int type, int gainDb, double q, double frequency) {
  type_ = type;
  // The type is stored for Bottom(), and the coefficients use the current sample rate, so
  // SetSampleRate must come first.
  c_ = BiquadCoefficients(type, frequency, rate_, q, gainDb);
  levels_.resize(kPoints);
  for (int i = 0; i < kPoints; ++i)
    levels_[static_cast<size_t>(i)] = BiquadResponseDb(c_, std::numbers::pi * i / (kPoints - 1));
  computed_ = true;
}

int TBiquadViz::Top() const {
  const double highest = levels_.empty() ? 0.0 : *std::max_element(levels_.begin(), levels_.end());
  // For example, a highest level of 6.4 dB gives 10 and a highest level of 12.6 dB gives 13.
  return std::max(10, static_cast<int>(std::lround(highest)));
}

int TBiquadViz::Bottom() const {
  // Types up to 3 get a fixed floor. Higher types get a floor that follows the lowest level.
  if (type_ <= 3) return -100;
  const double lowest = levels_.empty() ? 0.0 : *std::min_element(levels_.begin(), levels_.end());
  return std::min(-10, static_cast<int>(std::lround(lowest)));
}

void TBiquadViz::Draw(QPainter& painter, const QRect& rect) const {
  TPlotFrame::DrawFrame(painter, rect);
  const QRect plot = TPlotFrame::PlotArea(rect);
  const int bottom = plot.bottom() + 1;
  // Frequency labels under the vertical grid lines.
  painter.setPen(TPlotFrame::kText);
  const QFontMetrics metrics = painter.fontMetrics();
  for (const int x : TPlotFrame::VerticalGrid(plot.width())) {
    // For example, at 44100 Hz rate_ / 2 is 22050, so a grid line halfway across is labelled
    // 11025Hz.
    const int hz = static_cast<int>(std::lround(double(rate_ / 2) * x / plot.width()));
    const QString label = QCoreApplication::translate("TBiquadViz", "%1Hz").arg(hz);
    const int centre = plot.left() + x;
    painter.setPen(TPlotFrame::kGrid);
    painter.drawLine(centre, bottom, centre, bottom + TPlotFrame::kTick);
    painter.setPen(TPlotFrame::kText);
    painter.drawText(QRect(centre - 40, bottom + 4, 80, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     label);
  }
  // The frame and the frequency labels are drawn even before Compute(). The level scale and the
  // curve need its levels.
  if (!computed_) return;
  const int top = Top();
  const int range = top - Bottom();
  for (int i = 1; i <= 9; ++i) {
    const int db = static_cast<int>(std::lround(top - range * i / 10.0));
    TPlotFrame::DrawLevelLine(painter, rect, TPlotFrame::HorizontalGridY(bottom, i),
                              QCoreApplication::translate("TBiquadViz", "%1 dB").arg(db));
  }
  const double h = plot.height();
  std::vector<QPointF> points;
  points.reserve(levels_.size());
  for (size_t i = 0; i < levels_.size(); ++i) {
    const double x = plot.left() + double(i) / (kPoints - 1) * plot.width();
    // Levels below the plot's floor, such as the -200 dB of a zero, are held at the bottom edge.
    const double y = std::min((top - levels_[i]) / range * h, h);
    points.emplace_back(x, y);
  }
  TPlotFrame::DrawCurve(painter, points);
}

}  // namespace sonvale
