/*
 * Checks the engine's text conversions against tables of expected values: millisecond times to and
 * from an hours:minutes:seconds.fraction form, integer parsing with its exact error text, byte
 * sizes and counts formatted through a given locale, decibel conversions, clock text and remaining
 * time, and a millisecond counter. Each table loop streams its input after the check, so a failure
 * names the row that broke. Number formats come from numpunct facets defined here, so results
 * don't depend on the locales installed on the machine.
 */
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <thread>

#include "engine/decibels.h"
#include "engine/textformat.h"
#include "engine/utime.h"

namespace sonvale {
namespace {

// Hours are neither capped at two digits nor wrapped: 360000000 ms is 100 hours. A negative time
// gets a minus before the text of its magnitude, so -1500 reads as one and a half seconds.
TEST(TimeText, MillisecondsToText) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00:00.000"},
      {59999, "00:00:59.999"},
      {3600000, "01:00:00.000"},
      {360000000, "100:00:00.000"},
      {(123LL * 3600 + 4 * 60 + 5) * 1000 + 6, "123:04:05.006"},
      {-1500, "-00:00:01.500"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(MsToTimeText(ms), text) << ms;
}

// Fields are signed and summed on their own, without range checks: "0:75:00.000" is 75 minutes,
// 4500000 ms, and "+1:-1:0.0" is 3600000 - 60000 = 3540000.
TEST(TimeText, TextToMilliseconds) {
  const std::pair<const char*, int64_t> cases[] = {
      {"00:00:00.000", 0},
      {" 01:02:03.004", 3723004},
      {"999:59:59.999", 3599999999LL},
      {"0:75:00.000", 4500000},
      {"+1:-1:0.0", 3540000},
      // The fraction is decimal seconds, rounded to the nearest millisecond.
      {"00:00:00.5", 500},
      {"00:00:01.25", 1250},
      {"00:00:00.1234", 123},
      {"00:00:00.1235", 124},
      {"00:00:00.9996", 1000},
      {"00:00:00.05", 50},
      {"00:00:00.0000001", 0},
      {"00:00:-1.5", -1500},
      {"00:00:-0.25", -250},
  };
  // The first loop checks single parses. The loop after it checks that formatting and then parsing
  // gives back the same milliseconds.
  for (const auto& [text, ms] : cases) EXPECT_EQ(TimeTextToMs(text), ms) << text;
  for (int64_t ms : {0LL, 1LL, 59999LL, 3599999999LL, 444444444LL})
    EXPECT_EQ(TimeTextToMs(MsToTimeText(ms)), ms);
}

// The error quotes the part that failed as an integer. A trailing space stays inside the fraction
// ("'004 '"). A missing field or an empty fraction quotes ''. The fraction refuses a sign or a
// space, although whole fields accept them.
TEST(TimeText, MalformedTextNamesTheOffendingPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.5", "'' is not a valid integer value"},
      {"01:02:03.004 ", "'004 ' is not a valid integer value"},
      {"01:x2:03.004", "'x2' is not a valid integer value"},
      {"01:02:03", "'' is not a valid integer value"},
      {"01::03.004", "'' is not a valid integer value"},
      {"01:02:03.", "'' is not a valid integer value"},
      {"99999999999:00:00.000", "'99999999999' is not a valid integer value"},
      {"00:00:00.-5", "'-5' is not a valid integer value"},
      {"00:00:00. 5", "' 5' is not a valid integer value"},
      {"00:00:00.5e1", "'5e1' is not a valid integer value"},
  };
  for (const auto& [text, message] : cases) {
    // ADD_FAILURE runs only if no exception is thrown. Only EConvertError is caught, so any other
    // exception escapes and fails the test.
    try {
      TimeTextToMs(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), message) << text;
    }
  }
}

// Leading whitespace and one sign are allowed. Trailing text, hex, exponents and fractions are
// refused, and so is any value one past either int64 bound.
TEST(IntegerText, OneParserForEveryTypedInteger) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::pair<const char*, int64_t> accepted[] = {
      {"0", 0},
      {"  42", 42},
      {"\t-7", -7},
      {"+15", 15},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"000000000000000000000012", 12},
  };
  for (const auto& [text, value] : accepted) EXPECT_EQ(TextToInt(text), value) << text;
  const char* refused[] = {"",
                           " ",
                           "-",
                           "12 ",
                           "1x",
                           "0x10",
                           "1e3",
                           "1.5",
                           "nan",
                           "inf",
                           "9223372036854775808",
                           "-9223372036854775809",
                           "99999999999999999999"};
  for (const char* text : refused) {
    try {
      TextToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      // The message quotes the whole input, including whitespace, even when it is empty.
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
    }
  }
  // The bounds are inclusive: 10 passes against [1, 10], while 11 and 0 throw.
  EXPECT_EQ(TextToInt("10", 1, 10), 10);
  EXPECT_THROW(TextToInt("11", 1, 10), EConvertError);
  EXPECT_THROW(TextToInt("0", 1, 10), EConvertError);
}

// An English-style number format, independent of the locales installed on the machine.
struct EnglishNumbers : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  char do_decimal_point() const override { return '.'; }
  // A grouping of "\3" puts a separator after every three digits, repeated up to the leading
  // digit.
  std::string do_grouping() const override { return "\3"; }
};
struct GermanNumbers : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  char do_decimal_point() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

// A unit steps up only once the value exceeds 1024 of the smaller one: 1024 stays "1024 bytes" and
// 1025 becomes "1 KB". For example, 1234567 / 1048576 is about 1.177, which shows as "1.18 MB",
// and trailing zeros are dropped, as in "1.5 KB".
TEST(SizeText, PowersOf1024WithUpToTwoDecimals) {
  // A locale built from a facet pointer with the default reference count owns that facet, so the
  // new is never paired with a delete.
  const std::locale english(std::locale::classic(), new EnglishNumbers);
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1024, "1024 bytes"},
      {1025, "1 KB"},
      {1536, "1.5 KB"},
      {1048576, "1024 KB"},
      {1048577, "1 MB"},
      {1572864, "1.5 MB"},
      {1LL << 30, "1024 MB"},
      {(1LL << 30) + 1, "1 GB"},
      {5LL << 30, "5 GB"},
      {(1LL << 40) + (1LL << 38), "1.25 TB"},
      {1234567, "1.18 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FileSizeText(bytes, english), text) << bytes;
  const std::locale german(std::locale::classic(), new GermanNumbers);
  EXPECT_EQ(FileSizeText(1536, german), "1,5 KB");
}

TEST(SizeText, CountsUseTheLocalesThousandsSeparator) {
  const std::locale english(std::locale::classic(), new EnglishNumbers);
  const std::locale german(std::locale::classic(), new GermanNumbers);
  EXPECT_EQ(CountText(1234567, english), "1,234,567");
  EXPECT_EQ(CountText(999, english), "999");
  EXPECT_EQ(CountText(-1234567, english), "-1,234,567");
  EXPECT_EQ(CountText(9876543210LL, german), "9.876.543.210");
  // The classic locale has an empty grouping, so no separators are inserted.
  EXPECT_EQ(CountText(1234567, std::locale::classic()), "1234567");
}

// Zero and negative amplitudes clamp to -90 dB. A level of 0.5 gives 20·log10(0.5) ≈ -6.02, while
// DbToPower maps -10 dB to 0.1 and 20 dB to 100.
TEST(LevelText, DecibelConversions) {
  EXPECT_EQ(LinearToDb(0.0f), -90.0L);
  EXPECT_EQ(LinearToDb(-0.5f), -90.0L);
  EXPECT_EQ(LinearToDb(1.0f), 0.0L);
  EXPECT_NEAR(static_cast<double>(LinearToDb(0.5f)), -6.0206, 1e-4);
  EXPECT_FLOAT_EQ(DbToPower(-10.0L), 0.1f);
  EXPECT_EQ(DbToPower(0.0L), 1.0f);
  EXPECT_FLOAT_EQ(DbToPower(20.0L), 100.0f);
}

TEST(ProgressTime, ClockTextAndRemainingTime) {
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(RemainingMs(1000, 1)), "00:08:19");  // 0.1 % after one second: 499 s to go
  EXPECT_EQ(ClockText(RemainingMs(60000, 499)), "00:01:00");
  // 25 h 1 min 1 s shows as 01:01:01.
  EXPECT_EQ(ClockText((25 * 3600 + 61) * 1000LL), "01:01:01");  // a clock: hours wrap at 24
}

TEST(Stopwatch, CountsElapsedMilliseconds) {
  const int64_t start = CounterNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int64_t elapsed = CounterElapsedMs(start);
  // Only lower bounds are checked, because a sleep may overshoot by any amount.
  EXPECT_GE(elapsed, 30);
  EXPECT_GE(CounterNow(), start);
}

}  // namespace
}  // namespace sonvale
