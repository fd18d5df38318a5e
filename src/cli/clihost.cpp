#include "clihost.h"

#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "pcmformat.h"
#include "utime.h"

namespace sonvale {
namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
  interrupted.store(true);
}

const char* KindText(TMessageKind kind) {
  switch (kind) {
    case TMessageKind::Warning:
      return "warning";
    case TMessageKind::Error:
      return "error";
    case TMessageKind::Information:
      return "information";
    case TMessageKind::Confirmation:
      return "question";
  }
  return "";
}

}  // namespace

TCliHost::TCliHost(TOptions writerOptions)
    : writerOptions_(std::move(writerOptions)), terminal_(isatty(STDERR_FILENO) != 0) {
  std::signal(SIGINT, OnInterrupt);
}

TCliHost::~TCliHost() {
  std::signal(SIGINT, SIG_DFL);
}

void TCliHost::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
  ++messagesShown_;
  if (drawn_) std::fputs("\n", stderr);
  drawn_ = false;
  std::fprintf(stderr, "sonvale-cli: %s: %s: %s\n", KindText(kind), caption.c_str(), text.c_str());
}

bool TCliHost::AskWriterOptions(TAudioWriter& writer) {
  auto* pcm = dynamic_cast<TPCMWriter*>(&writer);
  const auto codec = writerOptions_.find("codec");
  if (pcm != nullptr && codec != writerOptions_.end()) {
    std::string offered;
    for (size_t i = 0; i < pcm->Codecs().size(); ++i) {
      if (codec->second == pcm->Codecs()[i].name) {
        pcm->SelectCodec(static_cast<int>(i));
        return true;
      }
      offered += std::string(offered.empty() ? "" : ", ") + "\"" + pcm->Codecs()[i].name + "\"";
    }
    usageError_ = "--codec \"" + codec->second + "\" is not offered for this format; it offers " + offered;
    return false;
  }
  for (const auto& [name, value] : writerOptions_) {
    if (pcm == nullptr || name != "codec") {
      usageError_ = "--" + name + " does not apply to this format";
      return false;
    }
  }
  return true;  // the dialog's defaults
}

bool TCliHost::Checked(const std::string& problem) {
  if (problem.empty()) return true;
  ShowMessage(TMessageKind::Information, "Information", problem);
  return false;
}

bool TCliHost::SetupEffect(TEffect& effect, bool /*hasSelection*/) {
  if (effectSetup) effectSetup(effect);
  return true;
}

bool TCliHost::AskSplit(TSplitRequest& request) {
  request = split;
  return Checked(SplitProblem(request));
}

bool TCliHost::AskInsertSilence(TInsertSilenceRequest& request) {
  request = insertSilence;
  return Checked(InsertSilenceProblem(request));
}

bool TCliHost::AskTrimSilence(TTrimSilenceRequest& request) {
  request = trimSilence;
  return Checked(TrimSilenceProblem(request));
}

bool TCliHost::AskConvertFormat(TFormatChoice& choice) {
  choice = format;
  return true;
}

void TCliHost::OnProgressShown(const std::string& caption) {
  caption_ = caption;
  started_ = CounterNow();
  drawn_ = false;
}

void TCliHost::OnProgress(int perMille) {
  DrawBar(perMille);
}

void TCliHost::OnProgressClosed() {
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

bool TCliHost::CancelRequested() {
  return interrupted.exchange(false);
}

void TCliHost::DrawBar(int perMille) {
  // Only worth drawing for someone watching, and only once the operation has run for a moment.
  const int64_t elapsed = CounterElapsedMs(started_);
  if (!terminal_ || elapsed < 300 || perMille <= 0 || perMille >= 1000) return;
  constexpr int kWidth = 30;
  const int filled = perMille * kWidth / 1000;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%  elapsed %s  remaining %s\033[K", caption_.c_str(), filled,
               "##############################", kWidth - filled, "", perMille / 10,
               ClockText(elapsed).c_str(), ClockText(RemainingMs(elapsed, perMille)).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace sonvale
