// Tflacsettings: the FLAC writer's controls and the values they hand to it.
#include "ui/dialogs/encoders/flacsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSlider>

#include "encoders/flacformat.h"

namespace sonvale {

Tflacsettings::Tflacsettings(QWidget* parent)
    : TWriterDialog(tr("FLAC Settings"), tr("  Flac Settings  "), tr("&OK"), parent) {
  // The list's order is the writer's bits index: 24, 16, 8.
  bpsmode_ = AddList(tr("Bits per sample:"), "bpsmode", {tr("24 bit"), tr("16 bit"), tr("8 bit")}, 1);
  QWidget* field = nullptr;
  levelBar_ = MakeTrackBar("levelBar", 0, 8, 0, field);
  Rows()->addRow(tr("Compression level :"), field);
  subsetBox_ = new QCheckBox(tr("Allow encoder to generate non-Subset files"), this);
  subsetBox_->setObjectName(QStringLiteral("subsetBox"));
  Rows()->addRow(subsetBox_);
}

void Tflacsettings::Apply(TFLACWriter& writer) const {
  writer.bitsIndex = bpsmode_->currentIndex();
  writer.level = levelBar_->value();
  writer.nonSubset = subsetBox_->isChecked();
}

}  // namespace sonvale
