// Topussettings: the mode and bitrate lists and the values they hand to the Opus writer.
#include "ui/dialogs/encoders/opussettings.h"

#include <QComboBox>

#include "encoders/opusformat.h"

namespace sonvale {

Topussettings::Topussettings(QWidget* parent)
    : TWriterDialog(QStringLiteral("OPUS Settings"), QStringLiteral("  Opus Settings  "),
                    QStringLiteral("&Ok"), parent) {
  vbrmode_ = AddList(QStringLiteral("Encoding Mode:"), "vbrmode",
                     {QStringLiteral("Constant Bitrate (CBR)"), QStringLiteral("Variable Bitrate (VBR)")}, 0);
  const QStringList rates = NumberTexts(TOPUSWriter::BitrateTable());
  bitrate_ = AddList(QStringLiteral("Bitrate:"), "bitrate", rates, rates.indexOf(QStringLiteral("128")));
}

void Topussettings::Apply(TOPUSWriter& writer) const {
  writer.mode = vbrmode_->currentIndex();
  writer.bitrateIndex = bitrate_->currentIndex();
}

}  // namespace sonvale
