#include "textformat.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace sonvale {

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
      text[text.find('.')] = std::use_facet<std::numpunct<char>>(locale).decimal_point();
    }
    return text + " " + name;
  }
  return std::to_string(bytes) + " bytes";
}

std::string CountText(int64_t n, const std::locale& locale) {
  std::ostringstream out;
  out.imbue(locale);
  out << n;
  return out.str();
}

}  // namespace sonvale
