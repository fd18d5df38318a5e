// TQueuedHost: a document host for front ends without a toolkit (the command line, the tests).
//
// The thread that creates it is its user-interface thread. PostToUi queues work for it; RunModal starts the
// operation and then runs queued work on the calling thread until the progress display is closed, just as a
// toolkit's modal loop would. Message boxes, dialogs and the progress display are left to subclasses.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/documenthost.h"

namespace sonvale {

class TQueuedHost : public TDocumentHost {
 public:
  void RunModal(CThread& thread, const std::string& caption) override;
  void CloseProgress() override;
  void PostProgress(int perMille) override;
  void PostToUi(std::function<void()> fn) override;

  // Runs everything queued so far, without waiting. UI thread.
  void ProcessPending();
  // Waits up to `timeoutMs` for work and runs it. UI thread.
  void ProcessOne(int timeoutMs);

 protected:
  // Progress display hooks, on the UI thread.
  virtual void OnProgressShown(const std::string& /*caption*/) {}
  virtual void OnProgress(int /*perMille*/) {}
  virtual void OnProgressClosed() {}
  // Polled about every 50 ms while an operation runs; true asks the running worker to stop.
  virtual bool CancelRequested() { return false; }

  CThread* Running() const { return running_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::atomic<CThread*> running_{nullptr};  // read by workers that report progress
  bool modalOpen_ = false;
};

}  // namespace sonvale
