/*
 * Tests for CThread, run the way a document runs it: under the host's modal progress display,
 * which the termination handler closes. The cases pin down ReturnValue: 1 when the worker returns
 * normally, whatever the worker sets, -1 with an error message for an escaped exception, and no
 * change and no message for EAbort.
 */
#include "engine/cthread.h"

#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>

#include "testhost.h"
#include "engine/utime.h"

namespace sonvale {
namespace {

using testing::TTestHost;

// Runs `worker` the way a document does: behind the progress display, until its termination handler ran.
int32_t RunWorker(TTestHost& host, CThread::TWorker worker) {
  CThread thread(std::move(worker), host);
  int terminations = 0;
  // Closing the progress is what lets RunModal return; the counter checks that the handler ran
  // exactly once.
  thread.OnTerminate = [&](CThread&) {
    ++terminations;
    host.CloseProgress();
  };
  host.RunModal(thread, "Working...");
  EXPECT_EQ(terminations, 1);
  return thread.ReturnValue;
}

TEST(CThreadTest, ReturnValueTellsSuccessFailureAndEscapedExceptions) {
  struct Case {
    const char* name;
    CThread::TWorker worker;
    int32_t returnValue;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"success", [](CThread&) {}, 1, {}},
      {"the worker reports a failure", [](CThread& t) { t.ReturnValue = 0; }, 0, {}},
      {"an exception is shown and counts as failure",
       [](CThread&) { throw std::runtime_error("Read transaction failed"); },
       -1,
       {"Read transaction failed"}},
      {"the silent abort shows nothing and changes nothing", [](CThread&) { throw EAbort(); }, 1, {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh host, so its messages are only this worker's.
    TTestHost host;
    EXPECT_EQ(RunWorker(host, c.worker), c.returnValue) << c.name;
    std::vector<std::string> shown;
    for (const auto& m : host.messages) {
      EXPECT_EQ(m.kind, TMessageKind::Error);
      shown.push_back(m.text);
    }
    EXPECT_EQ(shown, c.messages) << c.name;
  }
}

TEST(CThreadTest, CancelOnlyAsksTheWorkerWhichStopsBeforeItsNextBlock) {
  TTestHost host;
  // The host is set to cancel at progress 300. More than 300 blocks show the cancel is only a
  // request that the worker sees at its next check. Fewer than 1000 show that it does stop.
  host.cancelAtProgress = 300;
  std::atomic<int> blocks{0};
  const int32_t result = RunWorker(host, [&](CThread& thread) {
    for (int block = 0; block < 1000; ++block) {
      if (thread.Terminated()) {
        thread.ReturnValue = 0;
        return;
      }
      ++blocks;
      host.PostProgress(block);
      // Give the user-interface thread a moment to see the progress, as a real block of work would.
      const int64_t start = CounterNow();
      while (CounterElapsedMs(start) < 1) {
      }
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_GT(blocks.load(), 300);
  EXPECT_LT(blocks.load(), 1000);
}

}  // namespace
}  // namespace sonvale
