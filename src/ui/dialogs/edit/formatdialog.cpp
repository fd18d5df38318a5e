// TFormatDialog: the sample-rate and channel lists.
#include "ui/dialogs/edit/formatdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>

namespace sonvale {

TFormatDialog::TFormatDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("Choose audio format"), std::move(showMessage), parent),
      rateBox_(new QComboBox(Settings())),
      channelsBox_(new QComboBox(Settings())) {
  // Each item carries its rate as int data, which Value reads back instead of the shown text.
  for (const int rate : {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
    rateBox_->addItem(QString::number(rate), rate);
  // The rate starts at 44100 Hz, which the list holds, so findData finds an index.
  rateBox_->setCurrentIndex(rateBox_->findData(44100));
  channelsBox_->addItem(tr("Mono"), 1);
  channelsBox_->addItem(tr("Stereo"), 2);
  channelsBox_->setCurrentIndex(0);
  auto* form = new QFormLayout(Settings());
  form->addRow(tr("Sampling Rate(Hz):"), rateBox_);
  form->addRow(tr("Channels:"), channelsBox_);
}

// Value uses item data, not the translated labels: "Stereo" gives channels 2, and the choice kept
// from the last use is returned.
TFormatChoice TFormatDialog::Value() const {
  TFormatChoice choice;
  choice.sampleRate = rateBox_->currentData().toInt();
  choice.channels = channelsBox_->currentData().toInt();
  return choice;
}

}  // namespace sonvale
