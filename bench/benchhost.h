// A document host for the benchmarks: runs operations to completion on the calling thread, reports messages
// on stderr and accepts every dialog with its defaults (or declines the ones a benchmark never needs).
#pragma once

#include <cstdio>

#include "engine/queuedhost.h"

namespace sonvale::bench {

class TBenchHost : public TQueuedHost {
 public:
  void ShowMessage(TMessageKind, const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  bool AskWriterOptions(TAudioWriter&) override { return true; }
  bool SetupEffect(TEffect&, bool) override { return true; }
  bool AskSplit(TSplitRequest&) override { return false; }
  bool AskInsertSilence(TInsertSilenceRequest&) override { return true; }
  bool AskTrimSilence(TTrimSilenceRequest&) override { return true; }
  bool AskConvertFormat(TFormatChoice&) override { return true; }
};

}  // namespace sonvale::bench
