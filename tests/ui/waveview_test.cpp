// The waveform view's state: attaching, zooming, scrolling, mouse and keyboard selection, snapping and
// following playback.
#include <QTest>

#include "effects/effectcommands.h"
#include "ui/waveform/rulersteps.h"
#include "storefixture.h"
#include "viewfixture.h"
#include "engine/wavfile.h"

namespace sonvale::testing {
namespace {

float Quiet(int64_t, int) {
  return 0.0f;
}

TEST_F(ViewTest, AttachShowsAllButTheLastFrameFromTheStart) {
  Open(100000, 2, Quiet);
  EXPECT_EQ(view_->ViewStart(), 0);
  EXPECT_EQ(view_->ViewEnd(), 100000 - 2);
  EXPECT_EQ(view_->VisibleLength(), 100000 - 1);
  EXPECT_EQ(bar_.Max(), 100000);
  EXPECT_EQ(bar_.PageSize(), 100000 - 1);
  EXPECT_EQ(bar_.Position(), 0);
  EXPECT_FALSE(view_->HasSelection());
  ASSERT_FALSE(cursors_.empty());
  EXPECT_EQ(cursors_.front(), 0);
  EXPECT_DOUBLE_EQ(view_->SamplesPerPixel(), (100000.0 - 2) / view_->DrawWidth());
  EXPECT_EQ(&document_->View(), view_.get());  // the document reads the selection through the view
}

// The arithmetic of the conversions and zooms is tested on the geometry value itself; these check that the
// view hands it the document's rate and length, its own width, and that the scroll bar follows.
TEST_F(ViewTest, ConversionsUseTheDocumentsRateAndTheViewsWidth) {
  Open(10000, 1, Quiet, 530, 220, 2000);  // half a millisecond per frame
  EXPECT_EQ(view_->SamplesToMs(1), 0);    // 0.5 ms -> 0
  EXPECT_EQ(view_->SamplesToMs(3), 2);    // 1.5 ms -> 2
  EXPECT_EQ(view_->SamplesToMs(5), 2);    // 2.5 ms -> 2
  EXPECT_EQ(view_->MsToSamples(7), 14);
  view_->SetViewRange(100, 100 + 2 * view_->DrawWidth(), 2 * view_->DrawWidth() + 1);  // 2 frames per column
  ASSERT_DOUBLE_EQ(view_->SamplesPerPixel(), 2.0);
  EXPECT_EQ(view_->PixelToSample(10), 120);
  EXPECT_EQ(view_->SampleToPixel(121), 10);
}

TEST_F(ViewTest, ZoomsMoveTheViewAndTheScrollBarTogether) {
  Open(10000, 1, Quiet);
  const struct {
    const char* name;
    int64_t visible, cursor;
    void (TWaveView::*zoom)();
    int64_t start, end;
  } cases[] = {
      {"in, centred on the cursor", 9999, 5000, &TWaveView::ZoomIn, 2500, 7499},
      {"in, near the start", 9999, 100, &TWaveView::ZoomIn, 0, 4999},
      {"in, near the end", 9999, 9900, &TWaveView::ZoomIn, 5000, 9999},
      {"in, refused under 16 frames", 30, 0, &TWaveView::ZoomIn, 0, 29},
      {"out", 100, 0, &TWaveView::ZoomOut, 0, 199},
      {"full", 100, 50, &TWaveView::ZoomFull, 0, 9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetViewRange(0, c.visible - 1, c.visible);
    view_->SetCursorPos(c.cursor);
    const double before = view_->SamplesPerPixel();
    (view_.get()->*c.zoom)();
    EXPECT_EQ(view_->ViewStart(), c.start);
    EXPECT_EQ(view_->ViewEnd(), c.end);
    EXPECT_EQ(view_->VisibleLength(), c.end - c.start + 1);
    EXPECT_EQ(bar_.Position(), c.start);
    EXPECT_EQ(bar_.PageSize(), c.end - c.start + 1);
    EXPECT_DOUBLE_EQ(view_->SamplesPerPixel(), (c.end - c.start) / static_cast<double>(view_->DrawWidth()));
    if (c.zoom == &TWaveView::ZoomIn && c.visible > 30) {
      EXPECT_EQ(bar_.SmallChange(), static_cast<int64_t>(before) * 6);
      EXPECT_EQ(bar_.LargeChange(), bar_.SmallChange() * 64);
    }
  }
  view_->SetCursorPos(5000);
  view_->ZoomOneToOne();
  EXPECT_EQ(view_->VisibleLength(), view_->DrawWidth());
  EXPECT_DOUBLE_EQ(view_->SamplesPerPixel(), (view_->DrawWidth() - 1.0) / view_->DrawWidth());
}

TEST_F(ViewTest, ZoomToSelectionShowsTheSelectionInclusive) {
  Open(10000, 1, Quiet);
  view_->SetSelection(true, 2000, 2999);
  view_->ZoomToSelection();
  EXPECT_EQ(view_->ViewStart(), 2000);
  EXPECT_EQ(view_->ViewEnd(), 2999);
  EXPECT_EQ(view_->VisibleLength(), 1000);
  EXPECT_EQ(bar_.Position(), 2000);
  EXPECT_EQ(bar_.PageSize(), 1000);
  // Refused from a view under 16 frames.
  view_->SetViewRange(0, 9, 10);
  view_->ZoomToSelection();
  EXPECT_EQ(view_->VisibleLength(), 10);
}

TEST_F(ViewTest, VerticalZoomReachesTheView) {
  Open(1000, 1, Quiet);
  view_->VZoomIn();
  EXPECT_FLOAT_EQ(view_->VZoom(), 1.1f);
  view_->VZoomAll();
  view_->VZoomOut();
  EXPECT_FLOAT_EQ(view_->VZoom(), 0.9f);
}

TEST_F(ViewTest, TheScrollBarMovesTheViewAndStopsAtTheEnd) {
  Open(10000, 1, Quiet);
  view_->SetViewRange(0, 999, 1000);
  bar_.SetPosition(4000);
  EXPECT_EQ(view_->ViewStart(), 4000);
  EXPECT_EQ(view_->ViewEnd(), 4999);
  bar_.SetPosition(9500);  // past the end: the view keeps its length and ends on the last frame
  EXPECT_EQ(view_->ViewEnd(), 9999);
  EXPECT_EQ(view_->ViewStart(), 9000);
  EXPECT_EQ(bar_.Position(), 9000);
  EXPECT_EQ(view_->VisibleLength(), 1000);
}

TEST_F(ViewTest, AClickPlacesTheCursorAndClearsTheSelection) {
  Open(10000, 1, Quiet);
  view_->SetSelection(true, 100, 200);
  selects_.clear();
  const int x = 300;
  QTest::mouseClick(view_.get(), Qt::LeftButton, {}, QPoint(x, 100));
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(view_->CursorPos(), view_->PixelToSample(x));
  ASSERT_FALSE(selects_.empty());
  const TSelectReport& last = selects_.back();
  EXPECT_FALSE(last.selected);
  EXPECT_EQ(last.start, 0);
  EXPECT_EQ(last.stop, 0);
  EXPECT_EQ(last.startMs, 0);
  EXPECT_EQ(last.stopMs, 0);
}

TEST_F(ViewTest, DraggingSelectsFromThePressToThePointerInEitherDirection) {
  Open(10000, 1, Quiet);
  const struct { int from, to; } cases[] = {{100, 250}, {250, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    view_->SetSelection(false, 0, 0);
    selects_.clear();
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(c.from, 100));
    QTest::mouseMove(view_.get(), QPoint(c.to, 100));
    const size_t whileDragging = selects_.size();
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(c.to, 100));
    const int64_t a = view_->PixelToSample(std::min(c.from, c.to));
    const int64_t b = view_->PixelToSample(std::max(c.from, c.to));
    EXPECT_TRUE(view_->HasSelection());
    EXPECT_EQ(view_->SelStart(), a);
    EXPECT_EQ(view_->SelEnd(), b);
    EXPECT_EQ(view_->CursorPos(), view_->PixelToSample(c.to));
    ASSERT_EQ(selects_.size(), whileDragging + 1);  // reported on release only
    EXPECT_TRUE(selects_.back().selected);
    EXPECT_EQ(selects_.back().start, a);
    EXPECT_EQ(selects_.back().stop, b);
    EXPECT_EQ(selects_.back().stopMs, view_->SamplesToMs(b));
  }
}

TEST_F(ViewTest, PressingNearAnEdgeMovesOnlyThatEdge) {
  Open(10000, 1, Quiet);
  const int64_t start = view_->PixelToSample(100);
  const int64_t end = view_->PixelToSample(300);
  const int tolerance = view_->EdgeTolerance();
  const struct {
    const char* name;
    int press, to;
    int64_t expectStart, expectEnd;
  } cases[] = {
      {"start edge, dragged left", 100 + tolerance, 50, view_->PixelToSample(50), end},
      {"end edge, dragged right", 300 - tolerance, 400, start, view_->PixelToSample(400)},
      {"start edge, dragged past the end", 100 - tolerance, 350, end, view_->PixelToSample(350)},
      {"end edge, released without moving", 300, 300, start, end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetSelection(true, start, end);
    selects_.clear();
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(c.press, 100));
    if (c.to != c.press) QTest::mouseMove(view_.get(), QPoint(c.to, 100));
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(c.to, 100));
    EXPECT_TRUE(view_->HasSelection());
    EXPECT_EQ(view_->SelStart(), c.expectStart);
    EXPECT_EQ(view_->SelEnd(), c.expectEnd);
    ASSERT_EQ(selects_.size(), 1u);
    EXPECT_TRUE(selects_.back().selected);
  }
  // Just outside the tolerance a press starts a new selection.
  view_->SetSelection(true, start, end);
  QTest::mouseClick(view_.get(), Qt::LeftButton, {}, QPoint(100 + tolerance + 2, 100));
  EXPECT_FALSE(view_->HasSelection());
}

TEST_F(ViewTest, DoubleClickSelectsEverythingOnRelease) {
  Open(10000, 2, Quiet);
  QTest::mouseDClick(view_.get(), Qt::LeftButton, {}, QPoint(200, 100));
  QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(200, 100));  // what follows a double-click
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_EQ(view_->SelStart(), 0);
  EXPECT_EQ(view_->SelEnd(), 9999);
  EXPECT_EQ(view_->CursorPos(), 9999);
  ASSERT_FALSE(selects_.empty());
  EXPECT_TRUE(selects_.back().selected);
  EXPECT_EQ(selects_.back().stop, 9999);
}

TEST_F(ViewTest, DraggingPastTheRightEdgeScrollsThePointersFrameIntoView) {
  Open(100000, 1, Quiet);
  view_->SetViewRange(0, 9999, 10000);
  QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(100, 100));
  const int outside = view_->DrawWidth() + 20;  // over the scale strip, beyond the last column
  const int64_t target = view_->PixelToSample(outside);
  QTest::mouseMove(view_.get(), QPoint(outside, 100));
  EXPECT_EQ(view_->ViewEnd(), target);
  EXPECT_EQ(view_->ViewStart(), target - 9999);
  EXPECT_EQ(bar_.Position(), view_->ViewStart());
  EXPECT_EQ(view_->SelEnd(), target);
  EXPECT_TRUE(view_->AutoScrolling());
  QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(outside, 100));
  EXPECT_FALSE(view_->AutoScrolling());
}

TEST_F(ViewTest, ArrowKeysMoveByOneColumnAndShiftExtends) {
  Open(10000, 1, Quiet);
  view_->SetViewRange(0, 1000, 1001);  // two frames per column
  const int64_t step = 2;
  ASSERT_DOUBLE_EQ(view_->SamplesPerPixel(), 1000.0 / view_->DrawWidth());
  ASSERT_EQ(RoundEven(view_->SamplesPerPixel()), step);
  const struct {
    const char* name;
    int64_t cursor;
    Qt::Key key;
    int64_t expected;
  } cases[] = {{"right", 500, Qt::Key_Right, 502},
               {"left", 500, Qt::Key_Left, 498},
               {"left from the step", 2, Qt::Key_Left, 0},
               {"right at the end", 9999, Qt::Key_Right, 9999},
               {"home", 500, Qt::Key_Home, 0},
               {"end", 500, Qt::Key_End, 9999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetViewRange(0, 1000, 1001);
    view_->SetCursorPos(c.cursor);
    QTest::keyClick(view_.get(), c.key);
    EXPECT_EQ(view_->CursorPos(), c.expected);
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_GE(view_->CursorPos(), view_->ViewStart());  // the cursor is kept in view
    EXPECT_LE(view_->CursorPos(), view_->ViewEnd());
  }
  view_->SetViewRange(0, 1000, 1001);
  view_->SetCursorPos(500);
  selects_.clear();
  QTest::keyClick(view_.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view_.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_EQ(view_->SelStart(), 500);
  EXPECT_EQ(view_->SelEnd(), 504);
  ASSERT_FALSE(selects_.empty());
  EXPECT_TRUE(selects_.back().selected);  // each key release reports the keyboard-made selection
  EXPECT_EQ(selects_.back().stop, 504);
  // From the start edge, Shift+Left moves the start; the end stays.
  view_->SetCursorPos(500);
  QTest::keyClick(view_.get(), Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(view_->SelStart(), 498);
  EXPECT_EQ(view_->SelEnd(), 504);
  // Shift+End extends to the last frame and scrolls it into view; a plain key drops the selection.
  QTest::keyClick(view_.get(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(view_->SelEnd(), 9999);
  EXPECT_EQ(view_->ViewEnd(), 9999);
  EXPECT_EQ(bar_.Position(), view_->ViewStart());
  QTest::keyClick(view_.get(), Qt::Key_Home);
  EXPECT_FALSE(view_->HasSelection());
  EXPECT_EQ(view_->ViewStart(), 0);
}

TEST_F(ViewTest, SnapMovesBothEndsToTheQuietestNearbyFrame) {
  // A loud tone with one silent frame 30 frames after the start and 40 frames before the end.
  Open(44100, 1, [](int64_t f, int) { return (f == 1030 || f == 2960) ? 0.0f : 0.5f + 0.0001f * (f % 7); });
  view_->SetSelection(true, 1000, 3000);
  selects_.clear();
  view_->SnapSelection();
  EXPECT_EQ(view_->SelStart(), 1030);
  EXPECT_EQ(view_->SelEnd(), 2960);
  ASSERT_EQ(selects_.size(), 1u);
  EXPECT_EQ(selects_[0].start, 1030);
  // Ends closer than 5 ms that snap to the same frame leave the selection as it was.
  view_->SetSelection(true, 1020, 1040);
  view_->SnapSelection();
  EXPECT_EQ(view_->SelStart(), 1020);
  EXPECT_EQ(view_->SelEnd(), 1040);
}

TEST_F(ViewTest, PlaybackMovesTheCursorToTheMiddleThenScrollsUnderIt) {
  Open(1000000, 1, Quiet);
  view_->SetViewRange(0, 9999, 10000);
  std::vector<bool> statuses;
  QObject::connect(view_.get(), &TWaveView::playStatusChanged, [&](bool s) { statuses.push_back(s); });
  view_->PlayerStatusChanged(true);
  EXPECT_TRUE(view_->Playing());
  // PlayStart is 0 (the cursor). Reports of frames played:
  view_->PlayPosition(2000);
  EXPECT_EQ(view_->CursorPos(), 2000);
  EXPECT_EQ(view_->ViewStart(), 0);  // still left of the middle: the view stays
  view_->PlayPosition(5200);
  EXPECT_EQ(view_->ViewStart(), 0);  // the cursor was left of the middle before this report
  view_->PlayPosition(8000);
  EXPECT_EQ(view_->ViewStart(), 8000 - 5000);  // now centred
  EXPECT_EQ(bar_.Position(), 3000);
  view_->PlayPosition(20000);
  EXPECT_EQ(view_->ViewStart(), 15000);
  EXPECT_EQ(view_->CursorPos(), 20000);
  // Stopping reports 0: the cursor returns to where playback began and the view follows it there.
  view_->PlayPosition(0);
  view_->PlayerStatusChanged(false);
  EXPECT_EQ(view_->CursorPos(), 0);
  EXPECT_EQ(view_->ViewStart(), 0);
  EXPECT_FALSE(view_->Playing());
  EXPECT_EQ(statuses, (std::vector<bool>{true, false}));
}

TEST_F(ViewTest, PlaybackZoomedInKeepsTheCursorCentredFromTheFirstReport) {
  Open(100000, 1, Quiet);
  view_->SetViewRange(0, 99, 100);  // under one frame per column
  view_->PlayerStatusChanged(true);
  view_->PlayPosition(300);
  EXPECT_EQ(view_->ViewStart(), 250);
  EXPECT_EQ(view_->VisibleLength(), 100);
  view_->PlayPosition(99990);  // near the end the view stops at the last frame
  EXPECT_EQ(view_->ViewEnd(), 99999);
  EXPECT_EQ(view_->ViewStart(), 99900);
}

TEST_F(ViewTest, TheChannelMaskIsReportedAndTheViewRestoresUndoneState) {
  Open(10000, 2, Quiet);
  std::vector<quint16> masks;
  QObject::connect(view_.get(), &TWaveView::channelMaskChanged, [&](quint16 mask) { masks.push_back(mask); });
  view_->SetChannelMask(0x0002);
  EXPECT_EQ(view_->ChannelMask(), 0x0002);
  view_->SetChannelMask(0xFFFF);
  EXPECT_EQ(masks, (std::vector<quint16>{0x0002, 0xFFFF}));
  // The document saves and restores the view's selection and zoom around an edit.
  view_->SetViewRange(1000, 2999, 2000);
  view_->SetSelection(true, 1500, 1999);
  document_->Mute(view_->Selection());
  view_->SetSelection(false, 0, 0);
  view_->SetViewRange(0, 9999, 10000);
  document_->Undo();
  EXPECT_TRUE(view_->HasSelection());
  EXPECT_EQ(view_->SelStart(), 1500);
  EXPECT_EQ(view_->SelEnd(), 1999);
  EXPECT_EQ(view_->ViewStart(), 1000);
  EXPECT_EQ(view_->ViewEnd(), 2999);
}

// The command line keeps a view state where the editor has this widget: the same edits, given the same
// selections and cursor as the commands take them, leave the same selection and cursor in both, and so the
// same audio, whichever edit hands over a range's exclusive end (a paste at the end, a mute of everything).
TEST_F(ViewTest, TheHeadlessViewStateSelectsAndPlacesTheCursorAsTheWidgetDoes) {
  const auto clicks = [](int64_t f, int c) {
    return f % 3000 == 700 || f % 3000 == 701 ? 0.9f : Sine(f + 13 * c, 100.0, 0.3);
  };
  Open(20000, 2, clicks);
  std::vector<float> samples = ReadAll(*document_->Store());
  auto headless = MakeDocument(samples, 2);  // with no view: it keeps its own state
  Twavefile* documents[] = {document_.get(), headless.get()};
  using TStep = std::function<void(Twavefile&, TDocumentView&)>;
  const auto selectAll = [](Twavefile& d, TDocumentView& v) { v.SetSelection(true, 0, d.Length - 1); };
  const auto cursorToStart = [](Twavefile&, TDocumentView& v) { v.SetCursorPos(v.SelStart()); };
  const std::pair<const char*, TStep> steps[] = {
      {"select all", selectAll},
      {"copy", [](Twavefile& d, TDocumentView& v) { d.Copy(v.Selection()); }},
      {"paste at the end",
       [](Twavefile& d, TDocumentView&) {
         d.Paste(TPasteMode::Insert, {d.Length, d.Length});
       }},
      {"mute", [](Twavefile& d, TDocumentView& v) { d.Mute(v.Selection()); }},
      {"select", [](Twavefile&, TDocumentView& v) { v.SetSelection(true, 15000, 24999); }},
      {"delete",
       [&](Twavefile& d, TDocumentView& v) {
         cursorToStart(d, v);
         d.DeleteSelection(v.Selection());
       }},
      {"paste overwrite at the cursor",
       [](Twavefile& d, TDocumentView& v) {
         d.Paste(TPasteMode::Overwrite, {v.CursorPos(), v.CursorPos()});
       }},
      {"paste mix at the cursor",
       [](Twavefile& d, TDocumentView& v) {
         d.Paste(TPasteMode::Mix, {v.CursorPos(), v.CursorPos()});
       }},
      {"select all again", selectAll},
      {"mute everything", [](Twavefile& d, TDocumentView& v) { d.Mute(v.Selection()); }},
      {"undo", [](Twavefile& d, TDocumentView&) { d.Undo(); }},
      {"deselect", [](Twavefile&, TDocumentView& v) { v.SetSelection(false, v.SelStart(), v.SelEnd()); }},
      {"declick", [](Twavefile& d, TDocumentView& v) { ASSERT_TRUE(Declick(d, v.Selection())); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    for (Twavefile* d : documents) step(*d, d->View());
    TDocumentView& widget = *view_;
    TDocumentView& state = headless->View();
    ASSERT_EQ(document_->Length, headless->Length);
    EXPECT_EQ(widget.HasSelection(), state.HasSelection());
    EXPECT_EQ(widget.SelStart(), state.SelStart());
    EXPECT_EQ(widget.SelEnd(), state.SelEnd());
    EXPECT_EQ(widget.CursorPos(), state.CursorPos());
  }
  // The overwrite went from just before the deleted stretch past the end, which put the cursor back at 0
  // for the mix.
  EXPECT_EQ(document_->Length, 14999 + 20000);
  EXPECT_EQ(ReadAll(*document_->Store()), ReadAll(*headless->Store()));
}

}  // namespace
}  // namespace sonvale::testing
