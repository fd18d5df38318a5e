// TVUMeter: the horizontal level meter of the main window, one bar per channel with a falling peak mark, a
// clip mark and, with labels shown, a dB scale under the bars and the held peak as a number beside them.
//
// It knows nothing of audio. The owner feeds it meter values, one per channel, on every tick of its playback
// timer: Trunc(level in dB x 127 / 90 + 128), so 128 is full scale, 1 is -90 dB and below 1 is quieter still.
// With a bar area b pixels wide, a value v lights v x b / 128 pixels (integer division). A bar jumps up at
// once and falls 3 px per update; a peak mark stays for the 10 updates after the one that set it, then falls
// 1 px per update. A channel that goes above full scale lights its clip mark, the rightmost 4 px of its row
// in red. The held peak is the highest value of each channel since the last Clear or ResetHold (a click on
// the meter); ResetHold also puts out the clip marks, which otherwise stay until Clear. When playback stops
// the owner calls Rest, which drops the bars but keeps the held peak and the clip marks readable.
//
// Geometry, in device-independent pixels: without labels the bar area is the whole widget. With labels, and
// room for them, a scale strip of one small text line plus 3 px of tick marks takes the bottom of the widget,
// and the held peak of the loudest channel, in dB with one decimal, takes a column at its right. A scale tick
// for d dB is the last column that a level of d dB lights, so a bar at that level ends exactly on it; where
// labels would crowd, the less round ones are left out. With n channels and a bar area b wide and h high
// each row is r = (h - 1) / n pixels high and bar c fills x in [1, bar) and y in [r c + 1, r c + r); its peak
// mark fills x in [peak - 2, peak) of the same rows. Everything is drawn into an image at the screen's device
// pixel ratio, which paintEvent copies; the widget is opaque. User-interface thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace sonvale {

class TVUMeter : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor backcolor READ backcolor WRITE SetBackcolor)
  Q_PROPERTY(QColor forecolor READ forecolor WRITE SetForecolor)
  Q_PROPERTY(bool showlabels READ showlabels WRITE SetShowlabels)

 public:
  // More channels than a document can hold; values beyond this many are ignored.
  static constexpr int kMaxChannels = 8;
  // Updates a peak mark stays before it falls, and how far marks and bars fall per update, in pixels.
  static constexpr int kHoldUpdates = 10;
  static constexpr int kPeakFall = 1;
  static constexpr int kBarFall = 3;
  static constexpr int kClipWidth = 4;

  // A new meter is 127 x 38 with black bars on black and one channel.
  explicit TVUMeter(QWidget* parent = nullptr);

  QColor backcolor() const { return backcolor_; }
  QColor forecolor() const { return forecolor_; }
  // Whether the dB scale and the held peak's number are drawn (when the widget has room for them).
  bool showlabels() const { return showlabels_; }
  // A new colour redraws the current frame.
  void SetBackcolor(const QColor& color);
  void SetForecolor(const QColor& color);
  void SetShowlabels(bool show);

  // Draws a new frame from one meter value per channel (values.size() channels, at most kMaxChannels) and
  // schedules a repaint. An empty span leaves the state alone. Does nothing while the widget is hidden.
  void Update(std::span<const int16_t> values);
  // Sets every level, bar, peak mark and hold counter to 0, forgets the held peaks and the clip marks and
  // repaints the empty meter (the background, and the scale when shown).
  void Clear();
  // Lights channel c's clip mark (as a value above full scale does): the owner knows of samples past full
  // scale that the levels it feeds, averages over a block, do not show. c outside [0, kMaxChannels) is
  // ignored; the mark is drawn with the next frame.
  void MarkClipped(int c);
  // Forgets the held peaks and puts out the clip marks; the bars and peak marks go on moving.
  void ResetHold();
  // Sets every level, bar, peak mark and hold counter to 0 and repaints; the held peaks and the clip marks
  // stay, so that what the last playback reached can still be read after it stopped.
  void Rest();

  // The meter value of a level in dB, and the level in dB that a meter value stands for (its lower end).
  static int ValueOfDb(double db);
  static double DbOfValue(int value);
  // The labelled levels of the scale, in dB, from the left.
  static constexpr std::array<int, 7> kScaleDb = {-60, -40, -20, -10, -6, -3, 0};

  // The state of the last frame, for the owner and the tests; c outside [0, kMaxChannels) throws.
  int ChannelCount() const { return channelCount_; }
  int16_t Level(int c) const { return levels_.at(c); }
  int Bar(int c) const { return bar_.at(c); }
  int Peak(int c) const { return peak_.at(c); }
  int Hold(int c) const { return hold_.at(c); }
  bool Clipped(int c) const { return clipped_.at(c); }
  // The highest value of channel c since the last Clear or ResetHold; nothing before the first Update.
  std::optional<int16_t> Held(int c) const;
  // The text beside the bars: the loudest channel's held peak in dB, one decimal ("-3.5", "+0.7"; "<-90"
  // below the scale); empty when nothing is held.
  QString HeldText() const;
  // How wide and high the bars' area is at the current size (the whole widget without labels).
  int BarsWidth() const { return layout_.barsWidth; }
  int BarsHeight() const { return layout_.barsHeight; }

  QSize sizeHint() const override { return {127, 38}; }
  // With labels: room for them and two rows of bars.
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TLayout {
    int barsWidth = 0;
    int barsHeight = 0;
    bool scale = false;    // the dB scale is drawn under the bars
    bool readout = false;  // the held peak is drawn right of the bars
  };
  void ResetMotion();
  int LoudestHeld() const;
  // Sets layout_ from the size, the labels switch and the fonts; starts the motion again when it changed.
  void Relayout();
  void DrawScale(QPainter& painter) const;
  void DrawReadout(QPainter& painter) const;
  // Redraws the image from the current bars and peak marks, at the widget's size and pixel ratio.
  void Draw();

  QColor backcolor_{Qt::black};
  QColor forecolor_{Qt::black};
  bool showlabels_ = false;
  int channelCount_ = 1;
  std::array<int16_t, kMaxChannels> levels_{};
  std::array<int, kMaxChannels> bar_{};
  std::array<int, kMaxChannels> peak_{};
  std::array<int, kMaxChannels> hold_{};
  std::array<bool, kMaxChannels> clipped_{};
  // The lowest meter value stands for "nothing held".
  static constexpr int16_t kNothingHeld = INT16_MIN;
  std::array<int16_t, kMaxChannels> held_{};
  TLayout layout_;
  QImage image_;
};

}  // namespace sonvale
