// The waveform view's picture, pixel by pixel: lanes, zero lines, the waveform from the overview and from the
// samples, the selection blend, the cursor, and the point cache across scrolls. Each case also writes its
// picture into the build folder.
#include <QColor>

#include "engine/cache.h"
#include "engine/largefile.h"
#include "viewfixture.h"
#include "engine/wavfile.h"

namespace sonvale::testing {
namespace {

// The colour of logical pixel (x, y): on a screen with more device pixels per logical one, its top-left
// device pixel.
QColor At(const QImage& image, int x, int y) {
  const qreal ratio = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

// Whether any device pixel of logical pixel (x, y) has `colour` (a vertex drawn on a 2x screen lights only
// some of its four).
bool Lit(const QImage& image, int x, int y, QColor colour) {
  const int ratio = static_cast<int>(image.devicePixelRatio());
  for (int dy = 0; dy < ratio; ++dy) {
    for (int dx = 0; dx < ratio; ++dx) {
      if (image.pixelColor(x * ratio + dx, y * ratio + dy) == colour) return true;
    }
  }
  return false;
}

bool Near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor kWave(230, 240, 250);
const QColor kCursor(255, 0, 0);
const QColor kZero(140, 23, 23);
const QColor kGrey(161, 161, 161);
const QColor kTop(65, 108, 153);
const QColor kBottom(32, 64, 102);

// Rows of column x (within [from, to)) that hold `colour`.
std::vector<int> RowsWith(const QImage& image, int x, QColor colour, int from, int to) {
  std::vector<int> rows;
  for (int y = from; y < to; ++y) {
    if (At(image, x, y) == colour) rows.push_back(y);
  }
  return rows;
}

TEST_F(ViewTest, LanesZeroLinesAndTheWaveformOfAStereoDocument) {
  // A steady level per channel: +0.5 on the left, -0.25 on the right.
  Open(200000, 2, [](int64_t, int c) { return c == 0 ? 0.5f : -0.25f; });
  const QImage image = SaveGrab("stereo_levels");
  const int drawHeight = view_->DrawHeight();
  const int ruler = view_->RulerHeight();
  const double lane = drawHeight / 4.0;
  const double g = lane * 0.9;
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const int centre = view_->LaneCenter(c);
    EXPECT_EQ(centre, static_cast<int>(std::nearbyint(lane * (2 * c + 1))) + ruler);
    EXPECT_EQ(At(image, 40, centre), kZero);
    const int y = centre - static_cast<int>(std::nearbyint((c == 0 ? 0.5 : -0.25) * g));
    EXPECT_EQ(At(image, 40, y), kWave);
    // The lane's gradient runs from the first colour at its top to the second at its bottom.
    const int top = ruler + static_cast<int>(std::nearbyint(lane * 2 * c)) + 1;
    const int bottom = ruler + static_cast<int>(std::nearbyint(lane * (2 * c + 2))) - 1;
    EXPECT_TRUE(Near(At(image, 3, top + 1), kTop, 6)) << At(image, 3, top + 1).name().toStdString();
    EXPECT_TRUE(Near(At(image, 3, bottom - 1), kBottom, 6)) << At(image, 3, bottom - 1).name().toStdString();
  }
  // The white separator between the lanes.
  EXPECT_EQ(At(image, 40, ruler + static_cast<int>(std::nearbyint(lane * 2))), QColor(Qt::white));
}

TEST_F(ViewTest, AChannelOutsideTheMaskIsGreyOnBlack) {
  Open(200000, 2, [](int64_t, int) { return 0.5f; });
  view_->SetChannelMask(0x0001);
  const QImage image = SaveGrab("right_channel_off");
  const int g = static_cast<int>(std::nearbyint(view_->DrawHeight() / 4.0 * 0.9 * 0.5));
  EXPECT_EQ(At(image, 40, view_->LaneCenter(0) - g), kWave);
  EXPECT_EQ(At(image, 40, view_->LaneCenter(1) - g), kGrey);
  EXPECT_EQ(At(image, 40, view_->LaneCenter(1) + 10), QColor(Qt::black));
  EXPECT_EQ(At(image, 40, view_->LaneCenter(1)), kZero);  // the zero line is drawn as for the others
  EXPECT_NE(At(image, 40, view_->LaneCenter(0) + 10), QColor(Qt::black));
}

TEST_F(ViewTest, TheSelectionIsBlendedAtAlpha110AndTheCursorDrawnWithItsTriangles) {
  Open(200000, 1, [](int64_t f, int) { return Sine(f, 3000.0); });
  const QImage plain = Grab();
  view_->SetSelection(true, view_->PixelToSample(100), view_->PixelToSample(200));
  view_->SetCursorPos(view_->PixelToSample(300));
  const QImage image = SaveGrab("selection_and_cursor");
  const QColor yellow(255, 255, 0);
  for (const QPoint p : {QPoint(150, view_->RulerHeight() + 5), QPoint(120, view_->LaneCenter(0) + 40)}) {
    const QColor under = At(plain, p.x(), p.y());
    const QColor expected((under.red() * 145 + yellow.red() * 110) / 255,
                          (under.green() * 145 + yellow.green() * 110) / 255,
                          (under.blue() * 145 + yellow.blue() * 110) / 255);
    EXPECT_TRUE(Near(At(image, p.x(), p.y()), expected, 2)) << At(image, p.x(), p.y()).name().toStdString();
  }
  EXPECT_EQ(At(image, 250, view_->RulerHeight() + 5), At(plain, 250, view_->RulerHeight() + 5));
  const int x = view_->SampleToPixel(view_->CursorPos());
  EXPECT_EQ(x, 300);
  const int ruler = view_->RulerHeight();
  const int h = view_->height();
  EXPECT_EQ(RowsWith(image, x, kCursor, ruler, h).size(), static_cast<size_t>(h - ruler));
  for (const QPoint p :
       {QPoint(x - 3, ruler), QPoint(x + 3, ruler), QPoint(x - 3, h - 1), QPoint(x + 3, h - 1)}) {
    // On a 2x screen the outline's corner may land half a logical pixel inward.
    const int inward = p.x() > x ? -1 : 1;
    EXPECT_TRUE(Lit(image, p.x(), p.y(), kCursor) ||
                (image.devicePixelRatio() > 1 && Lit(image, p.x() + inward, p.y(), kCursor)))
        << p.x() << "," << p.y();
  }
  // Moving the cursor restores the old column from the selection layer.
  view_->SetCursorPos(view_->PixelToSample(150));
  const QImage moved = Grab();
  EXPECT_TRUE(RowsWith(moved, 300, kCursor, ruler, h).empty());
  EXPECT_EQ(At(moved, 300, ruler + 5), At(plain, 300, ruler + 5));
  EXPECT_EQ(At(moved, view_->SampleToPixel(view_->CursorPos()), view_->LaneCenter(0) + 30), kCursor);
}

TEST_F(ViewTest, NoCursorAtTheFirstOrLastVisibleFrame) {
  Open(20000, 1, [](int64_t, int) { return 0.0f; });
  view_->SetViewRange(1000, 5999, 5000);
  for (const int64_t pos : {int64_t{1000}, int64_t{5999}}) {
    SCOPED_TRACE(pos);
    view_->SetCursorPos(pos);
    view_->Repaint();
    const QImage image = Grab();
    for (int x = 0; x < view_->DrawWidth(); ++x) {
      ASSERT_TRUE(RowsWith(image, x, kCursor, view_->RulerHeight(), view_->height()).empty()) << x;
    }
  }
  view_->SetCursorPos(1001);
  EXPECT_FALSE(
      RowsWith(Grab(), view_->SampleToPixel(1001), kCursor, view_->RulerHeight(), view_->height()).empty());
}

TEST_F(ViewTest, AOneFrameViewIsAFlatLineAtThatFramesValue) {
  Open(1000, 1, [](int64_t f, int) { return f == 500 ? 0.5f : -0.5f; });
  view_->SetViewRange(500, 500, 1);
  const QImage image = SaveGrab("one_frame");
  const int y =
      view_->LaneCenter(0) - static_cast<int>(std::nearbyint(view_->DrawHeight() / 2.0 * 0.9 * 0.5));
  // (Both ends carry a frame's point.)
  for (const int x : {10, view_->DrawWidth() / 2, view_->DrawWidth() - 10}) {
    EXPECT_EQ(At(image, x, y), kWave) << x;
    EXPECT_NE(At(image, x, y + 3), kWave) << x;
  }
}

// From 4 pixels per frame on every frame is a filled point on the line: 3 px square below 8 pixels per
// frame, 5 px from there; between two frames there is only the line.
TEST_F(ViewTest, PointsMarkTheFramesFromFourPixelsPerFrame) {
  Open(1000, 1, [](int64_t, int) { return 0.5f; });
  const int y =
      view_->LaneCenter(0) - static_cast<int>(std::nearbyint(view_->DrawHeight() / 2.0 * 0.9 * 0.5));
  // With a 500-column area, v visible frames lie 500 / (v - 1) pixels apart.
  ASSERT_EQ(view_->DrawWidth(), 500);
  const struct {
    int64_t visible;
    int side;  // of the point; 0 for none
  } cases[] = {{31, 5}, {63, 5}, {64, 3}, {126, 3}, {127, 0}, {400, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    view_->SetViewRange(100, 100 + c.visible - 1, c.visible);
    const QImage image = SaveGrab("frames_" + std::to_string(c.visible));
    const int x = view_->SampleToPixel(110);
    const int between = (x + view_->SampleToPixel(111)) / 2;
    const int half = c.side / 2;
    EXPECT_EQ(At(image, x, y), kWave);
    for (int d = 1; d <= 3; ++d) {
      SCOPED_TRACE(d);
      // The point's column above and below the line, and (up to the first pixel past the point, short of
      // the next frame's) its row left and right of the frame's column.
      EXPECT_EQ(At(image, x, y - d) == kWave, d <= half);
      EXPECT_EQ(At(image, x, y + d) == kWave, d <= half);
      if (c.side > 0 && d <= half + 1) {
        EXPECT_EQ(At(image, x - d, y + 1) == kWave, d <= half);
        EXPECT_EQ(At(image, x + d, y - 1) == kWave, d <= half);
      }
    }
    if (c.side > 0) {
      // Between two points only the line.
      EXPECT_EQ(At(image, between, y), kWave);
      EXPECT_NE(At(image, between, y - 1), kWave);
      EXPECT_NE(At(image, between, y + 1), kWave);
    }
  }
}

// A document whose overview says something else than its samples, to see which one a column reads.
std::unique_ptr<Twavefile> SilentWithLoudOverview(TTestHost& host, TEncManager& encoders,
                                                  const std::string& folder, int64_t frames) {
  auto document = std::make_unique<Twavefile>(host, encoders);
  auto store = std::make_unique<TLargeFile>(1, 44100);
  store->AppendSourceToAll(MakeSource(std::vector<float>(static_cast<size_t>(frames), 0.0f), 1));
  store->UpdateLength();
  auto overview = std::make_unique<TFilter>(1);
  const std::vector<float> loud(static_cast<size_t>(frames), 0.8f);
  overview->Feed(loud.data(), frames);
  overview->Finish();
  document->NewFromStore(folder + "/overview.wav", std::move(store), std::move(overview));
  return document;
}

TEST_F(ViewTest, TheOverviewIsReadFrom1024FramesPerColumnUp) {
  OpenDocument(SilentWithLoudOverview(host_, encoders_, folder_, 2000000));
  const int width = view_->DrawWidth();
  const int loudY =
      view_->LaneCenter(0) - static_cast<int>(std::nearbyint(view_->DrawHeight() / 2.0 * 0.9 * 0.8));
  const struct {
    int64_t visible;
    bool overview;
  } cases[] = {{int64_t{1024} * width + 1, true}, {int64_t{1024} * width, false}};  // 1024 and 1023.998
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    view_->SetViewRange(0, c.visible - 1, c.visible);
    const QImage image = Grab();
    EXPECT_EQ(At(image, 100, loudY) == kWave, c.overview);
    EXPECT_EQ(At(image, 100, view_->LaneCenter(0)) == kWave, !c.overview);
  }
}

TEST_F(ViewTest, ScrollingAtTheSameZoomRecomputesOnlyTheExposedColumns) {
  Open(400000, 2, [](int64_t f, int c) { return Sine(f, c == 0 ? 20000.0 : 7000.0); });
  const int width = view_->DrawWidth();
  view_->SetViewRange(0, 100 * width, 100 * width + 1);  // 100 frames per column
  EXPECT_EQ(view_->LastRecomputed(), width);
  const QImage before = Grab();
  bar_.SetPosition(100 * 50);  // 50 columns to the right
  EXPECT_EQ(view_->LastRecomputed(), 50);
  const QImage scrolled = SaveGrab("scrolled");
  view_->ResetDrawCache();
  view_->Repaint();
  EXPECT_EQ(view_->LastRecomputed(), width);
  const QImage fresh = Grab();
  // The reused columns are the ones a full recomputation gives, and they moved by 50 columns.
  const int ruler = view_->RulerHeight();
  for (int x = 0; x < width - 50; x += 7) {
    for (int y = ruler + 1; y < view_->height(); ++y) {
      ASSERT_EQ(At(scrolled, x, y), At(fresh, x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(RowsWith(scrolled, 10, kWave, ruler, view_->height()),
            RowsWith(before, 60, kWave, ruler, view_->height()));
  // A selection change redraws without recomputing the waveform.
  view_->SetSelection(true, 100000, 120000);
  EXPECT_EQ(view_->LastRecomputed(), 0);
}

TEST_F(ViewTest, AnEmptyViewShowsTheDottedGrid) {
  view_ = std::make_unique<TWaveView>();
  view_->resize(530, 220);
  view_->Repaint();
  const QImage image = SaveGrab("empty");
  const int spacing = view_->DrawWidth() / 10;
  int black = 0;
  for (int y = view_->RulerHeight() + 1; y < view_->height(); ++y)
    black += At(image, spacing * 3, y) == Qt::black;
  EXPECT_GT(black, (view_->height() - view_->RulerHeight()) / 4);  // dotted, not solid and not missing
  EXPECT_LT(black, view_->height() - view_->RulerHeight() - 4);
}

TEST_F(ViewTest, ASessionPictureForAPerson) {
  // A few seconds of a tone under a decaying envelope, selected in part, with the cursor inside the
  // selection.
  Open(
      44100 * 6, 2,
      [](int64_t f, int c) {
        const double t = static_cast<double>(f) / 44100.0;
        return static_cast<float>(std::exp(-0.4 * t) * (c == 0 ? 0.9 : 0.5) * std::sin(2 * M_PI * 3.0 * t) *
                                  std::sin(2 * M_PI * 220.0 * t));
      },
      900, 360);
  view_->SetSelection(true, 44100, 44100 * 2);
  view_->SetCursorPos(44100 * 3 / 2);
  const QImage image = SaveGrab("session");
  EXPECT_EQ(At(image, view_->SampleToPixel(44100 * 3 / 2), view_->LaneCenter(0) + 3), kCursor);
  view_->SetViewRange(44100, 44100 + 400, 401);
  SaveGrab("session_zoomed");
  view_->SetTimeRuler(false);
  SaveGrab("session_frames");
}

}  // namespace
}  // namespace sonvale::testing
