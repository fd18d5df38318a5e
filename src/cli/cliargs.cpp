#include "cliargs.h"

#include <cmath>
#include <cstdio>
#include <regex>

#include "silencerequests.h"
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
  if (text.find(':') == std::string::npos) return TextToInt(text);
  return std::llrint(static_cast<double>(TimeTextToMs(text)) * sampleRate / 1000.0);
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
