// The marker bar's arithmetic: where flags, spans and names go for a view, what a press hits, how a drag
// keeps an entry inside the document, the marker commands' stops and the default names.
#include <gtest/gtest.h>

#include <climits>

#include "ui/waveform/markerbarlayout.h"

namespace sonvale {
namespace {

// A view of frames [viewStart, viewStart + 1000) on 100 columns: 10 frames a column.
TViewGeometry View(int64_t viewStart = 0) {
  // The fields are filled in before FitWidth, which gets the column count last; every test below
  // reads columns through FrameToPixel at 10 frames a column, so frame 100 is column 10.
  TViewGeometry geometry;
  geometry.viewStart = viewStart;
  geometry.visibleLength = 1001;
  geometry.viewEnd = viewStart + 999;
  geometry.FitWidth(100);
  return geometry;
}

// The flag width and padding come back in the label checks below: a label starts 6 + 3 = 9 columns
// right of its flag and stops 3 columns short of whatever ends it. drawWidth matches View()'s 100
// columns.
TMarkerBarMetrics Metrics() {
  TMarkerBarMetrics metrics;
  metrics.drawWidth = 100;
  metrics.flagWidth = 6;
  metrics.padding = 3;
  metrics.tolerance = 4;
  return metrics;
}

TEST(MarkerBarLayout, FlagsAndSpansSitOnTheViewsColumnsAndNamesStopAtTheNextOne) {
  // The entries are given out of start order on purpose, so the test also shows that the layout
  // comes back sorted by start.
  const TMarkerList markers({{100, 100, "a"}, {300, 300, "b"}, {200, 700, "song"}, {400, 500, "verse"}});
  const TViewGeometry view = View();
  const auto items = LayOutMarkerBar(markers, view, Metrics());
  ASSERT_EQ(items.size(), 4u);
  // The list is kept in order of start: a, song, b, verse.
  const auto& a = items[0];
  EXPECT_FALSE(a.region);
  EXPECT_EQ(a.left, view.FrameToPixel(100));
  EXPECT_EQ(a.labelLeft, a.left + 6 + 3);
  EXPECT_EQ(a.labelLeft + a.labelWidth, view.FrameToPixel(300) - 3);  // up to b's flag
  const auto& song = items[1];
  EXPECT_TRUE(song.region);
  EXPECT_EQ(song.left, view.FrameToPixel(200));
  EXPECT_EQ(song.right, view.FrameToPixel(700));
  EXPECT_EQ(song.labelLeft + song.labelWidth, view.FrameToPixel(400) - 3);  // up to the nested verse
  // By these expectations a label stops at the next entry on its own row. b is a point and only
  // regions start after it, so its label runs to column 100.
  const auto& b = items[2];
  EXPECT_EQ(b.labelLeft + b.labelWidth, 100);  // the drawing's edge
  const auto& verse = items[3];
  EXPECT_EQ(verse.labelLeft + verse.labelWidth, view.FrameToPixel(500) - 3);  // its own end
}

TEST(MarkerBarLayout, EntriesOutOfViewAreLeftOutAndARegionOverTheEdgeKeepsItsNameInSight) {
  const TViewGeometry view = View(10000);
  const TMarkerList markers({{50, 50, "before"},
                             {9000, 10500, "over the start"},
                             {10900, 12000, "over the end"},
                             {5000, 20000, "over all"},
                             {30000, 30000, "after"}});
  const auto items = LayOutMarkerBar(markers, view, Metrics());
  // "before" (50) and "after" (30000) lie wholly outside frames 10000 to 10999 and drop out. The
  // three that overlap the view stay, ordered by start: 5000, 9000, 10900.
  ASSERT_EQ(items.size(), 3u);
  const TMarkerBarItem& all = items[0];
  EXPECT_EQ(markers[all.index].name, "over all");
  EXPECT_EQ(all.left, 0);
  EXPECT_EQ(all.right, 100);
  EXPECT_FALSE(all.startShown);
  EXPECT_FALSE(all.endShown);
  const TMarkerBarItem& start = items[1];
  EXPECT_EQ(markers[start.index].name, "over the start");
  EXPECT_EQ(start.left, 0);
  // The start is off view and the span is cut at column 0, yet the name still begins 3 columns in,
  // at the padding.
  EXPECT_EQ(start.labelLeft, 3);
  EXPECT_FALSE(start.startShown);
  EXPECT_TRUE(start.endShown);
  const TMarkerBarItem& end = items[2];
  EXPECT_TRUE(end.startShown);
  EXPECT_FALSE(end.endShown);
  EXPECT_EQ(end.right, 100);
}

TEST(MarkerBarLayout, FramesFarOutsideADeepZoomNeverOverflowTheColumns) {
  TViewGeometry view;
  view.viewStart = 3'000'000'000;  // a day at 48 kHz, zoomed in to a few frames
  view.visibleLength = 17;
  view.viewEnd = view.viewStart + 16;
  view.FitWidth(1600);
  const TMarkerList markers(
      {{0, 6'000'000'000, "all"}, {1, 1, "start"}, {view.viewStart + 8, view.viewStart + 8, "here"}});
  // With 17 frames on 1600 columns, a frame is about 94 columns wide. Frame 1 lies about 3e9
  // frames left of the view, which is some 2.8e11 columns away and far past INT_MAX. So the column
  // must come back empty rather than wrapped.
  EXPECT_FALSE(MarkerColumn(view, 1600, 1));
  EXPECT_FALSE(MarkerColumn(view, 1600, 6'000'000'000));
  TMarkerBarMetrics wide = Metrics();
  wide.drawWidth = 1600;
  const auto items = LayOutMarkerBar(markers, view, wide);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].left, 0);
  EXPECT_EQ(items[0].right, 1600);
  // viewStart + 8 is the middle of the 17 frames, so its flag should land near column 800 of 1600.
  EXPECT_EQ(items[1].left, view.FrameToPixel(view.viewStart + 8));
  EXPECT_GT(items[1].left, 700);
  EXPECT_LT(items[1].left, 900);
  const auto lines = MarkerLines(markers, view, 1600);
  // Only "here" gets a line. Both ends of "all" lie off view, and "start" is off view as well.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].region);
}

TEST(MarkerBarLayout, APressTakesTheNearestFlagAnEdgeBeforeASpanAndTheInnermostSpan) {
  const TMarkerList markers({{100, 100, "a"}, {130, 130, "b"}, {200, 700, "song"}, {400, 500, "verse"}});
  const TViewGeometry view = View();
  const auto items = LayOutMarkerBar(markers, view, Metrics());
  const struct {
    int x;
    bool regionRow;
    std::optional<std::string> name;
    TMarkerPart part;
  } cases[] = {
      {10, false, "a", TMarkerPart::Point},        {12, false, "b", TMarkerPart::Point},
      {15, false, "b", TMarkerPart::Point},        {30, false, std::nullopt, TMarkerPart::Point},
      {10, true, std::nullopt, TMarkerPart::Body}, {21, true, "song", TMarkerPart::StartEdge},
      {69, true, "song", TMarkerPart::EndEdge},    {30, true, "song", TMarkerPart::Body},
      {45, true, "verse", TMarkerPart::Body},      {41, true, "verse", TMarkerPart::StartEdge},
      {80, true, std::nullopt, TMarkerPart::Body},
  };
  // Here a is at column 10, b at 13, song spans 20 to 70 and verse 40 to 50. At x 12, b is 1 away
  // and a is 2, so b wins. x 41 is inside song's body but 1 from verse's start edge, and the edge
  // wins. x 45 is inside both spans, so the inner verse wins.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x
                                    << (c.regionRow ? " on the regions' row" : " on the points' row"));
    const auto hit = HitMarker(items, markers, Metrics(), c.x, c.regionRow);
    ASSERT_EQ(hit.has_value(), c.name.has_value());
    if (!hit) continue;
    EXPECT_EQ(markers[hit->index].name, *c.name);
    EXPECT_EQ(hit->part, c.part);
  }
}

TEST(MarkerBarLayout, ADragKeepsTheEntryInsideTheDocumentAndAnEdgeShortOfTheOther) {
  const TMarker point{500, 500, "p"};
  const TMarker region{200, 700, "r"};
  const struct {
    const char* what;
    TMarker marker;
    TMarkerPart part;
    int64_t delta;
    int64_t start, end;
  } cases[] = {
      {"point on", point, TMarkerPart::Point, 100, 600, 600},
      {"point before the start", point, TMarkerPart::Point, -900, 0, 0},
      {"point past the end", point, TMarkerPart::Point, 900, 1000, 1000},
      {"region on", region, TMarkerPart::Body, 100, 300, 800},
      {"region past the end keeps its length", region, TMarkerPart::Body, 900, 500, 1000},
      {"region before the start keeps its length", region, TMarkerPart::Body, -900, 0, 500},
      {"start edge in", region, TMarkerPart::StartEdge, 100, 300, 700},
      {"start edge over the end", region, TMarkerPart::StartEdge, 900, 699, 700},
      {"end edge out", region, TMarkerPart::EndEdge, 200, 200, 900},
      {"end edge over the start", region, TMarkerPart::EndEdge, -900, 200, 201},
      {"end edge past the document", region, TMarkerPart::EndEdge, 900, 200, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The document is 1000 frames long, and its end frame is a valid place. Moving the body of
    // region 200 to 700 by +900 would give 1100 to 1600; it is pulled back as a whole to 500 to
    // 1000, so its length stays 500. An edge dragged over the other stops one frame short, so the
    // region never goes empty: -900 on the end edge gives 200 to 201.
    const TMarker moved = DraggedMarker(c.marker, c.part, c.delta, 1000);
    EXPECT_EQ(moved.start, c.start);
    EXPECT_EQ(moved.end, c.end);
    EXPECT_EQ(moved.name, c.marker.name);
  }
}

TEST(MarkerBarLayout, StopsAndTheMarkerAtAPlace) {
  const TMarkerList markers({{100, 100, "a"}, {200, 400, "r"}, {400, 400, "b"}});
  // The stops are 100, 200 and 400, since the region's end and b share 400. Each lookup goes
  // strictly past the given frame, so there is nothing after 400 and nothing before 100.
  EXPECT_EQ(NeighbourMarkerPosition(markers, 0, true), std::optional<int64_t>(100));
  EXPECT_EQ(NeighbourMarkerPosition(markers, 100, true), std::optional<int64_t>(200));
  EXPECT_EQ(NeighbourMarkerPosition(markers, 250, true), std::optional<int64_t>(400));
  EXPECT_EQ(NeighbourMarkerPosition(markers, 400, true), std::nullopt);
  EXPECT_EQ(NeighbourMarkerPosition(markers, 400, false), std::optional<int64_t>(200));
  EXPECT_EQ(NeighbourMarkerPosition(markers, 100, false), std::nullopt);
  EXPECT_EQ(MarkerAt(markers, 100), std::optional<size_t>(0));
  EXPECT_EQ(MarkerAt(markers, 400), std::optional<size_t>(2));  // the point, the later entry there
  EXPECT_EQ(MarkerAt(markers, 300), std::nullopt);              // inside a region is not at it
}

TEST(MarkerBarLayout, ANewNameCountsOnFromTheHighestNumberOfItsKind) {
  const struct {
    std::vector<TMarker> markers;
    int64_t next;
  } cases[] = {
      {{}, 1},
      {{{0, 0, "Marker 1"}, {0, 0, "Marker 3"}}, 4},
      {{{0, 0, "Marker 3x"}, {0, 0, "Marker"}, {0, 0, "Marker -4"}, {0, 0, "Marker 2"}}, 3},
      {{{0, 0, "Region 9"}, {0, 0, "Markers 5"}}, 1},
      {{{0, 0, "Marker 9223372036854775807"}}, 1},
      {{{0, 0, "Marker 99999999999999999999"}, {0, 0, "Marker 7"}}, 8},
  };
  // Only names made of "Marker" followed by a number count: "Marker 3x", a bare "Marker", "Markers
  // 5" and "Region 9" add nothing, so the third case ends at 2 and expects 3. A name already at
  // INT64_MAX expects 1 instead of an overflow. A number too big for int64 is skipped, so 7 leads
  // to 8.
  for (const auto& c : cases) EXPECT_EQ(NextMarkerNumber(TMarkerList(c.markers), "Marker"), c.next);
}

}  // namespace
}  // namespace sonvale
