// TUiCallQueue: one posted event per call.
#include "ui/common/uicallqueue.h"

#include <QCoreApplication>
#include <QEvent>

#include "ui/common/threadhandover.h"

namespace sonvale {
namespace {

class TPostedCall : public QEvent {
 public:
  explicit TPostedCall(std::function<void()> fn) : QEvent(Type()), fn_(std::move(fn)) {}

  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  void Run() { fn_(); }

 private:
  std::function<void()> fn_;
};

}  // namespace

void TUiCallQueue::Post(std::function<void()> fn) {
  auto* call = new TPostedCall(std::move(fn));
  HandOverRelease(call);
  QCoreApplication::postEvent(this, call);  // the queue owns the event from here
}

bool TUiCallQueue::event(QEvent* event) {
  // Before the first read of the event, its type included; for an event that is not a posted call this
  // describes nothing.
  HandOverAcquire(event);
  if (event->type() != TPostedCall::Type()) return QObject::event(event);
  static_cast<TPostedCall*>(event)->Run();
  return true;
}

}  // namespace sonvale
