// The parsers of typed numbers and positions: any text is either read or refused with EConvertError, and
// what reads as a position reads back the same from the text the program prints for it.
#include <limits>
#include <string>

#include "fuzzsupport.h"
#include "engine/textformat.h"
#include "engine/utime.h"

using namespace sonvale;

namespace {

// The integer the text spells (blanks, a sign, digits to the end) by plain arithmetic, or nothing; the
// parser under test must agree with it.
bool ReferenceInt(const std::string& text, __int128& value) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<__int128>(1) << 64)
      value = static_cast<__int128>(1) << 64;  // out of range anyway
  }
  if (negative) value = -value;
  return value >= std::numeric_limits<int64_t>::min() && value <= std::numeric_limits<int64_t>::max();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  __int128 expected = 0;
  const bool valid = ReferenceInt(text, expected);
  try {
    const int64_t value = TextToInt(text);
    FUZZ_CHECK(valid && value == expected);
  } catch (const EConvertError&) {
    FUZZ_CHECK(!valid);
  }

  try {
    const int64_t ms = TimeTextToMs(text);
    // The printed form has hours of 32 bits at most, like the parser's fields.
    constexpr int64_t kLargestPrinted = int64_t{std::numeric_limits<int32_t>::max()} * 3'600'000;
    if (ms >= 0 && ms < kLargestPrinted) FUZZ_CHECK(TimeTextToMs(MsToTimeText(ms)) == ms);
  } catch (const EConvertError& error) {
    // The message quotes the part that did not read (which may hold a NUL, so only its start is checked).
    FUZZ_CHECK(error.what()[0] == '\'');
  }
  return 0;
}
