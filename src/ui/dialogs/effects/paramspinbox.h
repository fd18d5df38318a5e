// TParamSpinBox: the typed value beside a parameter's track bar. It shows the bar's position in the
// parameter's own unit (position ÷ 10 for the bars that hold tenths, a percentage as decibels, ...) and is
// kept in step with the bar both ways: the bar's moves show in it, and a value typed and confirmed (Enter or
// leaving the box), an arrow key, Page Up/Down or the wheel moves the bar, so the change reaches the effect
// as a moved bar does. The bar's position is the value: the box always shows the position the bar took,
// never a typed number the bar can not hold.
#pragma once

#include <QDoubleSpinBox>
#include <QString>
#include <functional>

class QSlider;

namespace sonvale {

// The units the parameter boxes show after their number.
enum class TParamUnit { None, Hz, Decibel, Milliseconds, Percent, Ratio, Lufs };
// The unit's suffix as the box shows it (" dB", ":1", ...), translated; empty for None.
QString UnitSuffix(TParamUnit unit);

// How a box turns its bar's positions into the numbers it shows and back. `shown` rises with the position,
// or falls all the way; `position` gives the nearest position of a shown number.
struct TParamScale {
  std::function<double(int)> shown;
  std::function<int(double)> position;
  // Position ÷ 10^decimals (decimals 0 or 1).
  static TParamScale Linear(int decimals);
  // −position ÷ 10^decimals: a bar whose lowest position is the highest value.
  static TParamScale Negated(int decimals);
  // A bar in percent of full level shown as its gain in decibels: 20 log10(position ÷ 100).
  static TParamScale PercentAsDecibels();
};

class TParamSpinBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  // Shows the bar's position through `scale` with `decimals` decimals; one step of the box is `step` in the
  // shown numbers, and at least one position of the bar.
  TParamSpinBox(QSlider& bar, int decimals, TParamUnit unit, TParamScale scale, double step, QWidget* parent);
  // position ÷ 10^decimals, one position a step.
  TParamSpinBox(QSlider& bar, int decimals, TParamUnit unit, QWidget* parent);

  void stepBy(int steps) override;

 protected:
  // Enter that changes the value only confirms it, so the user hears or sees it before the dialog closes;
  // Enter on a value already confirmed reaches the dialog's default button as usual.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowPosition(int position);

  QSlider& bar_;
  TParamScale scale_;
};

}  // namespace sonvale
