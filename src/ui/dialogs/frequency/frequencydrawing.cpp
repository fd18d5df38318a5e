// The spectrum picture's drawing: grid, labels, the filled and stroked curve, and the mouse read-out.
#include "ui/dialogs/frequency/frequencydrawing.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include "effects/freqanalyzer.h"

namespace sonvale {
namespace {

constexpr int kLevelLines = 9;  // -10 dB .. -90 dB
constexpr int kTickLength = 4;
constexpr int kLevelLabelLeft = 5;
constexpr double kLevelRange = 100.0;  // dB from the top of the plot to its bottom

// One-pixel lines as filled rectangles: exact pixels, whatever the painter's line rasterisation does with
// end points. The end is exclusive.
void HLine(QPainter& painter, int x1, int x2, int y, const QColor& colour) {
  if (x2 > x1) painter.fillRect(QRect(x1, y, x2 - x1, 1), colour);
}
void VLine(QPainter& painter, int x, int y1, int y2, const QColor& colour) {
  if (y2 > y1) painter.fillRect(QRect(x, y1, 1, y2 - y1), colour);
}

QFont LabelFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(7);
  return font;
}

void DrawCurve(QPainter& painter, const TSpectrumPlot& p, const TSpectrum& spectrum) {
  const int bins = spectrum.Bins();
  if (bins < 2) return;
  QPolygonF curve;
  curve.reserve(bins + 2);
  for (int k = 0; k < bins; ++k) {
    const int x = static_cast<int>(MulDiv(p.right - kSpectrumLabelWidth, k, bins - 1)) + kSpectrumLabelWidth;
    int y = static_cast<int>(spectrum.Attenuation(k) / kLevelRange * p.bottom);
    if (y >= p.bottom) y = p.bottom - 1;  // no power: on the bottom line
    // Many bins share a pixel: one point per place is enough.
    if (curve.isEmpty() || curve.back() != QPointF(x, y)) curve << QPointF(x, y);
  }
  QPolygonF area = curve;
  area << QPointF(p.right, p.bottom - 1) << QPointF(p.left, p.bottom - 1);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Pixel centres sit on whole coordinates, so that a flat stretch of the curve is one sharp row.
  painter.translate(0.5, 0.5);
  QColor fill = kSpectrumCurve;
  fill.setAlpha(kSpectrumFillAlpha);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPolygon(area);
  // The curve one pixel wide, filled as an outline: the painter's own thin-line drawing renders a curve of
  // one-pixel segments at three quarters of its colour.
  QPainterPath line;
  line.addPolygon(curve);
  QPainterPathStroker stroker;
  stroker.setWidth(1.0);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  painter.fillPath(stroker.createStroke(line), kSpectrumCurve);
  painter.restore();
}

}  // namespace

TSpectrumPlot SpectrumPlot(const QRect& picture) {
  const int right = picture.x() + picture.width();
  const int bottom = picture.y() + picture.height();
  return {picture.x() + kSpectrumLabelWidth, picture.y(), right, bottom - kSpectrumAxisHeight};
}

std::vector<TFrequencyLine> FrequencyGrid(int sampleRate, int plotRight) {
  std::vector<TFrequencyLine> lines;
  const int width = plotRight - kSpectrumLabelWidth;
  const int n = width > 0 ? width / kSpectrumGridSpacing : 0;
  for (int i = 1; i < n; ++i) {
    const int x = static_cast<int>(MulDiv(width, i, n));
    lines.push_back({x + kSpectrumLabelWidth, static_cast<int>(MulDiv(sampleRate / 2, x, width))});
  }
  return lines;
}

std::vector<int> LevelGrid(int plotBottom) {
  std::vector<int> rows;
  for (int i = 1; i <= kLevelLines; ++i) rows.push_back(static_cast<int>(MulDiv(plotBottom, i, 10)));
  return rows;
}

void DrawSpectrum(QPainter& painter, const QRect& picture, const TSpectrum& spectrum) {
  const TSpectrumPlot p = SpectrumPlot(picture);
  const int axisLeft = kSpectrumLabelWidth;
  painter.fillRect(picture, kSpectrumBackground);
  painter.fillRect(QRect(p.left, p.top, p.right - p.left, p.bottom - p.top), kSpectrumPlotBackground);

  VLine(painter, p.left, 0, p.bottom, kSpectrumAxis);
  HLine(painter, axisLeft, p.right, p.bottom, kSpectrumAxis);

  painter.setFont(LabelFont());
  painter.setPen(kSpectrumText);
  const QFontMetrics metrics = painter.fontMetrics();
  for (const TFrequencyLine& line : FrequencyGrid(spectrum.SampleRate(), p.right)) {
    VLine(painter, line.x, p.top, p.bottom, kSpectrumGrid);
    const QString label = QCoreApplication::translate("TFrequencyDrawing", "%1Hz").arg(line.hz);
    const int width = metrics.horizontalAdvance(label);
    painter.drawText(QRect(line.x - width / 2, p.bottom + kTickLength, width, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
    VLine(painter, line.x, p.bottom, p.bottom + kTickLength, kSpectrumText);
  }

  const std::vector<int> rows = LevelGrid(p.bottom);
  for (size_t i = 0; i < rows.size(); ++i) {
    HLine(painter, axisLeft, p.right, rows[i], kSpectrumGrid);
    const QString label = QCoreApplication::translate("TFrequencyDrawing", "-%1 dB").arg((i + 1) * 10);
    const int top = rows[i] - metrics.height() / 2 - 1;
    painter.drawText(QRect(picture.x() + kLevelLabelLeft, top, kSpectrumLabelWidth, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
  }

  if (spectrum.Ready()) DrawCurve(painter, p, spectrum);
}

std::optional<QString> SpectrumReadout(const TSpectrum& spectrum, QPoint pos, QSize size) {
  if (pos.y() >= size.height() - kSpectrumAxisHeight) return std::nullopt;
  int frequency = 0;
  float level = 0;
  if (!spectrum.ReadAt(pos.x(), size.width(), frequency, level)) return std::nullopt;
  return QCoreApplication::translate("TFrequencyDrawing", "%1Hz / %2dB")
      .arg(frequency)
      .arg(static_cast<double>(level), 0, 'f', 2);
}

}  // namespace sonvale
