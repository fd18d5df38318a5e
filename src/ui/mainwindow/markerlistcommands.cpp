// TMainWindow's marker list: the Markers window following the active document, and its jump, rename and
// remove requests turned into the document's changes.
#include <QAction>
#include <algorithm>
#include <functional>

#include "engine/wavfile.h"
#include "ui/dialogs/shell/markerswindow.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

// Scrolls `view`, keeping its zoom, to show `frame` in the middle when it is out of sight.
void ShowFrame(TWaveView& view, int64_t frame, int64_t length) {
  if (frame >= view.ViewStart() && frame <= view.ViewEnd()) return;
  const int64_t visible = view.VisibleLength();
  const int64_t start = std::clamp<int64_t>(frame - visible / 2, 0, std::max<int64_t>(length - visible, 0));
  view.SetViewRange(start, start + visible - 1, visible);
}

// The active document when the Markers window's rows are its markers as they are now, so that a row
// number names the marker it showed; nullptr otherwise (the request is out of date).
TMDIChild* ListedDocument(TMDIChild* child, const TMarkersWindow* window) {
  if (child == nullptr || window == nullptr || !child->Document().Ready) return nullptr;
  return window->Rows().markers == child->Document().Markers() ? child : nullptr;
}

}  // namespace

void TMainWindow::ConnectMarkerListCommands() {
  On(TCommand::MarkersWindowAction, [this] { MarkersWindowCommand(); });
}

TMarkersWindow& TMainWindow::MarkersWindow() {
  return markersWindow_.Get([this] {
    auto window = std::make_unique<TMarkersWindow>(this);
    connect(window.get(), &TMarkersWindow::jumpRequested, this,
            [this](int index) { Run([this, index] { JumpToMarker(index); }); });
    connect(window.get(), &TMarkersWindow::renameRequested, this, [this](int index, const QString& name) {
      Run([this, index, name] { RenameMarker(index, name); });
    });
    connect(window.get(), &TMarkersWindow::removeRequested, this,
            [this](const QList<int>& indices) { Run([this, indices] { RemoveMarkers(indices); }); });
    return window;
  });
}

void TMainWindow::MarkersWindowCommand() {
  TMarkersWindow& window = MarkersWindow();
  RefreshMarkersWindow();
  window.show();
  window.raise();
  window.activateWindow();
}

void TMainWindow::RefreshMarkersWindow() {
  TMarkersWindow* window = markersWindow_.Made();
  if (window == nullptr) return;
  TMDIChild* child = ActiveChild();
  // A document that is loading or busy has no list to offer yet; its rows come back when it is ready.
  if (child == nullptr || !child->Document().Ready) {
    window->Clear();
    return;
  }
  const Twavefile& document = child->Document();
  window->Load({document.Markers(), document.SampleRate, config.selectiontype == 0});
}

void TMainWindow::JumpToMarker(int index) {
  TMDIChild* child = ListedDocument(ActiveChild(), markersWindow_.Made());
  if (child == nullptr || index < 0 || static_cast<size_t>(index) >= child->Document().Markers().Size())
    return;
  const TMarker marker = child->Document().Markers()[static_cast<size_t>(index)];
  const int64_t length = child->Document().Length;
  TWaveView& view = child->View();
  if (marker.IsRegion()) {
    view.SetSelectionNotify(true, marker.start, marker.end - 1);
    view.RevealSelection();
  } else {
    view.SetSelectionNotify(false, marker.start, marker.start);
    ShowFrame(view, marker.start, length);
  }
  // The cursor stands at the marker, or at the region's start.
  view.SetCursorPos(marker.start);
}

void TMainWindow::RenameMarker(int index, const QString& name) {
  TMDIChild* child = ListedDocument(ActiveChild(), markersWindow_.Made());
  if (child == nullptr || index < 0) return;
  Twavefile& document = child->Document();
  TMarkerList markers = document.Markers();
  if (static_cast<size_t>(index) >= markers.Size()) return;
  TMarker renamed = markers[static_cast<size_t>(index)];
  renamed.name = name.toStdString();
  markers.Replace(static_cast<size_t>(index), std::move(renamed));
  document.SetMarkers(std::move(markers), TUndoOperation::RenameMarker);
}

void TMainWindow::RemoveMarkers(const QList<int>& indices) {
  TMDIChild* child = ListedDocument(ActiveChild(), markersWindow_.Made());
  if (child == nullptr || indices.isEmpty()) return;
  Twavefile& document = child->Document();
  TMarkerList markers = document.Markers();
  QList<int> sorted = indices;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const int index : sorted)
    if (index >= 0 && static_cast<size_t>(index) < markers.Size()) markers.Remove(static_cast<size_t>(index));
  document.SetMarkers(std::move(markers),
                      sorted.size() == 1 ? TUndoOperation::DeleteMarker : TUndoOperation::EditMarkers);
}

}  // namespace sonvale
