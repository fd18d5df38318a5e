// Time text and the stopwatch.
#include "engine/utime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace sonvale {
namespace {

int64_t FieldOf(const std::string& part) {
  return TextToInt(part, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Milliseconds in the decimal fraction of a second: the digits after the point, rounded to the nearest ms.
int64_t FractionMs(const std::string& digits) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
    throw EConvertError("'" + digits + "' is not a valid integer value");
  }
  // Tenths of a millisecond: the first four digits, padded with zeros.
  const int64_t tenths = TextToInt((digits + "000").substr(0, 4));
  return (tenths + 5) / 10;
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
  const int64_t h = FieldOf(TakeUntil(rest, ':'));
  const int64_t m = FieldOf(TakeUntil(rest, ':'));
  const std::string secondsText = TakeUntil(rest, '.');
  const int64_t s = FieldOf(secondsText);
  const int64_t fraction = FractionMs(rest);
  const bool negativeSeconds = secondsText.find('-') != std::string::npos;
  return (negativeSeconds ? -fraction : fraction) + 1000 * s + 60000 * m + 3600000 * h;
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
