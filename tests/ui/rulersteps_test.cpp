// Tick spacing of the rulers and the amplitude scale.
#include "ui/waveform/rulersteps.h"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(RulerSteps, TimeStepsAreRoundMillisecondsSecondsAndMinutes) {
  const struct {
    double spanMs;
    int64_t maxLabels;
    int64_t expected;
  } cases[] = {
      {10.0, 10, 2},             // raw 1: base 1
      {1234.0, 1, 1500},         // raw 1234: base 5, m 100
      {48.0, 4, 15},             // raw 12: (12 div 5 + 1) x 5
      {600000.0, 5, 180000},     // raw 120000: base 60, m 1000
      {36000000.0, 6, 9000000},  // raw 6000000: base 300, m 10000
      {1000.0, 0, 1500},         // no room for labels: taken as one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spanMs);
    EXPECT_EQ(TimeRulerStepMs(c.spanMs, c.maxLabels), c.expected);
  }
}

TEST(RulerSteps, SampleStepsRoundToTheLeadingDigit) {
  const struct {
    int64_t visible, maxLabels, expected;
  } cases[] = {{1234, 1, 1000}, {1750, 1, 2000}, {30, 10, 3}, {45, 1, 45}, {3, 10, 1}, {987654, 3, 350000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    EXPECT_EQ(SampleRulerStep(c.visible, c.maxLabels), c.expected);
  }
}

TEST(RulerSteps, OneTwoFiveStepsAreTheLeastRoundStepAtLeastTheMinimum) {
  const struct {
    double minimum;
    int64_t expected;
  } cases[] = {{-3.0, 1}, {0.3, 1},   {1.0, 1},     {1.01, 2},      {2.0, 2},       {2.5, 5},
               {7.0, 10}, {45.0, 50}, {101.0, 200}, {4999.5, 5000}, {5000.5, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minimum);
    EXPECT_EQ(OneTwoFiveStep(c.minimum), c.expected);
  }
}

TEST(RulerSteps, AmplitudeTicksAdaptToTheVerticalZoom) {
  const struct {
    int64_t span, halfText;
    double vZoom;
    double step;
    int64_t count;
    double pixels;
  } cases[] = {
      {200, 6, 1.0, 0.25, 4, 50.0},  // r = 5: quarter steps
      {200, 6, 2.0, 0.1, 5, 40.0},   // twice the zoom: the amplitude per tick shrinks
      {200, 6, 0.5, 0.5, 4, 50.0},   // full scale is 2.0
      {80, 6, 1.0, 0.5, 2, 40.0},    // r = 2: the fewest ticks a lane shows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vZoom);
    const TAmplitudeTicks ticks = AmplitudeTicks(c.span, c.halfText, c.vZoom);
    ASSERT_TRUE(ticks.shown);
    EXPECT_DOUBLE_EQ(ticks.step, c.step);
    EXPECT_EQ(ticks.count, c.count);
    EXPECT_DOUBLE_EQ(ticks.pixels, c.pixels);
  }
  EXPECT_FALSE(AmplitudeTicks(24, 6, 1.0).shown);  // too low for four half lines
}

}  // namespace
}  // namespace sonvale
