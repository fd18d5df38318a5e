// TGBackend: the three QImage layers of the waveform view and the drawing primitives on them.
#include "ui/waveform/gbackend.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/waveform/rulersteps.h"

namespace sonvale {

namespace {

QImage MakeLayer(int width, int height, qreal ratio) {
  const int w = std::max(1, static_cast<int>(std::ceil(width * ratio)));
  const int h = std::max(1, static_cast<int>(std::ceil(height * ratio)));
  QImage image(w, h, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::black);
  return image;
}

// Flat caps keep a one-pixel line from covering an extra pixel past its end point.
QPen PixelPen(QColor colour) {
  QPen pen(colour, 1);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

}  // namespace

TGBackend::TGBackend(int width, int height, int rulerHeight, int scaleWidth, qreal devicePixelRatio)
    : width_(width),
      height_(height),
      rulerHeight_(rulerHeight),
      scaleWidth_(scaleWidth),
      ratio_(devicePixelRatio) {
  wave_ = MakeLayer(width, height, ratio_);
  // QImage copies are implicitly shared, so all three layers start as one image and each one
  // detaches on its first write.
  selection_ = wave_;
  front_ = wave_;
}

TGBackend::~TGBackend() {
  EndWave();
}

void TGBackend::SetSize(int width, int height, qreal devicePixelRatio) {
  // Nothing changes, so the layers and their contents are kept.
  if (width == width_ && height == height_ && devicePixelRatio == ratio_ && !wave_.isNull()) return;
  // The painter still holds the old wave image and must end before that image is replaced.
  EndWave();
  width_ = width;
  height_ = height;
  ratio_ = devicePixelRatio;
  wave_ = MakeLayer(width, height, ratio_);
  selection_ = wave_;
  front_ = wave_;
}

// Only the logical extent changes; the layers keep their size, and the drawing coordinates follow
// the new extent.
void TGBackend::SetExtent(int width, int height) {
  width_ = width;
  height_ = height;
}

// The painter is made on first use and lives until EndWave; a new one takes up the current pen and
// font again.
QPainter& TGBackend::WavePainter() {
  if (!wavePainter_) {
    wavePainter_ = std::make_unique<QPainter>(&wave_);
    wavePainter_->setRenderHint(QPainter::Antialiasing, false);
    wavePainter_->setPen(PixelPen(pen_));
    wavePainter_->setFont(font_);
  }
  return *wavePainter_;
}

void TGBackend::EndWave() {
  wavePainter_.reset();
}

void TGBackend::DrawBackground(int channels, TChannelMask mask, QColor back1, QColor back2, QColor scale,
                               QColor text) {
  QPainter& p = WavePainter();
  p.fillRect(QRect(0, 0, width_, height_), scale);
  const int n = std::max(channels, 1);
  // Each channel owns two half-lanes. With a height of 220, a ruler of 20 and two channels, the
  // half-lane is 50, and the lanes end at rows 100 and 200 below the ruler.
  const double lane = static_cast<double>(height_ - rulerHeight_) / (2.0 * n);
  int top = 0;
  for (int i = 0; i < n; ++i) {
    // Each boundary is rounded from its exact position rather than by adding rounded heights, so
    // rounding errors never pile up and the last lane ends at the bottom.
    const int bottom = static_cast<int>(RoundEven(lane * (2 * i + 2)));
    const QRect rect(0, rulerHeight_ + top, width_ - scaleWidth_, bottom - top);
    if (ChannelSelected(mask, i)) {
      // QRect's bottom is its last row, so the gradient runs to bottom + 1 to span the whole lane.
      QLinearGradient gradient(0, rect.top(), 0, rect.bottom() + 1);
      gradient.setColorAt(0.0, back1);
      gradient.setColorAt(1.0, back2);
      p.fillRect(rect, gradient);
    } else {
      p.fillRect(rect, Qt::black);
    }
    top = bottom;
  }
  p.setPen(PixelPen(text));
  p.drawLine(0, rulerHeight_, width_, rulerHeight_);
  p.drawLine(width_ - scaleWidth_, rulerHeight_, width_ - scaleWidth_, height_);
  // The border lines used the text colour; the current pen is put back for later drawing.
  p.setPen(PixelPen(pen_));
}

void TGBackend::DrawEmptyGrid(QColor dot, QColor nextPen) {
  QPainter& p = WavePainter();
  QPen pen(dot, 1, Qt::DotLine);
  p.setPen(pen);
  // The integer division leaves any remainder of columns to the right of the last line: 455
  // columns give a spacing of 45 and lines at 0 through 450.
  const int spacing = (width_ - scaleWidth_) / 10;
  for (int k = 0; k <= 10; ++k) p.drawLine(k * spacing, rulerHeight_, k * spacing, height_);
  // The given colour stays as the current pen after the grid.
  SetPen(nextPen);
}

// The colour and background are used only by Text; a painter made later picks up the font itself.
void TGBackend::SetFont(QColor colour, const QFont& font, QColor background) {
  textColour_ = colour;
  textBackground_ = background;
  font_ = font;
  if (wavePainter_) wavePainter_->setFont(font_);
}

void TGBackend::SetPen(QColor colour) {
  pen_ = colour;
  if (wavePainter_) wavePainter_->setPen(PixelPen(pen_));
}

void TGBackend::Line(int x1, int y1, int x2, int y2) {
  WavePainter().drawLine(x1, y1, x2, y2);
}

void TGBackend::Text(int x, int y, const QString& text) {
  QPainter& p = WavePainter();
  const QFontMetrics metrics(font_, &wave_);
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  p.fillRect(box, textBackground_);
  // The text colour is used only for this call; the current pen is put back afterwards.
  p.setPen(textColour_);
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
  p.setPen(PixelPen(pen_));
}

int TGBackend::TextWidth(const QString& text) const {
  return QFontMetrics(font_, &wave_).horizontalAdvance(text);
}

int TGBackend::TextHeight(const QString& text) const {
  // Text with an empty bounding box, such as an empty string, has height 0; any other text has the
  // font's full line height.
  return QFontMetrics(font_, &wave_).boundingRect(text).height() > 0 ? QFontMetrics(font_, &wave_).height()
                                                                     : 0;
}

namespace {

// Whether `points` are the zoomed-out shape: a (maximum, minimum) pair for each column 0, 1, 2, ... in order.
bool ColumnPairs(const std::vector<QPoint>& points) {
  // The expected x values run 0, 0, 1, 1, 2, 2, and so on.
  if (points.size() % 2 != 0) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].x() != static_cast<int>(i / 2)) return false;
  }
  return true;
}

// Draws the polyline through column pairs straight into the image: each column gets one vertical run that
// covers its own extremes and the join to the next column, which is what a one-pixel line through the same
// points lights. Several times faster than the general line drawer on a full view.
void FillColumnPairs(QImage& image, const std::vector<QPoint>& points, QRect clip, QRgb colour) {
  const int columns = static_cast<int>(points.size() / 2);
  clip = clip.intersected(image.rect());
  if (clip.isEmpty()) return;
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (int x = std::max(clip.left(), 0); x < columns && x <= clip.right(); ++x) {
    const int first = points[2 * x].y();
    const int last = points[2 * x + 1].y();
    int top = std::min(first, last);
    int bottom = std::max(first, last);
    // A one-pixel line lights a steep join in the column it leaves, up to the row before it arrives.
    if (x + 1 < columns) {
      const int to = points[2 * x + 2].y();
      // If the maximum is 10 and the next column starts at 20, this column is lit down to row 19.
      if (to > last) bottom = std::max(bottom, to - 1);
      if (to < last) top = std::min(top, to + 1);
    }
    top = std::max(top, clip.top());
    bottom = std::min(bottom, clip.bottom());
    // The index counts device pixels, which equal logical ones only at ratio 1; the caller takes
    // this path only then.
    for (int y = top; y <= bottom; ++y) bits[y * stride + x] = colour;
  }
}

}  // namespace

void TGBackend::DrawPolylines(int channels, TChannelMask mask, QColor unselected, QColor selected,
                              int pointSize, const std::vector<QPoint>* rows) {
  // The direct path is used only at ratio 1, without point markers, and only when every channel
  // has the column-pair shape.
  if (ratio_ == 1.0 && pointSize <= 0) {
    bool pairs = true;
    for (int c = 0; c < channels && pairs; ++c) pairs = ColumnPairs(rows[c]);
    if (pairs) {
      EndWave();  // the image is written directly; no painter may hold it meanwhile
      const int n = std::max(channels, 1);
      const double lane = static_cast<double>(height_ - rulerHeight_) / (2.0 * n);
      // The clip reaches half a lane above and below each channel's centre. With a half-lane of
      // 50, the first channel's centre is the ruler + 50 and it is clipped to rows ruler + 0
      // through ruler + 99.
      const int half = static_cast<int>(RoundEven(lane));
      for (int c = 0; c < channels; ++c) {
        const int centre = static_cast<int>(RoundEven(lane * (2 * c + 1))) + rulerHeight_;
        const QRect clip(0, centre - half, width_ - scaleWidth_, 2 * half);
        FillColumnPairs(wave_, rows[c], clip, (ChannelSelected(mask, c) ? selected : unselected).rgb());
      }
      return;
    }
  }
  QPainter& p = WavePainter();
  const int n = std::max(channels, 1);
  const double lane = static_cast<double>(height_ - rulerHeight_) / (2.0 * n);
  const int half = static_cast<int>(RoundEven(lane));
  for (int c = 0; c < channels; ++c) {
    const std::vector<QPoint>& points = rows[c];
    if (points.empty()) continue;
    const int centre = static_cast<int>(RoundEven(lane * (2 * c + 1))) + rulerHeight_;
    // Clipping keeps each waveform inside its own lane.
    p.setClipRect(QRect(0, centre - half, width_ - scaleWidth_, 2 * half));
    const QColor colour = ChannelSelected(mask, c) ? selected : unselected;
    p.setPen(PixelPen(colour));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
    if (pointSize > 0) {
      // Each marker is a pointSize square centred on its point.
      const int half = pointSize / 2;
      for (const QPoint& point : points)
        p.fillRect(point.x() - half, point.y() - half, pointSize, pointSize, colour);
    }
    p.setClipping(false);
  }
  p.setPen(PixelPen(pen_));
}

void TGBackend::ResetSelectionLayer() {
  EndWave();
  // The selection layer becomes a shared copy of the wave layer again, which drops every overlay
  // drawn on it.
  selection_ = wave_;
}

void TGBackend::FillSelection(const QRect& rect, QColor colour) {
  EndWave();
  QPainter p(&selection_);
  // An alpha of 110 out of 255 lets the waveform show through; painting here detaches the
  // selection layer from the wave layer.
  colour.setAlpha(110);
  p.fillRect(rect, colour);
}

void TGBackend::Compose(bool useSelection) {
  EndWave();
  // The front layer shares the chosen layer until DrawCursor or RestoreColumn writes to it.
  front_ = useSelection ? selection_ : wave_;
}

void TGBackend::DrawCursor(int x, QColor colour) {
  QPainter p(&front_);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(PixelPen(colour));
  p.drawLine(x, rulerHeight_, x, height_);
  // Small triangles at the top and bottom mark the cursor line.
  const QPoint top[] = {{x - 3, rulerHeight_}, {x + 3, rulerHeight_}, {x, rulerHeight_ + 2}};
  const QPoint bottom[] = {{x - 3, height_ - 1}, {x + 3, height_ - 1}, {x, height_ - 3}};
  p.drawPolygon(top, 3);
  p.drawPolygon(bottom, 3);
}

void TGBackend::RestoreColumn(int x) {
  if (front_.size() != selection_.size()) return;
  const int deviceWidth = front_.width();
  // Copies logical columns x - 4 through x + 4 in device pixels, which is wide enough to hold the
  // cursor's three-pixel markers. At ratio 2 with x = 10, it copies columns 12 to 28.
  const int from = std::clamp(static_cast<int>(std::floor((x - 4) * ratio_)), 0, deviceWidth);
  const int to = std::clamp(static_cast<int>(std::ceil((x + 4) * ratio_)), 0, deviceWidth);
  if (to <= from) return;
  uchar* dst = front_.bits();  // detaches F from S or W when they still share
  const uchar* src = selection_.constBits();
  const qsizetype dstLine = front_.bytesPerLine();
  const qsizetype srcLine = selection_.bytesPerLine();
  // Format_RGB32 stores four bytes per pixel.
  const size_t bytes = static_cast<size_t>(to - from) * 4;
  for (int y = 0; y < front_.height(); ++y) {
    std::memcpy(dst + y * dstLine + from * 4, src + y * srcLine + from * 4, bytes);
  }
}

}  // namespace sonvale
