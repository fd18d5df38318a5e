// TDocumentHost: everything the engine asks of the front end that runs it.
//
// The engine shows no window and owns no event loop. Message boxes, the questions of writers and dialogs, the
// progress display of a running operation and hand-offs to the user-interface thread all go through this
// interface: the editor implements it with Qt, sonvale-cli with the terminal, the tests with fixed answers.
// Unless stated otherwise, its operations are called on the user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "engine/silencerequests.h"

namespace sonvale {

class CThread;
class TAudioWriter;
class TEffect;

enum class TMessageKind { Warning, Error, Information, Confirmation };

// The "Choose audio format" dialog's answer; the dialog keeps its last choice between uses.
struct TFormatChoice {
  int32_t sampleRate = 44100;
  int32_t channels = 1;
};

class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;

  // A message box with the given icon kind, caption and text, and an OK button.
  virtual void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) = 0;
  // A warning about work that goes ahead all the same (what a save's format cannot keep): a message box,
  // unless the front end has a quieter place for it.
  virtual void ShowNotice(const std::string& text) { ShowMessage(TMessageKind::Warning, "Warning", text); }

  // A writer's settings dialog; the writer has filled its choices and takes the answer. False on cancel.
  virtual bool AskWriterOptions(TAudioWriter& writer) = 0;

  // An effect's parameter dialog; false on cancel. The effect has its defaults and takes the answer.
  virtual bool SetupEffect(TEffect& effect, bool hasSelection) = 0;

  // The dialogs of the silence tools and of format conversion; false on cancel. A dialog accepts only answers
  // its check (silencerequests.h) passes.
  virtual bool AskSplit(TSplitRequest& request) = 0;
  virtual bool AskInsertSilence(TInsertSilenceRequest& request) = 0;
  virtual bool AskTrimSilence(TTrimSilenceRequest& request) = 0;
  virtual bool AskConvertFormat(TFormatChoice& choice) = 0;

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
