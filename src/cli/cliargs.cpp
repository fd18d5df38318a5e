// Shared pieces of the command line: arguments, positions, typed numbers and numbered names.
#include "cli/cliargs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>

#include "engine/channelmask.h"
#include "engine/documentlimits.h"
#include "cli/names.h"
#include "cli/outputnames.h"
#include "engine/textformat.h"
#include "cli/writeroptions.h"

namespace sonvale::cli {

// The result refers into the held argument list and stays valid while the TArgs lives; `what` only
// completes the message, as in "-o needs a file".
const std::string& TArgs::Value(const std::string& option, const char* what) {
  if (Done()) throw EUsage(option + " needs " + what);
  return Next();
}

void TakeInput(const std::string& arg, std::string& input, const std::string& unknown) {
  // A lone "-" is not taken as an option, because of the size check, so it can be given as the
  // input.
  if (arg.size() > 1 && arg[0] == '-') throw EUsage("unknown " + unknown + " '" + arg + "'");
  if (!input.empty()) throw EUsage("unexpected argument '" + arg + "'");
  input = arg;
}

bool TakeWriterOption(const std::string& arg, TArgs& args, TCliHost::TOptions& options) {
  bool takesValue = false;
  // Only arguments written as "--NAME", where IsWriterOption accepts NAME, are taken;
  // IsWriterOption also says whether a value follows.
  if (arg.rfind("--", 0) != 0 || !IsWriterOption(arg.substr(2), takesValue)) return false;
  // A flag option is stored with an empty value. A repeated option replaces the earlier one in the
  // map.
  options[arg.substr(2)] = takesValue ? args.Value(arg, "a value") : "";
  return true;
}

namespace {

// A position or length as typed: a frame count, or a time in seconds.
struct TTypedPosition {
  bool isTime = false;
  double value = 0;  // frames or seconds; a double, so that too many digits cannot overflow before the check
};

// Tries the three forms in order; only the bare-digits form is a frame count. "90s" gives 90
// seconds, "250ms" 0.25, "1:02.5" 62.5. The regexes are compiled once, on the first call.
std::optional<TTypedPosition> ParsePosition(const std::string& text) {
  static const std::regex frames(R"(\d+)");
  // The number may end in a point or start with one: "1.s" and ".5s" are both accepted.
  static const std::regex withUnit(R"((\d+(?:\.\d*)?|\.\d+)(s|ms))");
  static const std::regex clock(R"((?:(\d+):)?(\d+):(\d+(?:\.\d+)?))");
  std::smatch match;
  if (std::regex_match(text, frames)) return TTypedPosition{false, std::strtod(text.c_str(), nullptr)};
  if (std::regex_match(text, match, withUnit)) {
    const double number = std::strtod(match.str(1).c_str(), nullptr);
    return TTypedPosition{true, match.str(2) == "ms" ? number / 1000.0 : number};
  }
  if (!std::regex_match(text, match, clock)) return std::nullopt;
  const double hours = match[1].matched ? std::strtod(match.str(1).c_str(), nullptr) : 0;
  const double minutes = std::strtod(match.str(2).c_str(), nullptr);
  const double seconds = std::strtod(match.str(3).c_str(), nullptr);
  // "1:75" is more likely a typo than 2:15; only the first field may go beyond its clock range.
  if (seconds >= 60 || (match[1].matched && minutes >= 60)) return std::nullopt;
  // Example: "01:02:03.5" gives (1 * 60 + 2) * 60 + 3.5 = 3723.5 seconds.
  return TTypedPosition{true, (hours * 60 + minutes) * 60 + seconds};
}

std::string NotAPosition(const std::string& text, const std::string& option) {
  return option + ": '" + text + "' is not " + kPositionForms;
}

std::string Beyond(const std::string& text, const std::string& option) {
  return option + ": '" + text + "' is beyond the longest document, " + std::to_string(kMaxDocumentFrames) +
         " frames";
}

}  // namespace

bool IsPosition(const std::string& text) {
  return ParsePosition(text).has_value();
}

int64_t FramesOf(const std::string& text, int32_t sampleRate, const std::string& option) {
  const std::optional<TTypedPosition> position = ParsePosition(text);
  if (!position) throw EUsage(NotAPosition(text, option));
  // A time is scaled by the rate: 1.5s at 44100 gives 66150 frames. The limit is checked before
  // llrint, so llrint only sees values it can round.
  const double frames = position->isTime ? position->value * sampleRate : position->value;
  if (frames > static_cast<double>(kMaxDocumentFrames)) throw EUsage(Beyond(text, option));
  return std::llrint(frames);
}

int64_t MillisecondsOf(const std::string& text, const std::string& option) {
  const std::optional<TTypedPosition> position = ParsePosition(text);
  if (!position || !position->isTime) {
    throw EUsage(option + ": '" + text + "' is not a time: seconds (1.5s), milliseconds (250ms) or " +
                 "[[hh:]mm:]ss[.mmm] (1:02.5)");
  }
  // At the lowest rate a time gives the fewest frames: only what is too long at every rate is refused here.
  if (position->value * kMinSampleRate > static_cast<double>(kMaxDocumentFrames))
    throw EUsage(Beyond(text, option));
  // Rounds to whole milliseconds: "1.5s" gives 1500, "1:02.5" 62500.
  return std::llround(position->value * 1000.0);
}

TChannelMask ChannelMaskOf(const std::string& text, const std::string& option) {
  const std::vector<std::string> lists = {"all", "0,1", "1,0", "0", "1"};
  const int index = ChooseName(option, "a channel list", text, lists);
  // The first three names all mean every channel. "0" sets only the first channel's bit and "1"
  // only the second's.
  return index < 3 ? kAllChannels : (index == 3 ? 0x0001 : 0x0002);
}

double NumberOf(const std::string& text, double min, double max, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  // strtod would skip leading whitespace, so such text and empty text become NaN instead. end
  // stays null then, and the check below refuses it.
  const double value = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                           ? std::nan("")
                           : std::strtod(text.c_str(), &end);
  // Written as "inside" so that NaN, which compares false with everything, is outside.
  const bool inside = value >= min && value <= max;
  // A non-null end that is not at the terminator means trailing characters, as in "1.5x", and the
  // text is refused.
  if (end == nullptr || *end != '\0' || !std::isfinite(value) || !inside) {
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
    throw EUsage(option + ": '" + text + "' is not " + range);
  }
  return value;
}

int64_t IntegerOf(const std::string& text, int64_t min, int64_t max, const std::string& option) {
  try {
    // Any conversion failure, whether not a number or out of range, becomes one usage message that
    // names the range.
    return TextToInt(text, min, max);
  } catch (const EConvertError&) {
    throw EUsage(option + ": '" + text + "' is not a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max));
  }
}

std::string NumberedName(const std::string& pattern, int64_t number, const std::string& name) {
  bool numbered = false;
  // ExpandPattern reports through `numbered` whether a %d was replaced, and only then is the name
  // kept.
  std::string expanded = ExpandPattern(pattern, name, number, &numbered);
  if (!numbered) throw EUsage("-o needs a pattern with %d for the part number");
  return expanded;
}

}  // namespace sonvale::cli
