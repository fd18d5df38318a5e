// TCliHost: the command line's messages on stderr, its progress bar, its dialog answers and Ctrl+C.
#include "cli/clihost.h"

#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "engine/utime.h"
#include "cli/writeroptions.h"

namespace sonvale {
namespace {

// Lock-free atomics: written by the signal handlers. Every Ctrl+C counts, so that each host running a file
// of a batch sees it.
std::atomic<int> interrupts{0};
std::atomic<int> terminatedBy{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int) {
  interrupts.fetch_add(1);
}

void OnTerminate(int signal) {
  int none = 0;
  terminatedBy.compare_exchange_strong(none, signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the flags are polled; library calls should not see EINTR
  sigaction(signal, &action, nullptr);
}

// What a message box's caption adds on a line that already names the file: the engine's generic captions
// add nothing, and a warning says that it is one.
std::string Lead(TMessageKind kind, const std::string& caption) {
  if (caption == "File Loading Error!") return "not loaded: ";
  return kind == TMessageKind::Warning ? "warning: " : "";
}

// True when `context` already names the file `name`: a path that ends in it, maybe followed by ": ...".
bool ContextNames(const std::string& context, const std::string& name) {
  if (name.empty()) return false;
  for (size_t at = context.find(name); at != std::string::npos; at = context.find(name, at + 1)) {
    const size_t end = at + name.size();
    const bool starts = at == 0 || context[at - 1] == '/';
    const bool ends =
        end == context.size() || context[end] == ':' || (context[end] == '/' && end + 1 == context.size());
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

void InstallCliSignalHandlers() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnTerminate);
  Handle(SIGHUP, OnTerminate);
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGXFSZ, SIG_IGN);
}

int TerminationSignal() {
  return terminatedBy.load();
}

int InterruptCount() {
  return interrupts.load();
}

void PrintProblem(const std::string& context, const std::string& text) {
  std::string line = "sonvale-cli: ";
  if (!context.empty()) line += context + ": ";
  // One line per problem, whatever the text was written for. The lines under the first (the file's name and
  // the reason of an error about a file) follow it, without the file's name when the context names it.
  const size_t lineEnd = text.find('\n');
  for (const char c : text.substr(0, lineEnd)) line += c == '\r' ? ' ' : c;
  std::string details;
  for (size_t at = lineEnd; at != std::string::npos && at < text.size();) {
    const size_t next = text.find('\n', at + 1);
    std::string detail = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    at = next;
    const size_t colon = detail.find(": ");
    if (ContextNames(context, detail.substr(0, colon)))
      detail = colon == std::string::npos ? "" : detail.substr(colon + 2);
    if (detail.empty()) continue;
    details += (details.empty() ? "" : "; ") + detail;
  }
  // A sentence takes them in parentheses; a bare phrase ("can not open the file") reads on with a colon.
  if (!details.empty()) {
    const bool sentence = !line.empty() && std::string(".!)").find(line.back()) != std::string::npos;
    line += sentence ? " (" + details + ")" : ": " + details;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::fprintf(stderr, "%s\n", line.c_str());
}

TCliHost::TCliHost(TOptions writerOptions, bool progressBar)
    : writerOptions_(std::move(writerOptions)),
      terminal_(progressBar && isatty(STDERR_FILENO) != 0),
      interruptsSeen_(InterruptCount()) {}

TCliHost::~TCliHost() = default;

void TCliHost::ShowMessage(TMessageKind kind, const std::string& caption, const std::string& text) {
  ++messagesShown_;
  if (drawn_) std::fputs("\n", stderr);
  drawn_ = false;
  PrintProblem(context_, Lead(kind, caption) + text);
}

void TCliHost::ShowNotice(const std::string& text) {
  if (drawn_) std::fputs("\n", stderr);
  drawn_ = false;
  PrintProblem(noticeContext_, Lead(TMessageKind::Warning, "Warning") + text);
}

bool TCliHost::AskWriterOptions(TAudioWriter& writer) {
  return cli::ApplyWriterOptions(writer, writerOptions_, usageError_);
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
  const int count = InterruptCount();
  const bool interrupted = count != interruptsSeen_;
  interruptsSeen_ = count;
  return interrupted || terminatedBy.load() != 0;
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
