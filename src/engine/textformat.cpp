// Number text: sizes, counts and typed integers.
#include "engine/textformat.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace sonvale {

// Only spaces and tabs are skipped in front; a trailing blank stops the digit loop before the end
// of the text and so raises the error.
int64_t TextToInt(const std::string& text, int64_t min, int64_t max) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digitsStart = i;
  // Accumulated as a negative number, whose range holds every int64 magnitude.
  int64_t value = 0;
  bool overflow = false;
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // value*10 - digit stays at or above INT64_MIN exactly when value >= (kLowest + digit) / 10,
    // as truncation toward zero gives the ceiling here; after an overflow the remaining digits are
    // still consumed, so the end-of-text check still applies.
    if (value < (kLowest + digit) / 10) overflow = true;
    if (!overflow) value = value * 10 - digit;
  }
  // "-9223372036854775808" reaches kLowest legally, but without the minus sign its magnitude has
  // no positive int64.
  if (!negative && value == kLowest) overflow = true;
  if (i == digitsStart || i != text.size() || overflow) {
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  const int64_t result = negative ? value : -value;
  if (result < min || result > max) throw EConvertError("'" + text + "' is not a valid integer value");
  return result;
}

// std::locale("") throws when the environment names a locale that is not installed; the lambda
// runs once, on the first call.
const std::locale& UserLocale() {
  static const std::locale user = [] {
    try {
      return std::locale("");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return user;
}

// Units are tried from the largest down, and `bytes <= unit` skips a unit, so 1024 gives "1024
// bytes" while 1536 gives "1.50", trimmed to "1.5 KB"; 1048576*2 gives "2.00", trimmed to "2 MB".
std::string FileSizeText(int64_t bytes, const std::locale& locale) {
  static constexpr struct {
    int64_t unit;
    const char* name;
  } kUnits[] = {{1LL << 40, "TB"}, {1LL << 30, "GB"}, {1LL << 20, "MB"}, {1LL << 10, "KB"}};
  for (const auto& [unit, name] : kUnits) {
    if (bytes <= unit) continue;
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(bytes) / static_cast<double>(unit));
    std::string text = number;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') {
      text.pop_back();
    } else {
      // The printed point is replaced with the locale's decimal point, e.g. "1,5 KB" in a comma
      // locale.
      text[text.find('.')] = std::use_facet<std::numpunct<char>>(locale).decimal_point();
    }
    return text + " " + name;
  }
  return std::to_string(bytes) + " bytes";
}

// Imbuing the stream makes operator<< apply the locale's digit grouping.
std::string CountText(int64_t n, const std::locale& locale) {
  std::ostringstream out;
  out.imbue(locale);
  out << n;
  return out.str();
}

}  // namespace sonvale
