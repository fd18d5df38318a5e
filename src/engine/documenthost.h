// TDocumentHost: everything the engine asks of the front end that runs it.
//
// The engine shows no window and owns no event loop. Message boxes, the questions of writers and dialogs, the
// progress display of a running operation and hand-offs to the user-interface thread all go through this
// interface: the editor implements it with Qt, sonvale-cli with the terminal, the tests with fixed answers.
// Unless stated otherwise, its operations are called on the user-interface thread.
#pragma once

#include <functional>
#include <string>

namespace sonvale {

class CThread;
class TAudioWriter;

enum class TMessageKind { Warning, Error, Information, Confirmation };

// The split dialog's answer.
struct TSplitRequest {
  enum class TMode { EqualParts, Time, Samples } mode = TMode::EqualParts;
  int64_t parts = 2;        // EqualParts
  std::string timeText;     // Time: "hh:mm:ss.zzz"
  int64_t samples = 44100;  // Samples
};

class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;

  // A message box with the given icon kind, caption and text, and an OK button.
  virtual void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) = 0;

  // A writer's settings dialog; the writer has filled its choices and takes the answer. False on cancel.
  virtual bool AskWriterOptions(TAudioWriter& writer) = 0;

  // The split dialog ("Split file"); false on cancel.
  virtual bool AskSplit(TSplitRequest& request) = 0;

  // Runs an operation behind the progress display titled `caption`: starts `thread`, shows progress and
  // offers cancel (CThread::Terminate) while it runs, and returns once CloseProgress has been called, which
  // the thread's termination handler does on the user-interface thread.
  virtual void RunModal(CThread& thread, const std::string& caption) = 0;
  virtual void CloseProgress() = 0;

  // Progress of the running operation in per mille (0..1000). Any thread; delivered on the UI thread.
  virtual void PostProgress(int perMille) = 0;

  // Runs fn on the user-interface thread, in order. Any thread.
  virtual void PostToUi(std::function<void()> fn) = 0;
};

}  // namespace sonvale
