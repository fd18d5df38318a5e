// Tmpegsettings: the mode pages, the bitrate lists of the sample-rate groups, and the values handed to the
// MP3 writer.
#include "ui/dialogs/encoders/mpegsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <algorithm>
#include <vector>

#include "encoders/mp3format.h"

namespace sonvale {
namespace {

// The lists as they stand before the first sample rate is known.
const std::vector<int> kInitialRates = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 16};

int IndexOf(const std::vector<int>& rates, int rate) {
  return static_cast<int>(std::find(rates.begin(), rates.end(), rate) - rates.begin());
}

// Fills a bitrate list: each entry shows its unit and keeps its number (kbit/s) as the item's data. The
// writer takes the entry's index, as before.
void FillRates(QComboBox* list, const std::vector<int>& rates) {
  list->clear();
  for (const int rate : rates) list->addItem(Tmpegsettings::tr("%1 kbit/s").arg(rate), rate);
}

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
  // The rate the bitrate lists are built for, first: it explains which bitrates are offered.
  rate_ = new QLabel(this);
  rate_->setObjectName(QStringLiteral("samplerate"));
  Rows()->addRow(tr("Sample Rate:"), rate_);
  // The list's order is the writer's mode: CBR, VBR, ABR.
  vbrmode_ =
      AddList(tr("Encoding Mode:"), "vbrmode",
              {tr("Constant Bitrate (CBR)"), tr("Variable Bitrate (VBR)"), tr("Average Bitrate (ABR)")},
              TMP3Writer::kCbr);
  bitrate_ = AddList(tr("Bitrate:"), "bitrate", {}, -1);
  FillRates(bitrate_, kInitialRates);
  bitrate_->setCurrentIndex(IndexOf(kInitialRates, 128));
  // "Maximum Bitrate" is shown for VBR and ABR only. Its label and list stand each on a two-page stack whose
  // other page is empty, so that the space they take stays when they are hidden and nothing below them moves
  // as the mode changes.
  maxLabel_ = new QLabel(tr("Maximum Bitrate:"));
  maxbitrate_ = new QComboBox;
  maxbitrate_->setObjectName(QStringLiteral("maxbitrate"));
  FillRates(maxbitrate_, kInitialRates);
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
  QWidget* qualityScale = MakeQualityScale(*vbrquality_, *qualityField);
  avgbitrate_ = new QComboBox(abrPage);
  avgbitrate_->setObjectName(QStringLiteral("avgbitrate"));
  FillRates(avgbitrate_, kInitialRates);
  avgbitrate_->setCurrentIndex(IndexOf(kInitialRates, 128));
  auto* vbrRows = MakeRows(vbrPage);
  vbrRows->addRow(tr("Quality:"), qualityField);
  vbrRows->addRow(QString(), qualityScale);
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
  crc_->setToolTip(tr("Adds a 16-bit checksum to every frame, so that players can detect damaged frames"));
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
  const std::vector<int> table = TMP3Writer::BitrateTable(sampleRate);
  rate_->setText(table.empty() ? tr("%1 Hz (every bitrate encodes at 128 kbit/s)").arg(sampleRate)
                               : tr("%1 Hz").arg(sampleRate));
  if (sampleRate == builtFor_) return;
  builtFor_ = sampleRate;
  if (table.empty()) return;
  for (QComboBox* list : {bitrate_, maxbitrate_, avgbitrate_}) {
    FillRates(list, table);
    list->setCurrentIndex(0);
  }
}

QWidget* Tmpegsettings::MakeQualityScale(QSlider& bar, QWidget& field) {
  // The read-out names LAME's level too (V0 is its best), and the scale under the bar says which way is
  // which; the bar's position is what is kept.
  auto* readOut = field.findChild<QLabel*>(QStringLiteral("vbrqualityValue"));
  disconnect(&bar, &QSlider::valueChanged, readOut, nullptr);
  auto show = [readOut, maximum = bar.maximum()](int position) {
    readOut->setText(tr("%1 (V%2)").arg(position).arg(maximum - position));
  };
  readOut->setMinimumWidth(readOut->fontMetrics().horizontalAdvance(tr("%1 (V%2)").arg(8).arg(8)) + 4);
  show(bar.value());
  connect(&bar, &QSlider::valueChanged, readOut, show);
  auto* scale = new QWidget(this);
  auto* row = new QHBoxLayout(scale);
  row->setContentsMargins(0, 0, readOut->minimumWidth(), 0);
  row->addWidget(new QLabel(tr("Smaller file"), scale));
  row->addStretch();
  row->addWidget(new QLabel(tr("Better sound"), scale));
  return scale;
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
