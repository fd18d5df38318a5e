// TQtHost: the editor's document host. Messages are Qt message boxes, operations run behind the modal
// progress dialog, the silence and format questions are the editing dialogs, and work for the
// user-interface thread is queued onto Qt's event loop.
//
// The thread that creates the host is its user-interface thread. The dialogs are made once, on first use,
// and live as long as the host, so they keep their values between uses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/documenthost.h"
#include "ui/common/dialogcache.h"
#include "ui/dialogs/edit/editdialog.h"  // TShowMessage

class QMessageBox;
class QWidget;

namespace sonvale {

class TDialogTitleFitter;
class TEffectDialogs;
class TFormatDialog;
class TInsertSilenceDialog;
class TPcmSettingsDialog;
class TProgressForm;
class TSplitDialog;
class TTrimSilenceDialog;
class TUiCallQueue;
class TWriterDialogs;

// The message box for a message: its icon, caption, text and a single OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(TMessageKind kind, const std::string& caption,
                                            const std::string& text, QWidget* parent);

class TQtHost : public TDocumentHost {
 public:
  // `window` is the parent of the dialogs (the main window), or nullptr.
  explicit TQtHost(QWidget* window = nullptr);
  ~TQtHost() override;
  TQtHost(const TQtHost&) = delete;
  TQtHost& operator=(const TQtHost&) = delete;

  void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
  bool AskWriterOptions(TAudioWriter& writer) override;
  bool SetupEffect(TEffect& effect, bool hasSelection) override;
  bool AskSplit(TSplitRequest& request) override;
  bool AskInsertSilence(TInsertSilenceRequest& request) override;
  bool AskTrimSilence(TTrimSilenceRequest& request) override;
  bool AskConvertFormat(TFormatChoice& choice) override;
  void RunModal(CThread& thread, const std::string& caption) override;
  void CloseProgress() override;
  void PostProgress(int perMille) override;
  void PostToUi(std::function<void()> fn) override;

  // Shows a message; by default a modal MakeMessageBox. Replaceable, so that tests record instead.
  TShowMessage showMessageBox;

  TProgressForm& ProgressForm();
  TInsertSilenceDialog& InsertSilenceDialog();
  TSplitDialog& SplitDialog();
  TTrimSilenceDialog& TrimSilenceDialog();
  TFormatDialog& FormatDialog();
  TPcmSettingsDialog& PcmSettingsDialog();
  // The settings dialogs of the compressed formats.
  TWriterDialogs& WriterDialogs();
  // The effects' dialogs, made on first use; SetupEffect shows them.
  TEffectDialogs& EffectDialogs();

 private:
  // An editing dialog, made with the host's messages and window on first use.
  template <class TDialog>
  TDialog& Dialog(TDialogCache<TDialog>& cache);
  // Shows the editing dialog modally; on Apply hands its value out. False when cancelled.
  template <class TDialog, class TValue>
  bool Ask(TDialogCache<TDialog>& cache, TValue& value);

  QWidget* window_;
  std::unique_ptr<TUiCallQueue> poster_;  // made on the user-interface thread; PostToUi calls run there
  std::unique_ptr<TDialogTitleFitter> titleFitter_;  // every dialog of the editor as wide as its title
  TDialogCache<TProgressForm> progress_;
  TDialogCache<TInsertSilenceDialog> insertSilence_;
  TDialogCache<TSplitDialog> split_;
  TDialogCache<TTrimSilenceDialog> trimSilence_;
  TDialogCache<TFormatDialog> format_;
  TDialogCache<TPcmSettingsDialog> pcmSettings_;
  TDialogCache<TWriterDialogs> writerDialogs_;
  TDialogCache<TEffectDialogs> effectDialogs_;
};

}  // namespace sonvale
