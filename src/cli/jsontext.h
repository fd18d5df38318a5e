// Writing JSON text for scripts: strings escaped so that any parser reads them back.
#pragma once

#include <cstdint>
#include <string>

namespace sonvale::cli {

// `text` as a JSON string literal, quotes included. Control characters are escaped, and bytes that are not
// UTF-8 (a tag in another encoding) become U+FFFD, so that the output is always valid JSON. Pure.
std::string JsonString(const std::string& text);

// A finite number as JSON ("%.10g"); null for NaN and infinities, which JSON has no words for. Pure.
std::string JsonNumber(double value);
// A count as JSON, every digit kept. Pure.
std::string JsonInteger(int64_t value);

}  // namespace sonvale::cli
