// TColorPreview: painting the miniature view.
#include "ui/dialogs/settings/colorpreview.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace sonvale {

TColorPreview::TColorPreview(QWidget* parent) : QWidget(parent) {
  // Expanding both ways lets the page's layout give the miniature all the room it has.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TColorPreview::SetColors(const TViewColors& colors) {
  // Painting reads only colors_, so storing them and requesting an update is all a change needs.
  colors_ = colors;
  update();
}

void TColorPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  // Values are resolved against the widget's palette, so system colours follow the current theme.
  const auto color = [&pal](uint32_t value) { return ResolveColor(value, pal); };
  QFont font = p.font();
  font.setPointSizeF(font.pointSizeF() * 0.75);
  p.setFont(font);
  // The ruler is one line of the three-quarter-size font plus 4. The scale is as wide as "+0.5",
  // the widest label, plus 8.
  const int ruler = p.fontMetrics().height() + 4;
  const int scale = p.fontMetrics().horizontalAdvance(QStringLiteral("+0.5")) + 8;
  const QRect all = rect();
  // The lane is what remains below the ruler and left of the scale.
  const QRect lane(0, ruler, all.width() - scale, all.height() - ruler);

  // The strips, with the ruler's ticks and the scale's labels.
  p.fillRect(all, color(colors_.scalecolor));
  p.setPen(color(colors_.textcolor));
  for (int i = 0; i < 4; ++i) {
    // Ticks stand at quarters of the lane, 6 pixels in. A 400-pixel lane puts them at x 6, 106,
    // 206 and 306, labelled 0 to 3.
    const int x = lane.left() + 6 + i * lane.width() / 4;
    p.drawLine(x, ruler - 4, x, ruler - 1);
    p.drawText(x + 2, 0, lane.width() / 4, ruler - 2, Qt::AlignLeft | Qt::AlignVCenter, QString::number(i));
  }
  const int centre = lane.center().y();
  // The grid lines sit a quarter of the lane's height from the centre, halfway to each edge, which
  // matches the ±0.5 labels.
  const int quarter = lane.height() / 4;
  const std::pair<int, const char*> labels[] = {
      {centre - quarter, "+0.5"}, {centre, " 0"}, {centre + quarter, "-0.5"}};
  for (const auto& [y, text] : labels)
    p.drawText(lane.right() + 4, y - 8, scale - 4, 16, Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(text));

  // The lane: gradient, grid, waveform.
  QLinearGradient gradient(0, lane.top(), 0, lane.bottom() + 1);
  gradient.setColorAt(0.0, color(colors_.backcolor1));
  gradient.setColorAt(1.0, color(colors_.backcolor2));
  p.fillRect(lane, gradient);
  p.setPen(color(colors_.gridcolor));
  p.drawLine(lane.left(), centre - quarter, lane.right(), centre - quarter);
  p.drawLine(lane.left(), centre + quarter, lane.right(), centre + quarter);
  // The zero line's colour is kZeroLineColor, which the view colours do not change.
  p.setPen(ResolveColor(kZeroLineColor, pal));
  p.drawLine(lane.left(), centre, lane.right(), centre);

  QPainterPath wave;
  // Nine cycles across the lane are shaped by an envelope of 0.35 to 1 that peaks in the middle,
  // and by a 31-cycle factor of 0.7 to 1. The peak offset of 0.42 times the height stays within
  // the half-height available.
  const double amplitude = lane.height() * 0.42;
  for (int x = lane.left(); x <= lane.right(); ++x) {
    // Taking the larger of 1 and the width keeps a zero-width lane from dividing by zero.
    const double t = static_cast<double>(x - lane.left()) / std::max(1, lane.width());
    const double envelope = 0.35 + 0.65 * std::sin(std::numbers::pi * t);
    const double y = centre - amplitude * envelope * std::sin(2 * std::numbers::pi * 9 * t) *
                                  (0.7 + 0.3 * std::sin(2 * std::numbers::pi * 31 * t));
    if (x == lane.left()) {
      wave.moveTo(x, y);
    } else {
      wave.lineTo(x, y);
    }
  }
  // Antialiasing is on only for the curve; it is turned off again so the lines and rectangles
  // after it stay crisp.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(colors_.wavecolor), 1.2));
  p.drawPath(wave);
  p.setRenderHint(QPainter::Antialiasing, false);

  // A selection over the middle, blended as the view blends it, and the cursor at its start.
  const QRect selection(lane.left() + lane.width() * 2 / 5, lane.top(), lane.width() / 4, lane.height());
  // The selection begins two fifths across the lane and is a quarter of it wide. An alpha of 110
  // lets the wave show through.
  QColor overlay = color(colors_.selectioncolor);
  overlay.setAlpha(110);
  p.fillRect(selection, overlay);
  p.setPen(color(colors_.cursorcolor));
  p.drawLine(selection.left(), lane.top(), selection.left(), lane.bottom());

  // A thin frame that keeps the miniature apart from the page.
  p.setPen(QColor(0, 0, 0, 90));
  // Shrinking by one pixel keeps the one-pixel frame's right and bottom edges inside the widget.
  p.drawRect(all.adjusted(0, 0, -1, -1));
}

}  // namespace sonvale
