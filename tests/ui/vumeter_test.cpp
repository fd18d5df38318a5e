// The level meter: how bars and peak marks move over sequences of updates, where the rows lie at several
// sizes, what Clear and a resize leave, and the painted pixels of a two-channel meter (written as a PNG).
#include "ui/waveform/vumeter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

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
  TShownMeter(int width, int height) {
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

}  // namespace
}  // namespace sonvale
