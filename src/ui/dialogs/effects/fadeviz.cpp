// TFadeViz: the fade curve through the fade routine, drawn over the shared plot frame.
#include "ui/dialogs/effects/fadeviz.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

#include "dsp/fade.h"
#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {

void TFadeViz::Compute(int curve, int direction, int width) {
  computed_ = false;
  // The plot is narrower than the drawing by the label column; a drawing narrower than that gives
  // n = 0 and an empty curve that still counts as computed.
  const int n = std::max(width - TPlotFrame::kLabelWidth, 0);
  const std::vector<float> ones(static_cast<size_t>(n), 1.0f);
  gains_.assign(static_cast<size_t>(n), 0.0f);
  // Fading a run of ones yields the gain itself at each position, so gains_ holds the curve as the
  // audio would get it.
  if (n > 0) fade_samples_f32(gains_.data(), ones.data(), n, 1, direction, direction > 0 ? 0 : n, n, curve);
  computed_ = true;
}

void TFadeViz::Draw(QPainter& painter, const QRect& rect) const {
  TPlotFrame::DrawFrame(painter, rect);
  if (!computed_) return;
  const QRect plot = TPlotFrame::PlotArea(rect);
  const int bottom = plot.bottom() + 1;
  // Nine grid lines: i = 1 is labelled 90%, down to i = 9 labelled 10%.
  for (int i = 1; i <= 9; ++i) {
    TPlotFrame::DrawLevelLine(painter, rect, TPlotFrame::HorizontalGridY(bottom, i),
                              QCoreApplication::translate("TFadeViz", "%1%").arg(100 - 10 * i));
  }
  const double h = plot.height();
  std::vector<QPointF> points;
  points.reserve(gains_.size());
  for (size_t i = 0; i < gains_.size(); ++i) {
    // One point per plot column, starting at the plot's left edge; a gain of 1 maps to y = 0 and a
    // gain of 0 maps to y = h.
    points.emplace_back(plot.left() + static_cast<double>(i), h - h * gains_[i]);
  }
  TPlotFrame::DrawCurve(painter, points);
}

}  // namespace sonvale
