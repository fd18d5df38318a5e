#include "utime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace sonvale {
namespace {

// The standard text-to-integer conversion: leading blanks, an optional sign, then decimal digits to the end.
int32_t StrToInt(const std::string& part) {
  size_t i = 0;
  while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  const size_t digitsStart = i;
  int64_t value = 0;
  for (; i < part.size(); ++i) {
    const char ch = part[i];
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) break;
  }
  if (negative) value = -value;
  const bool fits =
      value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  if (i == digitsStart || i != part.size() || !fits) {
    throw EConvertError("'" + part + "' is not a valid integer value");
  }
  return static_cast<int32_t>(value);
}

// The text before the first `separator` (empty when there is none); `rest` becomes the text after it.
std::string TakeUntil(std::string& rest, char separator) {
  const size_t at = rest.find(separator);
  if (at == std::string::npos) return {};
  std::string head = rest.substr(0, at);
  rest.erase(0, at + 1);
  return head;
}

}  // namespace

std::string MsToTimeText(int64_t ms) {
  if (ms < 0) return "-" + MsToTimeText(-ms);
  const int64_t totalMinutes = ms / 60000;
  const int64_t hours = totalMinutes / 60;
  const int64_t minutes = totalMinutes - 60 * hours;
  const int64_t seconds = (ms % 60000) / 1000;
  const int64_t millis = ms % 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds),
                static_cast<long long>(millis));
  return text;
}

int64_t TimeTextToMs(const std::string& text) {
  std::string rest = text;
  const int64_t h = StrToInt(TakeUntil(rest, ':'));
  const int64_t m = StrToInt(TakeUntil(rest, ':'));
  const int64_t s = StrToInt(TakeUntil(rest, '.'));
  const int64_t ms = StrToInt(rest);
  return ms + 1000 * s + 60000 * m + 3600000 * h;
}

std::string ClockText(int64_t ms) {
  const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

int64_t RemainingMs(int64_t elapsedMs, int perMille) {
  return static_cast<int64_t>(static_cast<double>(elapsedMs) * (1000.0 - (perMille + 1)) / (perMille + 1));
}

int64_t CounterNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t CounterElapsedMs(int64_t start) {
  return (CounterNow() - start) / 1'000'000;
}

}  // namespace sonvale
