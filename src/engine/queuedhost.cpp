// TQueuedHost: the queue of work for the user-interface thread and the modal loop that runs it.
#include "engine/queuedhost.h"

#include <chrono>

#include "engine/cthread.h"

namespace sonvale {

void TQueuedHost::RunModal(CThread& thread, const std::string& caption) {
  running_.store(&thread);
  modalOpen_ = true;
  OnProgressShown(caption);
  thread.Start();
  while (modalOpen_) {
    if (CancelRequested()) thread.Terminate();
    ProcessOne(50);
  }
  running_.store(nullptr);
}

void TQueuedHost::CloseProgress() {
  if (!modalOpen_) return;
  modalOpen_ = false;
  OnProgressClosed();
}

void TQueuedHost::PostProgress(int perMille) {
  PostToUi([this, perMille] {
    if (modalOpen_) OnProgress(perMille);
  });
}

void TQueuedHost::PostToUi(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  ready_.notify_one();
}

void TQueuedHost::ProcessPending() {
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
}

void TQueuedHost::ProcessOne(int timeoutMs) {
  std::function<void()> fn;
  {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !queue_.empty(); }))
      return;
    fn = std::move(queue_.front());
    queue_.pop_front();
  }
  fn();
}

}  // namespace sonvale
