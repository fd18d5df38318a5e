// TParamSpinBox, its scales and the unit suffixes of the effect dialogs.
#include "ui/dialogs/effects/paramspinbox.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace sonvale {

QString UnitSuffix(TParamUnit unit) {
  switch (unit) {
    case TParamUnit::None:
      return {};
    case TParamUnit::Hz:
      return TParamSpinBox::tr(" Hz");
    case TParamUnit::Decibel:
      return TParamSpinBox::tr(" dB");
    case TParamUnit::Milliseconds:
      return TParamSpinBox::tr(" ms");
    case TParamUnit::Percent:
      return TParamSpinBox::tr(" %");
    case TParamUnit::Ratio:
      return TParamSpinBox::tr(":1", "compression ratio");
    case TParamUnit::Lufs:
      return TParamSpinBox::tr(" LUFS");
  }
  return {};
}

TParamScale TParamScale::Linear(int decimals) {
  const int scale = decimals > 0 ? 10 : 1;
  return {[scale](int position) { return double(position) / scale; },
          [scale](double shown) { return static_cast<int>(std::lround(shown * scale)); }};
}

TParamScale TParamScale::Negated(int decimals) {
  const TParamScale linear = Linear(decimals);
  // 0 − x rather than −x: position 0 shows as 0.0, never as -0.0.
  return {[linear](int position) { return 0.0 - linear.shown(position); },
          [linear](double shown) { return linear.position(-shown); }};
}

TParamScale TParamScale::PercentAsDecibels() {
  return {[](int percent) { return 20.0 * std::log10(percent / 100.0); },
          [](double db) { return static_cast<int>(std::lround(100.0 * std::pow(10.0, db / 20.0))); }};
}

TParamSpinBox::TParamSpinBox(QSlider& bar, int decimals, TParamUnit unit, TParamScale scale, double step,
                             QWidget* parent)
    : QDoubleSpinBox(parent), bar_(bar), scale_(std::move(scale)) {
  setDecimals(decimals);
  setSingleStep(step);
  setSuffix(UnitSuffix(unit));
  setAlignment(Qt::AlignRight);
  // A value takes effect when it is confirmed, not at each typed digit: "-30" never passes through "-3".
  setKeyboardTracking(false);
  setAccelerated(true);
  auto showRange = [this](int min, int max) {
    const QSignalBlocker quiet(this);
    const auto [low, high] = std::minmax({scale_.shown(min), scale_.shown(max)});
    setRange(low, high);
    ShowPosition(bar_.value());
  };
  showRange(bar.minimum(), bar.maximum());
  connect(&bar, &QSlider::rangeChanged, this, showRange);
  connect(&bar, &QSlider::valueChanged, this, [this](int position) { ShowPosition(position); });
  connect(this, &QDoubleSpinBox::valueChanged, &bar, [this](double shown) {
    bar_.setValue(scale_.position(shown));
    ShowPosition(bar_.value());  // a number between two positions shows the one the bar took
  });
}

TParamSpinBox::TParamSpinBox(QSlider& bar, int decimals, TParamUnit unit, QWidget* parent)
    : TParamSpinBox(bar, decimals, unit, TParamScale::Linear(decimals), decimals > 0 ? 0.1 : 1.0, parent) {}

void TParamSpinBox::ShowPosition(int position) {
  const QSignalBlocker quiet(this);
  setValue(scale_.shown(position));
}

void TParamSpinBox::stepBy(int steps) {
  const int before = bar_.value();
  QDoubleSpinBox::stepBy(steps);
  // Where the positions lie further apart than a step (a few percent at low gain), a step still moves the
  // bar.
  if (steps == 0 || bar_.value() != before) return;
  const bool rising = scale_.shown(bar_.maximum()) >= scale_.shown(bar_.minimum());
  bar_.setValue(before + ((steps > 0) == rising ? 1 : -1));
}

void TParamSpinBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const int before = bar_.value();
  QDoubleSpinBox::keyPressEvent(event);
  if (enter && bar_.value() != before) event->accept();
}

}  // namespace sonvale
