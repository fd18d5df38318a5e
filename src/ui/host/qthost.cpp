// TQtHost: message boxes, the progress dialog, the editing dialogs and the queue onto Qt's event loop.
#include "ui/host/qthost.h"

#include <QDialog>
#include <QMessageBox>

#include "encoders/pcmformat.h"
#include "ui/common/dialogplacement.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/progressform.h"
#include "ui/common/uicallqueue.h"
#include "ui/dialogs/edit/formatdialog.h"
#include "ui/dialogs/edit/insertsilencedialog.h"
#include "ui/dialogs/edit/splitdialog.h"
#include "ui/dialogs/edit/trimsilencedialog.h"
#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/dialogs/encoders/writerdialogs.h"

namespace sonvale {
namespace {

// Maps each message kind to a standard message-box icon. Confirmation gets the Question icon and
// Error the Critical one.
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
  // Reached only by a value outside the enumerators, such as an integer cast to TMessageKind; that
  // message gets a box without an icon.
  return QMessageBox::NoIcon;
}

}  // namespace

// Returns the box unshown and owned by the caller, who picks how to show it. The default
// showMessageBox runs it with exec and destroys it when the statement ends. Caption and text pass
// through QString::fromStdString, which reads them as UTF-8.
std::unique_ptr<QMessageBox> MakeMessageBox(TMessageKind kind, const std::string& caption,
                                            const std::string& text, QWidget* parent) {
  auto box = MakePlainMessageBox(IconOf(kind), QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Ok, parent);
  // Ok is the only button, and as the default it lets Enter close the box.
  box->setDefaultButton(QMessageBox::Ok);
  return box;
}

TQtHost::TQtHost(QWidget* window)
    : window_(window),
      poster_(std::make_unique<TUiCallQueue>()),
      titleFitter_(std::make_unique<TDialogTitleFitter>()) {
  // The default message sink parents each box on window_. When window_ is null the box is a
  // top-level window. Tests may replace this function after construction.
  showMessageBox = [this](TMessageKind kind, const std::string& caption, const std::string& text) {
    MakeMessageBox(kind, caption, text, window_)->exec();
  };
}

TQtHost::~TQtHost() = default;

template <class TDialog>
TDialog& TQtHost::Dialog(TDialogCache<TDialog>& cache) {
  // The factory runs only while the cache holds no dialog. Each editing dialog reports its
  // messages through ShowMessage, so a replaced showMessageBox also receives the dialogs'
  // messages.
  return cache.Get([this] {
    return std::make_unique<TDialog>([this](TMessageKind kind, const std::string& caption,
                                            const std::string& text) { ShowMessage(kind, caption, text); },
                                     window_);
  });
}

template <class TDialog, class TValue>
bool TQtHost::Ask(TDialogCache<TDialog>& cache, TValue& value) {
  TDialog& dialog = Dialog(cache);
  // Any result other than Accepted (Cancel, or closing the box) returns false and leaves `value`
  // as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.Value();
  return true;
}

// These accessors share the caches that Ask uses, so a caller that prepares a dialog here prepares
// the same instance that Ask then shows.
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
  // The progress form is made with the window only; unlike the editing dialogs, it gets no message
  // callback.
  return progress_.Get([this] { return std::make_unique<TProgressForm>(window_); });
}

void TQtHost::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
  showMessageBox(kind, caption, text);
}

TPcmSettingsDialog& TQtHost::PcmSettingsDialog() {
  return pcmSettings_.Get([this] { return std::make_unique<TPcmSettingsDialog>(window_); });
}

bool TQtHost::AskWriterOptions(TAudioWriter& writer) {
  // dynamic_cast yields null for any writer that is not a TPCMWriter. PCM writers get the PCM
  // settings dialog, and every other writer goes to the compressed formats' dialogs.
  if (auto* pcm = dynamic_cast<TPCMWriter*>(&writer)) return PcmSettingsDialog().Ask(*pcm);
  return WriterDialogs().Ask(writer);
}

TWriterDialogs& TQtHost::WriterDialogs() {
  return writerDialogs_.Get([this] { return std::make_unique<TWriterDialogs>(window_); });
}

TEffectDialogs& TQtHost::EffectDialogs() {
  return effectDialogs_.Get([this] { return std::make_unique<TEffectDialogs>(window_); });
}

bool TQtHost::SetupEffect(TEffect& effect, bool hasSelection) {
  // Whether a selection exists is passed straight through to the effect dialogs, together with the
  // effect's preview.
  return EffectDialogs().Run(effect, hasSelection, PreviewOf(effect));
}

bool TQtHost::AskSplit(TSplitRequest& request) {
  return Ask(split_, request);
}

bool TQtHost::AskInsertSilence(TInsertSilenceRequest& request) {
  return Ask(insertSilence_, request);
}

bool TQtHost::AskTrimSilence(TTrimSilenceRequest& request) {
  return Ask(trimSilence_, request);
}

bool TQtHost::AskConvertFormat(TFormatChoice& choice) {
  return Ask(format_, choice);
}

void TQtHost::RunModal(CThread& thread, const std::string& caption) {
  // Makes the progress form on first use, then runs `thread` behind it under `caption`.
  ProgressForm().Run(thread, caption);
}

void TQtHost::CloseProgress() {
  // Made() is checked rather than ProgressForm(), so a close request before any run creates no
  // form.
  if (TProgressForm* progress = progress_.Made()) progress->Finish();
}

void TQtHost::PostProgress(int perMille) {
  // The update is queued to the user-interface thread, so the form is touched only there. The
  // check runs on delivery, so an update that arrives after the form stopped running is dropped.
  // For example, perMille 500 reports half done.
  PostToUi([this, perMille] {
    TProgressForm* progress = progress_.Made();
    if (progress != nullptr && progress->Running()) progress->UpdateProgress(perMille);
  });
}

void TQtHost::PostToUi(std::function<void()> fn) {
  poster_->Post(std::move(fn));
}

}  // namespace sonvale
