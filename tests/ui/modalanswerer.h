// Answers modal dialogs as they appear, without timers: every modal dialog shown while it lives is accepted
// or rejected from the event loop right after its Show, except the progress dialog, which closes by itself
// when its operation ends.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>

#include "ui/common/progressform.h"
#include "ui/common/threadhandover.h"

namespace sonvale {

class TModalAnswerer : public QObject {
 public:
  enum class TAnswer { Accept, Reject };

  explicit TModalAnswerer(TAnswer answer) : answer_(answer) { qApp->installEventFilter(this); }
  ~TModalAnswerer() override { qApp->removeEventFilter(this); }
  TModalAnswerer(const TModalAnswerer&) = delete;
  TModalAnswerer& operator=(const TModalAnswerer&) = delete;

  // The class names of the dialogs answered so far, in order.
  QStringList answered;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An application-wide filter sees the events other threads post (the UI call queue's) before their
    // receiver does, so it is the first to read them and takes the hand-over as the receiver would.
    HandOverAcquire(event);
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog != nullptr && dialog->isModal() && qobject_cast<TProgressForm*>(dialog) == nullptr) {
        answered << dialog->metaObject()->className();
        QMetaObject::invokeMethod(dialog, answer_ == TAnswer::Accept ? &QDialog::accept : &QDialog::reject,
                                  Qt::QueuedConnection);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TAnswer answer_;
};

}  // namespace sonvale
