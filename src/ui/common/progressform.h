// TProgressForm: the modal progress dialog shown while a document operation runs on its worker thread.
//
// It starts the worker when it is shown, shows progress in per mille with the elapsed and the estimated
// remaining time, and its Cancel button asks the worker to stop; the dialog stays until the operation's
// termination handler closes it (Finish). Progress reaches it as queued calls on the user-interface thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sonvale {

class CThread;

class TProgressForm : public QDialog {
  Q_OBJECT

 public:
  explicit TProgressForm(QWidget* parent = nullptr);

  // Shows the dialog modally for `thread`, which it starts once shown; returns after Finish.
  void Run(CThread& thread, const std::string& caption);
  // Closes the dialog of the running operation; does nothing when none runs.
  void Finish();
  bool Running() const { return thread_ != nullptr; }

  // Progress in per mille, measured against the time the dialog was shown.
  void UpdateProgress(int perMille);
  // The same for a given elapsed time: 0 and 1000 move the bar only, other values also the time labels.
  void ShowProgress(int perMille, int64_t elapsedMs);
  // Asks the running worker to stop before its next block (the Cancel button).
  void Cancel();

  QProgressBar* Bar() const { return bar_; }
  QLabel* ElapsedLabel() const { return elapsed_; }
  QLabel* RemainingLabel() const { return remaining_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Escape asks for cancel too; only the end of the operation closes the dialog.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QProgressBar* bar_;
  QLabel* elapsed_;
  QLabel* remaining_;
  QPushButton* cancel_;
  CThread* thread_ = nullptr;
  bool startPending_ = false;
  bool finishing_ = false;
  int64_t started_ = 0;
};

}  // namespace sonvale
