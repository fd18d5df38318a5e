// CThread: the worker thread of one document operation.
//
// Return value: 1 = success (set before start), 0 = failed or cancelled (set by the worker), -1 = an
// exception escaped the worker. Cancel only sets the terminated flag; workers poll Terminated() before each
// block. An exception leaving the worker is shown through the host, on the user-interface thread, and the
// worker thread waits until it has been shown; EAbort is swallowed silently. When the worker has finished,
// the termination handler runs on the user-interface thread.
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace sonvale {

class TDocumentHost;

// The silent abort: ends a worker without a message and without changing its return value.
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

class CThread {
 public:
  using TWorker = std::function<void(CThread&)>;

  // Created suspended; Start runs the worker.
  CThread(TWorker worker, TDocumentHost& host);
  // Joins the thread.
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  void Start();
  // Asks the worker to stop before its next block. Any thread.
  void Terminate() { terminated_.store(true, std::memory_order_release); }
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }

  std::atomic<int32_t> ReturnValue{1};
  // Runs on the user-interface thread after the worker has finished.
  std::function<void(CThread&)> OnTerminate;

 private:
  void Execute();
  void ReportException(const std::string& message);

  TWorker worker_;
  TDocumentHost& host_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

}  // namespace sonvale
