// TVUMeter: the horizontal level meter of the main window, one bar per channel with a falling peak mark.
//
// It knows nothing of audio. The owner feeds it meter values, one per channel, on every tick of its playback
// timer: Trunc(level in dB x 127 / 90 + 128), so 128 is full scale, 1 is -90 dB and below 1 is quieter still.
// A value v lights v x width / 128 pixels (integer division). A bar jumps up at once and falls 3 px per
// update; a peak mark stays for the 10 updates after the one that set it, then falls 1 px per update. A
// channel that goes above full scale lights its clip mark, the rightmost 4 px of its row in red, until Clear.
//
// Geometry, in device-independent pixels: with n channels each row is r = (height - 1) / n pixels high and
// bar c fills x in [1, bar) and y in [r c + 1, r c + r); its peak mark fills x in [peak - 2, peak) of the
// same rows. Everything is drawn into an image at the screen's device pixel ratio, which paintEvent copies;
// the widget is opaque. User-interface thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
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
  // Kept for the settings; the meter draws no labels.
  bool showlabels() const { return showlabels_; }
  // A new colour redraws the current frame.
  void SetBackcolor(const QColor& color);
  void SetForecolor(const QColor& color);
  void SetShowlabels(bool show) { showlabels_ = show; }

  // Draws a new frame from one meter value per channel (values.size() channels, at most kMaxChannels) and
  // schedules a repaint. An empty span leaves the state alone. Does nothing while the widget is hidden.
  void Update(std::span<const int16_t> values);
  // Sets every level, bar, peak mark and hold counter to 0 and repaints the background only.
  void Clear();

  // The state of the last frame, for the owner and the tests; c outside [0, kMaxChannels) throws.
  int ChannelCount() const { return channelCount_; }
  int16_t Level(int c) const { return levels_.at(c); }
  int Bar(int c) const { return bar_.at(c); }
  int Peak(int c) const { return peak_.at(c); }
  int Hold(int c) const { return hold_.at(c); }
  bool Clipped(int c) const { return clipped_.at(c); }

  QSize sizeHint() const override { return {127, 38}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ResetMotion();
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
  QImage image_;
};

}  // namespace sonvale
