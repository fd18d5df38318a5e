// Shared pieces of the command line: usage errors, writer options and positions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "clihost.h"

namespace sonvale::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

// A mistake in the command line: reported with a hint to --help, exit status 2.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks the arguments of a command.
class TArgs {
 public:
  explicit TArgs(std::vector<std::string> args) : args_(std::move(args)) {}
  bool Done() const { return at_ >= args_.size(); }
  const std::string& Next() { return args_[at_++]; }
  // The next argument without taking it; nullptr at the end.
  const std::string* Peek() const { return Done() ? nullptr : &args_[at_]; }
  // The value after option `option`; EUsage when there is none.
  const std::string& Value(const std::string& option, const char* what);

 private:
  std::vector<std::string> args_;
  size_t at_ = 0;
};

// Takes `arg` as the command's one input file; EUsage for an option nobody took (`unknown` names what it
// would be: "option" or "operation or option") or for a second file.
void TakeInput(const std::string& arg, std::string& input, const std::string& unknown);

// Takes a writer option (--codec NAME, ...) off `args` when `arg` is one; false otherwise.
bool TakeWriterOption(const std::string& arg, TArgs& args, TCliHost::TOptions& options);

// A position or length: a frame count, or a time "hh:mm:ss.mmm" converted at `sampleRate`.
// EUsage when it is neither, or when it lies beyond the longest document (kMaxDocumentFrames).
int64_t FramesOf(const std::string& text, int32_t sampleRate, const std::string& option);

// A typed number: the whole text is a finite decimal number in [min, max]; EUsage naming `option` and the
// range otherwise (NaN and infinities included).
double NumberOf(const std::string& text, double min, double max, const std::string& option);
// A typed integer in [min, max]; EUsage naming `option` and the range otherwise.
int64_t IntegerOf(const std::string& text, int64_t min, int64_t max, const std::string& option);
// True when `text` is a frame count or a time text (checked before the rate is known).
bool IsPosition(const std::string& text);

// `pattern` with its "%d" (or "%03d" and the like) replaced by `number`; EUsage without one.
std::string NumberedName(const std::string& pattern, int64_t number);

int Info(TArgs args);
int Process(TArgs args);
int Split(TArgs args);
int Spectrum(TArgs args);
int Play(TArgs args);
int Devices(TArgs args);

}  // namespace sonvale::cli
