// Toggsettings: the quality bar and the value it hands to the Ogg Vorbis writer.
#include "ui/dialogs/encoders/oggsettings.h"

#include <QFormLayout>
#include <QSlider>

#include "encoders/oggformat.h"

namespace sonvale {

Toggsettings::Toggsettings(QWidget* parent)
    : TWriterDialog(tr("OGG Settings"), tr("  OGG Vorbis Settings  "), tr("&OK"), parent) {
  QWidget* field = nullptr;
  qualityBar_ = MakeTrackBar("qualityBar", 0, 10, 5, field);
  Rows()->addRow(tr("Output Quality:"), field);
}

void Toggsettings::Apply(TOGGWriter& writer) const {
  writer.quality = qualityBar_->value();
}

}  // namespace sonvale
