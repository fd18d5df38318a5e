// TVUMeter: the level meter's bar and peak-mark motion and its drawing into a high-DPI image.
#include "ui/waveform/vumeter.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sonvale {
namespace {

// The meter value of full scale (0 dB).
constexpr int kFullScale = 128;
const QColor kClipColor(220, 30, 30);

}  // namespace

TVUMeter::TVUMeter(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(sizeHint());
  Draw();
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

void TVUMeter::Update(std::span<const int16_t> values) {
  if (!isVisible() || values.empty()) return;
  const int count = static_cast<int>(std::min<size_t>(values.size(), kMaxChannels));
  levels_.fill(0);
  std::copy_n(values.begin(), count, levels_.begin());
  channelCount_ = count;

  const int w = width();
  for (int c = 0; c < count; ++c) {
    // A value above full scale (samples beyond +-1) ends at the right edge, so that its peak mark is seen
    // there instead of waiting off the edge until it has fallen back.
    const int target = std::min(levels_[c] * w / kFullScale, w);
    // Samples beyond +-1 are what an integer output or file cuts off.
    if (levels_[c] > kFullScale) clipped_[c] = true;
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
  ResetMotion();
  Draw();
  update();
}

void TVUMeter::ResetMotion() {
  bar_.fill(0);
  peak_.fill(0);
  hold_.fill(0);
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

  const int rowHeight = (height() - 1) / channelCount_;
  if (rowHeight < 2) return;  // too low for a row of bars
  QPainter painter(&image_);
  for (int c = 0; c < channelCount_; ++c) {
    const int top = rowHeight * c + 1;
    // The bar covers x in [1, bar) and the mark x in [peak - 2, peak), both over y in [top, top + rowHeight -
    // 1).
    if (bar_[c] > 1) painter.fillRect(QRect(1, top, bar_[c] - 1, rowHeight - 1), forecolor_);
    if (peak_[c] > 0) painter.fillRect(QRect(peak_[c] - 2, top, 2, rowHeight - 1), forecolor_);
    if (clipped_[c])
      painter.fillRect(QRect(width() - kClipWidth, top, kClipWidth, rowHeight - 1), kClipColor);
  }
}

void TVUMeter::paintEvent(QPaintEvent* /*event*/) {
  // The window may have moved to a screen of another pixel ratio since the last frame.
  if (image_.devicePixelRatio() != devicePixelRatioF()) Draw();
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void TVUMeter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResetMotion();
  Draw();
}

}  // namespace sonvale
