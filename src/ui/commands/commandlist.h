// The commands the main window offers: for each its name (the action's object name and the shortcuts
// file's key), category (the shortcut dialog's group), caption, menu caption (which may add an
// accelerator), default shortcut and hint, in menu order per menu; when it is available, its place in
// "shortcuts.txt", its icon and its place on the toolbar. A hint with a vertical bar holds the tool tip
// before the bar and the status-bar text after it.
//
// This table is the one list of the commands: the menus, the toolbar, the icons, the shortcut file's order
// and the rules that enable the commands are all read from it. The texts are translation sources of the
// context "Commands" (CommandText gives them translated).
#pragma once

#include <QString>
#include <vector>

#include "ui/commands/shortcuts.h"
#include "ui/icons/commandicons.h"

class QAction;
class QIcon;
class QObject;

namespace sonvale {

// What a command needs to be available; a command is enabled when all it needs holds.
enum TCommandNeeds : unsigned {
  kNeedsNothing = 0,
  kNeedsReady = 1 << 0,        // an active document window whose document is ready
  kNeedsSelection = 1 << 1,    // ... and its view has a selection (holds only with kNeedsReady's state)
  kNeedsClipboard = 1 << 2,    // audio on the clipboard
  kNeedsModified = 1 << 3,     // the active document is ready and changed since its last save
  kNeedsUndo = 1 << 4,         // the active document window can undo
  kNeedsRedo = 1 << 5,         // ... can redo
  kNeedsTwoChannels = 1 << 6,  // the active document is ready and two channels are selected
  kNeedsPlaying = 1 << 7,      // the active document window plays
  kNeedsStopped = 1 << 8,      // ... does not play (also without a window)
  kNeedsNoTake = 1 << 9,       // no recording runs (in any window)
  kNeedsMarkers = 1 << 10,     // the active document is ready and has markers or regions
};

// Whether a command needing `needs` is available when the conditions of `state` (TCommandNeeds bits) hold.
constexpr bool CommandAvailable(unsigned needs, unsigned state) {
  return (needs & ~state) == 0;
}

// A place on the toolbar: buttons are ordered by group, then by place; a separator stands between groups.
struct TToolbarSlot {
  int group = 0;  // 0: not on the toolbar
  int place = 0;
};

inline constexpr int kNotInShortcutFile = -1;

// Every command, in the table's order; each has its identifier here and its name (the action's object name,
// the shortcut file's key) where the table gives it its row. Code names a command by its identifier, so that a
// misspelt command does not compile.
#define SONVALE_COMMANDS(X) \
  X(NewAction) \
  X(OpenAction) \
  X(DuplicateAction) \
  X(SaveAction) \
  X(SaveAsAction) \
  X(SaveSelectedAction) \
  X(SaveRegionsAction) \
  X(CloseAction) \
  X(CloseAll) \
  X(PropertiesAction) \
  X(EditTagsAction) \
  X(ImportLabelsAction) \
  X(ExportLabelsAction) \
  X(SettingsAction) \
  X(KeysboardAction) \
  X(ExitAction) \
  X(ZoomInAction) \
  X(ZoomOutAction) \
  X(ZoomFullAction) \
  X(ZoomToSelectionAction) \
  X(Zoom11Action) \
  X(VZoomInAction) \
  X(VZoomOutAction) \
  X(VZoomAllAction) \
  X(MsScalesAction) \
  X(SmplScalesAction) \
  X(MarkersWindowAction) \
  X(UndoAction) \
  X(RedoAction) \
  X(CutAction) \
  X(CopyAction) \
  X(PasteAction) \
  X(PasteBeginningAction) \
  X(PasteEndAction) \
  X(PasteReplaceAction) \
  X(PasteOverwriteAction) \
  X(PasteMixAction) \
  X(DeleteAction) \
  X(TrimAction) \
  X(TrimSilenceAction) \
  X(MuteAction) \
  X(InsertSilenceAction) \
  X(SwapAction) \
  X(SplitAction) \
  X(BeginSelectionAction) \
  X(EndSelectionAction) \
  X(SnapSelectionAction) \
  X(SelectAllAction) \
  X(SelectFromBeginningAction) \
  X(SelectFromEndAction) \
  X(SelectViewAction) \
  X(DeselectAction) \
  X(AddMarkerAction) \
  X(AddRegionAction) \
  X(DeleteMarkerAction) \
  X(RenameMarkerAction) \
  X(NextMarkerAction) \
  X(PreviousMarkerAction) \
  X(MarkersAtSilencesAction) \
  X(PlayAction) \
  X(PlayLoopAction) \
  X(PauseAction) \
  X(StopAction) \
  X(RecordAction) \
  X(GoStartAction) \
  X(RewindAction) \
  X(ForwardAction) \
  X(GoEndAction) \
  X(FadeInAction) \
  X(FadeOutAction) \
  X(NormalizeAction) \
  X(LoudnessAction) \
  X(ReverseAction) \
  X(InvertAction) \
  X(AplifyAction) \
  X(ConvertAction) \
  X(LowPassAction) \
  X(EqualizerAction) \
  X(SmoothAction) \
  X(NoiseGateAction) \
  X(CompressorAction) \
  X(LimiterAction) \
  X(DeclickerAction) \
  X(FrequencyAction) \
  X(WindowCascade) \
  X(WindowTileHorizontal) \
  X(WindowTileVertical) \
  X(WindowMinimizeAll) \
  X(WindowArrange) \
  X(HelpContentAction) \
  X(CheckUpdatesAction) \
  X(AboutAction)
enum class TCommand {
#define SONVALE_COMMAND_IDENTIFIER(name) name,
  SONVALE_COMMANDS(SONVALE_COMMAND_IDENTIFIER)
#undef SONVALE_COMMAND_IDENTIFIER
};

struct TCommandInfo {
  const char* menu;      // "&File", "&View", "&Edit", "&Control", "&Operations", "&Window", "&Help"
  const char* category;  // empty for the two scale commands
  TCommand id;
  const char* name;
  TShortCut shortcut;     // the default
  unsigned needs;         // TCommandNeeds bits
  int shortcutFileOrder;  // the row in "shortcuts.txt" and the shortcut dialog, or kNotInShortcutFile
  TIconSource icon;       // no file: no icon
  TToolbarSlot toolbar;
  const char* caption;
  const char* menuCaption;
  const char* hint;
  bool separatorBefore = false;  // the menu shows a separator above the command
  const char* submenu = "";      // the submenu of `menu` that holds the command, if any
};

// Every command of the main window, grouped by menu, menus in menu-bar order.
const std::vector<TCommandInfo>& MainCommands();

// The row of `command`.
const TCommandInfo& CommandInfo(TCommand command);

// The command named `name`, or nullptr.
const TCommandInfo* FindCommand(const QString& name);

// The command list: every command that can carry a shortcut, in the fixed order of the shortcut dialog's rows
// and of "shortcuts.txt". The names are the actions' object names and the file's keys, spelling included.
const std::vector<const char*>& CommandNames();

// The commands on the toolbar in their order, nullptr for a separator.
const std::vector<const TCommandInfo*>& ToolbarCommands();

// A text of the table (caption, menu caption, hint, menu title, category) in the user's language.
QString CommandText(const char* text);

// The tool tip and the status-bar text of a hint (the `|` rule).
QString HintToolTip(const QString& hint);
QString HintStatusTip(const QString& hint);

// The icon of the command named `name` (see MakeCommandIcon); a null icon for a name the table does not
// have and for a command without one.
QIcon CommandIcon(const QString& name);
QIcon CommandIcon(TCommand command);

// A QAction for `info`, owned by `owner`: object name, menu caption, shortcut, tool tip, status tip, icon.
QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info);

// The action of the command `name` among `owner`'s direct children. Throws std::logic_error when the table
// has no command `name` or `owner` has no action for it: a handler bound to a misspelt name would otherwise
// never run.
QAction& CommandAction(const QObject& owner, const QString& name);

}  // namespace sonvale
