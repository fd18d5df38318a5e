// TVUMeter: the level meter's bar and peak-mark motion, its held peaks, and its drawing into a high-DPI
// image.
#include "ui/waveform/vumeter.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sonvale {
namespace {

// The meter value of full scale (0 dB).
constexpr int kFullScale = 128;
const QColor kClipColor(220, 30, 30);
// Tick marks of the scale are this long, above their labels.
constexpr int kTickLength = 3;
// The least bar area that is worth giving room to labels.
constexpr int kMinBarsWidth = 64;
constexpr int kMinBarsHeight = 8;
// The widest text the held peak shows, for the width of its column.
const char* const kWidestReadout = "-88.8";

// Pixels lit by value v in a bar area `width` wide; a value above full scale ends at the right edge.
int Target(int value, int width) {
  return std::min(value * width / kFullScale, width);
}

QFont ScaleFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(10);
  return font;
}

QFont ReadoutFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

// The height of the scale strip and the width of the number's column.
int StripHeight(const QFont& base) {
  return QFontMetrics(ScaleFont(base)).height() + kTickLength;
}

int ReadoutColumn(const QFont& base) {
  return QFontMetrics(ReadoutFont(base)).horizontalAdvance(kWidestReadout) + 8;
}

// Scale labels and ticks in a grey that stands out from the background, light or dark.
QColor ScaleColor(const QColor& back) {
  return back.lightness() < 128 ? QColor(200, 200, 200) : QColor(60, 60, 60);
}

}  // namespace

TVUMeter::TVUMeter(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  held_.fill(kNothingHeld);
  resize(sizeHint());
  Relayout();
  Draw();
}

int TVUMeter::ValueOfDb(double db) {
  return static_cast<int>(std::trunc(db * 127.0 / 90.0 + kFullScale));
}

double TVUMeter::DbOfValue(int value) {
  return (value - kFullScale) * 90.0 / 127.0;
}

void TVUMeter::SetBackcolor(const QColor& color) {
  backcolor_ = color;
  Draw();
  update();
}

void TVUMeter::SetForecolor(const QColor& color) {
  forecolor_ = color;
  Draw();
  update();
}

void TVUMeter::SetShowlabels(bool show) {
  showlabels_ = show;
  updateGeometry();
  Relayout();
  Draw();
  update();
}

std::optional<int16_t> TVUMeter::Held(int c) const {
  const int16_t held = held_.at(c);
  if (held == kNothingHeld) return std::nullopt;
  return held;
}

int TVUMeter::LoudestHeld() const {
  int loudest = kNothingHeld;
  for (int c = 0; c < channelCount_; ++c) loudest = std::max<int>(loudest, held_[c]);
  return loudest;
}

QString TVUMeter::HeldText() const {
  const int loudest = LoudestHeld();
  if (loudest == kNothingHeld) return {};
  if (loudest < 1) return QStringLiteral("<-90");
  const double db = DbOfValue(loudest);
  const QString number = QString::number(db, 'f', 1);
  return db > 0.0 ? QStringLiteral("+") + number : number;
}

void TVUMeter::Update(std::span<const int16_t> values) {
  if (!isVisible() || values.empty()) return;
  const int count = static_cast<int>(std::min<size_t>(values.size(), kMaxChannels));
  levels_.fill(0);
  std::copy_n(values.begin(), count, levels_.begin());
  channelCount_ = count;

  const int w = layout_.barsWidth;
  for (int c = 0; c < count; ++c) {
    const int target = Target(levels_[c], w);
    // Samples beyond +-1 are what an integer output or file cuts off.
    if (levels_[c] > kFullScale) clipped_[c] = true;
    held_[c] = std::max(held_[c], levels_[c]);
    // A bar at its target stays there: a steady level must not flicker 3 px down and back up.
    if (target >= bar_[c]) {
      bar_[c] = target;
    } else {
      bar_[c] = bar_[c] >= kBarFall ? bar_[c] - kBarFall : 0;
    }
    if (target >= peak_[c]) {
      peak_[c] = target;
      hold_[c] = 0;
    }
    // A mark at 0 is not drawn; stopping there keeps long quiet passages from counting it down for ever.
    if (hold_[c] > kHoldUpdates) peak_[c] = std::max(peak_[c] - kPeakFall, 0);
    if (hold_[c] < std::numeric_limits<int>::max()) ++hold_[c];
  }
  Draw();
  update();
}

void TVUMeter::Clear() {
  levels_.fill(0);
  clipped_.fill(false);
  held_.fill(kNothingHeld);
  ResetMotion();
  Draw();
  update();
}

void TVUMeter::MarkClipped(int c) {
  if (c >= 0 && c < kMaxChannels) clipped_[c] = true;
}

void TVUMeter::Rest() {
  levels_.fill(0);
  ResetMotion();
  Draw();
  update();
}

void TVUMeter::ResetHold() {
  clipped_.fill(false);
  held_.fill(kNothingHeld);
  Draw();
  update();
}

void TVUMeter::ResetMotion() {
  bar_.fill(0);
  peak_.fill(0);
  hold_.fill(0);
}

QSize TVUMeter::minimumSizeHint() const {
  if (!showlabels_) return QWidget::minimumSizeHint();
  // Room for the scale, two rows of bars of 10 px, the number and a bar area twice the least one.
  return {ReadoutColumn(font()) + 2 * kMinBarsWidth, StripHeight(font()) + 21};
}

void TVUMeter::Relayout() {
  TLayout next{width(), height(), false, false};
  if (showlabels_) {
    const int strip = StripHeight(font());
    if (height() - strip >= kMinBarsHeight) {
      next.barsHeight = height() - strip;
      next.scale = true;
    }
    const int column = ReadoutColumn(font());
    if (width() - column >= kMinBarsWidth) {
      next.barsWidth = width() - column;
      next.readout = true;
    }
  }
  if (next.barsWidth != layout_.barsWidth || next.barsHeight != layout_.barsHeight) ResetMotion();
  layout_ = next;
}

void TVUMeter::Draw() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::ceil(width() * ratio)),
                     static_cast<int>(std::ceil(height() * ratio)));
  if (image_.size() != pixels || image_.devicePixelRatio() != ratio) {
    image_ = QImage(pixels, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
  }
  if (image_.isNull()) return;
  image_.fill(backcolor_);

  QPainter painter(&image_);
  if (layout_.scale) DrawScale(painter);
  if (layout_.readout) DrawReadout(painter);
  const int rowHeight = (layout_.barsHeight - 1) / channelCount_;
  if (rowHeight < 2) return;  // too low for a row of bars
  const int right = layout_.barsWidth;
  for (int c = 0; c < channelCount_; ++c) {
    const int top = rowHeight * c + 1;
    // The bar covers x in [1, bar) and the mark x in [peak - 2, peak), both over y in [top, top + rowHeight -
    // 1).
    if (bar_[c] > 1) painter.fillRect(QRect(1, top, bar_[c] - 1, rowHeight - 1), forecolor_);
    if (peak_[c] > 0) painter.fillRect(QRect(peak_[c] - 2, top, 2, rowHeight - 1), forecolor_);
    if (clipped_[c]) painter.fillRect(QRect(right - kClipWidth, top, kClipWidth, rowHeight - 1), kClipColor);
  }
}

void TVUMeter::DrawScale(QPainter& painter) const {
  const QColor color = ScaleColor(backcolor_);
  const QFont font = ScaleFont(this->font());
  const QFontMetrics metrics(font);
  painter.setFont(font);
  painter.setPen(color);
  const int top = layout_.barsHeight;
  for (const int db : kScaleDb) {
    const int x = Target(ValueOfDb(db), layout_.barsWidth) - 1;
    if (x >= 1) painter.fillRect(QRect(x, top, 1, kTickLength), color);
  }
  // The loudest levels lie closest together, so not every tick can have its label: they are placed in this
  // order, and a label that would come within 2 px of one placed before is left out.
  std::vector<QRect> placed;
  for (const int db : {0, -20, -40, -60, -10, -6, -3}) {
    const int x = Target(ValueOfDb(db), layout_.barsWidth) - 1;
    const QString label = QString::number(db);
    const int labelWidth = metrics.horizontalAdvance(label);
    const QRect box(std::min(x - labelWidth / 2, layout_.barsWidth - labelWidth), top + kTickLength,
                    labelWidth, height() - top - kTickLength);
    if (x < 1 || box.left() < 0) continue;
    const QRect apart = box.adjusted(-2, 0, 2, 0);
    if (std::any_of(placed.begin(), placed.end(), [&apart](const QRect& r) { return r.intersects(apart); }))
      continue;
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    placed.push_back(box);
  }
}

void TVUMeter::DrawReadout(QPainter& painter) const {
  const QString text = HeldText();
  if (text.isEmpty()) return;
  painter.setFont(ReadoutFont(font()));
  painter.setPen(LoudestHeld() > kFullScale ? kClipColor : ScaleColor(backcolor_));
  // Right-aligned in its column, level with the bars.
  painter.drawText(QRect(layout_.barsWidth, 0, width() - layout_.barsWidth - 2, layout_.barsHeight),
                   Qt::AlignRight | Qt::AlignVCenter, text);
}

void TVUMeter::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ResetHold();
  QWidget::mousePressEvent(event);
}

void TVUMeter::paintEvent(QPaintEvent* /*event*/) {
  // The window may have moved to a screen of another pixel ratio since the last frame.
  if (image_.devicePixelRatio() != devicePixelRatioF()) Draw();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void TVUMeter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
  ResetMotion();
  Draw();
}

}  // namespace sonvale
