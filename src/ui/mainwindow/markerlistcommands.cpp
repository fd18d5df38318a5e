// TMainWindow's marker list: the Markers window following the active document, and its jump, rename and
// remove requests turned into the document's changes; Markers at Silences through the "CUE finding" dialog;
// label files read into the markers and written from them.
#include <QAction>
#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "engine/labelfile.h"
#include "engine/markeredits.h"
#include "engine/viewgeometry.h"
#include "engine/wavfile.h"
#include "ui/common/productname.h"
#include "ui/dialogs/edit/autocuedialog.h"
#include "ui/dialogs/shell/markerswindow.h"
#include "ui/host/qthost.h"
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
  OnReady(TCommand::MarkersAtSilencesAction, [this](TMDIChild& c) { MarkersAtSilencesCommand(c); });
  OnReady(TCommand::ImportLabelsAction, [this](TMDIChild& c) { ImportLabelsCommand(c); });
  OnReady(TCommand::ExportLabelsAction, [this](TMDIChild& c) { ExportLabelsCommand(c); });
  On(TCommand::SaveRegionsAction, [this] { SaveRegionsCommand(); });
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

TAutoCueDialog& TMainWindow::AutoCueDialog() {
  return autoCue_.Get([this] {
    return std::make_unique<TAutoCueDialog>(
        [this](TMessageKind kind, const std::string& caption, const std::string& text) {
          host_->ShowMessage(kind, caption, text);
        },
        this);
  });
}

void TMainWindow::MarkersAtSilencesCommand(TMDIChild& child) {
  TAutoCueDialog& dialog = AutoCueDialog();
  dialog.Load({config.silencepercent, config.silenceminms});
  if (dialog.exec() != QDialog::Accepted || !child.Document().Ready) return;
  const TAutoCueValue value = dialog.Value();
  config.silencepercent = value.percent;
  config.silenceminms = static_cast<int32_t>(std::clamp<int64_t>(value.minSilenceMs, 1, INT32_MAX));
  Twavefile& document = child.Document();
  const int64_t minFrames =
      std::max<int64_t>(1, RoundEven(static_cast<double>(value.minSilenceMs) / 1000.0 * document.SampleRate));
  document.MarkersAtSilences(value.Threshold(), minFrames, child.View().Selection());
}

void TMainWindow::ImportLabelsCommand(TMDIChild& child) {
  const QString file = prompts_->AskLabelFile(false, QString());
  if (file.isEmpty() || !child.Document().Ready) return;
  Twavefile& document = child.Document();
  // A file that is not a label file throws, naming its first bad line; nothing of it is added then.
  const TMarkerList read = ReadLabelFile(file.toStdString(), document.SampleRate);
  const TMarkerList within = WithinLength(read, document.Length);
  TMarkerList markers = document.Markers();
  size_t added = 0;
  for (const TMarker& label : within) {
    // The same file read twice adds nothing the second time.
    if (std::find(markers.begin(), markers.end(), label) != markers.end()) continue;
    markers.Add(label);
    ++added;
  }
  if (added > 0) document.SetMarkers(std::move(markers), TUndoOperation::EditMarkers);
  QString note;
  if (read.Empty())
    note = tr("The file %1 holds no labels.").arg(file);
  else if (read.Size() > within.Size())
    note = tr("Labels of %1 that lie past the end of the audio were left out: %2.")
               .arg(file)
               .arg(read.Size() - within.Size());
  else if (added == 0)
    note = tr("The document has every label of %1 already.").arg(file);
  if (!note.isEmpty()) host_->ShowMessage(TMessageKind::Information, kProductName, note.toStdString());
}

void TMainWindow::ExportLabelsCommand(TMDIChild& child) {
  const Twavefile& document = child.Document();
  // Beside the document, under its name; a new document's name alone keeps the folder last used.
  const QFileInfo source(QString::fromStdString(document.FileName));
  const QString name = source.completeBaseName() + ".txt";
  const QString file =
      prompts_->AskLabelFile(true, source.isAbsolute() ? source.absolutePath() + "/" + name : name);
  if (file.isEmpty() || !child.Document().Ready) return;
  WriteLabelFile(file.toStdString(), document.Markers(), document.SampleRate);
}

}  // namespace sonvale
