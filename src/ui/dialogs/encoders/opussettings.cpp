// Topussettings: the mode and bitrate lists and the values they hand to the Opus writer.
#include "ui/dialogs/encoders/opussettings.h"

#include <QComboBox>

#include "encoders/opusformat.h"

namespace sonvale {

Topussettings::Topussettings(QWidget* parent)
    : TWriterDialog(tr("OPUS Settings"), tr("  Opus Settings  "), tr("&OK"), parent) {
  vbrmode_ = AddList(tr("Encoding Mode:"), "vbrmode",
                     {tr("Constant Bitrate (CBR)"), tr("Variable Bitrate (VBR)")}, 0);
  const QStringList rates = NumberTexts(TOPUSWriter::BitrateTable());
  bitrate_ = AddList(tr("Bitrate:"), "bitrate", rates, rates.indexOf(QStringLiteral("128")));
}

void Topussettings::Apply(TOPUSWriter& writer) const {
  writer.mode = vbrmode_->currentIndex();
  writer.bitrateIndex = bitrate_->currentIndex();
}

}  // namespace sonvale
