// Test support: a document host that runs operations to completion on the test's thread, records every
// message, and answers dialogs from fixed values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/cthread.h"
#include "encoders/pcmformat.h"
#include "engine/queuedhost.h"

namespace sonvale::testing {

class TTestHost : public TQueuedHost {
 public:
  struct TMessage {
    TMessageKind kind;
    std::string caption;
    std::string text;
  };

  void ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }

  bool AskWriterOptions(TAudioWriter& writer) override {
    ++optionDialogs;
    if (!acceptWriterDialog) return false;
    if (auto* pcm = dynamic_cast<TPCMWriter*>(&writer)) {
      offeredCodecs.clear();
      for (const TPcmCodec& codec : pcm->Codecs()) offeredCodecs.push_back(codec.name);
      preselectedCodec = pcm->Codecs()[static_cast<size_t>(pcm->SelectedCodec())].name;
      for (size_t i = 0; i < pcm->Codecs().size(); ++i) {
        if (!pcmCodec.empty() && pcmCodec == pcm->Codecs()[i].name) pcm->SelectCodec(static_cast<int>(i));
      }
    }
    return true;
  }

  bool AskSplit(TSplitRequest& request) override {
    request = split;
    return acceptSplit && Checked(SplitProblem(request));
  }
  bool AskInsertSilence(TInsertSilenceRequest& request) override {
    request = insertSilence;
    return acceptDialogs && Checked(InsertSilenceProblem(request));
  }
  bool AskTrimSilence(TTrimSilenceRequest& request) override {
    request = trimSilence;
    return acceptDialogs && Checked(TrimSilenceProblem(request));
  }
  bool AskConvertFormat(TFormatChoice& choice) override {
    choice = format;
    return acceptDialogs;
  }
  bool SetupEffect(TEffect& effect, bool hasSelection) override {
    effectDialogs.push_back(hasSelection);
    if (configureEffect) configureEffect(effect);
    return acceptDialogs;
  }

  // ---- answers ----
  bool acceptWriterDialog = true;
  std::string pcmCodec;  // empty: keep the dialog's default
  TSplitRequest split;
  bool acceptSplit = true;
  TInsertSilenceRequest insertSilence;
  TTrimSilenceRequest trimSilence;
  TFormatChoice format;
  bool acceptDialogs = true;
  std::function<void(TEffect&)> configureEffect;
  std::vector<bool> effectDialogs;  // has-selection of each effect dialog shown
  // Cancel the running operation once it reports at least this much progress (per mille); -1: never.
  int cancelAtProgress = -1;

  // ---- what happened ----
  std::vector<TMessage> messages;
  std::vector<int> progress;
  std::vector<std::string> captions;
  int optionDialogs = 0;
  std::vector<std::string> offeredCodecs;
  std::string preselectedCodec;

 protected:
  // A dialog whose check fails shows the message (in an information box) and, here, is then cancelled.
  bool Checked(const std::string& problem) {
    if (problem.empty()) return true;
    messages.push_back({TMessageKind::Information, "Information", problem});
    return false;
  }

  void OnProgressShown(const std::string& caption) override { captions.push_back(caption); }
  void OnProgress(int perMille) override { progress.push_back(perMille); }

 public:
  // Cancels as the worker reports the progress, not when the display shows it, so that a busy machine cannot
  // let the worker finish first.
  void PostProgress(int perMille) override {
    if (cancelAtProgress >= 0 && perMille >= cancelAtProgress && Running() != nullptr) Running()->Terminate();
    TQueuedHost::PostProgress(perMille);
  }
};

}  // namespace sonvale::testing
