// TInsertSilenceDialog ("Insert Silence"): how much silence to insert, as a time or as a count of samples.
#pragma once

#include "ui/dialogs/edit/editdialog.h"
#include "engine/silencerequests.h"

class QLineEdit;
class QRadioButton;

namespace sonvale {

class TInsertSilenceDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TInsertSilenceDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  // The answer the controls hold now.
  TInsertSilenceRequest Value() const;

  QRadioButton* TimeRadio() const { return timeRadio_; }
  QLineEdit* TimeEdit() const { return timeEdit_; }
  QRadioButton* SamplesRadio() const { return samplesRadio_; }
  QLineEdit* SamplesEdit() const { return samplesEdit_; }

 protected:
  std::string Problem() const override;

 private:
  QRadioButton* timeRadio_;
  QLineEdit* timeEdit_;
  QRadioButton* samplesRadio_;
  QLineEdit* samplesEdit_;
};

}  // namespace sonvale
