// TAACEncoderForm: the bitrate list and the value it hands to the AAC writer.
#include "ui/dialogs/encoders/aacencoderform.h"

#include <QComboBox>

#include "encoders/aacformat.h"

namespace sonvale {

TAACEncoderForm::TAACEncoderForm(QWidget* parent)
    : TWriterDialog(tr("AAC Encoder Settings"), QString(), tr("&OK"), parent) {
  const QStringList rates = NumberTexts(TAACwriter::BitrateTable());
  bitrate_ = AddList(tr("Bitrate:"), "bitrate", rates, rates.indexOf(QStringLiteral("128")));
}

void TAACEncoderForm::Apply(TAACwriter& writer) const {
  writer.bitrateIndex = bitrate_->currentIndex();
}

}  // namespace sonvale
