// The 64-bit scroll bar: positions read back exactly over any range, the thumb's end is the last frame, and
// the signal fires once per real change.
#include "ui/waveform/scrollbar64.h"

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
    int64_t page;
  } cases[] = {
      {"a few frames", 7, 2}, {"one minute", 2646000, 1000}, {"ten hours at 192 kHz", tenHoursAt192k, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScrollBar64 bar;
    bar.SetMax(c.max);
    bar.SetPageSize(c.page);
    const int64_t last = c.max - c.page + 1;  // the page ends on Max
    for (const int64_t position : std::vector<int64_t>{0, 1, last / 3, last - 1, last}) {
      bar.SetPosition(position);
      EXPECT_EQ(bar.Position(), position);
    }
    bar.SetPosition(c.max + 5);
    EXPECT_EQ(bar.Position(), last);  // clamped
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
  bar.setValue(bar.maximum());                // what a drag to the end does to the widget
  const int64_t last = tenHours - 44100 + 1;  // the page then ends on the last frame
  EXPECT_EQ(bar.Position(), last);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<int64_t>(), last);
  bar.setValue(bar.maximum() / 2);
  EXPECT_GT(bar.Position(), last / 2 - 3 * (last / bar.maximum()));
  EXPECT_LT(bar.Position(), last / 2 + 3 * (last / bar.maximum()));
}

TEST(ScrollBar64, TheThumbIsAsLongAsThePage) {
  TScrollBar64 bar;
  bar.SetMax(47999);       // frames 0 .. 47999
  bar.SetPageSize(48000);  // everything visible: the thumb fills the track and cannot move
  EXPECT_EQ(bar.maximum(), 0);
  bar.SetPageSize(12000);  // a quarter visible
  EXPECT_NEAR(static_cast<double>(bar.pageStep()) / (bar.maximum() + bar.pageStep()), 0.25, 0.001);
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

TEST(ScrollBar64, ShowingAViewSetsRangePageAndPositionAtOnceWithoutASignal) {
  const struct {
    const char* name;
    int64_t length, start, visible;
    int64_t position;
  } cases[] = {
      {"inside", 10000, 4000, 1000, 4000},
      {"past the last page", 10000, 9500, 1000, 9001},  // the page's end stays on the last frame
      {"a page as long as the whole range", 10000, 300, 10001, 0},
      {"an empty document", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScrollBar64 bar;
    bar.SetMin(50);  // a range from before is replaced, not merged
    bar.SetMax(200);
    QSignalSpy changes(&bar, &TScrollBar64::PositionChanged);
    bar.ShowView(c.length, c.start, c.visible);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), c.length);
    EXPECT_EQ(bar.PageSize(), c.visible);
    EXPECT_EQ(bar.Position(), c.position);
    EXPECT_EQ(changes.count(), 0);
  }
  TScrollBar64 bar;
  bar.SetSteps(12);
  EXPECT_EQ(bar.SmallChange(), 12);
  EXPECT_EQ(bar.LargeChange(), 12 * 64);
  bar.SetSteps(0);  // a zoom from under one frame per column still steps
  EXPECT_EQ(bar.SmallChange(), 1);
  EXPECT_EQ(bar.LargeChange(), 1);
}

}  // namespace
}  // namespace sonvale
