// TSplitDialog ("Split file"): the length of each part, as a time or a count of samples, or a number of
// equal parts.
#pragma once

#include "ui/dialogs/edit/editdialog.h"
#include "engine/silencerequests.h"

class QLineEdit;
class QRadioButton;

namespace sonvale {

class TSplitDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TSplitDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  TSplitRequest Value() const;

  QRadioButton* TimeRadio() const { return timeRadio_; }
  QLineEdit* TimeEdit() const { return timeEdit_; }
  QRadioButton* SamplesRadio() const { return samplesRadio_; }
  QLineEdit* SamplesEdit() const { return samplesEdit_; }
  QRadioButton* PartsRadio() const { return partsRadio_; }
  QLineEdit* PartsEdit() const { return partsEdit_; }

 protected:
  std::string Problem() const override;

 private:
  QRadioButton* timeRadio_;
  QLineEdit* timeEdit_;
  QRadioButton* samplesRadio_;
  QLineEdit* samplesEdit_;
  QRadioButton* partsRadio_;
  QLineEdit* partsEdit_;
};

}  // namespace sonvale
