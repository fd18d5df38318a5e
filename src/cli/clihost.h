// TCliHost: the command line's document host. Messages go to stderr, progress is a one-line bar on a
// terminal, Ctrl+C cancels the running operation, and writer options come from the command line.
#pragma once

#include <map>
#include <string>

#include "queuedhost.h"

namespace sonvale {

class TCliHost : public TQueuedHost {
 public:
  // Writer options by name ("codec", ...), as given on the command line.
  using TOptions = std::map<std::string, std::string>;

  explicit TCliHost(TOptions writerOptions);
  ~TCliHost() override;

  void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
  bool AskWriterOptions(TAudioWriter& writer) override;
  bool AskSplit(TSplitRequest& request) override;

  // A writer option that the chosen format does not take, or a value it does not offer; empty when none.
  const std::string& UsageError() const { return usageError_; }
  // Whether a message box was shown.
  bool ShowedMessage() const { return showedMessage_; }

 protected:
  void OnProgressShown(const std::string& caption) override;
  void OnProgress(int perMille) override;
  void OnProgressClosed() override;
  bool CancelRequested() override;

 private:
  void DrawBar(int perMille);

  TOptions writerOptions_;
  std::string usageError_;
  bool showedMessage_ = false;
  bool terminal_;
  std::string caption_;
  int64_t started_ = 0;
  bool drawn_ = false;
};

}  // namespace sonvale
