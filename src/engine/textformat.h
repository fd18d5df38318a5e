// Number text: sizes and counts in the user's number format, and the one parser of typed integers.
// Pure functions: any thread.
#pragma once

#include <cstdint>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

namespace sonvale {

// A text that should hold an integer does not; the message names the offending part.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The standard text-to-integer conversion: leading blanks (spaces, tabs), an optional sign, then decimal
// digits to the end of the text, with a value in [min, max]. Anything else, an overflow included, raises
// EConvertError "'<text>' is not a valid integer value".
int64_t TextToInt(const std::string& text, int64_t min = std::numeric_limits<int64_t>::min(),
                  int64_t max = std::numeric_limits<int64_t>::max());

// The locale of the user's environment (LANG, LC_ALL, LC_NUMERIC); the classic locale when that is not
// installed.
const std::locale& UserLocale();

// A size in powers of 1024 with at most two decimals, trailing zero decimals dropped: "1.5 KB", "1 MB",
// "1024 bytes". A unit is used only when the count is strictly greater than it.
std::string FileSizeText(int64_t bytes, const std::locale& locale = UserLocale());

// The integer with the locale's thousands separators: 1234567 gives "1,234,567" in an English locale.
std::string CountText(int64_t n, const std::locale& locale = UserLocale());

}  // namespace sonvale
