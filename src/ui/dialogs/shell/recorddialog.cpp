// TRecordDialog: the record panel's controls and what each state enables.
#include "ui/dialogs/shell/recorddialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/waveform/vumeter.h"

namespace sonvale {

namespace {

// Any channel count other than 1 reads as "Stereo", so 2 and also 0 or 6 show "Stereo"; the
// channels box and the document's format line both use this text.
QString ChannelsText(int channels) {
  return channels == 1 ? TRecordDialog::tr("Mono") : TRecordDialog::tr("Stereo");
}

}  // namespace

// Builds every control, wires it to the dialog's signals, then shows no device rate, a zero
// elapsed time with no disk room and no dropouts, and the Listing state, which is where the panel
// waits until ShowDevices or ShowNoDevice arrives.
TRecordDialog::TRecordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("RecordDialog");
  setWindowTitle(tr("Record"));
  setModal(false);

  deviceBox_ = new QComboBox(this);
  deviceBox_->setObjectName("DeviceBox");
  deviceBox_->setMinimumContentsLength(32);
  deviceBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  refresh_ = new QPushButton(tr("Refresh"), this);
  refresh_->setObjectName("RefreshButton");
  rateBox_ = new QComboBox(this);
  rateBox_->setObjectName("RateBox");
  rateBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The first rate item carries 0 as its data and stands for the device's own rate; ShowDeviceRate
  // rewrites its text, and Load falls back to it when the saved rate is not one of kRates.
  rateBox_->addItem(QString(), 0);
  for (int rate : kRates) rateBox_->addItem(tr("%1 Hz").arg(rate), rate);
  channelsBox_ = new QComboBox(this);
  channelsBox_->setObjectName("ChannelsBox");
  // Index 0 is mono and index 1 stereo; Load sets the index straight from the channel count and
  // relies on this order.
  channelsBox_->addItem(ChannelsText(1), 1);
  channelsBox_->addItem(ChannelsText(2), 2);
  formatLabel_ = new QLabel(this);
  formatLabel_->setObjectName("FormatLabel");

  auto* deviceRow = new QHBoxLayout;
  deviceRow->addWidget(deviceBox_, 1);
  deviceRow->addWidget(refresh_);
  auto* formatRow = new QHBoxLayout;
  formatRow->addWidget(rateBox_);
  formatRow->addWidget(channelsBox_);
  formatRow->addWidget(formatLabel_, 1);
  auto* form = new QFormLayout;
  form->addRow(tr("Input device:"), deviceRow);
  form->addRow(tr("Format:"), formatRow);

  auto* whereBox = new QGroupBox(tr("Where the take goes"), this);
  auto* whereColumn = new QVBoxLayout(whereBox);
  destinations_ = new QButtonGroup(this);
  const struct {
    TRecordDestination destination;
    QString text;
    const char* name;
  } places[] = {
      {TRecordDestination::NewDocument, tr("A new document"), "NewDocumentButton"},
      {TRecordDestination::InsertAtCursor, tr("The active document, inserted at the cursor"), "InsertButton"},
      {TRecordDestination::ReplaceSelection, tr("The active document, in place of the selection"),
       "ReplaceButton"},
  };
  for (const auto& place : places) {
    auto* button = new QRadioButton(place.text, whereBox);
    button->setObjectName(place.name);
    // Each button's id is its destination's value, so checkedId can be cast back to
    // TRecordDestination in Value, Refresh and ShowDocument.
    destinations_->addButton(button, static_cast<int>(place.destination));
    whereColumn->addWidget(button);
  }
  destinations_->button(0)->setChecked(true);

  auto* levelBox = new QGroupBox(tr("Input level"), this);
  auto* levelColumn = new QVBoxLayout(levelBox);
  status_ = new QLabel(levelBox);
  status_->setObjectName("StatusLabel");
  status_->setWordWrap(true);
  meter_ = new TVUMeter(levelBox);
  meter_->setObjectName("InputMeter");
  meter_->SetBackcolor(Qt::black);
  meter_->SetForecolor(QColor(0x2e, 0xc0, 0x4c));
  meter_->SetShowlabels(true);
  meter_->setMinimumHeight(56);
  meter_->setToolTip(tr("Click to reset the peak hold and the clip marks"));
  levelColumn->addWidget(status_);
  levelColumn->addWidget(meter_);

  elapsed_ = new QLabel(this);
  elapsed_->setObjectName("ElapsedLabel");
  QFont big = elapsed_->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  elapsed_->setFont(big);
  room_ = new QLabel(this);
  room_->setObjectName("RoomLabel");
  dropouts_ = new QLabel(this);
  dropouts_->setObjectName("DropoutLabel");
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(elapsed_);
  progressRow->addStretch();
  auto* progressInfo = new QVBoxLayout;
  progressInfo->addWidget(room_, 0, Qt::AlignRight);
  progressInfo->addWidget(dropouts_, 0, Qt::AlignRight);
  progressRow->addLayout(progressInfo);

  record_ = new QPushButton(tr("Record"), this);
  record_->setObjectName("RecordButton");
  pause_ = new QPushButton(tr("Pause"), this);
  pause_->setObjectName("PauseButton");
  stop_ = new QPushButton(tr("Stop"), this);
  stop_->setObjectName("StopButton");
  close_ = new QPushButton(tr("Close"), this);
  close_->setObjectName("CloseButton");
  for (QPushButton* button : {record_, pause_, stop_, close_}) button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(record_);
  buttons->addWidget(pause_);
  buttons->addWidget(stop_);
  buttons->addStretch();
  buttons->addWidget(close_);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(whereBox);
  column->addWidget(levelBox);
  column->addLayout(progressRow);
  column->addLayout(buttons);

  // Changes made while filling_ is set come from Load, ShowDevices or ShowDocument rather than the
  // person; those methods call Refresh themselves and emit choiceChanged at most once, only where
  // the result differs.
  const auto changed = [this] {
    if (filling_) return;
    Refresh();
    emit choiceChanged();
  };
  connect(deviceBox_, &QComboBox::currentIndexChanged, this, [this, changed] {
    // Runs even while filling, so the first rate item always names the rate of the device now
    // shown.
    ShowDeviceRate();
    // A device the person picked is the one to keep, also when a later list lacks it for a while.
    if (!filling_) wantedDevice_ = deviceBox_->currentData().toString();
    changed();
  });
  connect(rateBox_, &QComboBox::currentIndexChanged, this, changed);
  connect(channelsBox_, &QComboBox::currentIndexChanged, this, changed);
  connect(destinations_, &QButtonGroup::idClicked, this, changed);
  connect(refresh_, &QPushButton::clicked, this, &TRecordDialog::refreshClicked);
  connect(record_, &QPushButton::clicked, this, &TRecordDialog::recordClicked);
  connect(pause_, &QPushButton::clicked, this, &TRecordDialog::pauseClicked);
  connect(stop_, &QPushButton::clicked, this, &TRecordDialog::stopClicked);
  connect(close_, &QPushButton::clicked, this, &TRecordDialog::reject);

  ShowDeviceRate();
  ShowProgress(0, -1, 0);
  ShowListing();
}

TRecordDialog::~TRecordDialog() = default;

// Sets wantedDevice_ before selecting, so a device missing from the current list is kept until
// ShowDevices brings it back. A rate not in the box becomes the device's own, and any channel
// count but 1 becomes stereo. Load emits no choiceChanged.
void TRecordDialog::Load(const TRecordChoice& choice) {
  filling_ = true;
  wantedDevice_ = choice.device;
  SelectDevice(choice.device);
  const int rate = rateBox_->findData(choice.rate);
  rateBox_->setCurrentIndex(rate >= 0 ? rate : 0);
  channelsBox_->setCurrentIndex(choice.channels == 1 ? 0 : 1);
  destinations_->button(static_cast<int>(choice.destination))->setChecked(true);
  filling_ = false;
  Refresh();
}

TRecordChoice TRecordDialog::Value() const {
  TRecordChoice choice;
  // While the box is empty (still listing, or no device found), the wanted device is reported, so
  // a saved choice survives a moment without devices.
  choice.device = deviceBox_->count() > 0 ? deviceBox_->currentData().toString() : wantedDevice_;
  choice.rate = rateBox_->currentData().toInt();
  choice.channels = channelsBox_->currentData().toInt();
  choice.destination = static_cast<TRecordDestination>(destinations_->checkedId());
  return choice;
}

void TRecordDialog::ShowListing() {
  status_->setText(tr("Listing input devices..."));
  ShowState(TRecordPanelState::Listing);
}

// Remembers the device reported before and emits choiceChanged only when the selection that
// results differs. For example, if "X" was wanted but is absent and the default device is third,
// the third item is chosen and the signal fires. wantedDevice_ stays "X", because the index change
// happens while filling.
void TRecordDialog::ShowDevices(const std::vector<TCaptureDeviceInfo>& devices) {
  if (devices.empty()) {
    // Nothing stale stays to be picked; the chosen device is still wanted when it comes back.
    filling_ = true;
    devices_.clear();
    deviceBox_->clear();
    filling_ = false;
    ShowNoDevice(tr("No input device was found. Connect one, then click Refresh."));
    return;
  }
  const QString before = Value().device;
  filling_ = true;
  devices_ = devices;
  deviceBox_->clear();
  for (const TCaptureDeviceInfo& device : devices_) {
    QString text = QString::fromStdString(device.description.empty() ? device.name : device.description);
    if (device.isDefault) text = tr("%1 (default)").arg(text);
    deviceBox_->addItem(text, QString::fromStdString(device.name));
  }
  SelectDevice(wantedDevice_);
  filling_ = false;
  ShowDeviceRate();
  Refresh();
  if (Value().device != before) emit choiceChanged();
}

// Picks the exact name, otherwise the first device marked default, otherwise the first item,
// otherwise nothing (-1, on an empty box). Box indices match devices_ indices because ShowDevices
// adds the items in the same order.
void TRecordDialog::SelectDevice(const QString& name) {
  int index = name.isEmpty() ? -1 : deviceBox_->findData(name);
  for (size_t i = 0; index < 0 && i < devices_.size(); ++i)
    if (devices_[i].isDefault) index = static_cast<int>(i);
  if (index < 0 && deviceBox_->count() > 0) index = 0;
  deviceBox_->setCurrentIndex(index);
}

void TRecordDialog::ShowNoDevice(const QString& why) {
  status_->setText(why);
  ShowState(TRecordPanelState::NoDevice);
}

// A destination the new document cannot take falls back to a new document. For example, with "in
// place of the selection" chosen and a document without a selection, NewDocument is checked and
// choiceChanged is emitted once.
void TRecordDialog::ShowDocument(const TRecordDocument& document) {
  document_ = document;
  filling_ = true;
  const int chosen = destinations_->checkedId();
  if ((chosen == static_cast<int>(TRecordDestination::InsertAtCursor) && !document.present) ||
      (chosen == static_cast<int>(TRecordDestination::ReplaceSelection) && !document.selection))
    destinations_->button(static_cast<int>(TRecordDestination::NewDocument))->setChecked(true);
  filling_ = false;
  Refresh();
  if (destinations_->checkedId() != chosen) emit choiceChanged();
}

// Monitoring, Recording and Paused show the meter in place of the status text. Entering Monitoring
// clears the meter, so peaks and clip marks from an earlier take are gone.
void TRecordDialog::ShowState(TRecordPanelState state) {
  state_ = state;
  const bool open = state == TRecordPanelState::Monitoring || state == TRecordPanelState::Recording ||
                    state == TRecordPanelState::Paused;
  status_->setVisible(!open);
  meter_->setVisible(open);
  if (state == TRecordPanelState::Monitoring) meter_->Clear();
  pause_->setText(state == TRecordPanelState::Paused ? tr("Resume") : tr("Pause"));
  Refresh();
}

void TRecordDialog::ShowProgress(double elapsed, double roomLeft, int dropouts) {
  elapsed_->setText(ElapsedText(elapsed));
  room_->setText(RoomText(roomLeft));
  dropouts_->setText(DropoutText(dropouts));
  // Lost input is never to be missed.
  dropouts_->setStyleSheet(dropouts > 0 ? QStringLiteral("color: #c62828; font-weight: bold;") : QString());
}

// Negative times show as zero and fractions are dropped; 3725.9 s gives 1 h, 2 min and 5 s, shown
// as "01:02:05". The width 2 is a minimum, so 100 hours or more shows three digits.
QString TRecordDialog::ElapsedText(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, seconds));
  return QStringLiteral("%1:%2:%3")
      .arg(whole / 3600, 2, 10, QChar('0'))
      .arg(whole / 60 % 60, 2, 10, QChar('0'))
      .arg(whole % 60, 2, 10, QChar('0'));
}

// A negative value means the room is unknown and gives empty text. Otherwise whole seconds are
// used, for example 5400 gives "1 h 30 min" and 59.9 gives "59 s".
QString TRecordDialog::RoomText(double seconds) {
  if (seconds < 0) return QString();
  const auto whole = static_cast<long long>(seconds);
  if (whole >= 3600) return tr("%1 h %2 min left on disk").arg(whole / 3600).arg(whole / 60 % 60);
  if (whole >= 60) return tr("%1 min left on disk").arg(whole / 60);
  return tr("%1 s left on disk").arg(whole);
}

QString TRecordDialog::DropoutText(int dropouts) {
  if (dropouts == 0) return tr("No dropouts");
  return dropouts == 1 ? tr("1 dropout") : tr("%1 dropouts").arg(dropouts);
}

QRadioButton* TRecordDialog::DestinationButton(TRecordDestination destination) const {
  return qobject_cast<QRadioButton*>(destinations_->button(static_cast<int>(destination)));
}

void TRecordDialog::ShowDeviceRate() {
  const int index = deviceBox_->currentIndex();
  // The box index doubles as the index into devices_. With no selection, or a rate of 0, the item
  // shows no number; a device at 48000 shows "The device's own (48000 Hz)".
  const int rate = index >= 0 && static_cast<size_t>(index) < devices_.size() ? devices_[index].rate : 0;
  rateBox_->setItemText(0, rate > 0 ? tr("The device's own (%1 Hz)").arg(rate) : tr("The device's own"));
}

// Recomputes every enabled and visible state from state_, the checked destination and document_.
// While a take runs, nothing that shapes it can change. Record is enabled only while monitoring,
// and the destinations a document cannot take stay disabled.
void TRecordDialog::Refresh() {
  const bool taking = state_ == TRecordPanelState::Recording || state_ == TRecordPanelState::Paused;
  const auto destination = static_cast<TRecordDestination>(destinations_->checkedId());
  const bool intoDocument = destination != TRecordDestination::NewDocument;
  deviceBox_->setEnabled(!taking && deviceBox_->count() > 0);
  refresh_->setEnabled(!taking && state_ != TRecordPanelState::Listing);
  // A take into a document has the document's format; the boxes keep a new document's choice meanwhile.
  rateBox_->setVisible(!intoDocument);
  channelsBox_->setVisible(!intoDocument);
  rateBox_->setEnabled(!taking);
  channelsBox_->setEnabled(!taking);
  formatLabel_->setVisible(intoDocument);
  if (intoDocument && document_.present)
    formatLabel_->setText(tr("%1 Hz, %2: the format of \"%3\"")
                              .arg(document_.rate)
                              .arg(ChannelsText(document_.channels), document_.name));
  DestinationButton(TRecordDestination::NewDocument)->setEnabled(!taking);
  DestinationButton(TRecordDestination::InsertAtCursor)->setEnabled(!taking && document_.present);
  DestinationButton(TRecordDestination::ReplaceSelection)->setEnabled(!taking && document_.selection);
  record_->setEnabled(state_ == TRecordPanelState::Monitoring);
  pause_->setEnabled(taking);
  stop_->setEnabled(taking);
}

// Emits closing before the dialog hides, so whoever listens can stop monitoring or a take first.
void TRecordDialog::reject() {
  // Close, Escape and the title bar's button all end here (QDialog's close calls reject).
  emit closing();
  QDialog::reject();
}

}  // namespace sonvale
