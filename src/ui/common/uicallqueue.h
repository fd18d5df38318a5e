// TUiCallQueue: calls queued from any thread to run on the thread that made the queue (the user-interface
// thread), in the order they were posted.
//
// Each call travels as a posted event of its own. The poster hands it over and never touches it again; the
// event loop runs and deletes it on the queue's thread. That makes the hand-over one that can be described
// to ThreadSanitizer (threadhandover.h), which cannot see the synchronisation inside Qt's event queue.
#pragma once

#include <QObject>
#include <functional>

namespace sonvale {

class TUiCallQueue : public QObject {
 public:
  TUiCallQueue() = default;
  // Calls not yet run are dropped.
  ~TUiCallQueue() override = default;
  TUiCallQueue(const TUiCallQueue&) = delete;
  TUiCallQueue& operator=(const TUiCallQueue&) = delete;

  // Any thread. What the caller wrote before posting is visible to `fn`.
  void Post(std::function<void()> fn);

  bool event(QEvent* event) override;
};

}  // namespace sonvale
