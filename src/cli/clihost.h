// TCliHost: the command line's document host. Messages go to stderr, progress is a one-line bar on a
// terminal, Ctrl+C cancels the running operation, and writer options come from the command line. Also the
// command line's signal handling.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/queuedhost.h"

namespace sonvale {

// Installs the command line's signal handling, for the whole run; main thread, before any other thread.
// SIGINT (Ctrl+C) cancels the running operation. SIGTERM and SIGHUP cancel it and every later one, so the
// program winds down through its destructors and removes its temporary files. SIGPIPE and SIGXFSZ are
// ignored: a closed pipe or a file-size limit then shows as a failed write (EPIPE, EFBIG) instead of killing
// the program in the middle of its work.
void InstallCliSignalHandlers();

// The SIGTERM or SIGHUP received so far, or 0. Any thread.
int TerminationSignal();
// How many times Ctrl+C was pressed so far. Any thread.
int InterruptCount();

// Prints one line "sonvale-cli: CONTEXT: TEXT" on stderr (no context: "sonvale-cli: TEXT"); the text's line
// breaks become spaces. Any thread: each line is written whole.
void PrintProblem(const std::string& context, const std::string& text);

class TCliHost : public TQueuedHost {
 public:
  // Writer options by name ("codec", ...), as given on the command line.
  using TOptions = std::map<std::string, std::string>;

  // `progressBar` false: no progress bar even on a terminal (several files at once would draw over each
  // other).
  explicit TCliHost(TOptions writerOptions, bool progressBar = true);
  ~TCliHost() override;

  void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override;
  // Printed as a warning about the file alone: the work it concerns goes on.
  void ShowNotice(const std::string& text) override;
  bool AskWriterOptions(TAudioWriter& writer) override;
  bool SetupEffect(TEffect& effect, bool hasSelection) override;
  bool AskSplit(TSplitRequest& request) override;
  bool AskInsertSilence(TInsertSilenceRequest& request) override;
  bool AskTrimSilence(TTrimSilenceRequest& request) override;
  bool AskConvertFormat(TFormatChoice& choice) override;

  // The answers the dialogs give, set from the command line before the command that asks.
  TSplitRequest split;
  TInsertSilenceRequest insertSilence;
  TTrimSilenceRequest trimSilence;
  TFormatChoice format;
  // Sets the dialog values of the next effect; none: the dialog's defaults.
  std::function<void(TEffect&)> effectSetup;

  // What the messages are about from now on: the file, and what was being done to it ("in.wav: --swap").
  // `noticeContext`: what notices are about, when it is not all the context says (a save's notices are about
  // its file, which is saved all the same); the context itself by default.
  void SetContext(std::string context, std::string noticeContext = {}) {
    context_ = std::move(context);
    noticeContext_ = noticeContext.empty() ? context_ : std::move(noticeContext);
  }
  const std::string& Context() const { return context_; }

  // A writer option that the chosen format does not take, or a value it does not offer; empty when none.
  const std::string& UsageError() const { return usageError_; }
  // Whether Ctrl+C was pressed since the last call, or the program is asked to end (outside a running
  // operation).
  bool InterruptRequested() { return CancelRequested(); }
  // How many message boxes have been shown so far.
  int MessagesShown() const { return messagesShown_; }

 protected:
  void OnProgressShown(const std::string& caption) override;
  void OnProgress(int perMille) override;
  void OnProgressClosed() override;
  bool CancelRequested() override;

 private:
  void DrawBar(int perMille);

  TOptions writerOptions_;
  std::string usageError_;
  int messagesShown_ = 0;
  // A dialog whose check fails shows its message and, on the command line, counts as cancelled.
  bool Checked(const std::string& problem);
  bool terminal_;
  int interruptsSeen_;  // the Ctrl+C presses this host has answered
  std::string context_;
  std::string noticeContext_;
  std::string caption_;
  int64_t started_ = 0;
  bool drawn_ = false;
};

}  // namespace sonvale
