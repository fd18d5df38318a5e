// TSplitDialog: the three ways to size the parts and their check.
#include "ui/dialogs/edit/splitdialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/dialogs/edit/timefield.h"

namespace sonvale {

// Every control is a child of Settings(), and the time radio starts checked, so Value() reports
// Time mode until another choice is made. The samples field starts at 100000 and the parts field
// at 2.
TSplitDialog::TSplitDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("Split file"), std::move(showMessage), parent),
      timeRadio_(new QRadioButton(tr("Time (hours:min:sec.ms): "), Settings())),
      timeEdit_(new QLineEdit(Settings())),
      samplesRadio_(new QRadioButton(tr("Samples count:"), Settings())),
      samplesEdit_(new QLineEdit(QStringLiteral("100000"), Settings())),
      partsRadio_(new QRadioButton(tr("Equal parts:"), Settings())),
      partsEdit_(new QLineEdit(QStringLiteral("2"), Settings())) {
  timeRadio_->setChecked(true);
  // Blank digit positions read as zeros, so this starting text reads as 000:01:00.000, which is
  // one minute.
  SetupTimeEdit(*timeEdit_, QStringLiteral("   : 1:  .   "));
  // DigitsOnly still allows an empty field, so Problem() has to deal with a blank parts count.
  samplesEdit_->setValidator(DigitsOnly(samplesEdit_));
  partsEdit_->setValidator(DigitsOnly(partsEdit_));
  auto* grid = new QGridLayout(Settings());
  grid->addWidget(timeRadio_, 0, 0);
  grid->addWidget(timeEdit_, 0, 1);
  grid->addWidget(samplesRadio_, 1, 0);
  grid->addWidget(samplesEdit_, 1, 1);
  grid->addWidget(partsRadio_, 2, 0);
  grid->addWidget(partsEdit_, 2, 1);
}

TSplitRequest TSplitDialog::Value() const {
  TSplitRequest request;
  // The radios are tested in order, time first and then samples. Anything else, including no radio
  // checked, falls through to EqualParts.
  request.mode = timeRadio_->isChecked()      ? TSplitRequest::TMode::Time
                 : samplesRadio_->isChecked() ? TSplitRequest::TMode::Samples
                                              : TSplitRequest::TMode::EqualParts;
  // All three texts are filled whatever the mode is. The checks later use only the one that
  // belongs to the chosen mode.
  request.timeText = TimeEditText(*timeEdit_);
  request.samplesText = samplesEdit_->text().toStdString();
  request.partsText = partsEdit_->text().toStdString();
  return request;
}

std::string TSplitDialog::Problem() const {
  const TSplitRequest request = Value();
  // The document divides its length by the count, so a count of none is refused here.
  if (request.mode == TSplitRequest::TMode::EqualParts &&
      (request.partsText.find_first_not_of(' ') == std::string::npos || TextToInt(request.partsText) < 1)) {
    return tr("The number of parts must be greater than 0.").toStdString();
  }
  // Every other case, including each mode other than EqualParts, is checked by SplitProblem.
  return SplitProblem(request);
}

}  // namespace sonvale
