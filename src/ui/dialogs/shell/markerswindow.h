// TMarkersWindow ("Markers"): a tool window listing a document's markers and regions, one row each, in the
// list's own order (by start, then end): the name, the position and the length (empty for a point), as times
// or as frame counts.
//
// The window knows no document. The main window fills it with Load whenever the active document's markers,
// rate or the scale mode may have changed, and turns the window's requests into the document's changes:
// a double-click or Enter on a row asks to jump there, an edited name asks to rename, the Remove button or
// the Delete key asks to remove the selected rows. Rows are numbered as the list it was loaded with. It does
// not block the main window. User-interface thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <cstdint>

#include "tags/markerlist.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace sonvale {

// What the window shows: the markers of a document of `sampleRate`, positions as times (or as frames).
struct TMarkerRows {
  TMarkerList markers;
  int32_t sampleRate = 44100;
  bool timeScale = true;
  bool operator==(const TMarkerRows&) const = default;
};

class TMarkersWindow : public QDialog {
  Q_OBJECT

 public:
  enum TColumn { kNameColumn, kPositionColumn, kLengthColumn };

  explicit TMarkersWindow(QWidget* parent = nullptr);

  // Shows `rows` (a document is active) and enables the list. The selected rows and a name being edited
  // stay when nothing changed; otherwise the table is filled again and the current row kept where it can be.
  void Load(const TMarkerRows& rows);
  // No document: an empty, disabled list.
  void Clear();
  const TMarkerRows& Rows() const { return rows_; }

  // The text of a position or length of `frames` frames at `sampleRate`: "hh:mm:ss.zzz" or the frame count.
  static QString PositionText(int64_t frames, int32_t sampleRate, bool timeScale);

  QTableWidget* Table() const { return table_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* CloseButton() const { return close_; }

 signals:
  // Move the cursor to marker `index` (select it when it is a region).
  void jumpRequested(int index);
  // Rename marker `index` to `name`.
  void renameRequested(int index, const QString& name);
  // Remove the markers `indices` (ascending).
  void removeRequested(const QList<int>& indices);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill();
  QList<int> SelectedRows() const;
  void UpdateButtons();
  void NameEdited(int row, int column);

  TMarkerRows rows_;
  bool hasDocument_ = false;
  bool filling_ = false;  // the table is being filled: its item changes are not the user's
  QTableWidget* table_;
  QLabel* summary_;
  QPushButton* remove_;
  QPushButton* close_;
};

}  // namespace sonvale
