// The view's geometry as a value: conversions and their rounding, the zooms and their recentring, keeping the
// range inside the document, scrolling and following the play position.
#include "engine/viewgeometry.h"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

// A view of frames [start, start + visible - 1] fitted to a drawing `width` columns wide.
TViewGeometry Showing(int64_t start, int64_t visible, int width = 500) {
  // Only the range is set here. FitWidth derives framesPerPixel from the visible length and the
  // width.
  TViewGeometry g;
  g.viewStart = start;
  g.viewEnd = start + visible - 1;
  g.visibleLength = visible;
  g.FitWidth(width);
  return g;
}

// framesPerPixel is (visible - 1) / width: 1001 frames over 500 columns is 2, and 251 frames is
// 0.5. A column maps to start + x·framesPerPixel rounded half to even, so x = 5 gives 2.5 → 2 and
// x = 3 gives 1.5 → 2.
TEST(ViewGeometryTest, ConversionsRoundHalfToEvenAndCountColumnsFromTheViewStart) {
  const struct {
    int64_t start, visible;
    int x;
    int64_t frame;
  } toFrame[] = {
      {100, 1001, 10, 120},  // 2 frames per column
      {0, 251, 1, 0},        // 0.5 frame -> 0
      {0, 251, 3, 2},        // 1.5 -> 2
      {0, 251, 5, 2},        // 2.5 -> 2
      {7, 251, 0, 7},
  };
  for (const auto& c : toFrame) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Showing(c.start, c.visible).PixelToFrame(c.x), c.frame);
  }
  const struct {
    int64_t start, visible, frame;
    int x;
  } toPixel[] = {
      {100, 1001, 121, 10}, {100, 1001, 100, 0},
      {101, 1001, 101, 0},  // frames 100 and 101 share a column wherever the view starts
      {101, 1001, 103, 1},  {100, 1001, 99, -1},  // left of the view
      {0, 251, 3, 6},                             // 2 columns per frame
  };
  // The expected columns follow whole columns counted from frame 0. At 2 frames per column, frame
  // 99 falls in column 49 and a view start of 100 in column 50, which gives -1.
  for (const auto& c : toPixel) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(Showing(c.start, c.visible).FrameToPixel(c.frame), c.x);
  }
}

// With 99999 visible frames the span is 99998 / 500. One frame, no frames, or a width of 0 all
// fall back to kMinFramesPerPixel, so no caller ever divides by zero.
TEST(ViewGeometryTest, FramesPerPixelSpansTheVisibleFramesAndNeverReachesZero) {
  const struct {
    int64_t visible;
    int width;
    double expected;
  } cases[] = {
      {100000 - 1, 500, (100000.0 - 2) / 500},
      {501, 500, 1.0},
      {1, 500, TViewGeometry::kMinFramesPerPixel},  // one frame spans nothing
      {0, 500, TViewGeometry::kMinFramesPerPixel},
      {1000, 0, TViewGeometry::kMinFramesPerPixel},  // no drawing yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    EXPECT_DOUBLE_EQ(Showing(0, c.visible, c.width).framesPerPixel, c.expected);
  }
}

// ZoomIn halves the length, rounding half to even (33 → 16, 9999 → 5000), and refuses a result
// under 16 frames (30 → 15). ZoomOut doubles and caps at the document: 9000 → 18000 → 10000. The
// return value reports whether anything changed.
TEST(ViewGeometryTest, ZoomInStopsAtSixteenFramesAndZoomOutAtTheWholeDocument) {
  const struct {
    const char* name;
    int64_t visible;
    bool in;
    bool changed;
    int64_t expected;
  } cases[] = {
      {"33 / 2 rounds to 16", 33, true, true, 16},
      {"15 frames would be too few", 30, true, false, 30},
      {"one frame doubles", 1, false, true, 2},
      {"plain zoom in halves", 100, true, true, 50},
      {"plain zoom out doubles", 100, false, true, 200},
      {"4999.5 rounds to even", 9999, true, true, 5000},
      {"the whole document is the widest view", 10000, false, false, 10000},
      {"zoom out past the document is cut to it", 9000, false, true, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g = Showing(0, c.visible);
    EXPECT_EQ(c.in ? g.ZoomIn(10000) : g.ZoomOut(10000), c.changed);
    EXPECT_EQ(g.visibleLength, c.expected);
    EXPECT_EQ(g.viewEnd - g.viewStart + 1, c.expected);
    EXPECT_GE(g.viewStart, 0);
    EXPECT_LE(g.viewEnd, 9999);
  }
  TViewGeometry empty = Showing(0, 0);
  empty.visibleLength = 0;
  // An empty range counts as one frame, which doubles to 2.
  EXPECT_TRUE(empty.ZoomOut(10000));  // an empty range starts again from one frame, doubled
  EXPECT_EQ(empty.visibleLength, 2);
}

// After zooming in to 5000 frames, the start is cursor - 2500, clamped to [0, 10000 - 5000]. So
// cursor 100 gives 0, 9900 gives 5000, and 2501 gives 1.
TEST(ViewGeometryTest, ZoomsRecentreOnTheCursorWithinTheDocument) {
  const struct {
    int64_t cursor, start, end;
  } cases[] = {{5000, 2500, 7499}, {100, 0, 4999}, {9900, 5000, 9999}, {2500, 0, 4999}, {2501, 1, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    TViewGeometry g = Showing(0, 9999);
    g.cursorPos = c.cursor;
    ASSERT_TRUE(g.ZoomIn(10000));  // 5000 frames
    EXPECT_EQ(g.viewStart, c.start);
    EXPECT_EQ(g.viewEnd, c.end);
  }
  TViewGeometry g = Showing(0, 9999);
  g.cursorPos = 5000;
  // One to one makes the visible length the width, 500, centred on the cursor: 5000 - 250 = 4750.
  g.ZoomOneToOne(10000, 500);
  EXPECT_EQ(g.visibleLength, 500);
  EXPECT_EQ(g.viewStart, 4750);
  g.ZoomOneToOne(300, 500);  // a document shorter than the drawing shows whole
  EXPECT_EQ(g.visibleLength, 300);
  EXPECT_EQ(g.viewStart, 0);
  EXPECT_EQ(g.viewEnd, 299);
  g.ZoomFull(10000);
  EXPECT_EQ(g.viewStart, 0);
  EXPECT_EQ(g.viewEnd, 9999);
  EXPECT_EQ(g.visibleLength, 10000);
}

// The view becomes exactly selStart..selEnd, 1000 frames. A view already under 16 frames, or no
// selection at all, leaves everything unchanged.
TEST(ViewGeometryTest, ZoomToSelectionShowsTheSelectionInclusiveFromViewsOfSixteenFrames) {
  const struct {
    const char* name;
    bool has;
    int64_t visible;
    bool changed;
  } cases[] = {
      {"a selection", true, 10000, true},
      {"from the smallest view", true, 16, true},
      {"from a view under 16 frames", true, 10, false},
      {"no selection", false, 10000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g = Showing(0, c.visible);
    g.hasSelection = c.has;
    g.selStart = 2000;
    g.selEnd = 2999;
    EXPECT_EQ(g.ZoomToSelection(), c.changed);
    EXPECT_EQ(g.viewStart, c.changed ? 2000 : 0);
    EXPECT_EQ(g.visibleLength, c.changed ? 1000 : c.visible);
    EXPECT_EQ(g.viewEnd, g.viewStart + g.visibleLength - 1);
  }
}

TEST(ViewGeometryTest, VerticalZoomStepsAndLimits) {
  const struct {
    float from;
    bool in;
    float expected;
  } cases[] = {{1.0f, true, 1.1f}, {1.0f, false, 0.9f}, {101.0f, true, 101.0f}, {0.009f, false, 0.009f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    TViewGeometry g;
    g.vZoom = c.from;
    c.in ? g.VZoomIn() : g.VZoomOut();
    EXPECT_FLOAT_EQ(g.vZoom, c.expected);
    g.VZoomAll();
    EXPECT_FLOAT_EQ(g.vZoom, 1.0f);
  }
}

// An end past the document is cut to its last frame. A start past it, or a reversed range, shows
// the whole document. A cursor past the end moves to 0. An empty document gives end -1 and visible
// 0. The return value reports only whether the cursor moved.
TEST(ViewGeometryTest, NormaliseKeepsTheRangeAndTheCursorInsideTheDocument) {
  const struct {
    const char* name;
    int64_t start, end, cursor, length;
    int64_t expectStart, expectEnd, expectVisible, expectCursor;
    bool cursorMoved;
  } cases[] = {
      {"inside", 10, 99, 50, 1000, 10, 99, 90, 50, false},
      {"end past the document", 10, 5000, 50, 1000, 10, 999, 990, 50, false},
      {"start past the document", 2000, 5000, 50, 1000, 0, 999, 1000, 50, false},
      {"negative start", -5, 99, 0, 1000, 0, 99, 100, 0, false},
      {"reversed range shows everything", 500, 100, 0, 1000, 0, 999, 1000, 0, false},
      {"cursor past the end", 0, 99, 1000, 1000, 0, 99, 100, 0, true},
      {"empty document", 0, 0, 0, 0, 0, -1, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g;
    g.viewStart = c.start;
    g.viewEnd = c.end;
    g.cursorPos = c.cursor;
    EXPECT_EQ(g.Normalise(c.length), c.cursorMoved);
    EXPECT_EQ(g.viewStart, c.expectStart);
    EXPECT_EQ(g.viewEnd, c.expectEnd);
    EXPECT_EQ(g.visibleLength, c.expectVisible);
    EXPECT_EQ(g.cursorPos, c.expectCursor);
  }
}

// The zoom is kept and the start is clamped so the end stays on the last frame: a target of 9500
// lands on 9000. A document shorter than the view shrinks it to 600 frames.
TEST(ViewGeometryTest, ScrollingKeepsTheZoomAndStopsAtTheEnds) {
  const struct {
    const char* name;
    int64_t start, visible, to, length;
    int64_t expectStart, expectEnd, expectVisible;
  } cases[] = {
      {"inside", 0, 1000, 4000, 10000, 4000, 4999, 1000},
      {"past the end ends on the last frame", 0, 1000, 9500, 10000, 9000, 9999, 1000},
      {"a document shorter than the view", 0, 1000, 0, 600, 0, 599, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g = Showing(c.start, c.visible);
    g.ScrollTo(c.to, c.length);
    EXPECT_EQ(g.viewStart, c.expectStart);
    EXPECT_EQ(g.viewEnd, c.expectEnd);
    EXPECT_EQ(g.visibleLength, c.expectVisible);
  }
}

// A frame right of the view makes it the view's last frame: 4500 gives a start of 3501.
// RevealCursor ignores a cursor past the document, whereas DragTo clamps 12000 to frame 9999 and
// -50 to frame 0.
TEST(ViewGeometryTest, TheCursorAndADragScrollTheLeastThatShowsTheirFrame) {
  const struct {
    const char* name;
    bool drag;
    int64_t frame;
    bool moved;
    int64_t expectStart, expectEnd;
  } cases[] = {
      {"cursor inside", false, 3500, false, 3000, 3999},
      {"cursor right of the view", false, 4500, true, 3501, 4500},
      {"cursor left of the view", false, 2000, true, 2000, 2999},
      {"cursor past the document", false, 10000, false, 3000, 3999},
      {"drag inside", true, 3500, false, 3000, 3999},
      {"drag right", true, 4500, true, 3501, 4500},
      {"drag past the document's end", true, 12000, true, 9000, 9999},
      {"drag left", true, 2000, true, 2000, 2999},
      {"drag before frame 0", true, -50, true, 0, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g = Showing(3000, 1000);
    g.cursorPos = c.frame;
    EXPECT_EQ(c.drag ? g.DragTo(c.frame, 10000) : g.RevealCursor(10000), c.moved);
    EXPECT_EQ(g.viewStart, c.expectStart);
    EXPECT_EQ(g.viewEnd, c.expectEnd);
    EXPECT_EQ(g.visibleLength, 1000);
  }
  TViewGeometry atStart = Showing(0, 1000);
  // Both edge cases report no move because the clamped view equals the current one.
  EXPECT_FALSE(atStart.DragTo(-10, 10000));  // nothing left of frame 0 to scroll to
  TViewGeometry atEnd = Showing(9000, 1000);
  EXPECT_FALSE(atEnd.DragTo(10500, 10000));
}

// What an edit that leaves a selection (a paste at the end) does to bring it into view: the least scroll that
// shows all of it, or its start when it is longer than the view.
TEST(ViewGeometryTest, RevealingTheSelectionScrollsTheLeastThatShowsIt) {
  // A selection right of the view brings its end to the view's last frame, so 8100 gives a start
  // of 7101. A selection longer than the view shows its start instead. A selection at the
  // document's end stops at start 9000.
  const struct {
    const char* name;
    bool has;
    int64_t selStart, selEnd;
    bool moved;
    int64_t expectStart;
  } cases[] = {
      {"no selection", false, 8000, 8100, false, 3000},
      {"inside", true, 3000, 3999, false, 3000},
      {"right of the view", true, 8000, 8100, true, 7101},
      {"overlapping the right edge", true, 3900, 4100, true, 3101},
      {"left of the view", true, 500, 700, true, 500},
      {"longer than the view", true, 5000, 7000, true, 5000},
      {"at the document's end", true, 9500, 9999, true, 9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewGeometry g = Showing(3000, 1000);
    g.hasSelection = c.has;
    g.selStart = c.selStart;
    g.selEnd = c.selEnd;
    EXPECT_EQ(g.RevealSelection(10000), c.moved);
    EXPECT_EQ(g.viewStart, c.expectStart);
    EXPECT_EQ(g.viewEnd, c.expectStart + 999);
    EXPECT_EQ(g.visibleLength, 1000);
  }
}

// The wheel's scroll: by frames either way, never past either end of the document.
TEST(ViewGeometryTest, ScrollingByFramesStaysInsideTheDocument) {
  // A scroll is clamped at both ends: -5000 from 3000 stops at 0, and +8000 stops at 9000 so the
  // end stays at 9999. A zero scroll reports no move.
  const struct {
    int64_t frames;
    bool moved;
    int64_t expectStart;
  } cases[] = {{100, true, 3100}, {-100, true, 2900}, {-5000, true, 0}, {8000, true, 9000}, {0, false, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    TViewGeometry g = Showing(3000, 1000);
    EXPECT_EQ(g.ScrollBy(c.frames, 10000), c.moved);
    EXPECT_EQ(g.viewStart, c.expectStart);
    EXPECT_EQ(g.viewEnd, c.expectStart + 999);
  }
  TViewGeometry atStart = Showing(0, 1000);
  EXPECT_FALSE(atStart.ScrollBy(-10, 10000));
}

// The middle column, 250, sits over frame 5000. A report scrolls only if the cursor was already at
// or right of the middle before it, then centres: 8000 - 5000 gives 3000, and 20000 gives 15000.
TEST(ViewGeometryTest, PlaybackMovesTheCursorToTheMiddleThenScrollsUnderIt) {
  // 10000 frames in 500 columns (20 frames per column), playback from frame 0.
  TViewGeometry g = Showing(0, 10000);
  const struct {
    int64_t frame;
    bool moved;
    int64_t expectStart;
  } steps[] = {
      {2000, false, 0},    // left of the middle: the view stays
      {5200, false, 0},    // the cursor was left of the middle before this report
      {8000, true, 3000},  // now centred
      {20000, true, 15000},
      {0, true, 0},  // stopping reports 0: the view follows the cursor back to where playback began
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(g.FollowPlay(s.frame, 0, 500, 1000000), s.moved);
    EXPECT_EQ(g.cursorPos, s.frame);
    EXPECT_EQ(g.viewStart, s.expectStart);
    EXPECT_EQ(g.visibleLength, 10000);
  }
  // Zoomed in (under a frame per column) every forward report centres, and the end stops the view.
  TViewGeometry in = Showing(0, 100);
  ASSERT_LT(in.framesPerPixel, 1.0);
  // Here the view holds 100 frames, so centring 300 gives 250. Near the end, the view is clamped
  // to 99900..99999.
  EXPECT_TRUE(in.FollowPlay(300, 0, 500, 100000));
  EXPECT_EQ(in.viewStart, 250);
  EXPECT_TRUE(in.FollowPlay(99990, 0, 500, 100000));
  EXPECT_EQ(in.viewStart, 99900);
  EXPECT_EQ(in.viewEnd, 99999);
  // A playback that starts outside the view brings it there at once, but never before frame 0.
  TViewGeometry away = Showing(5000, 1000);
  // A play start of 200 outside the view would centre at 200 - 500 = -300, which is clamped to 0.
  EXPECT_TRUE(away.FollowPlay(200, 200, 500, 100000));
  EXPECT_EQ(away.viewStart, 0);
  EXPECT_EQ(away.viewEnd, 999);
}

TEST(ViewGeometryTest, TheSelectionBandIsCutAtTheViewsEdges) {
  const struct {
    const char* name;
    int64_t selStart, selEnd;
    bool shown;
    int left, right;
  } cases[] = {
      {"inside", 1100, 1200, true, 50, 100},           {"from before the view", 500, 1200, true, 0, 100},
      {"to past the view", 1100, 5000, true, 50, 500}, {"around the view", 0, 5000, true, 0, 500},
      {"left of the view", 0, 999, false, 0, 0},       {"right of the view", 2001, 3000, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At 2 frames per column from frame 1000, frame 1100 is column 50 and 1200 is column 100.
    // Bands are cut to columns 0 and 500, and a selection wholly outside the view gives no band.
    TViewGeometry g = Showing(1000, 1001);  // 2 frames per column
    g.selStart = c.selStart;
    g.selEnd = c.selEnd;
    const auto band = g.SelectionColumns(500);
    ASSERT_EQ(band.has_value(), c.shown);
    if (!band) continue;
    EXPECT_EQ(band->left, c.left);
    EXPECT_EQ(band->right, c.right);
  }
}

TEST(ViewGeometryTest, StepsOfTheKeysAndTheScrollBar) {
  const struct {
    double framesPerPixel;
    int64_t column, scroll;
  } cases[] = {{2.0, 2, 12}, {2.5, 2, 12}, {3.5, 4, 18}, {0.4, 1, 1}, {0.6, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.framesPerPixel);
    TViewGeometry g;
    g.framesPerPixel = c.framesPerPixel;
    EXPECT_EQ(g.ColumnStep(), c.column);
    EXPECT_EQ(TViewGeometry::ScrollStep(c.framesPerPixel), c.scroll);
  }
}

}  // namespace
}  // namespace sonvale
