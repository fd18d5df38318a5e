// Tflacsettings: the FLAC writer's controls and the values they hand to it.
#include "ui/dialogs/encoders/flacsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSlider>

#include "encoders/flacformat.h"

namespace sonvale {

Tflacsettings::Tflacsettings(QWidget* parent)
    : TWriterDialog(QStringLiteral("FLAC Settings"), QStringLiteral("  Flac Settings  "),
                    QStringLiteral("&Ok"), parent) {
  // The list's order is the writer's bits index: 24, 16, 8.
  bpsmode_ = AddList(QStringLiteral("Bits per sample:"), "bpsmode",
                     {QStringLiteral("24 bit"), QStringLiteral("16 bit"), QStringLiteral("8 bit")}, 1);
  QWidget* field = nullptr;
  levelBar_ = MakeTrackBar("levelBar", 0, 8, 0, field);
  Rows()->addRow(QStringLiteral("Compression level :"), field);
  subsetBox_ = new QCheckBox(QStringLiteral("Allow encoder to generate non-Subset files"), this);
  subsetBox_->setObjectName(QStringLiteral("subsetBox"));
  Rows()->addRow(subsetBox_);
}

void Tflacsettings::Apply(TFLACWriter& writer) const {
  writer.bitsIndex = bpsmode_->currentIndex();
  writer.level = levelBar_->value();
  writer.nonSubset = subsetBox_->isChecked();
}

}  // namespace sonvale
