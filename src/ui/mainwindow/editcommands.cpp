// TMainWindow's View, Edit, Control and Operations commands: thin calls on the active document window's
// view and document, the scale-mode switch, split, and playback with the play/stop key toggle.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "effects/effectcommands.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "ui/commands/operationnames.h"
#include "ui/common/productname.h"
#include "ui/dialogs/edit/timefield.h"
#include "ui/dialogs/frequency/frequencyform.h"
#include "ui/host/qthost.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settings.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

namespace {

// Pairs a menu command with the effect it runs. The loop at the end of ConnectEditCommands
// connects every entry of kOperations the same way, on the active document's selection.
struct TOperation {
  TCommand action;
  TEffectCommand command;
};
constexpr TOperation kOperations[] = {
    {TCommand::FadeInAction, TEffectCommand::FadeIn},         {TCommand::FadeOutAction, TEffectCommand::FadeOut},
    {TCommand::NormalizeAction, TEffectCommand::Normalize},   {TCommand::LoudnessAction, TEffectCommand::LoudnessNormalize},
    {TCommand::ReverseAction, TEffectCommand::Reverse},       {TCommand::InvertAction, TEffectCommand::Invert},
    {TCommand::AplifyAction, TEffectCommand::ChangeVolume},   {TCommand::LowPassAction, TEffectCommand::ApplyFilter},
    {TCommand::EqualizerAction, TEffectCommand::Equalize},    {TCommand::SmoothAction, TEffectCommand::Smooth},
    {TCommand::NoiseGateAction, TEffectCommand::NoiseGate},   {TCommand::CompressorAction, TEffectCommand::Compressor},
    {TCommand::LimiterAction, TEffectCommand::Limiter},       {TCommand::DeclickerAction, TEffectCommand::Declick},
};

// A selection that the operation needs, or nothing: Cut, Copy, Delete, Trim and Paste Replace do nothing
// without one.
bool HasSelection(TMDIChild& child) {
  return child.View().HasSelection();
}

// Captions `command`'s action after `undone`, the operation it takes back or does again; the command table's
// own caption and tool tip when there is none.
void CaptionAfter(QAction& action, TCommand command, TUndoOperation undone, const char* menuPattern,
                  const char* tipPattern) {
  // When OperationName gives an empty text, the action falls back to the command table's caption
  // and hint. Otherwise the translated pattern's %1 takes the operation's name, so "&Undo %1" with
  // the name "Cut" reads "&Undo Cut".
  const TCommandInfo& info = CommandInfo(command);
  const QString operation = OperationName(undone);
  if (operation.isEmpty()) {
    action.setText(CommandText(info.menuCaption));
    action.setToolTip(HintToolTip(CommandText(info.hint)));
    return;
  }
  // The patterns arrive untranslated and are translated here in the "TMainWindow" context, the
  // same context QT_TRANSLATE_NOOP marks them with in ShowUndoCaptions.
  action.setText(QCoreApplication::translate("TMainWindow", menuPattern).arg(operation));
  action.setToolTip(QCoreApplication::translate("TMainWindow", tipPattern).arg(operation));
}

}  // namespace

void TMainWindow::ShowUndoCaptions(TMDIChild* child) {
  // A document that is not Ready is asked nothing: both actions get TUndoOperation::None, just as
  // when there is no active child.
  const bool known = child != nullptr && child->Document().Ready;
  constexpr TUndoOperation kNone = TUndoOperation::None;
  CaptionAfter(*Action(TCommand::UndoAction), TCommand::UndoAction,
               known ? child->Document().UndoOperation() : kNone,
               QT_TRANSLATE_NOOP("TMainWindow", "&Undo %1"), QT_TRANSLATE_NOOP("TMainWindow", "Undo %1"));
  CaptionAfter(*Action(TCommand::RedoAction), TCommand::RedoAction,
               known ? child->Document().RedoOperation() : kNone,
               QT_TRANSLATE_NOOP("TMainWindow", "&Redo %1"), QT_TRANSLATE_NOOP("TMainWindow", "Redo %1"));
}

void TMainWindow::ConnectEditCommands() {
  // The view commands act on the active window's view alone. The scale-mode commands go through
  // SetScaleMode, which updates every window.
  OnReady(TCommand::ZoomInAction, [](TMDIChild& c) { c.View().ZoomIn(); });
  OnReady(TCommand::ZoomOutAction, [](TMDIChild& c) { c.View().ZoomOut(); });
  OnReady(TCommand::ZoomFullAction, [](TMDIChild& c) { c.View().ZoomFull(); });
  OnReady(TCommand::ZoomToSelectionAction, [](TMDIChild& c) { c.View().ZoomToSelection(); });
  OnReady(TCommand::Zoom11Action, [](TMDIChild& c) { c.View().ZoomOneToOne(); });
  OnReady(TCommand::VZoomInAction, [](TMDIChild& c) { c.View().VZoomIn(); });
  OnReady(TCommand::VZoomOutAction, [](TMDIChild& c) { c.View().VZoomOut(); });
  OnReady(TCommand::VZoomAllAction, [](TMDIChild& c) { c.View().VZoomAll(); });
  On(TCommand::MsScalesAction, [this] { SetScaleMode(0); });
  On(TCommand::SmplScalesAction, [this] { SetScaleMode(1); });

  OnChild(TCommand::UndoAction, [](TMDIChild& c) { c.Document().Undo(); });
  OnChild(TCommand::RedoAction, [](TMDIChild& c) { c.Document().Redo(); });
  OnReady(TCommand::CutAction, [](TMDIChild& c) {
    if (!HasSelection(c)) return;
    // The selection is copied before anything changes, and the cursor moves to its start before
    // the document cuts that copy.
    const TSelection selection = c.View().Selection();
    c.View().SetCursorPos(selection.start);
    c.Document().Cut(selection);
  });
  OnReady(TCommand::CopyAction, [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Copy(c.View().Selection());
  });
  // Builds a paste handler. `where` is called when the command runs, and the paste gets an empty
  // range at that frame, so a document of Length 44100 makes Paste End pass {44100, 44100}. Paste
  // Replace passes the selection's own range instead.
  auto pasteAt = [](TPasteMode mode, auto where) {
    return [mode, where](TMDIChild& c) {
      const int64_t at = where(c);
      c.Document().Paste(mode, TFrameRange{at, at});
    };
  };
  auto cursor = [](TMDIChild& c) { return c.View().CursorPos(); };
  OnReady(TCommand::PasteAction, pasteAt(TPasteMode::Insert, cursor));
  OnReady(TCommand::PasteBeginningAction, pasteAt(TPasteMode::Insert, [](TMDIChild&) { return int64_t{0}; }));
  OnReady(TCommand::PasteEndAction, pasteAt(TPasteMode::Insert, [](TMDIChild& c) { return c.Document().Length; }));
  OnReady(TCommand::PasteOverwriteAction, pasteAt(TPasteMode::Overwrite, cursor));
  OnReady(TCommand::PasteMixAction, pasteAt(TPasteMode::Mix, cursor));
  OnReady(TCommand::PasteReplaceAction, [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Paste(TPasteMode::Replace, c.View().Selection().Range());
  });
  OnReady(TCommand::DeleteAction, [](TMDIChild& c) {
    if (!HasSelection(c)) return;
    const TSelection selection = c.View().Selection();
    // As with Cut, the cursor goes to the selection's start before the document deletes it.
    c.View().SetCursorPos(selection.start);
    c.Document().DeleteSelection(selection);
  });
  OnReady(TCommand::TrimAction, [](TMDIChild& c) {
    if (HasSelection(c)) c.Document().Trim(c.View().Selection());
  });
  // This command has no HasSelection check, unlike Trim: the cursor goes to SelStart and
  // TrimSilence gets whatever Selection returns.
  OnReady(TCommand::TrimSilenceAction, [](TMDIChild& c) {
    c.View().SetCursorPos(c.View().SelStart());
    c.Document().TrimSilence(c.View().Selection());
  });
  OnReady(TCommand::MuteAction, [](TMDIChild& c) { c.Document().Mute(c.View().Selection()); });
  OnReady(TCommand::InsertSilenceAction, [](TMDIChild& c) { c.Document().InsertSilence(c.View().CursorPos()); });
  OnReady(TCommand::SwapAction, [](TMDIChild& c) { c.Document().SwapChannels(c.View().Selection()); });
  On(TCommand::SplitAction, [this] { SplitCommand(); });
  // Clicking the pick buttons makes these commands take the same path as a mouse click on them.
  On(TCommand::BeginSelectionAction, [this] { pickStart_->click(); });
  On(TCommand::EndSelectionAction, [this] { pickStop_->click(); });
  OnReady(TCommand::SnapSelectionAction, [](TMDIChild& c) { c.View().SnapSelection(); });
  On(TCommand::SelectAllAction, [this] { SelectRange(TSelectRange::All); });
  On(TCommand::SelectFromBeginningAction, [this] { SelectRange(TSelectRange::FromBeginning); });
  On(TCommand::SelectFromEndAction, [this] { SelectRange(TSelectRange::FromEnd); });
  OnReady(TCommand::SelectViewAction, [](TMDIChild& c) { c.View().SelectView(); });
  // setChecked does not emit the check box's clicked signal, so the box's handler is called by
  // hand to apply the cleared selection.
  OnChild(TCommand::DeselectAction, [this](TMDIChild&) {
    sel_->setChecked(false);
    SelectionBoxClicked();
  });

  On(TCommand::PlayAction, [this] { Play(false); });
  On(TCommand::PlayLoopAction, [this] { Play(true); });
  OnReady(TCommand::PauseAction, [](TMDIChild& c) { c.View().PausePlay(); });
  On(TCommand::StopAction, [this] { Stop(); });
  // The view moves the cursor itself, as its own keys do: a synthesised key would go through the shortcut
  // map again and, with the focus away from the view, run this very command without end.
  using TNav = TWaveView::TNavigation;
  OnChild(TCommand::GoStartAction, [](TMDIChild& c) { c.View().Navigate(TNav::Start); });
  OnChild(TCommand::RewindAction, [](TMDIChild& c) { c.View().Navigate(TNav::Back); });
  OnChild(TCommand::ForwardAction, [](TMDIChild& c) { c.View().Navigate(TNav::Forward); });
  OnChild(TCommand::GoEndAction, [](TMDIChild& c) { c.View().Navigate(TNav::End); });

  // Each lambda captures its own copy of the effect command, so every action runs its own effect
  // on the view's selection at the moment it is triggered.
  for (const TOperation& operation : kOperations) {
    const TEffectCommand command = operation.command;
    OnReady(operation.action,
            [command](TMDIChild& c) { RunEffectCommand(c.Document(), command, c.View().Selection()); });
  }
  OnReady(TCommand::ConvertAction, [](TMDIChild& c) { c.Document().ConvertFormat(); });
  OnReady(TCommand::FrequencyAction, [this](TMDIChild& c) {
    // One window for the whole run: it keeps its FFT size, window type and last spectrum.
    TFrequencyForm& form = frequency_.Get([this] { return std::make_unique<TFrequencyForm>(this); });
    ShowFrequencyAnalysis(form, c.Document(), c.View().Selection());
  });
}

void TMainWindow::SplitCommand() {
  TMDIChild* source = ActiveChild();
  if (source == nullptr) return;
  Twavefile& doc = source->Document();
  // AskSplit gives the number of parts. Zero or less creates no window, but the windows are still
  // arranged below.
  const int64_t parts = doc.AskSplit();
  // Parts are numbered from 0 by their index; they neither use nor advance the counter of new documents.
  for (int64_t i = 0; i < parts; ++i) {
    const QString name = "Untitled-" + QString::number(i);
    // If making a window throws, the error is shown and no further parts are made; the parts
    // already created stay open.
    try {
      AddChild()->Start(name, [name, &doc, i](Twavefile& part) {
        part.NewFromSplitPart(name.toStdString(), doc, i);
      });
    } catch (const std::exception&) {
      host_->ShowMessage(TMessageKind::Error, kProductName, tr("Not enough memory to create new window").toStdString());
      break;
    }
  }
  // State 2 makes ArrangeChilds maximise the active window when the layout setting is neither
  // cascade (0) nor horizontal tiles (1).
  ArrangeChilds(2);
}

void TMainWindow::SetScaleMode(int mode) {
  // Checks the matching scale action, stores the mode in the settings and changes the field masks
  // before any text is written into the fields.
  Action(mode == 0 ? TCommand::MsScalesAction : TCommand::SmplScalesAction)->setChecked(true);
  config.selectiontype = mode;
  SetFieldMasks();
  // With no document windows, the fields show the zero text of the new form.
  if (Children().isEmpty()) {
    selstart_->setText(PositionZeroText());
    selstop_->setText(PositionZeroText());
  }
  // Each window writes the fields in turn, so after the loop they hold the last window's values.
  // Each window also switches its own time scale (mode 0 is time), and the cursor panel copies its
  // panel 1.
  for (TMDIChild* child : Children()) {
    TWaveView& view = child->View();
    if (child->Document().Ready) {
      selstart_->setText(PositionText(*child, view.SelStart()));
      selstop_->setText(PositionText(*child, view.SelEnd()));
    } else {
      selstart_->setText(PositionZeroText());
      selstop_->setText(PositionZeroText());
    }
    child->SetTimeScale(mode == 0);
    cursorPanel_->setText(child->Panel(1).text());
  }
  // The fields and the panel end up showing the active document.
  if (ActiveChild() != nullptr) ChildActivated(ActiveChild());
}

void TMainWindow::Play(bool loop) {
  // The play key moves to Stop when playback has really started (PlayingChanged), so that a document that
  // cannot play never leaves the key on a disabled Stop.
  TMDIChild* child = ActiveChild();
  // Without a ready document nothing starts, so the play key stays as it is.
  if (child == nullptr || !child->Document().Ready) return;
  meter_->Clear();
  child->View().Play(loop);
}

void TMainWindow::Stop() {
  // The play key is restored first, even when no document is playing, so Stop always puts it back.
  RestorePlayShortcut();
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->Playing()) return;
  child->View().StopPlay();
  // The meter goes to rest only when a playback was actually stopped.
  meter_->Rest();
}

void TMainWindow::StopAll() {
  // Stops every window that is still playing, not only the active one, then rests the meter and
  // restores the play key once.
  for (TMDIChild* child : Children())
    if (child->Playing()) child->View().StopPlay();
  meter_->Rest();
  RestorePlayShortcut();
}

}  // namespace sonvale
