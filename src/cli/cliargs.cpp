// Shared pieces of the command line: arguments, positions, typed numbers and numbered names.
#include "cliargs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "documentlimits.h"
#include "textformat.h"
#include "utime.h"
#include "writeroptions.h"

namespace sonvale::cli {

const std::string& TArgs::Value(const std::string& option, const char* what) {
  if (Done()) throw EUsage(option + " needs " + what);
  return Next();
}

void TakeInput(const std::string& arg, std::string& input, const std::string& unknown) {
  if (arg.size() > 1 && arg[0] == '-') throw EUsage("unknown " + unknown + " '" + arg + "'");
  if (!input.empty()) throw EUsage("unexpected argument '" + arg + "'");
  input = arg;
}

bool TakeWriterOption(const std::string& arg, TArgs& args, TCliHost::TOptions& options) {
  bool takesValue = false;
  if (arg.rfind("--", 0) != 0 || !IsWriterOption(arg.substr(2), takesValue)) return false;
  options[arg.substr(2)] = takesValue ? args.Value(arg, "a value") : "";
  return true;
}

bool IsPosition(const std::string& text) {
  static const std::regex pattern(R"(\d+|\d+:\d+:\d+\.\d+)");
  return std::regex_match(text, pattern);
}

int64_t FramesOf(const std::string& text, int32_t sampleRate, const std::string& option) {
  if (!IsPosition(text))
    throw EUsage(option + ": '" + text + "' is neither a frame count nor a time hh:mm:ss.mmm");
  const std::string beyond = option + ": '" + text + "' is beyond the longest document, " +
                             std::to_string(kMaxDocumentFrames) + " frames";
  // Checked as a double, before any conversion to an integer type could overflow.
  double frames = 0;
  if (text.find(':') == std::string::npos) {
    try {
      frames = static_cast<double>(TextToInt(text));
    } catch (const EConvertError&) {
      throw EUsage(beyond);  // digits only, so too many of them
    }
  } else {
    frames = static_cast<double>(TimeTextToMs(text)) * sampleRate / 1000.0;
  }
  if (frames > static_cast<double>(kMaxDocumentFrames)) throw EUsage(beyond);
  return std::llrint(frames);
}

double NumberOf(const std::string& text, double min, double max, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  const double value = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                           ? std::nan("")
                           : std::strtod(text.c_str(), &end);
  // Written as "inside" so that NaN, which compares false with everything, is outside.
  const bool inside = value >= min && value <= max;
  if (end == nullptr || *end != '\0' || !std::isfinite(value) || !inside) {
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
    throw EUsage(option + ": '" + text + "' is not " + range);
  }
  return value;
}

int64_t IntegerOf(const std::string& text, int64_t min, int64_t max, const std::string& option) {
  try {
    return TextToInt(text, min, max);
  } catch (const EConvertError&) {
    throw EUsage(option + ": '" + text + "' is not a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max));
  }
}

std::string NumberedName(const std::string& pattern, int64_t number) {
  static const std::regex field(R"(%0?\d*d)");
  std::smatch match;
  if (!std::regex_search(pattern, match, field))
    throw EUsage("-o needs a pattern with %d for the part number");
  char text[32];
  std::snprintf(text, sizeof text, match.str().replace(match.length() - 1, 1, "lld").c_str(),
                static_cast<long long>(number));
  return match.prefix().str() + text + match.suffix().str();
}

}  // namespace sonvale::cli
