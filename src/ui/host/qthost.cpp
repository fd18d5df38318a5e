// TQtHost: message boxes, the progress dialog, the editing dialogs and the queue onto Qt's event loop.
#include "ui/host/qthost.h"

#include <QDialog>
#include <QMessageBox>

#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/edit/formatdialog.h"
#include "ui/dialogs/edit/insertsilencedialog.h"
#include "encoders/pcmformat.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/progressform.h"
#include "ui/dialogs/edit/splitdialog.h"
#include "ui/dialogs/edit/trimsilencedialog.h"
#include "ui/common/uicallqueue.h"
#include "ui/dialogs/encoders/writerdialogs.h"

namespace sonvale {
namespace {

QMessageBox::Icon IconOf(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Warning:
      return QMessageBox::Warning;
    case TMessageKind::Error:
      return QMessageBox::Critical;
    case TMessageKind::Information:
      return QMessageBox::Information;
    case TMessageKind::Confirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(TMessageKind kind, const std::string& caption,
                                            const std::string& text, QWidget* parent) {
  auto box = MakePlainMessageBox(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

TQtHost::TQtHost(QWidget* window) : window_(window), poster_(std::make_unique<TUiCallQueue>()) {
  showMessageBox = [this](TMessageKind kind, const std::string& caption, const std::string& text) {
    MakeMessageBox(kind, caption, text, window_)->exec();
  };
}

TQtHost::~TQtHost() {
  // The dialogs may belong to the window as well; whichever goes first takes them.
  delete pcmSettings_.data();
  delete format_.data();
  delete trimSilence_.data();
  delete split_.data();
  delete insertSilence_.data();
  delete progress_.data();
}

template <class TDialog>
TDialog& TQtHost::Dialog(QPointer<TDialog>& dialog) {
  if (dialog.isNull()) {
    dialog = new TDialog([this](TMessageKind kind, const std::string& caption,
                                const std::string& text) { ShowMessage(kind, caption, text); },
                         window_);
  }
  return *dialog;
}

TInsertSilenceDialog& TQtHost::InsertSilenceDialog() {
  return Dialog(insertSilence_);
}
TSplitDialog& TQtHost::SplitDialog() {
  return Dialog(split_);
}
TTrimSilenceDialog& TQtHost::TrimSilenceDialog() {
  return Dialog(trimSilence_);
}
TFormatDialog& TQtHost::FormatDialog() {
  return Dialog(format_);
}

TProgressForm& TQtHost::ProgressForm() {
  if (progress_.isNull()) progress_ = new TProgressForm(window_);
  return *progress_;
}

void TQtHost::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
  showMessageBox(kind, caption, text);
}

TPcmSettingsDialog& TQtHost::PcmSettingsDialog() {
  if (pcmSettings_.isNull()) pcmSettings_ = new TPcmSettingsDialog(window_);
  return *pcmSettings_;
}

bool TQtHost::AskWriterOptions(TAudioWriter& writer) {
  if (auto* pcm = dynamic_cast<TPCMWriter*>(&writer)) return PcmSettingsDialog().Ask(*pcm);
  return WriterDialogs().Ask(writer);
}

TWriterDialogs& TQtHost::WriterDialogs() {
  if (!writerDialogs_) writerDialogs_ = std::make_unique<TWriterDialogs>(window_);
  return *writerDialogs_;
}

TEffectDialogs& TQtHost::EffectDialogs() {
  if (!effectDialogs_) effectDialogs_ = std::make_unique<TEffectDialogs>(window_);
  return *effectDialogs_;
}

bool TQtHost::SetupEffect(TEffect& effect, bool hasSelection) {
  return EffectDialogs().Run(effect, hasSelection, PreviewOf(effect));
}

bool TQtHost::AskSplit(TSplitRequest& request) {
  TSplitDialog& dialog = SplitDialog();
  if (dialog.exec() != QDialog::Accepted) return false;
  request = dialog.Request();
  return true;
}

bool TQtHost::AskInsertSilence(TInsertSilenceRequest& request) {
  TInsertSilenceDialog& dialog = InsertSilenceDialog();
  if (dialog.exec() != QDialog::Accepted) return false;
  request = dialog.Request();
  return true;
}

bool TQtHost::AskTrimSilence(TTrimSilenceRequest& request) {
  TTrimSilenceDialog& dialog = TrimSilenceDialog();
  if (dialog.exec() != QDialog::Accepted) return false;
  request = dialog.Request();
  return true;
}

bool TQtHost::AskConvertFormat(TFormatChoice& choice) {
  TFormatDialog& dialog = FormatDialog();
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.Choice();
  return true;
}

void TQtHost::RunModal(CThread& thread, const std::string& caption) {
  ProgressForm().Run(thread, caption);
}

void TQtHost::CloseProgress() {
  if (!progress_.isNull()) progress_->Finish();
}

void TQtHost::PostProgress(int perMille) {
  PostToUi([this, perMille] {
    if (!progress_.isNull() && progress_->Running()) progress_->UpdateProgress(perMille);
  });
}

void TQtHost::PostToUi(std::function<void()> fn) {
  poster_->Post(std::move(fn));
}

}  // namespace sonvale
