// TInsertSilenceDialog: the time and sample-count choices and their check.
#include "ui/dialogs/edit/insertsilencedialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/dialogs/edit/timefield.h"

namespace sonvale {

// The dialog starts with Time chosen, one second preset in the time field's shape, and a sample
// count of 1000.
TInsertSilenceDialog::TInsertSilenceDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("Insert Silence"), std::move(showMessage), parent),
      timeRadio_(new QRadioButton(tr("Time (hours:min:sec.ms): "), Settings())),
      timeEdit_(new QLineEdit(Settings())),
      samplesRadio_(new QRadioButton(tr("Samples count:"), Settings())),
      samplesEdit_(new QLineEdit(QStringLiteral("1000"), Settings())) {
  timeRadio_->setChecked(true);
  SetupTimeEdit(*timeEdit_, QStringLiteral("   :  : 1.   "));
  samplesEdit_->setValidator(DigitsOnly(samplesEdit_));
  auto* grid = new QGridLayout(Settings());
  grid->addWidget(timeRadio_, 0, 0);
  grid->addWidget(timeEdit_, 0, 1);
  grid->addWidget(samplesRadio_, 1, 0);
  grid->addWidget(samplesEdit_, 1, 1);
}

// Both texts are passed unparsed whichever radio is checked. useTime tells which one is meant.
TInsertSilenceRequest TInsertSilenceDialog::Value() const {
  TInsertSilenceRequest request;
  request.useTime = timeRadio_->isChecked();
  request.timeText = TimeEditText(*timeEdit_);
  request.samplesText = samplesEdit_->text().toStdString();
  return request;
}

// Apply checks with InsertSilenceProblem the same request that Value hands the caller afterwards.
std::string TInsertSilenceDialog::Problem() const {
  return InsertSilenceProblem(Value());
}

}  // namespace sonvale
