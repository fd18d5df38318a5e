// JSON text for scripts: whatever bytes a tag holds, the output is JSON that any parser takes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/jsontext.h"

namespace sonvale::cli {
namespace {

TEST(JsonText, StringsAreEscapedAndNotUtf8BytesReplaced) {
  const std::pair<std::string, std::string> cases[] = {
      {"Dawn", "\"Dawn\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"tab\there\nline\x01\x7f", "\"tab\\u0009here\\u000aline\\u0001\\u007f\""},
      {"Ü € 𝄞", "\"Ü € 𝄞\""},                                    // two, three and four bytes kept
      {"caf\xe9", "\"caf\\ufffd\""},                             // Latin-1, not UTF-8
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                        // an overlong "/"
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
      {"end\xe2\x82", "\"end\\ufffd\\ufffd\""},                  // cut off in the middle of a character
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // beyond U+10FFFF
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << json;
}

TEST(JsonText, NumbersWithoutAJsonWordAreNull) {
  EXPECT_EQ(JsonNumber(-6.0206), "-6.0206");
  EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(JsonNumber(std::nan("")), "null");
  EXPECT_EQ(JsonInteger(int64_t{98765432109876}), "98765432109876");
}

}  // namespace
}  // namespace sonvale::cli
