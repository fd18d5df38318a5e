// Tmpegsettings: the mode pages, the bitrate lists of the sample-rate groups, and the values handed to the
// MP3 writer.
#include "ui/dialogs/encoders/mpegsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>
#include <vector>

#include "encoders/mp3format.h"

namespace sonvale {
namespace {

// The lists as they stand before the first sample rate is known.
const QStringList kInitialRates =
    NumberTexts({320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 16});

// `widget` on a stack with an empty page after it: showing the empty page hides the widget but keeps its
// room.
QStackedWidget* HideableSlot(QWidget* widget, QWidget* parent) {
  auto* slot = new QStackedWidget(parent);
  slot->addWidget(widget);
  slot->addWidget(new QWidget(slot));
  return slot;
}

}  // namespace

Tmpegsettings::Tmpegsettings(QWidget* parent)
    : TWriterDialog(tr("MPEG Layer3 Settings"), tr("  MP3 Settings  "), tr("&OK"), parent),
      pages_(new QStackedWidget(this)),
      crc_(new QCheckBox(tr("Checksum"), this)) {
  // The list's order is the writer's mode: CBR, VBR, ABR.
  vbrmode_ =
      AddList(tr("Encoding Mode:"), "vbrmode",
              {tr("Constant Bitrate (CBR)"), tr("Variable Bitrate (VBR)"), tr("Average Bitrate (ABR)")},
              TMP3Writer::kCbr);
  bitrate_ = AddList(tr("Bitrate:"), "bitrate", kInitialRates, kInitialRates.indexOf("128"));
  // "Maximum Bitrate" is shown for VBR and ABR only. Its label and list stand each on a two-page stack whose
  // other page is empty, so that the space they take stays when they are hidden and nothing below them moves
  // as the mode changes.
  maxLabel_ = new QLabel(tr("Maximum Bitrate:"));
  maxbitrate_ = new QComboBox;
  maxbitrate_->setObjectName(QStringLiteral("maxbitrate"));
  maxbitrate_->addItems(kInitialRates);
  maxbitrate_->setCurrentIndex(0);
  maxLabel_->setBuddy(maxbitrate_);
  maxLabelStack_ = HideableSlot(maxLabel_, this);
  maxListStack_ = HideableSlot(maxbitrate_, this);
  Rows()->addRow(maxLabelStack_, maxListStack_);

  // One page per mode, in the mode list's order; their labels as wide as those of the rows above.
  auto* cbrPage = new QWidget(pages_);
  auto* vbrPage = new QWidget(pages_);
  auto* abrPage = new QWidget(pages_);
  QWidget* qualityField = nullptr;
  vbrquality_ = MakeTrackBar("vbrquality", 0, 8, 0, qualityField);
  avgbitrate_ = new QComboBox(abrPage);
  avgbitrate_->setObjectName(QStringLiteral("avgbitrate"));
  avgbitrate_->addItems(kInitialRates);
  avgbitrate_->setCurrentIndex(kInitialRates.indexOf("128"));
  auto* vbrRows = MakeRows(vbrPage);
  vbrRows->addRow(tr("Quality:"), qualityField);
  auto* abrRows = MakeRows(abrPage);
  abrRows->addRow(tr("Targeted Bitrate:"), avgbitrate_);
  for (QFormLayout* rows : {vbrRows, abrRows}) rows->setContentsMargins(0, 0, 0, 0);
  // The pages' labels as wide as those of the rows above, so that every field starts at one edge.
  std::vector<QWidget*> labels;
  for (QFormLayout* rows : {Rows(), vbrRows, abrRows}) {
    for (int r = 0; r < rows->rowCount(); ++r) {
      QLayoutItem* item = rows->itemAt(r, QFormLayout::LabelRole);
      if (item != nullptr && item->widget() != nullptr) labels.push_back(item->widget());
    }
  }
  int labelWidth = 0;
  for (QWidget* label : labels) labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QWidget* label : labels) label->setMinimumWidth(labelWidth);
  pages_->addWidget(cbrPage);
  pages_->addWidget(vbrPage);
  pages_->addWidget(abrPage);
  Rows()->addRow(pages_);
  crc_->setObjectName(QStringLiteral("crc"));
  Rows()->addRow(crc_);

  connect(vbrmode_, &QComboBox::currentIndexChanged, this, &Tmpegsettings::ShowMode);
  ShowMode();
}

void Tmpegsettings::Prepare(const TMP3Writer& writer) {
  Activate(writer.SampleRate());
}

void Tmpegsettings::ShowMode() {
  const int mode = vbrmode_->currentIndex();
  pages_->setCurrentIndex(mode);
  const bool variable = mode == TMP3Writer::kVbr || mode == TMP3Writer::kAbr;
  for (QStackedWidget* slot : {maxLabelStack_, maxListStack_}) slot->setCurrentIndex(variable ? 0 : 1);
}

void Tmpegsettings::Activate(int sampleRate) {
  ShowMode();
  if (sampleRate == builtFor_) return;
  builtFor_ = sampleRate;
  const std::vector<int> table = TMP3Writer::BitrateTable(sampleRate);
  if (table.empty()) return;
  const QStringList rates = NumberTexts(table);
  for (QComboBox* list : {bitrate_, maxbitrate_, avgbitrate_}) {
    list->clear();
    list->addItems(rates);
    list->setCurrentIndex(0);
  }
}

void Tmpegsettings::Apply(TMP3Writer& writer) const {
  writer.mode = vbrmode_->currentIndex();
  writer.bitrateIndex = bitrate_->currentIndex();
  writer.maxBitrateIndex = maxbitrate_->currentIndex();
  writer.averageBitrateIndex = avgbitrate_->currentIndex();
  writer.quality = vbrquality_->value();
  writer.crc = crc_->isChecked();
}

}  // namespace sonvale
