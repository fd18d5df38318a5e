// TProgressForm: starting the worker, the progress bar, the time labels and Cancel.
#include "ui/common/progressform.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/cthread.h"
#include "engine/utime.h"
#include "ui/common/dialogplacement.h"

namespace sonvale {
namespace {

constexpr int kWidth = 324;  // the dialog's size, unless its title needs more width
constexpr int kHeight = 115;

QString Clock(int64_t ms) {
  return QString::fromStdString(ClockText(ms));
}

QString ElapsedText(int64_t ms) {
  return TProgressForm::tr("Elapsed time: %1").arg(Clock(ms));
}

QString RemainingText(int64_t ms) {
  return TProgressForm::tr("Remaining time: %1").arg(Clock(ms));
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this)),
      elapsed_(new QLabel(ElapsedText(0), this)),
      remaining_(new QLabel(RemainingText(0), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(tr("Progress..."));
  setModal(true);
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  remaining_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* times = new QHBoxLayout;
  times->addWidget(elapsed_);
  times->addStretch();
  times->addWidget(remaining_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addLayout(times);
  layout->addLayout(buttons);
  setFixedSize(kWidth, kHeight);

  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &TProgressForm::Cancel);
}

void TProgressForm::Run(CThread& thread, const std::string& caption) {
  thread_ = &thread;
  startPending_ = true;
  finishing_ = false;
  setWindowTitle(QString::fromStdString(caption));
  // The keys go back where they were: without this, a desktop without a window manager (or one that does
  // not refocus the parent of a closed dialog) leaves the editor deaf to its shortcuts after every edit.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  exec();
  thread_ = nullptr;
  if (focus) {
    focus->activateWindow();
    focus->setFocus(Qt::OtherFocusReason);
  }
}

void TProgressForm::Finish() {
  if (thread_ == nullptr || finishing_) return;
  finishing_ = true;
  accept();
}

void TProgressForm::showEvent(QShowEvent* event) {
  // As wide as the operation's title needs (a file name can be long), and over the main window wherever it
  // has moved since the last operation.
  setFixedSize(kWidth, kHeight);
  FitTitle(*this);
  CentreOverParent(*this);
  QDialog::showEvent(event);
  if (!startPending_) return;
  startPending_ = false;
  bar_->setValue(0);
  started_ = CounterNow();
  elapsed_->setText(ElapsedText(0));
  remaining_->setText(RemainingText(0));
  thread_->Start();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
  // The window manager's close asks for cancel; the dialog goes when the worker has ended.
  if (finishing_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  Cancel();
}

void TProgressForm::reject() {
  if (finishing_) {
    QDialog::reject();
    return;
  }
  Cancel();
}

void TProgressForm::Cancel() {
  if (thread_ != nullptr) thread_->Terminate();
}

void TProgressForm::UpdateProgress(int perMille) {
  ShowProgress(perMille, CounterElapsedMs(started_));
}

void TProgressForm::ShowProgress(int perMille, int64_t elapsedMs) {
  if (bar_->value() != perMille) bar_->setValue(std::clamp(perMille, 0, 1000));
  // At the ends there is nothing to estimate: the labels keep what they show.
  if (perMille <= 0 || perMille >= 1000) return;
  elapsed_->setText(ElapsedText(elapsedMs));
  remaining_->setText(RemainingText(RemainingMs(elapsedMs, perMille)));
}

}  // namespace sonvale
