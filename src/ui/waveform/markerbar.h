// TMarkerBar: the strip above the waveform that shows the document's markers as flags and its regions as
// spans, each with its name, column for column in step with the view below (it maps frames through the
// view's own geometry, see markerbarlayout.h).
//
// A click on a flag selects the marker and puts the cursor there; a click on a span selects the region and
// makes its range the view's selection. Dragging a flag, a span or a span's edge moves it: one undoable
// version when the button is released. A double click (or Rename) edits the name in place: Enter or
// leaving the field keeps it, Escape drops it. The right button offers Rename, Delete and Select Region. A
// tool tip tells the name and the position. Nothing here changes the audio. User-interface thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/undooperation.h"
#include "tags/markerlist.h"
#include "ui/waveform/markerbarlayout.h"

class QLineEdit;
class QMenu;

namespace sonvale {

class TWaveView;
class Twavefile;

class TMarkerBar : public QWidget {
  Q_OBJECT

 public:
  // The bar over `view`, which outlives it.
  explicit TMarkerBar(TWaveView& view, QWidget* parent = nullptr);
  ~TMarkerBar() override;

  // The document's markers may have changed (an edit, undo, redo, a load, a marker command): the bar, the
  // lines over the waveform and the selected marker follow them.
  void FollowDocument();

  // The selected marker or region (its place in the document's list), if any.
  std::optional<size_t> Selected() const;
  // Selects entry `index` of the list (nothing for none) without moving the cursor.
  void Select(std::optional<size_t> index);
  // The marker the marker commands act on: the selected one, else the one at the cursor (a point there or a
  // region's edge there).
  std::optional<size_t> Target() const;

  // Selects entry `index` and puts the cursor at it (a point), or makes its range the view's selection (a
  // region).
  void Activate(size_t index);
  // Opens the name editor over entry `index` (scrolled into view first when out of it); false when the
  // document cannot take a change now.
  bool StartRename(size_t index);
  // The name editor while it is open, else nullptr.
  QLineEdit* NameEditor() const;
  // Removes entry `index` as one undoable version; false when nothing changed.
  bool Remove(size_t index);
  // Replaces the document's markers with `markers` as one undoable version named `operation`, and selects
  // `select` of the new list (if given). False when the document refused (busy, nothing changed).
  bool Change(TMarkerList markers, TUndoOperation operation, std::optional<TMarker> select = std::nullopt);

  // The right button's menu for entry `index`: Rename, Delete, Select Region (a region only).
  void FillContextMenu(QMenu& menu, size_t index);
  // The tool tip of `marker`: its name and where it is.
  QString ToolTipText(const TMarker& marker) const;

  // The layout of the last picture (for tests and for the hit test).
  const std::vector<TMarkerBarItem>& Items() const { return items_; }
  // The row boundary: y below it is the regions' row.
  int RowSplit() const;
  TMarkerBarMetrics Metrics() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The selected marker changed (the commands' states may follow).
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Twavefile* Document() const;
  bool Ready() const;
  const TMarkerList& Markers() const;
  void LayOut();
  std::optional<TMarkerHit> HitAt(const QPoint& where) const;
  QString PositionText(int64_t frame) const;
  void EndRename(bool keep);
  void CancelDrag();
  // The list shown while a drag is under way: the document's with the dragged entry moved.
  TMarkerList ShownMarkers() const;

  TWaveView& view_;
  std::vector<TMarkerBarItem> items_;
  TMarkerList shown_;                // what the bar last laid out
  std::optional<TMarker> selected_;  // by value: the list's order changes when entries move
  // the gesture under way
  struct TDrag {
    TMarkerHit hit;
    TMarker original;
    int pressX = 0;
    bool moving = false;
    TMarker now;
  };
  std::optional<TDrag> drag_;
  QLineEdit* editor_ = nullptr;
  std::optional<TMarker> renaming_;
};

}  // namespace sonvale
