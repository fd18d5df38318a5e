// Running the files of a batch, several at once.
#pragma once

#include <cstddef>
#include <functional>

namespace sonvale::cli {

// Calls work(i) for every i in [0, count), in that order of starting, on up to `jobs` threads at once (the
// calling thread alone when jobs is 1). `work` must not throw. Once stop() is true no further i is started;
// those are handed to skipped(i) instead. Returns when all are done.
void RunBatch(size_t count, int jobs, const std::function<void(size_t)>& work,
              const std::function<bool()>& stop, const std::function<void(size_t)>& skipped);

}  // namespace sonvale::cli
