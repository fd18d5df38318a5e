// The 64-bit scroll bar: positions read back exactly over any range, the thumb's end is the last frame, and
// the signal fires once per real change.
#include "scrollbar64.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

namespace sonvale {
namespace {

TEST(ScrollBar64, PositionsReadBackExactlyOverAnyRange) {
  const int64_t tenHoursAt192k = int64_t{10} * 3600 * 192000;
  const struct {
    const char* name;
    int64_t max;
  } cases[] = {{"a few frames", 7}, {"one minute", 2646000}, {"ten hours at 192 kHz", tenHoursAt192k}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScrollBar64 bar;
    bar.SetMax(c.max);
    bar.SetPageSize(1000);
    for (const int64_t position : std::vector<int64_t>{0, 1, c.max / 3, c.max - 1, c.max}) {
      bar.SetPosition(position);
      EXPECT_EQ(bar.Position(), position);
    }
    bar.SetPosition(c.max + 5);
    EXPECT_EQ(bar.Position(), c.max);  // clamped
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
  }
}

TEST(ScrollBar64, DraggingTheThumbToItsEndReachesTheLastFrame) {
  TScrollBar64 bar;
  const int64_t tenHours = int64_t{10} * 3600 * 44100 * 4;  // beyond what an int can count
  bar.SetMax(tenHours);
  bar.SetPageSize(44100);
  QSignalSpy changes(&bar, &TScrollBar64::PositionChanged);
  bar.setValue(bar.maximum());  // what a drag to the end does to the widget
  EXPECT_EQ(bar.Position(), tenHours);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<int64_t>(), tenHours);
  bar.setValue(bar.maximum() / 2);
  EXPECT_GT(bar.Position(), tenHours / 2 - 3);
  EXPECT_LT(bar.Position(), tenHours / 2 + 3 * (tenHours / bar.maximum()));
}

TEST(ScrollBar64, OnlyRealChangesAreSignalledAndQuietMovesAreSilent) {
  TScrollBar64 bar;
  bar.SetMax(1000);
  QSignalSpy changes(&bar, &TScrollBar64::PositionChanged);
  bar.SetPosition(10);
  bar.SetPosition(10);
  bar.SetPositionQuietly(500);
  EXPECT_EQ(bar.Position(), 500);
  ASSERT_EQ(changes.count(), 1);
  bar.SetMax(100);  // shrinking the range clamps without a signal: the owner set it
  EXPECT_EQ(bar.Position(), 100);
  EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace sonvale
