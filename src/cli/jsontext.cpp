// Writing JSON text for scripts.
#include "cli/jsontext.h"

#include <cmath>
#include <cstdio>

namespace sonvale::cli {
namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not one.
size_t Utf8Length(const std::string& text, size_t at) {
  // Reads bytes as unsigned, so that the comparisons with 0xC2 and the following constants work
  // whatever the signedness of char.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  // Lead bytes 0xC0, 0xC1 and those above 0xF4 get no length, so they are refused at once; `min`
  // catches the remaining overlong forms, e.g. E0 80 80 decodes to 0, which is below 0x800.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80, code = lead & 0x1F;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3, min = 0x800, code = lead & 0x0F;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000, code = lead & 0x07;
  // A sequence cut short by the end of the text is refused before any byte past the end is read.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8Length(text, i);
      json += length > 0 ? text.substr(i, length) : "\\ufffd";
      i += length > 0 ? length : 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json += static_cast<char>(c);
    }
    ++i;
  }
  return json + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Ten significant digits: 44100 prints as 44100 and one third prints as 0.3333333333.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string JsonInteger(int64_t value) {
  return std::to_string(value);
}

}  // namespace sonvale::cli
