// TScrollBar64: a horizontal scroll bar over a 64-bit range of frames.
//
// QScrollBar counts in int. This bar keeps Min, Max, PageSize, Position, SmallChange and LargeChange as
// int64 frame counts and maps them onto the widget's int range: when the range fits, one step is one frame;
// otherwise the thumb moves in steps of a whole number of frames. A Position set through SetPosition reads
// back exactly, whatever the range. The thumb is a page long, as on any scroll bar: the last position is
// Max - PageSize + 1, where the page ends on Max, and moving the thumb to its end reaches it. Setting
// Position clamps it into [Min, that last position] and emits PositionChanged when the value changes. A click
// on the track moves by PageSize, as QScrollBar does; LargeChange is kept for the view's own steps.
// User-interface thread only.
#pragma once

#include <QScrollBar>
#include <cstdint>

namespace sonvale {

class TScrollBar64 : public QScrollBar {
  Q_OBJECT

 public:
  explicit TScrollBar64(QWidget* parent = nullptr);

  int64_t Min() const { return min_; }
  int64_t Max() const { return max_; }
  int64_t PageSize() const { return pageSize_; }
  int64_t Position() const { return position_; }
  int64_t SmallChange() const { return smallChange_; }
  int64_t LargeChange() const { return largeChange_; }

  void SetMin(int64_t min);
  void SetMax(int64_t max);
  void SetPageSize(int64_t pageSize);
  void SetSmallChange(int64_t change);
  void SetLargeChange(int64_t change);
  // Clamps into [Min, Max - PageSize + 1]; emits PositionChanged when the value changes.
  void SetPosition(int64_t position);
  // As SetPosition, without the signal (the view moves the bar to where it already is).
  void SetPositionQuietly(int64_t position);
  // A view of `visible` frames from `start` in `length` frames: range 0..length, page and position at once,
  // the position not reported (the view is there already).
  void ShowView(int64_t length, int64_t start, int64_t visible);
  // Arrow steps of `small` frames and page steps of 64 of them.
  void SetSteps(int64_t small);

 signals:
  void PositionChanged(int64_t position);

 private:
  // The largest position: Max - PageSize + 1 (Max without a page).
  int64_t Last() const;
  // Frames per step of the underlying int bar: 1 while the range fits in an int, more otherwise.
  int64_t FramesPerStep() const;
  // Pushes the 64-bit state to QScrollBar's int range without feeding back into it.
  void Sync();
  void OnIntValueChanged(int value);

  int64_t min_ = 0;
  int64_t max_ = 0;
  int64_t pageSize_ = 0;
  int64_t position_ = 0;
  int64_t smallChange_ = 1;
  int64_t largeChange_ = 1;
  bool syncing_ = false;
};

}  // namespace sonvale
