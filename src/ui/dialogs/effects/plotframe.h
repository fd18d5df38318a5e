// The frame the fade and filter drawings share: the label margin at the left and the bottom, the axes, the
// vertical grid every 45 pixels, the colours and the small font; and the widget the dialogs draw them in.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

namespace sonvale {

struct TPlotFrame {
  static constexpr int kLabelWidth = 38;    // left of the plot: the level labels
  static constexpr int kBottomHeight = 20;  // under the plot: the frequency labels
  static constexpr int kGridStep = 45;      // at least this many pixels between vertical grid lines
  static constexpr int kTick = 4;
  static inline const QColor kBackground{37, 41, 46};
  static inline const QColor kGrid{98, 107, 122};
  static inline const QColor kText{255, 255, 255};
  static inline const QColor kCurve{53, 192, 240};

  // The plot area of a drawing filling `rect`: its left edge 38 pixels in, its bottom 20 pixels up.
  static QRect PlotArea(const QRect& rect);
  // Offsets from the plot's left edge of the vertical grid lines for a plot `plotWidth` wide: i × width ÷
  // count (rounded) for i = 1 .. count − 1, count = width div 45; none when count is below 2.
  static std::vector<int> VerticalGrid(int plotWidth);
  // The y of horizontal grid line i (1 .. 9) of a plot whose bottom is at `plotBottom`.
  static int HorizontalGridY(int plotBottom, int i);
  // Fills the background and the plot, draws the axes and the vertical grid, and sets up the pen for text.
  static void DrawFrame(QPainter& painter, const QRect& rect);
  // A horizontal grid line across the plot at y, its label at the left (5 pixels in, centred on the line)
  // and its tick at the left axis.
  static void DrawLevelLine(QPainter& painter, const QRect& rect, int y, const QString& label);
  // Joins the points with an antialiased line of width 1 in the curve colour.
  static void DrawCurve(QPainter& painter, const std::vector<QPointF>& points);
};

// The surface a dialog draws its response in: it calls onResize with its new width, then onDraw with its
// client rectangle whenever it paints.
class TPlotImage : public QWidget {
 public:
  explicit TPlotImage(QWidget* parent = nullptr) : QWidget(parent) {}
  std::function<void(int width)> onResize;
  std::function<void(QPainter&, const QRect&)> onDraw;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace sonvale
