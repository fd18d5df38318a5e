// TMainWindow: the Edit menu's marker commands, on the active document window's marker bar and view.
#include <QCoreApplication>

#include "engine/wavfile.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/waveform/markerbar.h"
#include "ui/waveform/markerbarlayout.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

// "Marker N" (or "Region N"), N one past the highest such name the document uses.
std::string NewMarkerName(const TMarkerList& markers, bool region) {
  const QString word = region ? QCoreApplication::translate("TMainWindow", "Region")
                              : QCoreApplication::translate("TMainWindow", "Marker");
  const int64_t number = NextMarkerNumber(markers, word.toStdString());
  return QStringLiteral("%1 %2").arg(word).arg(number).toStdString();
}

void AddMarker(TMDIChild& child, TMarker marker, TUndoOperation operation) {
  TMarkerList markers = child.Document().Markers();
  marker.name = NewMarkerName(markers, marker.IsRegion());
  markers.Add(marker);
  child.MarkerBar().Change(std::move(markers), operation, marker);
}

void GoToNeighbour(TMDIChild& child, bool forward) {
  TWaveView& view = child.View();
  // With a selection the search starts from its edge on the side it goes to (past its last frame forward,
  // so that a selected region's end is not the next stop).
  const int64_t from = !view.HasSelection() ? view.CursorPos()
                       : forward            ? view.SelEnd() + 1
                                            : view.SelStart();
  const auto position = NeighbourMarkerPosition(child.Document().Markers(), from, forward);
  if (!position) return;
  child.MarkerBar().Select(MarkerAt(child.Document().Markers(), *position));
  view.MoveCursorTo(*position);
}

}  // namespace

void TMainWindow::ConnectMarkerCommands() {
  // While playing, the cursor is the play position: the marker goes where the sound is, and playback goes on.
  OnReady(TCommand::AddMarkerAction, [](TMDIChild& c) {
    const int64_t at = c.View().CursorPos();
    AddMarker(c, TMarker{at, at, {}}, TUndoOperation::AddMarker);
  });
  OnReady(TCommand::AddRegionAction, [](TMDIChild& c) {
    const TWaveView& view = c.View();
    if (!view.HasSelection() || view.SelEnd() < view.SelStart()) return;
    AddMarker(c, TMarker{view.SelStart(), view.SelEnd() + 1, {}}, TUndoOperation::AddRegion);
  });
  OnReady(TCommand::DeleteMarkerAction, [](TMDIChild& c) {
    if (const auto target = c.MarkerBar().Target()) c.MarkerBar().Remove(*target);
  });
  OnReady(TCommand::RenameMarkerAction, [](TMDIChild& c) {
    if (const auto target = c.MarkerBar().Target()) c.MarkerBar().StartRename(*target);
  });
  OnReady(TCommand::NextMarkerAction, [](TMDIChild& c) { GoToNeighbour(c, true); });
  OnReady(TCommand::PreviousMarkerAction, [](TMDIChild& c) { GoToNeighbour(c, false); });
}

}  // namespace sonvale
