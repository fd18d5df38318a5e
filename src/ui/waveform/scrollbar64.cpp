// TScrollBar64: the mapping between 64-bit frame positions and QScrollBar's int range.
#include "ui/waveform/scrollbar64.h"

#include <algorithm>
#include <limits>

namespace sonvale {
namespace {

// The widest int range the bar is given; a little below INT_MAX so that value + pageStep cannot overflow.
constexpr int64_t kIntSpan = std::numeric_limits<int>::max() / 4;

}  // namespace

TScrollBar64::TScrollBar64(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  connect(this, &QScrollBar::valueChanged, this, &TScrollBar64::OnIntValueChanged);
  Sync();
}

int64_t TScrollBar64::Last() const {
  // As a page-sized thumb shows it: the last position puts the page's end on Max.
  return std::max(min_, max_ - std::max<int64_t>(pageSize_ - 1, 0));
}

int64_t TScrollBar64::FramesPerStep() const {
  const int64_t span = std::max<int64_t>(Last() - min_, 0);
  return span <= kIntSpan ? 1 : (span + kIntSpan - 1) / kIntSpan;
}

void TScrollBar64::Sync() {
  const int64_t step = FramesPerStep();
  syncing_ = true;
  setRange(0, static_cast<int>((Last() - min_ + step - 1) / step));
  setPageStep(static_cast<int>(std::clamp<int64_t>(pageSize_ / step, 1, kIntSpan)));
  setSingleStep(static_cast<int>(std::clamp<int64_t>(smallChange_ / step, 1, kIntSpan)));
  setValue(static_cast<int>((position_ - min_) / step));
  syncing_ = false;
}

void TScrollBar64::OnIntValueChanged(int value) {
  if (syncing_) return;
  // The thumb at its end means the last position, even when the steps do not divide the range.
  const int64_t position =
      value >= maximum() ? Last() : std::min(Last(), min_ + static_cast<int64_t>(value) * FramesPerStep());
  if (position == position_) return;
  position_ = position;
  emit PositionChanged(position_);
}

void TScrollBar64::SetMin(int64_t min) {
  min_ = min;
  max_ = std::max(max_, min_);
  position_ = std::clamp(position_, min_, Last());
  Sync();
}

void TScrollBar64::SetMax(int64_t max) {
  max_ = std::max(max, min_);
  position_ = std::clamp(position_, min_, Last());
  Sync();
}

void TScrollBar64::SetPageSize(int64_t pageSize) {
  pageSize_ = std::max<int64_t>(pageSize, 0);
  position_ = std::clamp(position_, min_, Last());
  Sync();
}

void TScrollBar64::SetSmallChange(int64_t change) {
  smallChange_ = std::max<int64_t>(change, 1);
  Sync();
}

void TScrollBar64::SetLargeChange(int64_t change) {
  largeChange_ = std::max<int64_t>(change, 1);
  Sync();
}

void TScrollBar64::SetPosition(int64_t position) {
  position = std::clamp(position, min_, Last());
  if (position == position_) return;
  position_ = position;
  Sync();
  emit PositionChanged(position_);
}

void TScrollBar64::SetPositionQuietly(int64_t position) {
  position_ = std::clamp(position, min_, Last());
  Sync();
}

void TScrollBar64::ShowView(int64_t length, int64_t start, int64_t visible) {
  min_ = 0;
  max_ = std::max<int64_t>(length, 0);
  pageSize_ = std::max<int64_t>(visible, 0);
  position_ = std::clamp(start, min_, Last());
  Sync();
}

void TScrollBar64::SetSteps(int64_t small) {
  smallChange_ = std::max<int64_t>(small, 1);
  largeChange_ = std::max<int64_t>(small * 64, 1);
  Sync();
}

}  // namespace sonvale
