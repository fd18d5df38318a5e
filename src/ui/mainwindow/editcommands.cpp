// TMainWindow's View, Edit, Control and Operations commands: thin calls on the active document window's
// view and document, the scale-mode switch, split, and playback with the play/stop key toggle.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

#include "effects/effectcommands.h"
#include "ui/dialogs/frequency/frequencyform.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/host/qthost.h"
#include "ui/settings/settings.h"
#include "engine/textformat.h"
#include "ui/dialogs/edit/timefield.h"
#include "engine/utime.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {

namespace {

struct TOperation {
  const char* action;
  TEffectCommand command;
};
constexpr TOperation kOperations[] = {
    {"FadeInAction", TEffectCommand::FadeIn},         {"FadeOutAction", TEffectCommand::FadeOut},
    {"NormalizeAction", TEffectCommand::Normalize},   {"LoudnessAction", TEffectCommand::LoudnessNormalize},
    {"ReverseAction", TEffectCommand::Reverse},       {"InvertAction", TEffectCommand::Invert},
    {"AplifyAction", TEffectCommand::ChangeVolume},   {"LowPassAction", TEffectCommand::ApplyFilter},
    {"EqualizerAction", TEffectCommand::Equalize},    {"SmoothAction", TEffectCommand::Smooth},
    {"NoiseGateAction", TEffectCommand::NoiseGate},   {"CompressorAction", TEffectCommand::Compressor},
    {"LimiterAction", TEffectCommand::Limiter},       {"DeclickerAction", TEffectCommand::Declick},
};

// A selection that the operation needs, or nothing: Cut, Copy, Delete, Trim and Paste Replace do nothing
// without one.
bool HasSelection(TMDIChild& child) {
  return child.View().HasSelection();
}

}  // namespace

void TMainWindow::ConnectEditCommands() {
  OnReady("ZoomInAction", [](TMDIChild& c) { c.View().ZoomIn(); });
  OnReady("ZoomOutAction", [](TMDIChild& c) { c.View().ZoomOut(); });
  OnReady("ZoomFullAction", [](TMDIChild& c) { c.View().ZoomFull(); });
  OnReady("ZoomToSelectionAction", [](TMDIChild& c) { c.View().ZoomToSelection(); });
  OnReady("Zoom11Action", [](TMDIChild& c) { c.View().ZoomOneToOne(); });
  OnReady("VZoomInAction", [](TMDIChild& c) { c.View().VZoomIn(); });
  OnReady("VZoomOutAction", [](TMDIChild& c) { c.View().VZoomOut(); });
  OnReady("VZoomAllAction", [](TMDIChild& c) { c.View().VZoomAll(); });
  On("MsScalesAction", [this] { SetScaleMode(0); });
  On("SmplScalesAction", [this] { SetScaleMode(1); });

  OnChild("UndoAction", [](TMDIChild& c) { c.Document().Undo(); });
  OnChild("RedoAction", [](TMDIChild& c) { c.Document().Redo(); });
  OnReady("CutAction", [](TMDIChild& c) {
    if (!HasSelection(c)) return;
    const TSelection selection = c.View().Selection();
    c.View().SetCursorPos(selection.start);
    c.Document().Cut(selection);
  });
  OnReady("CopyAction", [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Copy(c.View().Selection());
  });
  auto pasteAt = [](TPasteMode mode, auto where) {
    return [mode, where](TMDIChild& c) {
      const int64_t at = where(c);
      c.Document().Paste(mode, TFrameRange{at, at});
    };
  };
  auto cursor = [](TMDIChild& c) { return c.View().CursorPos(); };
  OnReady("PasteAction", pasteAt(TPasteMode::Insert, cursor));
  OnReady("PasteBeginningAction", pasteAt(TPasteMode::Insert, [](TMDIChild&) { return int64_t{0}; }));
  OnReady("PasteEndAction", pasteAt(TPasteMode::Insert, [](TMDIChild& c) { return c.Document().Length; }));
  OnReady("PasteOverwriteAction", pasteAt(TPasteMode::Overwrite, cursor));
  OnReady("PasteMixAction", pasteAt(TPasteMode::Mix, cursor));
  OnReady("PasteReplaceAction", [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Paste(TPasteMode::Replace, c.View().Selection().Range());
  });
  OnReady("DeleteAction", [](TMDIChild& c) {
    if (!HasSelection(c)) return;
    const TSelection selection = c.View().Selection();
    c.View().SetCursorPos(selection.start);
    c.Document().DeleteSelection(selection);
  });
  OnReady("TrimAction", [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Trim(c.View().Selection());
  });
  OnReady("TrimSilenceAction", [](TMDIChild& c) {
    c.View().SetCursorPos(c.View().SelStart());
    c.Document().TrimSilence(c.View().Selection());
  });
  OnReady("MuteAction", [](TMDIChild& c) { c.Document().Mute(c.View().Selection()); });
  OnReady("InsertSilenceAction", [](TMDIChild& c) { c.Document().InsertSilence(c.View().CursorPos()); });
  OnReady("SwapAction", [](TMDIChild& c) { c.Document().SwapChannels(c.View().Selection()); });
  On("SplitAction", [this] { SplitCommand(); });
  On("BeginSelectionAction", [this] { pickStart_->click(); });
  On("EndSelectionAction", [this] { pickStop_->click(); });
  OnReady("SnapSelectionAction", [](TMDIChild& c) { c.View().SnapSelection(); });
  On("SelectAllAction", [this] { SelectRange(TSelectRange::All); });
  On("SelectFromBeginningAction", [this] { SelectRange(TSelectRange::FromBeginning); });
  On("SelectFromEndAction", [this] { SelectRange(TSelectRange::FromEnd); });
  OnReady("SelectViewAction", [](TMDIChild& c) { c.View().SelectView(); });
  OnChild("DeselectAction", [this](TMDIChild&) {
    sel_->setChecked(false);
    SelectionBoxClicked();
  });

  On("PlayAction", [this] { Play(false); });
  On("PlayLoopAction", [this] { Play(true); });
  OnReady("PauseAction", [](TMDIChild& c) { c.View().PausePlay(); });
  On("StopAction", [this] { Stop(); });
  // The view moves the cursor itself, as its own keys do: a synthesised key would go through the shortcut
  // map again and, with the focus away from the view, run this very command without end.
  using TNav = TWaveView::TNavigation;
  OnChild("GoStartAction", [](TMDIChild& c) { c.View().Navigate(TNav::Start); });
  OnChild("RewindAction", [](TMDIChild& c) { c.View().Navigate(TNav::Back); });
  OnChild("ForwardAction", [](TMDIChild& c) { c.View().Navigate(TNav::Forward); });
  OnChild("GoEndAction", [](TMDIChild& c) { c.View().Navigate(TNav::End); });

  for (const TOperation& operation : kOperations) {
    const TEffectCommand command = operation.command;
    OnReady(operation.action,
            [command](TMDIChild& c) { RunEffectCommand(c.Document(), command, c.View().Selection()); });
  }
  OnReady("ConvertAction", [](TMDIChild& c) { c.Document().ConvertFormat(); });
  OnReady("FrequencyAction", [this](TMDIChild& c) {
    // One window for the whole run: it keeps its FFT size, window type and last spectrum.
    TFrequencyForm& form = frequency_.Get([this] { return std::make_unique<TFrequencyForm>(this); });
    ShowFrequencyAnalysis(form, c.Document(), c.View().Selection());
  });
}

void TMainWindow::SplitCommand() {
  TMDIChild* source = ActiveChild();
  if (source == nullptr) return;
  Twavefile& doc = source->Document();
  const int64_t parts = doc.AskSplit();
  // Parts are numbered from 0 by their index; they neither use nor advance the counter of new documents.
  for (int64_t i = 0; i < parts; ++i) {
    const QString name = "Untitled-" + QString::number(i);
    try {
      AddChild()->Start(name, [name, &doc, i](Twavefile& part) {
        part.NewFromSplitPart(name.toStdString(), doc, i);
      });
    } catch (const std::exception&) {
      host_->ShowMessage(TMessageKind::Error, "Sonvale Audio Editor", "Not enough memory to create new window");
      break;
    }
  }
  ArrangeChilds(2);
}

void TMainWindow::SetScaleMode(int mode) {
  Action(mode == 0 ? "MsScalesAction" : "SmplScalesAction")->setChecked(true);
  config.selectiontype = mode;
  SetFieldMasks();
  if (Children().isEmpty()) {
    selstart_->setText(PositionZeroText());
    selstop_->setText(PositionZeroText());
  }
  for (TMDIChild* child : Children()) {
    TWaveView& view = child->View();
    if (child->Document().Ready) {
      selstart_->setText(PositionText(*child, view.SelStart()));
      selstop_->setText(PositionText(*child, view.SelEnd()));
    } else {
      selstart_->setText(PositionZeroText());
      selstop_->setText(PositionZeroText());
    }
    const std::string where =
        mode == 0 ? MsToTimeText(view.CursorMs()) : CountText(view.CursorPos());
    child->Panel(1).setText(QString::fromStdString("Cursor Position: " + where));
    cursorPanel_->setText(child->Panel(1).text());
    view.SetTimeRuler(mode == 0);
    view.ResetDrawCache();
    view.Repaint();
  }
  // The fields and the panel end up showing the active document.
  if (ActiveChild() != nullptr) ChildActivated(ActiveChild());
}

void TMainWindow::Play(bool loop) {
  // The play key moves to Stop when playback has really started (PlayingChanged), so that a document that
  // cannot play never leaves the key on a disabled Stop.
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->Document().Ready) return;
  meter_->Clear();
  child->View().Play(loop);
}

void TMainWindow::Stop() {
  RestorePlayShortcut();
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->Playing()) return;
  child->View().StopPlay();
  meter_->Clear();
}

void TMainWindow::StopAll() {
  for (TMDIChild* child : Children())
    if (child->Playing()) child->View().StopPlay();
  meter_->Clear();
  RestorePlayShortcut();
}

}  // namespace sonvale
