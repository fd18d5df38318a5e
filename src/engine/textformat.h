// Size and count text in the user's number format. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace sonvale {

// The locale of the user's environment (LANG, LC_ALL, LC_NUMERIC); the classic locale when that is not
// installed.
const std::locale& UserLocale();

// A size in powers of 1024 with at most two decimals, trailing zero decimals dropped: "1.5 KB", "1 MB",
// "1024 bytes". A unit is used only when the count is strictly greater than it.
std::string FileSizeText(int64_t bytes, const std::locale& locale = UserLocale());

// The integer with the locale's thousands separators: 1234567 gives "1,234,567" in an English locale.
std::string CountText(int64_t n, const std::locale& locale = UserLocale());

}  // namespace sonvale
