// The shared frame of the fade and filter drawings, and the widget they are drawn in.
#include "ui/dialogs/effects/plotframe.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace sonvale {

// Moves the left edge right by kLabelWidth and the bottom up by kBottomHeight; for a rect from
// (0,0) to (299,199) the plot runs from x 38 to 299 (262 wide) and down to y 179.
QRect TPlotFrame::PlotArea(const QRect& rect) {
  return QRect(QPoint(rect.left() + kLabelWidth, rect.top()),
               QPoint(rect.right(), rect.bottom() - kBottomHeight));
}

std::vector<int> TPlotFrame::VerticalGrid(int plotWidth) {
  std::vector<int> xs;
  // For a plot 262 wide, count is 262 div 45 = 5, giving offsets 52, 105, 157 and 210; a plot
  // under 90 pixels wide gives count 1 and no lines.
  const int count = plotWidth / kGridStep;
  if (count < 2) return xs;
  for (int i = 1; i < count; ++i) xs.push_back(static_cast<int>(std::lround(double(plotWidth) * i / count)));
  return xs;
}

int TPlotFrame::HorizontalGridY(int plotBottom, int i) {
  // Tenths of plotBottom measured from y 0: plotBottom 179 and i 5 give lround(89.5) = 90.
  return static_cast<int>(std::lround(double(plotBottom) * i / 10.0));
}

void TPlotFrame::DrawFrame(QPainter& painter, const QRect& rect) {
  const QRect plot = PlotArea(rect);
  // Antialiasing stays off for the frame, so the axes and grid lines fall on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(rect, kBackground);
  painter.fillRect(plot, kBackground);
  painter.setPen(kGrid);
  // Both axes lie one pixel below the plot's bottom row; the bottom axis runs on under the plot to
  // the rect's right edge.
  painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom() + 1);
  painter.drawLine(plot.left(), plot.bottom() + 1, rect.right(), plot.bottom() + 1);
  for (const int x : VerticalGrid(plot.width())) {
    painter.drawLine(plot.left() + x, plot.top(), plot.left() + x, plot.bottom());
  }
  // The small font and transparent background stay set on the painter for labels drawn later, so
  // DrawFrame comes before DrawLevelLine.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(7);
  painter.setFont(font);
  painter.setBackgroundMode(Qt::TransparentMode);
}

void TPlotFrame::DrawLevelLine(QPainter& painter, const QRect& rect, int y, const QString& label) {
  const QRect plot = PlotArea(rect);
  painter.setPen(kGrid);
  painter.drawLine(plot.left() - kTick, y, plot.right(), y);
  painter.setPen(kText);
  // A box 28 pixels wide (38 − 5 − 4 − 1), ending just short of the tick, and 20 high from y − 10,
  // so the label is centred on the line.
  const QRect box(rect.left() + 5, y - 10, kLabelWidth - 5 - kTick - 1, 20);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
}

void TPlotFrame::DrawCurve(QPainter& painter, const std::vector<QPointF>& points) {
  // A curve needs at least two points; with fewer, nothing is drawn.
  if (points.size() < 2) return;
  QPainterPath path(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(kCurve, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  // Antialiasing goes back off, leaving the painter as DrawFrame set it.
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void TPlotImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The new width goes to onResize before update() asks for the repaint, so the dialog can
  // recompute its points first.
  if (onResize) onResize(width());
  update();
}

void TPlotImage::paintEvent(QPaintEvent*) {
  // Without onDraw, nothing is painted.
  if (!onDraw) return;
  QPainter painter(this);
  onDraw(painter, rect());
}

}  // namespace sonvale
