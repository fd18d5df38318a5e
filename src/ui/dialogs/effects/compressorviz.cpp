// TCompressorViz: the transfer curve measured through the compressor, drawn over the shared plot frame.
#include "ui/dialogs/effects/compressorviz.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "dsp/dynamics.h"
#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {
namespace {

// A rate and a run long enough for the fastest times below to settle the gain well within 0.01 dB.
constexpr int kRate = 8000;
// The same count is used for the compressor's construction and for the length of each measuring
// run.
constexpr int kSettleFrames = 400;

}  // namespace

void TCompressorViz::Compute(float thresholdDb, float kneeDb, float ratio, float makeupDb) {
  // A new compressor is made on each call, so nothing from earlier settings carries into the
  // curve.
  TCompressor compressor(kRate, 1, kSettleFrames);
  compressor.SetParam(0, thresholdDb);
  compressor.SetParam(1, kneeDb);
  compressor.SetParam(2, 0.1f);  // attack and release as short as the dialog allows: only the level counts
  compressor.SetParam(3, 1.0f);
  compressor.SetParam(4, ratio);
  compressor.SetParam(5, makeupDb);
  compressor.SetParam(6, 0.0f);
  std::vector<float> in(kSettleFrames), out(kSettleFrames);
  outputs_.clear();
  // The steps run from -120 to 0, which is 121 points. For example, step -12 is -6 dB, an
  // amplitude of about 0.501.
  for (int step = kLowDb * kStepsPerDb; step <= 0; ++step) {
    const double inputDb = double(step) / kStepsPerDb;
    std::fill(in.begin(), in.end(), static_cast<float>(std::pow(10.0, inputDb / 20.0)));
    // Resetting before each level makes every point start from a cleared state instead of the gain
    // left by the previous level.
    compressor.Reset();
    compressor.Process(in.data(), out.data(), kSettleFrames);
    // Only the last sample is measured, after the gain has settled. The 1e-9 floor, which is -180
    // dB, keeps log10 away from zero.
    outputs_.push_back(20.0 * std::log10(std::max(double(out.back()), 1e-9)));
  }
}

double TCompressorViz::OutputAt(double inputDb) const {
  // For example, -30 dB maps to index 60, and -70 dB is clamped to -60, which is index 0. at()
  // throws std::out_of_range when Compute() has not run.
  const long index = std::lround((std::clamp(inputDb, double(kLowDb), 0.0) - kLowDb) * kStepsPerDb);
  return outputs_.at(static_cast<size_t>(index));
}

int TCompressorViz::Top() const {
  const double highest = outputs_.empty() ? 0.0 : *std::max_element(outputs_.begin(), outputs_.end());
  // For example, a highest output of 4.2 dB gives 10. A highest of exactly 10 also stays at 10,
  // because the 1e-9 stops ceil from rounding up a step. Any output at or below 0 gives 0.
  return std::max(0, static_cast<int>(std::ceil(highest / 10.0 - 1e-9)) * 10);
}

void TCompressorViz::Draw(QPainter& painter, const QRect& rect) const {
  TPlotFrame::DrawFrame(painter, rect);
  const QRect plot = TPlotFrame::PlotArea(rect);
  const int bottom = plot.bottom() + 1;
  const QFontMetrics metrics = painter.fontMetrics();
  // Input levels under the vertical grid lines.
  for (const int x : TPlotFrame::VerticalGrid(plot.width())) {
    // The labels run from -60 at the left edge to 0 at the right, so the middle line reads -30 dB.
    const int db = static_cast<int>(std::lround(kLowDb - double(kLowDb) * x / plot.width()));
    const int centre = plot.left() + x;
    painter.setPen(TPlotFrame::kGrid);
    painter.drawLine(centre, bottom, centre, bottom + TPlotFrame::kTick);
    painter.setPen(TPlotFrame::kText);
    painter.drawText(QRect(centre - 40, bottom + 4, 80, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QCoreApplication::translate("TCompressorViz", "%1 dB").arg(db));
  }
  // Unlike the frame and the input labels, the level scale needs the outputs, because Top()
  // depends on them.
  if (!Computed()) return;
  const int top = Top();
  const double range = top - kLowDb;
  for (int i = 1; i <= 9; ++i) {
    const int db = static_cast<int>(std::lround(top - range * i / 10.0));
    TPlotFrame::DrawLevelLine(painter, rect, TPlotFrame::HorizontalGridY(bottom, i),
                              QCoreApplication::translate("TCompressorViz", "%1 dB").arg(db));
  }
  const double h = plot.height();
  auto point = [&](double inputDb, double outputDb) {
    const double x = plot.left() + (inputDb - kLowDb) / -kLowDb * plot.width();
    // The y value is clamped at both edges, so the -180 dB floor sits on the bottom edge and
    // nothing rises above the top.
    return QPointF(x, std::clamp((top - outputDb) / range * h, 0.0, h));
  };
  // The level unchanged, for comparison.
  painter.setPen(QPen(TPlotFrame::kGrid, 1.0, Qt::DashLine));
  // This is the dashed diagonal where output equals input.
  painter.drawLine(point(kLowDb, kLowDb), point(0, 0));
  std::vector<QPointF> points;
  points.reserve(outputs_.size());
  for (size_t i = 0; i < outputs_.size(); ++i)
    points.push_back(point(kLowDb + double(i) / kStepsPerDb, outputs_[i]));
  TPlotFrame::DrawCurve(painter, points);
}

}  // namespace sonvale
