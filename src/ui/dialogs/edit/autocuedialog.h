// TAutoCueDialog ("CUE finding"): the threshold, in percent, at which cue points would be placed. The editor
// keeps it for a cue search; no command opens it yet and nothing reads its value.
#pragma once

#include "ui/dialogs/edit/editdialog.h"

class QLineEdit;
class QSlider;

namespace sonvale {

class TAutoCueDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TAutoCueDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  // The threshold in percent, 1..100.
  int Threshold() const;

  QSlider* PercentBar() const { return percentBar_; }
  QLineEdit* PercentEdit() const { return percentEdit_; }

 protected:
  std::string Problem() const override { return {}; }

 private:
  QSlider* percentBar_;
  QLineEdit* percentEdit_;
};

}  // namespace sonvale
