// TAutoCueDialog ("CUE finding"): where sound ends and silence begins, for Markers at Silences. A frame
// counts as sound when some channel is louder than (100 - threshold) percent of full scale, so 95 % finds
// everything above 5 % (about -26 dBFS); a quiet stretch shorter than the shortest silence does not part two
// stretches of sound. Apply refuses a shortest silence of zero or less.
#pragma once

#include <cstdint>

#include "ui/dialogs/edit/editdialog.h"

class QLineEdit;
class QSlider;

namespace sonvale {

struct TAutoCueValue {
  int percent = 95;             // the threshold, 1..100
  int64_t minSilenceMs = 1000;  // the shortest silence that parts two stretches of sound
  bool operator==(const TAutoCueValue&) const = default;

  // The loudest a silent frame may be, as a linear amplitude (full scale 1).
  float Threshold() const { return static_cast<float>(100 - percent) / 100.0f; }
};

class TAutoCueDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TAutoCueDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  // The threshold in percent, 1..100.
  int Threshold() const;
  void Load(const TAutoCueValue& value);
  // The fields' values; the shortest silence as typed (Apply has checked it). Raises EConvertError for a
  // time that cannot be read.
  TAutoCueValue Value() const;

  QSlider* PercentBar() const { return percentBar_; }
  QLineEdit* PercentEdit() const { return percentEdit_; }
  QLineEdit* MinSilenceEdit() const { return minSilenceEdit_; }

 protected:
  std::string Problem() const override;

 private:
  QSlider* percentBar_;
  QLineEdit* percentEdit_;
  QLineEdit* minSilenceEdit_;
};

}  // namespace sonvale
