// The level meter: how bars and peak marks move over sequences of updates, where the rows lie at several
// sizes, what Clear and a resize leave, the painted pixels of a two-channel meter (written as a PNG), the
// held peak and its reset, and the dB scale's ticks against the bars they label.
#include "ui/waveform/vumeter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "ui/mainwindow/bottompanel.h"

namespace sonvale {
namespace {

const QColor kBack(0, 0, 0);
const QColor kFore(99, 197, 84);  // the main window's meter colour

// One meter value per channel, sent `times` updates in a row.
struct TRun {
  std::vector<int16_t> values;
  int times;
};

void Feed(TVUMeter& meter, const std::vector<TRun>& runs) {
  for (const TRun& run : runs)
    for (int i = 0; i < run.times; ++i) meter.Update(run.values);
}

// A shown meter of the given size (Update does nothing while hidden).
struct TShownMeter {
  TShownMeter(int width, int height, bool labels = false) {
    meter.SetShowlabels(labels);
    meter.SetBackcolor(kBack);
    meter.SetForecolor(kFore);
    meter.resize(width, height);
    meter.show();
  }
  TVUMeter meter;
};

QImage Grab(TVUMeter& meter) {
  return meter.grab().toImage();
}

// The colour at the centre of logical pixel (x, y), whatever the image's pixel ratio.
QColor At(const QImage& image, int x, int y) {
  const qreal ratio = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio));
}

TEST(VUMeter, BarsAndPeakMarksMoveAsUpdatesArrive) {
  const struct {
    const char* name;
    int width;
    std::vector<TRun> runs;
    std::vector<int> bar, peak, hold;
  } cases[] = {
      {"full scale held", 357, {{{128}, 50}}, {357}, {357}, {1}},
      {"half scale truncates and holds steady", 357, {{{64}, 4}}, {178}, {178}, {1}},
      {"the bar falls 3 px per update; the mark holds 10 updates",
       357,
       {{{128}, 1}, {{0}, 10}},
       {327},
       {357},
       {11}},
      {"after its 10 updates the mark falls 1 px", 357, {{{128}, 1}, {{0}, 11}}, {324}, {356}, {12}},
      {"a 357 px bar is 3 px after 118 silent updates", 357, {{{128}, 1}, {{0}, 118}}, {3}, {249}, {119}},
      {"and gone after 119", 357, {{{128}, 1}, {{0}, 119}}, {0}, {248}, {120}},
      {"a bar under 3 px drops to 0", 128, {{{2}, 1}, {{0}, 1}}, {0}, {2}, {2}},
      {"values under -90 dB fall as silence", 128, {{{100}, 1}, {{-20}, 2}}, {94}, {100}, {3}},
      {"a louder value lifts a falling bar at once",
       128,
       {{{100}, 1}, {{0}, 20}, {{60}, 1}},
       {60},
       {89},
       {22}},
      {"a value equal to the fallen mark sets it again",
       128,
       {{{100}, 1}, {{0}, 20}, {{90}, 1}},
       {90},
       {90},
       {1}},
      {"above full scale stops at the right edge", 357, {{{140}, 3}}, {357}, {357}, {1}},
      {"a long stretch under -90 dB leaves the mark at 0", 128, {{{5}, 1}, {{-3}, 30}}, {0}, {0}, {31}},
      {"channels move on their own", 128, {{{128, 64}, 1}, {{0, 0}, 12}}, {92, 28}, {126, 62}, {13, 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TShownMeter shown(c.width, 25);
    Feed(shown.meter, c.runs);
    ASSERT_EQ(shown.meter.ChannelCount(), static_cast<int>(c.bar.size()));
    for (size_t ch = 0; ch < c.bar.size(); ++ch) {
      EXPECT_EQ(shown.meter.Bar(ch), c.bar[ch]) << "channel " << ch;
      EXPECT_EQ(shown.meter.Peak(ch), c.peak[ch]) << "channel " << ch;
      EXPECT_EQ(shown.meter.Hold(ch), c.hold[ch]) << "channel " << ch;
    }
  }
}

TEST(VUMeter, AHiddenMeterIgnoresUpdates) {
  TVUMeter meter;
  meter.resize(357, 25);
  const std::vector<int16_t> loud{128, 128};
  meter.Update(loud);
  EXPECT_EQ(meter.ChannelCount(), 1);
  EXPECT_EQ(meter.Level(0), 0);
  EXPECT_EQ(meter.Bar(0), 0);
  EXPECT_EQ(meter.Peak(0), 0);
}

TEST(VUMeter, RowsSplitTheHeightBetweenChannels) {
  // Full-scale bars light every pixel of their rows from x = 1 to the right edge; all else is background.
  const struct {
    int width, height, channels;
    std::vector<std::pair<int, int>> rows;  // [top, bottom) of each lit row
  } cases[] = {
      {357, 25, 2, {{1, 12}, {13, 24}}},
      {127, 38, 1, {{1, 37}}},
      {127, 38, 2, {{1, 18}, {19, 36}}},
      {100, 10, 2, {{1, 4}, {5, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                 std::to_string(c.channels) + " channels");
    TShownMeter shown(c.width, c.height);
    shown.meter.Update(std::vector<int16_t>(c.channels, 128));
    const QImage image = Grab(shown.meter);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      bool rowLit = false;
      for (const auto& [top, bottom] : c.rows) rowLit = rowLit || (y >= top && y < bottom);
      for (int x = 0; x < c.width; ++x) {
        const QColor expected = rowLit && x >= 1 ? kFore : kBack;
        if (At(image, x, y) != expected && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(VUMeter, ClearAndResizeStartFromNothing) {
  TShownMeter shown(357, 25);
  Feed(shown.meter, {{{128, 100}, 3}});
  ASSERT_GT(shown.meter.Bar(1), 0);

  shown.meter.resize(300, 25);
  EXPECT_EQ(shown.meter.Level(1), 100);  // a resize keeps the levels, only the motion starts again
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(shown.meter.Bar(c), 0);
    EXPECT_EQ(shown.meter.Peak(c), 0);
    EXPECT_EQ(shown.meter.Hold(c), 0);
  }

  Feed(shown.meter, {{{128, 100}, 3}});
  shown.meter.Clear();
  EXPECT_EQ(shown.meter.ChannelCount(), 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(shown.meter.Level(c), 0);
    EXPECT_EQ(shown.meter.Bar(c), 0);
    EXPECT_EQ(shown.meter.Peak(c), 0);
    EXPECT_EQ(shown.meter.Hold(c), 0);
  }
  const QImage image = Grab(shown.meter);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(At(image, x, y), kBack) << "pixel " << x << ", " << y;
}

TEST(VUMeter, PaintsBarsAndHeldPeakMarks) {
  TShownMeter shown(357, 25);
  // A loud moment, then five quieter updates: the bars fall towards the new level and the marks stay.
  Feed(shown.meter, {{{120, 100}, 1}, {{90, 60}, 5}});
  ASSERT_EQ(shown.meter.Bar(0), 319);
  ASSERT_EQ(shown.meter.Peak(0), 334);
  ASSERT_EQ(shown.meter.Bar(1), 263);
  ASSERT_EQ(shown.meter.Peak(1), 278);
  const QImage image = Grab(shown.meter);
  image.save(QStringLiteral(SONVALE_UI_TEST_OUTPUT "/vumeter.png"));

  const struct {
    int y, bar, peak;
  } rows[] = {{1, 319, 334}, {6, 319, 334}, {11, 319, 334}, {13, 263, 278}, {23, 263, 278}};
  for (const auto& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.y));
    EXPECT_EQ(At(image, 0, row.y), kBack);
    EXPECT_EQ(At(image, 1, row.y), kFore);
    EXPECT_EQ(At(image, row.bar - 1, row.y), kFore);
    EXPECT_EQ(At(image, row.bar, row.y), kBack);
    EXPECT_EQ(At(image, row.peak - 3, row.y), kBack);
    EXPECT_EQ(At(image, row.peak - 2, row.y), kFore);
    EXPECT_EQ(At(image, row.peak - 1, row.y), kFore);
    EXPECT_EQ(At(image, row.peak, row.y), kBack);
  }
  for (const int gap : {0, 12, 24}) EXPECT_EQ(At(image, 100, gap), kBack) << "gap row " << gap;

  // A new colour redraws the frame as it stands.
  shown.meter.SetForecolor(QColor(255, 160, 0));
  EXPECT_EQ(At(Grab(shown.meter), 100, 6), QColor(255, 160, 0));
  EXPECT_EQ(At(Grab(shown.meter), 333, 6), QColor(255, 160, 0));
}

// A level above full scale lights the channel's clip mark at the row's right end; it stays while the level
// falls and goes with Clear (the end of playback). Full scale itself does not clip.
TEST(VUMeter, AboveFullScaleLightsTheClipMarkUntilClear) {
  TShownMeter shown(200, 41);  // two rows of 20 px
  TVUMeter& meter = shown.meter;
  const QColor red(220, 30, 30);
  Feed(meter, {{{128, 129}, 1}, {{0, 0}, 30}});
  EXPECT_FALSE(meter.Clipped(0));
  EXPECT_TRUE(meter.Clipped(1));
  QImage image = Grab(meter);
  EXPECT_NE(At(image, 198, 10), red);
  EXPECT_EQ(At(image, 198, 30), red);
  EXPECT_EQ(At(image, 200 - TVUMeter::kClipWidth, 30), red);
  EXPECT_NE(At(image, 200 - TVUMeter::kClipWidth - 1, 30), red);
  meter.Clear();
  EXPECT_FALSE(meter.Clipped(1));
  image = Grab(meter);
  EXPECT_EQ(At(image, 198, 30), kBack);
}

// The colour of the scale's ticks and labels on the black background.
const QColor kScale(200, 200, 200);

// Whether any pixel of the rectangle differs from the background.
bool AnythingIn(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (At(image, x, y) != kBack) return true;
  return false;
}

TEST(VUMeter, HoldsTheHighestLevelUntilClearOrAClick) {
  TShownMeter shown(400, 44, true);
  TVUMeter& meter = shown.meter;
  ASSERT_LT(meter.BarsWidth(), 400);  // room for the number
  const QRect readout(meter.BarsWidth() + 1, 0, 400 - meter.BarsWidth() - 1, meter.BarsHeight());
  EXPECT_EQ(meter.HeldText(), "");
  EXPECT_FALSE(AnythingIn(Grab(meter), readout));

  // Loud, then falling for longer than the peak marks stay: the number keeps the loudest channel's maximum.
  Feed(meter, {{{100, 60}, 1}, {{120, 90}, 1}, {{90, 60}, 40}});
  EXPECT_EQ(meter.Held(0), 120);
  EXPECT_EQ(meter.Held(1), 90);
  EXPECT_LT(meter.Peak(0), 120 * meter.BarsWidth() / 128);  // the peak mark has fallen meanwhile
  EXPECT_EQ(meter.HeldText(), "-5.7");                      // (120 - 128) x 90 / 127
  EXPECT_TRUE(AnythingIn(Grab(meter), readout));

  // A click forgets it; the next level is held again.
  QTest::mouseClick(&meter, Qt::LeftButton, {}, QPoint(50, 10));
  EXPECT_FALSE(meter.Held(0).has_value());
  EXPECT_EQ(meter.HeldText(), "");
  EXPECT_FALSE(AnythingIn(Grab(meter), readout));
  Feed(meter, {{{50, 70}, 1}});
  EXPECT_EQ(meter.HeldText(), "-41.1");  // channel 1 is now the loudest
  meter.Clear();
  EXPECT_FALSE(meter.Held(1).has_value());
  EXPECT_EQ(meter.HeldText(), "");
}

TEST(VUMeter, HeldTextAboveFullScaleAndBelowTheScale) {
  const struct {
    std::vector<int16_t> values;
    const char* text;
    bool clipped;
  } cases[] = {
      {{128}, "0.0", false},
      {{130, 20}, "+1.4", true},
      {{0, -40}, "<-90", false},
      {{1}, "-90.0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TShownMeter shown(400, 44, true);
    shown.meter.Update(c.values);
    EXPECT_EQ(shown.meter.HeldText(), c.text);
    EXPECT_EQ(shown.meter.Clipped(0), c.clipped);
  }
  // A click also puts out the clip mark.
  TShownMeter shown(400, 44, true);
  shown.meter.Update(std::vector<int16_t>{140});
  QTest::mouseClick(&shown.meter, Qt::LeftButton);
  EXPECT_FALSE(shown.meter.Clipped(0));
}

// Every scale tick is the last column a level of its dB lights: a bar at -6 dB ends exactly on the -6 tick.
TEST(VUMeter, ScaleTicksMarkWhereTheirLevelsEnd) {
  EXPECT_EQ(TVUMeter::ValueOfDb(-6.0), 119);  // Trunc(-6 x 127 / 90 + 128)
  EXPECT_EQ(TVUMeter::ValueOfDb(0.0), 128);
  for (const QSize size : {QSize(357, 40), QSize(520, 56), QSize(240, 34)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    TShownMeter shown(size.width(), size.height(), true);
    TVUMeter& meter = shown.meter;
    ASSERT_LT(meter.BarsHeight(), size.height());
    const QImage scale = Grab(meter);
    std::vector<int> ticks;
    for (int x = 0; x < meter.BarsWidth(); ++x)
      if (At(scale, x, meter.BarsHeight()) == kScale) ticks.push_back(x);
    ASSERT_EQ(ticks.size(), TVUMeter::kScaleDb.size());
    // Labels under the ticks, the 0 among them (it ends at the right end of the bars).
    const int labelsTop = meter.BarsHeight() + 3;
    const int labelsHeight = size.height() - labelsTop;
    EXPECT_TRUE(AnythingIn(scale, QRect(0, labelsTop, meter.BarsWidth(), labelsHeight)));
    EXPECT_TRUE(AnythingIn(scale, QRect(ticks.back() - 5, labelsTop, 6, labelsHeight)));

    for (size_t i = 0; i < ticks.size(); ++i) {
      const int db = TVUMeter::kScaleDb[i];
      SCOPED_TRACE(std::to_string(db) + " dB");
      meter.Clear();
      meter.Update(std::vector<int16_t>{static_cast<int16_t>(TVUMeter::ValueOfDb(db))});
      const QImage image = Grab(meter);
      int lastLit = -1;
      for (int x = 0; x < meter.BarsWidth(); ++x)
        if (At(image, x, 2) == kFore) lastLit = x;
      EXPECT_EQ(lastLit, ticks[i]);
    }
  }
}

TEST(VUMeter, TheBottomPanelsMeterHasRoomForItsScaleAndNumber) {
  TBottomPanel panel;
  panel.resize(1200, panel.sizeHint().height());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  const TVUMeter& meter = panel.LevelMeter();
  EXPECT_TRUE(meter.showlabels());
  EXPECT_LT(meter.BarsHeight(), meter.height());
  EXPECT_LT(meter.BarsWidth(), meter.width());
  EXPECT_GE(meter.BarsHeight(), 21);  // two rows of bars of 10 px
}

// Playback stopping rests the meter: the bars drop, and what the take reached (the held number and the clip
// mark) stays readable until the next Clear or a click.
TEST(VUMeter, RestDropsTheBarsAndKeepsTheHeldPeakAndTheClipMark) {
  constexpr int kBeyondChannels = TVUMeter::kMaxChannels;
  TShownMeter shown(400, 44, true);
  TVUMeter& meter = shown.meter;
  Feed(meter, {{{131, 100}, 1}, {{110, 90}, 3}});
  ASSERT_TRUE(meter.Clipped(0));
  ASSERT_GT(meter.Bar(0), 0);
  meter.Rest();
  EXPECT_EQ(meter.Bar(0), 0);
  EXPECT_EQ(meter.Peak(0), 0);
  EXPECT_EQ(meter.Level(1), 0);
  EXPECT_TRUE(meter.Clipped(0));
  EXPECT_FALSE(meter.Clipped(1));
  EXPECT_EQ(meter.Held(0), 131);
  EXPECT_EQ(meter.HeldText(), "+2.1");
  meter.Clear();
  EXPECT_FALSE(meter.Clipped(0));
  EXPECT_EQ(meter.HeldText(), "");
  // The owner can light a mark for samples past full scale that its averaged levels do not show.
  meter.MarkClipped(1);
  meter.MarkClipped(kBeyondChannels);
  Feed(meter, {{{100, 100}, 1}});
  EXPECT_FALSE(meter.Clipped(0));
  EXPECT_TRUE(meter.Clipped(1));
}

}  // namespace
}  // namespace sonvale
