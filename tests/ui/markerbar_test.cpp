// Markers and regions in the editor: the marker commands of the Edit menu, the bar above the waveform (its
// flags, spans, clicks, drags, renaming and menu) and the lines over the waveform, on a real main window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "mainwindowfixture.h"
#include "soundserver.h"
#include "ui/waveform/markerbar.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

class MarkerBarTest : public MainWindowTest {
 protected:
  TMDIChild& Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  // Puts `markers` in the document as one version, as the commands would (none when it holds them already).
  static void Place(TMDIChild& child, std::vector<TMarker> markers) {
    TMarkerList list(std::move(markers));
    if (child.Document().Markers() == list) return;
    ASSERT_TRUE(child.MarkerBar().Change(std::move(list), TUndoOperation::EditMarkers));
  }

  static std::vector<TMarker> Markers(TMDIChild& child) { return child.Document().Markers().Items(); }

  // The bar's item for entry `index`, which must be in view.
  static const TMarkerBarItem& Item(TMDIChild& child, size_t index) {
    for (const TMarkerBarItem& item : child.MarkerBar().Items())
      if (item.index == index) return item;
    ADD_FAILURE() << "entry " << index << " is not on the bar";
    static const TMarkerBarItem kNone;
    return kNone;
  }

  // The middle of the points' row (`region` false) or the regions' row.
  static int RowY(TMDIChild& child, bool region) {
    const TMarkerBar& bar = child.MarkerBar();
    return region ? (bar.RowSplit() + bar.height()) / 2 : bar.RowSplit() / 2;
  }

  // A press, moves and a release with the left button, as a person drags.
  static void Drag(QWidget& widget, QPoint from, QPoint to) {
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + (to - from) * step / 4;
      QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&widget, &move);
    }
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
    Settle();
  }
};

TEST_F(MarkerBarTest, AddMarkerAtTheCursorAndAddRegionFromTheSelectionShowOnTheBarAndOverTheWaveform) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  EXPECT_FALSE(Act("DeleteMarkerAction").isEnabled());  // nothing to act on yet
  EXPECT_FALSE(Act("AddRegionAction").isEnabled());     // no selection
  view.SetCursorPos(12000);
  Act("AddMarkerAction").trigger();
  Settle();
  view.SetSelectionNotify(true, 24000, 35999);
  Settle();
  ASSERT_TRUE(Act("AddRegionAction").isEnabled());
  Act("AddRegionAction").trigger();
  Settle();
  view.SetSelectionNotify(false, 0, 0);
  view.SetCursorPos(40000);
  Act("AddMarkerAction").trigger();
  Settle();

  const std::vector<TMarker> expected = {
      {12000, 12000, "Marker 1"}, {24000, 36000, "Region 1"}, {40000, 40000, "Marker 2"}};
  EXPECT_EQ(Markers(child), expected);
  EXPECT_EQ(child.Document().UndoOperation(), TUndoOperation::AddMarker);
  EXPECT_TRUE(Act("DeleteMarkerAction").isEnabled());
  // The newest is the selected one.
  EXPECT_EQ(child.MarkerBar().Selected(), std::optional<size_t>(2));

  // On the bar: a flag at each point's column, a span over the region's columns.
  ASSERT_EQ(child.MarkerBar().Items().size(), 3u);
  EXPECT_EQ(Item(child, 0).left, view.SampleToPixel(12000));
  EXPECT_FALSE(Item(child, 0).region);
  EXPECT_TRUE(Item(child, 1).region);
  EXPECT_EQ(Item(child, 1).left, view.SampleToPixel(24000));
  EXPECT_EQ(Item(child, 1).right, view.SampleToPixel(36000));
  EXPECT_EQ(Item(child, 2).left, view.SampleToPixel(40000));

  // Painted: the flag's column carries the marker colour on the bar, and a line runs over the lanes there,
  // while a column with nothing on it shows the waveform as it is.
  const QImage bar = child.MarkerBar().grab().toImage();
  const QColor flag = bar.pixelColor(Item(child, 0).left + 1, RowY(child, false));
  EXPECT_GT(flag.red(), 200);
  EXPECT_LT(flag.blue(), 80);
  const QImage& front = view.Backend().Front();
  const QImage& wave = view.Backend().Wave();
  const int y = view.RulerHeight() + 3;
  const qreal ratio = front.devicePixelRatio();
  const auto device = [ratio](int logical) { return static_cast<int>(logical * ratio); };
  for (const int x : {view.SampleToPixel(12000), view.SampleToPixel(24000), view.SampleToPixel(36000)})
    EXPECT_NE(front.pixel(device(x), device(y)), wave.pixel(device(x), device(y)))
        << "no line at column " << x;
  const int empty = view.SampleToPixel(6000);
  EXPECT_EQ(front.pixel(device(empty), device(y)), wave.pixel(device(empty), device(y)));

  // Undo takes the last one back, and the bar and the lines follow.
  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(Markers(child).size(), 2u);
  EXPECT_EQ(child.MarkerBar().Items().size(), 2u);
}

TEST_F(MarkerBarTest, TheBarStaysColumnForColumnWithTheViewWhenTheWindowIsResized) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  Place(child, {{12000, 12000, "A"}, {24000, 36000, "B"}, {47000, 47000, "C"}});
  // The main window narrow, wide and back, as a person drags its edge: the document window follows it.
  for (const int width : {560, 1500, 800}) {
    SCOPED_TRACE(width);
    window_->resize(width, window_->height());
    Settle();
    ASSERT_EQ(child.MarkerBar().Items().size(), 3u);
    EXPECT_EQ(Item(child, 0).left, view.SampleToPixel(12000));
    EXPECT_EQ(Item(child, 1).right, view.SampleToPixel(36000));
    EXPECT_EQ(Item(child, 2).left, view.SampleToPixel(47000));
    // The bar starts where the lanes start.
    EXPECT_EQ(child.MarkerBar().mapTo(&child, QPoint(0, 0)).x(), view.mapTo(&child, QPoint(0, 0)).x());
  }
  // A window system may hand the view its new size before the bar gets its own: the bar still ends up
  // laid out for the view's picture.
  TMarkerBar& bar = child.MarkerBar();
  const QSize full = bar.size();
  bar.resize(200, full.height());
  view.Repaint();
  bar.resize(full);
  ASSERT_EQ(bar.Items().size(), 3u);
  EXPECT_EQ(Item(child, 2).left, view.SampleToPixel(47000));
}

TEST_F(MarkerBarTest, NewNamesCountOnFromTheHighestNumberInUse) {
  TMDIChild& child = Open(tone_);
  Place(child, {{100, 100, "Marker 7"}, {200, 200, "Marker 2x"}, {300, 900, "Region 3"}});
  child.View().SetCursorPos(5000);
  child.MarkerBar().Select(std::nullopt);
  Act("AddMarkerAction").trigger();
  Settle();
  EXPECT_EQ(Markers(child).back(), (TMarker{5000, 5000, "Marker 8"}));
}

TEST_F(MarkerBarTest, DraggingAFlagASpanOrAnEdgeMovesItInOneStepThatUndoBringsBack) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  TMarkerBar& bar = child.MarkerBar();
  const TMarker point{12000, 12000, "Take"};
  const TMarker region{24000, 36000, "Song"};
  const struct {
    const char* what;
    bool region;
    int pressOffset;  // columns from the part's own column
    TMarkerPart part;
    int dx;
  } cases[] = {
      {"a flag, right", false, 1, TMarkerPart::Point, 60},
      {"a flag, left", false, 1, TMarkerPart::Point, -40},
      {"a span", true, 30, TMarkerPart::Body, 50},
      {"a start edge", true, 0, TMarkerPart::StartEdge, -30},
      {"an end edge", true, 0, TMarkerPart::EndEdge, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(child, {point, region});
    const size_t index = c.region ? 1 : 0;
    const TMarker before = Markers(child)[index];
    const TMarkerBarItem item = Item(child, index);
    const int column = c.part == TMarkerPart::EndEdge ? item.right : item.left;
    const QPoint from(column + c.pressOffset, RowY(child, c.region));
    const int64_t undoDepth = child.Document().UndoStack().Count();
    Drag(bar, from, from + QPoint(c.dx, 0));

    const int64_t moved = view.PixelToSample(from.x() + c.dx) - view.PixelToSample(from.x());
    TMarker expected = before;
    if (c.part != TMarkerPart::EndEdge) expected.start += moved;
    if (c.part != TMarkerPart::StartEdge) expected.end += moved;
    ASSERT_EQ(Markers(child).size(), 2u);
    EXPECT_EQ(Markers(child)[index], expected);
    EXPECT_EQ(child.Document().UndoStack().Count(), undoDepth + 1);
    EXPECT_EQ(child.Document().UndoOperation(), TUndoOperation::MoveMarker);
    // What was dragged is selected afterwards: a region's new range is the view's selection.
    if (c.region) {
      EXPECT_TRUE(view.HasSelection());
      EXPECT_EQ(view.SelStart(), expected.start);
      EXPECT_EQ(view.SelEnd(), expected.end - 1);
    } else {
      EXPECT_EQ(view.CursorPos(), expected.start);
    }
    Act("UndoAction").trigger();
    Settle();
    EXPECT_EQ(Markers(child)[index], before);
  }
  EXPECT_EQ(child.Document().Length, kFrames);  // nothing touched the audio
}

TEST_F(MarkerBarTest, ClickingAFlagPutsTheCursorThereAndClickingASpanSelectsItsRange) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  Place(child, {{12000, 12000, "Take"}, {24000, 36000, "Song"}, {26000, 30000, "Verse"}});
  const struct {
    const char* what;
    size_t index;
    int offset;  // columns right of the item's left column
    bool selection;
    int64_t start, stop;
  } cases[] = {
      {"the flag", 0, 2, false, 12000, 12000},
      {"the outer span", 1, 3, true, 24000, 35999},
      {"the span nested in it", 2, 5, true, 26000, 29999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.SetSelectionNotify(true, 100, 200);
    Settle();
    const TMarkerBarItem item = Item(child, c.index);
    QTest::mouseClick(&child.MarkerBar(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(item.left + c.offset, RowY(child, item.region)));
    Settle();
    EXPECT_EQ(child.MarkerBar().Selected(), std::optional<size_t>(c.index));
    EXPECT_EQ(view.HasSelection(), c.selection);
    if (c.selection) {
      EXPECT_EQ(view.SelStart(), c.start);
      EXPECT_EQ(view.SelEnd(), c.stop);
      // The bottom panel shows what the view selected.
      EXPECT_TRUE(Act("AddRegionAction").isEnabled());
    } else {
      EXPECT_EQ(view.CursorPos(), c.start);
    }
  }
  EXPECT_EQ(child.Document().UndoOperation(), TUndoOperation::EditMarkers);  // clicks change nothing
}

TEST_F(MarkerBarTest, DoubleClickRenamesInPlaceEnterKeepsAndEscapeDrops) {
  TMDIChild& child = Open(tone_);
  const struct {
    Qt::Key key;
    const char* typed;
    const char* name;
    bool newVersion;
  } cases[] = {
      {Qt::Key_Return, "Chorus", "Chorus", true},
      {Qt::Key_Escape, "Chorus", "Song", false},
      {Qt::Key_Return, "   ", "Song", false},  // a blank name keeps the old one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QTest::toString(QKeySequence(c.key)));
    Place(child, {{24000, 36000, "Song"}});
    const int64_t undoDepth = child.Document().UndoStack().Count();
    const TMarkerBarItem item = Item(child, 0);
    QTest::mouseDClick(&child.MarkerBar(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(item.left + 10, RowY(child, true)));
    Settle();
    QLineEdit* editor = child.MarkerBar().NameEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Song");
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    QTest::keyClick(editor, c.key);
    Settle();
    EXPECT_EQ(child.MarkerBar().NameEditor(), nullptr);
    ASSERT_EQ(Markers(child).size(), 1u);
    EXPECT_EQ(Markers(child)[0], (TMarker{24000, 36000, c.name}));
    EXPECT_EQ(child.Document().UndoStack().Count(), undoDepth + (c.newVersion ? 1 : 0));
    if (c.newVersion) {
      EXPECT_EQ(child.Document().UndoOperation(), TUndoOperation::RenameMarker);
    }
  }
}

TEST_F(MarkerBarTest, RenameMarkerCommandEditsTheMarkerAtTheCursor) {
  TMDIChild& child = Open(tone_);
  Place(child, {{12000, 12000, "Take"}, {40000, 40000, "Other"}});
  child.MarkerBar().Select(std::nullopt);
  child.View().SetCursorPos(40000);
  Act("RenameMarkerAction").trigger();
  Settle();
  QLineEdit* editor = child.MarkerBar().NameEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "Other");
  editor->setText("Outro");
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Markers(child), (std::vector<TMarker>{{12000, 12000, "Take"}, {40000, 40000, "Outro"}}));
}

TEST_F(MarkerBarTest, DeleteMarkerRemovesTheSelectedOneElseTheOneAtTheCursor) {
  TMDIChild& child = Open(tone_);
  const std::vector<TMarker> all = {{12000, 12000, "A"}, {24000, 36000, "B"}, {40000, 40000, "C"}};
  const struct {
    const char* what;
    std::optional<size_t> selected;
    int64_t cursor;
    std::vector<TMarker> left;
  } cases[] = {
      {"the selected region", 1, 40000, {all[0], all[2]}},
      {"the point at the cursor", std::nullopt, 12000, {all[1], all[2]}},
      {"the region whose end is at the cursor", std::nullopt, 36000, {all[0], all[2]}},
      {"nothing at the cursor", std::nullopt, 13000, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(child, all);
    child.View().SetSelectionNotify(false, 0, 0);
    child.View().SetCursorPos(c.cursor);
    child.MarkerBar().Select(c.selected);
    Act("DeleteMarkerAction").trigger();
    Settle();
    EXPECT_EQ(Markers(child), c.left);
    if (c.left != all) {
      EXPECT_EQ(child.Document().UndoOperation(), TUndoOperation::DeleteMarker);
    }
  }
  // The bar's own menu deletes the entry it was opened on.
  Place(child, all);
  QMenu menu;
  child.MarkerBar().FillContextMenu(menu, 2);
  QAction* remove = menu.findChild<QAction*>("Delete");
  ASSERT_NE(remove, nullptr);
  EXPECT_FALSE(menu.findChild<QAction*>("SelectRegion")->isEnabled());  // a point has no range
  remove->trigger();
  Settle();
  EXPECT_EQ(Markers(child), (std::vector<TMarker>{all[0], all[1]}));
}

TEST_F(MarkerBarTest, NextAndPreviousMoveTheCursorFromStopToStopAndScrollItIntoView) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  Place(child, {{10000, 10000, "A"}, {20000, 30000, "B"}, {45000, 45000, "C"}});
  view.SetCursorPos(0);
  // Zoomed in on the start, the later stops lie out of view.
  for (int i = 0; i < 4; ++i) view.ZoomIn();
  view.SetViewRange(0, view.VisibleLength() - 1, view.VisibleLength());
  Settle();
  ASSERT_LT(view.ViewEnd(), 20000);

  for (const int64_t stop : {10000, 20000, 30000, 45000, 45000}) {
    Act("NextMarkerAction").trigger();
    Settle();
    EXPECT_EQ(view.CursorPos(), stop);
    EXPECT_LT(view.ViewStart(), stop);
    EXPECT_GT(view.ViewEnd(), stop);
  }
  for (const int64_t stop : {30000, 20000, 10000, 10000}) {
    Act("PreviousMarkerAction").trigger();
    Settle();
    EXPECT_EQ(view.CursorPos(), stop);
    EXPECT_LE(view.ViewStart(), stop);
    EXPECT_GE(view.ViewEnd(), stop);
  }
  // With a region selected, the next stop is after the region, not its own end.
  view.SetSelectionNotify(true, 20000, 29999);
  Act("NextMarkerAction").trigger();
  Settle();
  EXPECT_EQ(view.CursorPos(), 45000);
  EXPECT_FALSE(view.HasSelection());
}

TEST_F(MarkerBarTest, TheBarFollowsAnEditThatMovesTheMarkers) {
  TMDIChild& child = Open(tone_);
  TWaveView& view = child.View();
  Place(child, {{30000, 30000, "Take"}});
  const int before = Item(child, 0).left;
  view.SetSelectionNotify(true, 0, 9999);
  Act("DeleteAction").trigger();
  ASSERT_TRUE(RunUntil([&] { return child.Document().Ready && child.Document().Length == kFrames - 10000; }));
  Settle();
  EXPECT_EQ(Markers(child), (std::vector<TMarker>{{20000, 20000, "Take"}}));
  EXPECT_EQ(Item(child, 0).left, view.SampleToPixel(20000));
  EXPECT_NE(Item(child, 0).left, before);
  Act("UndoAction").trigger();
  ASSERT_TRUE(RunUntil([&] { return child.Document().Ready && child.Document().Length == kFrames; }));
  Settle();
  EXPECT_EQ(Markers(child), (std::vector<TMarker>{{30000, 30000, "Take"}}));
  EXPECT_EQ(Item(child, 0).left, view.SampleToPixel(30000));
}

// Playback through a real player on a private sound server.
using MarkerPlaybackTest = testing::TWithSoundServer<MarkerBarTest>;

TEST_F(MarkerPlaybackTest, TheMarkerKeyWhilePlayingMarksThePlayPositionAndPlaybackGoesOn) {
  // Four seconds: long enough that playback is still on when the key has been handled.
  const QString longer = Root() + "/audio/long.wav";
  {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(longer.toUtf8().constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(static_cast<size_t>(4 * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    ASSERT_EQ(sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
  }
  UseRealPlayers();
  TMDIChild& child = Open(longer);
  TWaveView& view = child.View();
  QApplication::setActiveWindow(window_.get());
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Space);
  ASSERT_TRUE(RunUntil([&] { return child.Playing() && view.CursorPos() > 0; })) << "playback never moved";
  const int64_t before = view.CursorPos();
  QTest::keyClick(&view, Qt::Key_M);
  const int64_t after = view.CursorPos();
  Settle();
  ASSERT_EQ(Markers(child).size(), 1u);
  const TMarker marker = Markers(child)[0];
  EXPECT_EQ(marker.name, "Marker 1");
  // Where the sound was when the key came: the play position as last reported.
  EXPECT_GE(marker.start, before);
  EXPECT_LE(marker.start, after);
  EXPECT_TRUE(child.Playing());
  // ... and it goes on past the marker.
  EXPECT_TRUE(RunUntil([&] { return view.CursorPos() > marker.start || !child.Playing(); }));
  EXPECT_GT(view.CursorPos(), marker.start);
  Act("StopAction").trigger();
  EXPECT_TRUE(RunUntil([&] { return !child.Playing(); }));
}

}  // namespace
}  // namespace sonvale
