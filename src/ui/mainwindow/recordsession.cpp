// TRecordSession: the record panel's device, its meter and the take's way into a document window.
#include "ui/mainwindow/recordsession.h"

#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "audio/capturedevicewatch.h"
#include "audio/recorder.h"
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "ui/common/threadhandover.h"
#include "ui/dialogs/shell/recorddialog.h"
#include "ui/document/mdichild.h"
#include "ui/settings/settings.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

// The stored choice, each value kept to what the panel offers.
TRecordChoice StoredChoice() {
  TRecordChoice choice;
  choice.device = config.recorddevice;
  choice.rate = config.recordrate;
  choice.channels = config.recordchannels == 1 ? 1 : 2;
  choice.destination = static_cast<TRecordDestination>(std::clamp(config.recorddestination, 0, 2));
  return choice;
}

// The meter value of a peak (1 = full scale).
int16_t MeterValue(float peak) {
  const double db = peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -200.0;
  return static_cast<int16_t>(std::clamp(TVUMeter::ValueOfDb(db), -32768, 32767));
}

QString DocumentName(TMDIChild& child) {
  const QString file = QString::fromStdString(child.Document().FileName);
  return file.mid(file.lastIndexOf('/') + 1);
}

// The lines that list a take's dropouts by their time, at most kListedDropouts of them.
QString DropoutSummary(const std::vector<TTakeDropout>& dropouts, int rate, int64_t offset) {
  if (dropouts.empty() || rate <= 0) return QString();
  const QString lost =
      TRecordSession::tr("input was lost there, and silence of the same length stands in its place.");
  QString text = dropouts.size() == 1
                     ? TRecordSession::tr("The take has 1 dropout: %1").arg(lost)
                     : TRecordSession::tr("The take has %1 dropouts: %2").arg(dropouts.size()).arg(lost);
  int listed = 0;
  for (const TTakeDropout& dropout : dropouts) {
    if (listed++ == TRecordSession::kListedDropouts) {
      text +=
          '\n' + TRecordSession::tr("... and %1 more").arg(dropouts.size() - TRecordSession::kListedDropouts);
      break;
    }
    const int64_t at = (offset + dropout.frame) * 1000 / rate;
    const int64_t length = dropout.frames * 1000 / rate;
    text += '\n' + TRecordSession::tr("at %1, %2 ms")
                       .arg(QString::fromStdString(MsToTimeText(at)))
                       .arg(std::max<int64_t>(length, 1));
  }
  return text;
}

}  // namespace

TRecordSession::TRecordSession(QWidget& window, THooks hooks) : window_(window), hooks_(std::move(hooks)) {
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

TRecordSession::~TRecordSession() {
  // No news of the inputs comes in once the watch is gone.
  watch_.reset();
  Stop();
  timer_.stop();
  recorder_.reset();
  // The listing's answer is posted to this object; once it is gone, Qt drops the answer unread.
  if (lister_.joinable()) lister_.join();
}

bool TRecordSession::Recording() const {
  return target_ != nullptr;
}

void TRecordSession::Show() {
  if (!dialog_) {
    dialog_ = std::make_unique<TRecordDialog>(&window_);
    connect(dialog_.get(), &TRecordDialog::choiceChanged, this, [this] { ChoiceChanged(); });
    connect(dialog_.get(), &TRecordDialog::refreshClicked, this, [this] {
      CloseDevice();
      StartListing();
    });
    connect(dialog_.get(), &TRecordDialog::recordClicked, this, [this] { StartTake(); });
    connect(dialog_.get(), &TRecordDialog::pauseClicked, this, [this] { PauseOrResume(); });
    connect(dialog_.get(), &TRecordDialog::stopClicked, this, [this] { Stop(); });
    connect(dialog_.get(), &TRecordDialog::closing, this, [this] { Closing(); });
  }
  if (dialog_->isVisible()) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  document_ = OfferedDocument();
  dialog_->Load(StoredChoice());
  DocumentChanged();
  dialog_->ShowProgress(0, -1, 0);
  // Placed before it shows, so that the window manager takes the place as asked for.
  if (!placed_) {
    placed_ = true;
    dialog_->adjustSize();
    PlaceDialog();
  }
  dialog_->show();
  // Every opening lists anew: devices come and go while the panel is closed.
  StartListing();
}

void TRecordSession::PlaceDialog() {
  // Beside the main window where the screen has room, else over its right edge: the documents and their
  // growing waveforms stay in view either way.
  const QRect frame = window_.frameGeometry();
  const QSize size = dialog_->frameGeometry().size() + QSize(8, 32);  // the frame, before it has one
  const QScreen* screen = window_.screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : frame;
  int x = frame.right() + 8;
  if (x + size.width() > room.right()) x = std::max(room.left(), frame.right() - size.width() - 24);
  const int y = std::clamp(frame.top() + 80, room.top(), std::max(room.top(), room.bottom() - size.height()));
  dialog_->move(x, y);
}

void TRecordSession::StartListing() {
  if (listing_) return;
  listing_ = true;
  dialog_->ShowListing();
  if (lister_.joinable()) lister_.join();
  lister_ = std::thread([this] {
    std::vector<TCaptureDeviceInfo> devices;
    QString error;
    try {
      devices = ListCaptureDevices();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    auto* token = new std::vector<TCaptureDeviceInfo>(std::move(devices));
    HandOverRelease(token);
    QMetaObject::invokeMethod(
        this,
        [this, token, error] {
          HandOverAcquire(token);
          const std::unique_ptr<std::vector<TCaptureDeviceInfo>> listed(token);
          Listed(*listed, error);
        },
        Qt::QueuedConnection);
  });
}

void TRecordSession::Listed(const std::vector<TCaptureDeviceInfo>& devices, const QString& error) {
  listing_ = false;
  if (!dialog_->isVisible()) return;
  deviceListed_ = error.isEmpty() && !devices.empty();
  // From the first list on, the server's news of inputs that come and go lists them again. A watch whose
  // server went away is made anew with the next list that a server answers.
  if (watch_ && !watch_->Watching()) watch_.reset();
  if (error.isEmpty() && !watch_) {
    watch_ = std::make_unique<TCaptureDeviceWatch>([this] {
      QMetaObject::invokeMethod(this, [this] { DevicesChanged(); }, Qt::QueuedConnection);
    });
  }
  if (!error.isEmpty()) {
    dialog_->ShowNoDevice(tr("No input device can be used: %1\nConnect one or start the sound server, then "
                             "click Refresh.")
                              .arg(error));
    return;
  }
  const QSignalBlocker quiet(dialog_.get());  // one opening below, not one per change the list makes
  dialog_->ShowDevices(devices);
  if (!devices.empty()) OpenDevice();
}

TMDIChild* TRecordSession::OfferedDocument() const {
  TMDIChild* child = hooks_.activeChild ? hooks_.activeChild() : nullptr;
  if (child == nullptr || !child->Document().Ready || child->Document().Channels > 2) return nullptr;
  return child;
}

void TRecordSession::DocumentChanged() {
  if (!dialog_ || !dialog_->isVisible() || Recording()) return;
  TMDIChild* child = OfferedDocument();
  const bool other = child != document_;
  document_ = child;
  TRecordDocument shown;
  if (child != nullptr) {
    shown.present = true;
    shown.selection = child->View().HasSelection();
    shown.name = DocumentName(*child);
    shown.rate = child->Document().SampleRate;
    shown.channels = child->Document().Channels;
  }
  const QSignalBlocker quiet(dialog_.get());
  const TRecordChoice before = dialog_->Value();
  dialog_->ShowDocument(shown);
  // A destination that went away, or another document to record into, may ask for another take format.
  const bool intoDocument = dialog_->Value().destination != TRecordDestination::NewDocument;
  if (deviceListed_ && !listing_ && (dialog_->Value() != before || (other && intoDocument))) OpenDevice();
}

void TRecordSession::ChoiceChanged() {
  if (Recording() || listing_ || !deviceListed_) return;
  OpenDevice();
}

void TRecordSession::OpenDevice() {
  CloseDevice();
  const TRecordChoice choice = dialog_->Value();
  TRecorderSettings settings;
  settings.device = choice.device.toStdString();
  if (choice.destination == TRecordDestination::NewDocument || document_ == nullptr) {
    settings.deviceRate = choice.rate;
    settings.channels = choice.channels;
  } else {
    // The device at its own rate; the take converted to the document's format.
    settings.channels = document_->Document().Channels;
    settings.takeRate = document_->Document().SampleRate;
    settings.takeChannels = document_->Document().Channels;
  }
  try {
    recorder_ = std::make_unique<TRecorder>(settings);
  } catch (const std::exception& e) {
    dialog_->ShowNoDevice(tr("The input device can not be opened: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  dialog_->ShowState(TRecordPanelState::Monitoring);
  timer_.start();
}

void TRecordSession::CloseDevice() {
  timer_.stop();
  recorder_.reset();
}

void TRecordSession::StartTake() {
  if (!recorder_ || Recording()) return;
  const TRecordChoice choice = dialog_->Value();
  StoreChoice(choice);
  TMDIChild* child = nullptr;
  TFrameRange range;
  if (choice.destination == TRecordDestination::NewDocument) {
    child = hooks_.newChild(recorder_->TakeRate(), recorder_->TakeChannels());
  } else {
    child = document_;
    if (child == nullptr || !child->Document().Ready) {
      hooks_.showMessage(tr("The document to record into is busy or gone."));
      return;
    }
    // The document's format may have changed since the device was opened (a conversion ran).
    if (recorder_->TakeRate() != child->Document().SampleRate ||
        recorder_->TakeChannels() != child->Document().Channels) {
      OpenDevice();
      if (!recorder_) return;
    }
    const TWaveView& view = child->View();
    if (choice.destination == TRecordDestination::ReplaceSelection && view.HasSelection())
      range = TFrameRange::Inclusive(view.SelStart(), view.SelEnd());
    else
      range = {view.CursorPos(), view.CursorPos()};
  }
  if (child == nullptr) return;
  try {
    recorder_->StartTake();
    child->Document().BeginTake(recorder_->Take(), range);
  } catch (const std::exception& e) {
    recorder_->StopTake();
    hooks_.showMessage(tr("The recording can not start: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  if (!child->Document().Recording()) {
    recorder_->StopTake();
    hooks_.showMessage(tr("The recording can not start: the document is busy."));
    return;
  }
  target_ = child;
  takeRange_ = range;
  wholeTake_ = choice.destination == TRecordDestination::NewDocument;
  ticks_ = 0;
  dialog_->ShowProgress(0, recorder_->Take()->SecondsOfRoomLeft(), 0);
  dialog_->ShowState(TRecordPanelState::Recording);
  if (hooks_.stateChanged) hooks_.stateChanged();
}

void TRecordSession::PauseOrResume() {
  if (!Recording()) return;
  if (recorder_->State() == TRecorderState::Paused) {
    recorder_->Resume();
    dialog_->ShowState(TRecordPanelState::Recording);
  } else {
    recorder_->Pause();
    dialog_->ShowState(TRecordPanelState::Paused);
  }
}

void TRecordSession::Stop() {
  if (Recording()) FinishTake(QString());
}

void TRecordSession::FinishTake(const QString& why) {
  TMDIChild* child = target_;
  target_ = nullptr;
  const std::shared_ptr<TTakeWriter> take = recorder_->StopTake();
  Twavefile& document = child->Document();
  document.EndTake();
  const QString name = DocumentName(*child);
  QString message;
  if (!why.isEmpty())
    message = tr("The recording stopped: %1\nWhat was recorded until then is kept in \"%2\".").arg(why, name);
  if (take) {
    const QString dropouts = DropoutSummary(take->Dropouts(), take->Rate(), takeRange_.start);
    if (!dropouts.isEmpty()) message += (message.isEmpty() ? QString() : QStringLiteral("\n\n")) + dropouts;
    dialog_->ShowProgress(static_cast<double>(take->Frames()) / std::max(take->Rate(), 1),
                          take->SecondsOfRoomLeft(), static_cast<int>(take->Dropouts().size()));
  }
  if (recorder_->DeviceEnded()) {
    const QString end = QString::fromStdString(recorder_->EndMessage());
    CloseDevice();
    dialog_->ShowNoDevice(
        tr("The input device ended: %1\nClick Refresh to list the devices again.").arg(end));
  } else {
    dialog_->ShowState(TRecordPanelState::Monitoring);
  }
  if (hooks_.stateChanged) hooks_.stateChanged();
  if (!message.isEmpty()) hooks_.showMessage(message);
}

void TRecordSession::Tick() {
  if (!recorder_) return;
  FeedMeter();
  if (!Recording()) {
    // The device may go while only the meter runs.
    if (recorder_->DeviceEnded()) {
      const QString end = QString::fromStdString(recorder_->EndMessage());
      CloseDevice();
      dialog_->ShowNoDevice(
          tr("The input device ended: %1\nClick Refresh to list the devices again.").arg(end));
    }
    return;
  }
  const std::shared_ptr<TTakeWriter>& take = recorder_->Take();
  if (++ticks_ % kShowEveryTicks == 0) {
    target_->Document().UpdateTake();
    FollowEnd();
  }
  dialog_->ShowProgress(static_cast<double>(take->Frames()) / std::max(take->Rate(), 1),
                        take->SecondsOfRoomLeft(), static_cast<int>(take->Dropouts().size()));
  if (recorder_->DeviceEnded())
    FinishTake(QString::fromStdString(recorder_->EndMessage()));
  else if (const std::string error = take->Error(); !error.empty())
    FinishTake(tr("the scratch disk can take no more (%1).").arg(QString::fromStdString(error)));
}

void TRecordSession::DevicesChanged() {
  // A running take keeps its device; the list is made again when the panel next opens or on Refresh.
  if (!dialog_ || !dialog_->isVisible() || Recording() || listing_) return;
  CloseDevice();
  StartListing();
}

void TRecordSession::FeedMeter() {
  const TInputLevels levels = recorder_->TakeLevels();
  if (!levels.fresh) return;
  const int channels = std::clamp(levels.channels, 1, 2);
  std::array<int16_t, 2> values{};
  for (int c = 0; c < channels; ++c) {
    values[static_cast<size_t>(c)] = MeterValue(levels.peak[c]);
    if (levels.clipped[c]) dialog_->Meter().MarkClipped(c);
  }
  dialog_->Meter().Update(std::span<const int16_t>(values.data(), static_cast<size_t>(channels)));
}

void TRecordSession::FollowEnd() {
  TWaveView& view = target_->View();
  const int64_t end = takeRange_.start + recorder_->Take()->Frames() - 1;
  if (end > view.ViewEnd()) {
    view.ResetDrawCache();
    if (wholeTake_) {
      // A new document shows all of its take, squeezed as it grows.
      view.SetViewRange(0, end, end + 1);
    } else {
      // The view keeps its zoom and scrolls so that the take's end is at its right edge.
      const int64_t width = std::max<int64_t>(view.ViewEnd() - view.ViewStart() + 1, 1);
      view.SetViewRange(std::max<int64_t>(end - width + 1, 0), end, width);
    }
  } else {
    // The take's new part may lie inside the range shown already.
    view.ResetDrawCache();
    view.Repaint();
  }
  target_->ShowDocumentFigures();
}

void TRecordSession::Closing() {
  Stop();
  StoreChoice(dialog_->Value());
  CloseDevice();
}

void TRecordSession::StoreChoice(const TRecordChoice& choice) {
  config.recorddevice = choice.device;
  config.recordrate = choice.rate;
  config.recordchannels = choice.channels;
  config.recorddestination = static_cast<int>(choice.destination);
}

}  // namespace sonvale
