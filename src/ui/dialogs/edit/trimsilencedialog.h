// TTrimSilenceDialog ("Trim Silence"): the silence threshold, how much silence to keep, and which ends to
// trim.
#pragma once

#include "ui/dialogs/edit/editdialog.h"
#include "engine/silencerequests.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace sonvale {

class TTrimSilenceDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TTrimSilenceDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  TTrimSilenceRequest Value() const;

  QLineEdit* ThresholdEdit() const { return thresholdEdit_; }
  QSlider* ThresholdBar() const { return thresholdBar_; }
  QLineEdit* KeepEdit() const { return keepEdit_; }
  // The "Trim" choices: 0 leading, 1 trailing, 2 both.
  QRadioButton* ModeRadio(int index) const;

 protected:
  std::string Problem() const override;

 private:
  void ShowThreshold(int position);

  QLineEdit* thresholdEdit_;
  QSlider* thresholdBar_;
  QLineEdit* keepEdit_;
  QButtonGroup* modes_;
};

}  // namespace sonvale
