// Running the files of a batch, several at once.
#include "cli/batchrun.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sonvale::cli {

// Every index in [0, count) goes either to work or to skipped, exactly once, whichever thread
// takes it.
void RunBatch(size_t count, int jobs, const std::function<void(size_t)>& work,
              const std::function<bool()>& stop, const std::function<void(size_t)>& skipped) {
  std::atomic<size_t> next{0};
  const auto worker = [&] {
    // fetch_add hands each thread a distinct index, so no two threads ever take the same i; a
    // thread stops at its first index past the end.
    for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      if (stop()) {
        skipped(i);
      } else {
        work(i);
      }
    }
  };
  // A jobs of 0 or below counts as 1, and there are never more threads than indexes: count 3 with
  // jobs 8 starts 3. A count of 0 runs the worker inline, and it returns at once.
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  if (threads <= 1) {
    worker();
    return;
  }
  std::vector<std::thread> running;
  for (size_t t = 0; t < threads; ++t) running.emplace_back(worker);
  for (std::thread& thread : running) thread.join();
}

}  // namespace sonvale::cli
