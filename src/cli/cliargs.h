// Shared pieces of the command line: usage errors, writer options and positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/channelmask.h"
#include "cli/clihost.h"
#include "cli/usage.h"

namespace sonvale::cli {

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

// The forms a position or a length takes, for messages and the help text.
inline constexpr const char* kPositionForms =
    "frames (44100), seconds (1.5s), milliseconds (250ms) or [[hh:]mm:]ss[.mmm] (1:02.5, 00:00:01.000)";

// A position or length in frames: a frame count, or a time in one of kPositionForms converted at
// `sampleRate`. EUsage naming `option` when it is neither, or when it lies beyond the longest document
// (kMaxDocumentFrames).
int64_t FramesOf(const std::string& text, int32_t sampleRate, const std::string& option);
// True when `text` is a position in one of kPositionForms (checked before the rate is known).
bool IsPosition(const std::string& text);
// A time in milliseconds: one of kPositionForms but frames. EUsage otherwise, or when it is longer than the
// longest document at every rate.
int64_t MillisecondsOf(const std::string& text, const std::string& option);

// The channel mask of a channel list: 0, 1, "0,1" or "all"; EUsage naming `option` otherwise.
TChannelMask ChannelMaskOf(const std::string& text, const std::string& option);

// A typed number: the whole text is a finite decimal number in [min, max]; EUsage naming `option` and the
// range otherwise (NaN and infinities included).
double NumberOf(const std::string& text, double min, double max, const std::string& option);
// A typed integer in [min, max]; EUsage naming `option` and the range otherwise.
int64_t IntegerOf(const std::string& text, int64_t min, int64_t max, const std::string& option);

// `pattern` with its "%d" (or "%03d" and the like) replaced by `number` and its "%n" by the base name of
// `name`; EUsage without a "%d".
std::string NumberedName(const std::string& pattern, int64_t number, const std::string& name = "");

int Info(TArgs args);
int Process(TArgs args);
int Split(TArgs args);
int Spectrum(TArgs args);
int Play(TArgs args);
int Devices(TArgs args);
int Record(TArgs args);

}  // namespace sonvale::cli
