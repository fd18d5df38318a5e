// The main window's command table and the actions made from it.
#include "ui/commands/commandlist.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <algorithm>
#include <stdexcept>

namespace sonvale {

namespace {

// Shortcuts are made by joining these modifiers to a key code with |, as in kCtrl | 'N' or kCtrl |
// kShift | 'M'. A key alone, such as 'M' for AddMarkerAction or kDelete, is a shortcut without a
// modifier, and a row writes 0 when its command has no default shortcut.
constexpr TShortCut kCtrl = kCtrlModifier;
constexpr TShortCut kShift = kShiftModifier;
// kAlt joins a key the same way: ExitAction uses kAlt | kF4 and PlayLoopAction uses kAlt | kSpace.
constexpr TShortCut kAlt = kAltModifier;
// Virtual-key codes of the keys below.
constexpr TShortCut kBackspace = 0x08;
// Only keys without a printable character need a constant; the rows write letters and digits as
// character literals, such as 'N' or '1'.
constexpr TShortCut kSpace = 0x20;
constexpr TShortCut kEnd = 0x23;
constexpr TShortCut kHome = 0x24;
// kUp and kDown zoom: with kShift horizontally, with kCtrl vertically.
constexpr TShortCut kUp = 0x26;
constexpr TShortCut kDown = 0x28;
constexpr TShortCut kDelete = 0x2E;
// kF1 opens the help and kF2 renames a marker; kF4 closes a file with kCtrl or exits with kAlt.
constexpr TShortCut kF1 = 0x70;
constexpr TShortCut kF2 = 0x71;
constexpr TShortCut kF4 = 0x73;
// kComma and kPeriod step to the previous and next marker, and kBracketLeft and kBracketRight
// begin and end the selection, each with no modifier.
constexpr TShortCut kComma = 0xBC;
constexpr TShortCut kPeriod = 0xBE;
constexpr TShortCut kBracketLeft = 0xDB;
constexpr TShortCut kBracketRight = 0xDD;

// Given in a row's separator field to put a separator above that row in its menu. A row that must
// reach a later field without a separator writes false there, as SmplScalesAction does to reach
// its submenu.
constexpr bool kSeparator = true;

// A row's command: its identifier and its name, written once.
#define COMMAND(name) TCommand::name, #name

// The menu titles and the shortcut dialog's groups.
constexpr const char* kFileMenu = QT_TRANSLATE_NOOP("Commands", "&File");
// QT_TRANSLATE_NOOP only marks a literal for the translation tools in the "Commands" context and
// yields the literal unchanged. CommandText translates it at run time in that same context, so
// both context names must match. A & before a letter marks the menu mnemonic, as in "&View".
constexpr const char* kViewMenu = QT_TRANSLATE_NOOP("Commands", "&View");
constexpr const char* kEditMenu = QT_TRANSLATE_NOOP("Commands", "&Edit");
constexpr const char* kControlMenu = QT_TRANSLATE_NOOP("Commands", "&Control");
constexpr const char* kOperationsMenu = QT_TRANSLATE_NOOP("Commands", "&Operations");
constexpr const char* kWindowMenu = QT_TRANSLATE_NOOP("Commands", "&Window");
constexpr const char* kHelpMenu = QT_TRANSLATE_NOOP("Commands", "&Help");
// The title of the submenu that MsScalesAction and SmplScalesAction name in their last field. It
// has no group of its own, and those two rows give an empty string as their group.
constexpr const char* kScaleFormatMenu = QT_TRANSLATE_NOOP("Commands", "&Scale Format");
// The groups are the menu titles without the & mark, one for each menu apart from the scale-format
// submenu.
constexpr const char* kFileGroup = QT_TRANSLATE_NOOP("Commands", "File");
constexpr const char* kViewGroup = QT_TRANSLATE_NOOP("Commands", "View");
constexpr const char* kEditGroup = QT_TRANSLATE_NOOP("Commands", "Edit");
constexpr const char* kControlGroup = QT_TRANSLATE_NOOP("Commands", "Control");
constexpr const char* kOperationsGroup = QT_TRANSLATE_NOOP("Commands", "Operations");
constexpr const char* kWindowGroup = QT_TRANSLATE_NOOP("Commands", "Window");
constexpr const char* kHelpGroup = QT_TRANSLATE_NOOP("Commands", "Help");

// Commands without a shortcut-file row, an icon or a toolbar button.
constexpr int kNoKey = kNotInShortcutFile;
// An empty icon source; what it yields is decided by MakeCommandIcon, which builds every icon in
// this file.
constexpr TIconSource kNoIcon{};
// A toolbar slot left at its defaults; ToolbarCommands takes only rows whose toolbar group is not
// 0.
constexpr TToolbarSlot kNoButton{};

}  // namespace

// Builds the table once, on the first call, as a function-local static. Every later call, and
// every pointer that FindCommand, CommandNames and ToolbarCommands hand out, therefore refers to
// the same rows until the program ends. What a command needs is a set of flags joined with |, as
// kNeedsReady | kNeedsClipboard on the paste rows. Rows that stop after the hint leave the
// separator and submenu fields at their defaults. Shortcut-file rows are chosen per row and need
// not follow table order: ZoomToSelectionAction has 17 but stands after Zoom11Action, which has
// 16.
const std::vector<TCommandInfo>& MainCommands() {
  // A row: menu, category, name, default shortcut, what it needs, its row in the shortcut file, icon,
  // toolbar slot; caption, menu caption, hint; the menu's separator above it, its submenu. Captions keep
  // their trailing blanks: the shortcut dialog shows them as they are.
  // clang-format off
  static const std::vector<TCommandInfo> commands = {
      {kFileMenu, kFileGroup, COMMAND(NewAction), kCtrl | 'N', kNeedsNothing, 0, {"new", "document-new"}, {1, 1},
       QT_TRANSLATE_NOOP("Commands", "New..."), QT_TRANSLATE_NOOP("Commands", "&New..."),
       QT_TRANSLATE_NOOP("Commands", "Create a new file")},
      {kFileMenu, kFileGroup, COMMAND(OpenAction), kCtrl | 'O', kNeedsNothing, 1, {"open", "document-open"}, {1, 2},
       QT_TRANSLATE_NOOP("Commands", "&Open..."), QT_TRANSLATE_NOOP("Commands", "&Open..."),
       QT_TRANSLATE_NOOP("Commands", "Open a file")},
      {kFileMenu, kFileGroup, COMMAND(DuplicateAction), 0, kNeedsReady, 2, {"duplicate", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Duplicate"), QT_TRANSLATE_NOOP("Commands", "&Duplicate"),
       QT_TRANSLATE_NOOP("Commands", "Create a copy of the current audio file")},
      {kFileMenu, kFileGroup, COMMAND(SaveAction), kCtrl | 'S', kNeedsReady | kNeedsModified, 3,
       {"save", "document-save"}, {1, 3},
       QT_TRANSLATE_NOOP("Commands", "Save..."), QT_TRANSLATE_NOOP("Commands", "&Save..."),
       QT_TRANSLATE_NOOP("Commands", "Save current file")},
      {kFileMenu, kFileGroup, COMMAND(SaveAsAction), 0, kNeedsReady, 4, {"saveas", "document-save-as"}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Save As..."), QT_TRANSLATE_NOOP("Commands", "S&ave As..."),
       QT_TRANSLATE_NOOP("Commands", "Save current file with different name")},
      {kFileMenu, kFileGroup, COMMAND(SaveSelectedAction), 0, kNeedsSelection, 5, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Save Selected As...          "),
       QT_TRANSLATE_NOOP("Commands", "Sa&ve Selected As...          "),
       QT_TRANSLATE_NOOP("Commands", "Save the selection to a file")},
      {kFileMenu, kFileGroup, COMMAND(SaveRegionsAction), 0, kNeedsMarkers, 87, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Save Regions As..."), QT_TRANSLATE_NOOP("Commands", "Save &Regions As..."),
       QT_TRANSLATE_NOOP("Commands", "Save each region, or each stretch between markers, as its own file")},
      {kFileMenu, kFileGroup, COMMAND(CloseAction), kCtrl | kF4, kNeedsReady, 6, {"close", "document-close"},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "&Close"), QT_TRANSLATE_NOOP("Commands", "&Close"),
       QT_TRANSLATE_NOOP("Commands", "Close current file")},
      {kFileMenu, kFileGroup, COMMAND(CloseAll), 0, kNeedsReady, 7, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Close All"), QT_TRANSLATE_NOOP("Commands", "C&lose All"),
       QT_TRANSLATE_NOOP("Commands", "Close all files")},
      {kFileMenu, kFileGroup, COMMAND(PropertiesAction), 0, kNeedsReady, 8, {"properties", "document-properties"},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "File Properties..."),
       QT_TRANSLATE_NOOP("Commands", "&File Properties..."),
       QT_TRANSLATE_NOOP("Commands", "Show file properties"), kSeparator},
      {kFileMenu, kFileGroup, COMMAND(EditTagsAction), 0, kNeedsReady, 9, {"tags", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Edit Tags..."), QT_TRANSLATE_NOOP("Commands", "Edit &Tags..."),
       QT_TRANSLATE_NOOP("Commands", "Edit tags|Edit the title, artist, cover picture and other tags saved "
                                     "with the current file")},
      {kFileMenu, kFileGroup, COMMAND(ImportLabelsAction), 0, kNeedsReady, 88, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Import Labels..."), QT_TRANSLATE_NOOP("Commands", "&Import Labels..."),
       QT_TRANSLATE_NOOP("Commands", "Add the markers and regions of a label file")},
      {kFileMenu, kFileGroup, COMMAND(ExportLabelsAction), 0, kNeedsMarkers, 89, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Export Labels..."), QT_TRANSLATE_NOOP("Commands", "Ex&port Labels..."),
       QT_TRANSLATE_NOOP("Commands", "Write the markers and regions to a label file")},
      {kFileMenu, kFileGroup, COMMAND(SettingsAction), 0, kNeedsNothing, 10, {"settings", "preferences-system"},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Settings..."), QT_TRANSLATE_NOOP("Commands", "S&ettings..."),
       QT_TRANSLATE_NOOP("Commands", "Open settings window"), kSeparator},
      {kFileMenu, kFileGroup, COMMAND(KeysboardAction), 0, kNeedsNothing, 11, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Keyboard Shortcuts..."),
       QT_TRANSLATE_NOOP("Commands", "&Keyboard Shortcuts..."),
       QT_TRANSLATE_NOOP("Commands", "Edit keyboard shortcuts")},
      {kFileMenu, kFileGroup, COMMAND(ExitAction), kAlt | kF4, kNeedsNothing, 12, {"exit", "application-exit"},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "E&xit"), QT_TRANSLATE_NOOP("Commands", "E&xit"),
       QT_TRANSLATE_NOOP("Commands", "Exit application"), kSeparator},
      {kViewMenu, kViewGroup, COMMAND(ZoomInAction), kShift | kUp, kNeedsReady, 13, {"zoomin", "zoom-in"}, {4, 1},
       QT_TRANSLATE_NOOP("Commands", "Zoom In                  "),
       QT_TRANSLATE_NOOP("Commands", "&Zoom In                  "), QT_TRANSLATE_NOOP("Commands", "Zoom In")},
      {kViewMenu, kViewGroup, COMMAND(ZoomOutAction), kShift | kDown, kNeedsReady, 14, {"zoomout", "zoom-out"},
       {4, 2},
       QT_TRANSLATE_NOOP("Commands", "Zoom Out"), QT_TRANSLATE_NOOP("Commands", "Z&oom Out"),
       QT_TRANSLATE_NOOP("Commands", "Zoom Out")},
      {kViewMenu, kViewGroup, COMMAND(ZoomFullAction), kShift | 'A', kNeedsReady, 15, {"zoomfull", "zoom-fit-best"},
       {4, 3},
       QT_TRANSLATE_NOOP("Commands", "Zoom Full"), QT_TRANSLATE_NOOP("Commands", "Zoo&m Full"),
       QT_TRANSLATE_NOOP("Commands", "View the entire file")},
      {kViewMenu, kViewGroup, COMMAND(ZoomToSelectionAction), kShift | 'S', kNeedsSelection, 17,
       {"zoomsel", nullptr}, {4, 4},
       QT_TRANSLATE_NOOP("Commands", "Zoom to selection"),
       QT_TRANSLATE_NOOP("Commands", "Zoom &to selection"),
       QT_TRANSLATE_NOOP("Commands", "Zoom to the selection")},
      {kViewMenu, kViewGroup, COMMAND(Zoom11Action), kShift | '1', kNeedsReady, 16, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Zoom 1:1"), QT_TRANSLATE_NOOP("Commands", "Zoom &1:1"),
       QT_TRANSLATE_NOOP("Commands", "Zoom the actual waveform")},
      {kViewMenu, kViewGroup, COMMAND(VZoomInAction), kCtrl | kUp, kNeedsReady, 18, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Vertical Zoom In"), QT_TRANSLATE_NOOP("Commands", "&Vertical Zoom In"),
       QT_TRANSLATE_NOOP("Commands", "Vertical Zoom In"), kSeparator},
      {kViewMenu, kViewGroup, COMMAND(VZoomOutAction), kCtrl | kDown, kNeedsReady, 19, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Vertical Zoom Out"),
       QT_TRANSLATE_NOOP("Commands", "V&ertical Zoom Out"),
       QT_TRANSLATE_NOOP("Commands", "Vertical Zoom Out")},
      {kViewMenu, kViewGroup, COMMAND(VZoomAllAction), kShift | 'V', kNeedsReady, 20, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Vertical Zoom All"),
       QT_TRANSLATE_NOOP("Commands", "Ve&rtical Zoom All"),
       QT_TRANSLATE_NOOP("Commands", "Reset vertical zoom")},
      {kViewMenu, "", COMMAND(MsScalesAction), 0, kNeedsReady, 21, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Milliseconds"), QT_TRANSLATE_NOOP("Commands", "&Milliseconds"),
       QT_TRANSLATE_NOOP("Commands", "Show scale in milliseconds"), kSeparator, kScaleFormatMenu},
      {kViewMenu, "", COMMAND(SmplScalesAction), 0, kNeedsReady, 22, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Samples"), QT_TRANSLATE_NOOP("Commands", "&Samples"),
       QT_TRANSLATE_NOOP("Commands", "Show scale in samples"), false, kScaleFormatMenu},
      {kViewMenu, kViewGroup, COMMAND(MarkersWindowAction), 0, kNeedsNothing, 90, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Markers"), QT_TRANSLATE_NOOP("Commands", "Mar&kers"),
       QT_TRANSLATE_NOOP("Commands", "Markers|List the markers and regions of the current file to jump to, "
                                     "rename and remove them"), kSeparator},
      {kEditMenu, kEditGroup, COMMAND(UndoAction), kCtrl | 'Z', kNeedsUndo, 23, {"undo", "edit-undo"}, {3, 1},
       QT_TRANSLATE_NOOP("Commands", "Undo"), QT_TRANSLATE_NOOP("Commands", "&Undo"),
       QT_TRANSLATE_NOOP("Commands", "Undo last action")},
      {kEditMenu, kEditGroup, COMMAND(RedoAction), kCtrl | 'Y', kNeedsRedo, 24, {"redo", "edit-redo"}, {3, 2},
       QT_TRANSLATE_NOOP("Commands", "Redo"), QT_TRANSLATE_NOOP("Commands", "&Redo"),
       QT_TRANSLATE_NOOP("Commands", "Redo last action")},
      {kEditMenu, kEditGroup, COMMAND(CutAction), kCtrl | 'X', kNeedsSelection, 25, {"cut", "edit-cut"}, {2, 1},
       QT_TRANSLATE_NOOP("Commands", "Cut"), QT_TRANSLATE_NOOP("Commands", "&Cut"),
       QT_TRANSLATE_NOOP("Commands", "Cut the selection"), kSeparator},
      {kEditMenu, kEditGroup, COMMAND(CopyAction), kCtrl | 'C', kNeedsSelection, 26, {"copy", "edit-copy"}, {2, 2},
       QT_TRANSLATE_NOOP("Commands", "Copy"), QT_TRANSLATE_NOOP("Commands", "C&opy"),
       QT_TRANSLATE_NOOP("Commands", "Copy the selection")},
      {kEditMenu, kEditGroup, COMMAND(PasteAction), kCtrl | 'V', kNeedsReady | kNeedsClipboard, 27,
       {"paste", "edit-paste"}, {2, 3},
       QT_TRANSLATE_NOOP("Commands", "Paste"), QT_TRANSLATE_NOOP("Commands", "&Paste"),
       QT_TRANSLATE_NOOP("Commands", "Insert the clipboard audio at the cursor position")},
      {kEditMenu, kEditGroup, COMMAND(PasteBeginningAction), kCtrl | 'B', kNeedsReady | kNeedsClipboard, 28, kNoIcon,
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Paste at the beginning"),
       QT_TRANSLATE_NOOP("Commands", "Paste at t&he beginning"),
       QT_TRANSLATE_NOOP("Commands", "Insert clipboard audio at the beginning of file")},
      {kEditMenu, kEditGroup, COMMAND(PasteEndAction), kCtrl | 'E', kNeedsReady | kNeedsClipboard, 29, kNoIcon,
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Paste at the end"), QT_TRANSLATE_NOOP("Commands", "Paste at the end"),
       QT_TRANSLATE_NOOP("Commands", "Append clipboard audio to the end of file")},
      {kEditMenu, kEditGroup, COMMAND(PasteReplaceAction), kCtrl | 'R', kNeedsSelection | kNeedsClipboard, 30,
       kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Paste Replace"), QT_TRANSLATE_NOOP("Commands", "P&aste Replace"),
       QT_TRANSLATE_NOOP("Commands", "Replace the selection with the clipboard audio")},
      {kEditMenu, kEditGroup, COMMAND(PasteOverwriteAction), kCtrl | 'K', kNeedsReady | kNeedsClipboard, 31, kNoIcon,
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Paste Overwrite"), QT_TRANSLATE_NOOP("Commands", "Paste O&verwrite"),
       QT_TRANSLATE_NOOP("Commands", "Overwrite the clipboard audio starting from cursor position")},
      {kEditMenu, kEditGroup, COMMAND(PasteMixAction), kCtrl | 'M', kNeedsReady | kNeedsClipboard, 32,
       {"pastemix", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Paste Mix"), QT_TRANSLATE_NOOP("Commands", "Paste M&ix"),
       QT_TRANSLATE_NOOP("Commands", "Mix clipboard audio with the current file")},
      {kEditMenu, kEditGroup, COMMAND(DeleteAction), kDelete, kNeedsSelection, 33, {"delete", "edit-delete"}, {2, 4},
       QT_TRANSLATE_NOOP("Commands", "Delete"), QT_TRANSLATE_NOOP("Commands", "&Delete"),
       QT_TRANSLATE_NOOP("Commands", "Delete the selection")},
      {kEditMenu, kEditGroup, COMMAND(TrimAction), kCtrl | 'T', kNeedsSelection, 34, {"trim", nullptr}, {2, 5},
       QT_TRANSLATE_NOOP("Commands", "Trim"), QT_TRANSLATE_NOOP("Commands", "&Trim"),
       QT_TRANSLATE_NOOP("Commands", "Trim the selection")},
      {kEditMenu, kEditGroup, COMMAND(TrimSilenceAction), kCtrl | kBackspace, kNeedsReady, 35,
       {"trimsilence", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Trim Silence..."), QT_TRANSLATE_NOOP("Commands", "Trim Silence..."),
       QT_TRANSLATE_NOOP("Commands", "Trims leading and/or trailing silence within the selection ")},
      {kEditMenu, kEditGroup, COMMAND(MuteAction), kCtrl | '0', kNeedsReady, 36, {"mute", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Mute"), QT_TRANSLATE_NOOP("Commands", "&Mute"),
       QT_TRANSLATE_NOOP("Commands", "Mute the selection")},
      {kEditMenu, kEditGroup, COMMAND(InsertSilenceAction), kCtrl | 'I', kNeedsReady, 37, {"silence", nullptr},
       {6, 3},
       QT_TRANSLATE_NOOP("Commands", "Insert Silence..."),
       QT_TRANSLATE_NOOP("Commands", "Insert Si&lence..."),
       QT_TRANSLATE_NOOP("Commands", "Insert Silence at the cursor position")},
      {kEditMenu, kEditGroup, COMMAND(SwapAction), 0, kNeedsReady | kNeedsTwoChannels, 38, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Swap Channels"), QT_TRANSLATE_NOOP("Commands", "S&wap Channels"),
       QT_TRANSLATE_NOOP("Commands", "Swap stereo channels")},
      {kEditMenu, kEditGroup, COMMAND(SplitAction), 0, kNeedsReady, 39, {"split", nullptr}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Split..."), QT_TRANSLATE_NOOP("Commands", "Split..."),
       QT_TRANSLATE_NOOP("Commands", "Splits an audio file into several parts")},
      {kEditMenu, kEditGroup, COMMAND(BeginSelectionAction), kBracketLeft, kNeedsReady, 40, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Begin Selection"), QT_TRANSLATE_NOOP("Commands", "&Begin Selection"),
       QT_TRANSLATE_NOOP("Commands", "Begin selection at cursor position"), kSeparator},
      {kEditMenu, kEditGroup, COMMAND(EndSelectionAction), kBracketRight, kNeedsReady, 41, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "End Selection"), QT_TRANSLATE_NOOP("Commands", "E&nd Selection"),
       QT_TRANSLATE_NOOP("Commands", "End selection at cursor position")},
      {kEditMenu, kEditGroup, COMMAND(SnapSelectionAction), kShift | 'Z', kNeedsSelection, 42, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Snap Selection to Zero Cross"),
       QT_TRANSLATE_NOOP("Commands", "Snap Selection to &Zero Cross"),
       QT_TRANSLATE_NOOP("Commands", "Adjust selection start and finish near zero-crossing point of "
                                     "waveform")},
      {kEditMenu, kEditGroup, COMMAND(SelectAllAction), kCtrl | 'A', kNeedsReady, 47,
       {"selectall", "edit-select-all"}, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Select All"), QT_TRANSLATE_NOOP("Commands", "&Select All"),
       QT_TRANSLATE_NOOP("Commands", "Select entire file")},
      {kEditMenu, kEditGroup, COMMAND(SelectFromBeginningAction), kCtrl | kHome, kNeedsReady, 44, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Select From the Beginning"),
       QT_TRANSLATE_NOOP("Commands", "Select &From the Beginning"),
       QT_TRANSLATE_NOOP("Commands", "Select the area of the waveform from the beginning of the file to the "
                                     "cursor position")},
      {kEditMenu, kEditGroup, COMMAND(SelectFromEndAction), kCtrl | kEnd, kNeedsReady, 45, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Select From the End"),
       QT_TRANSLATE_NOOP("Commands", "Select From the End"),
       QT_TRANSLATE_NOOP("Commands", "Select the area of the waveform from the cursor position to the end of "
                                     "the file")},
      {kEditMenu, kEditGroup, COMMAND(SelectViewAction), kCtrl | 'W', kNeedsReady, 46, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Select View"), QT_TRANSLATE_NOOP("Commands", "Select View"),
       QT_TRANSLATE_NOOP("Commands", "Select the waveform area  shown in the window")},
      {kEditMenu, kEditGroup, COMMAND(DeselectAction), kCtrl | 'D', kNeedsReady, 43, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Deselect All                   "),
       QT_TRANSLATE_NOOP("Commands", "D&eselect All                   "),
       QT_TRANSLATE_NOOP("Commands", "Clear the selection")},
      {kEditMenu, kEditGroup, COMMAND(AddMarkerAction), 'M', kNeedsReady, 80, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Add Marker"), QT_TRANSLATE_NOOP("Commands", "Add &Marker"),
       QT_TRANSLATE_NOOP("Commands", "Place a marker at the cursor, or at the play position while playing"),
       kSeparator},
      {kEditMenu, kEditGroup, COMMAND(AddRegionAction), kShift | 'M', kNeedsSelection, 81, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Add Region"), QT_TRANSLATE_NOOP("Commands", "Add Re&gion"),
       QT_TRANSLATE_NOOP("Commands", "Make the selection a named region")},
      {kEditMenu, kEditGroup, COMMAND(DeleteMarkerAction), kCtrl | kShift | 'M', kNeedsMarkers, 82, kNoIcon,
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Delete Marker"), QT_TRANSLATE_NOOP("Commands", "Delete Mar&ker"),
       QT_TRANSLATE_NOOP("Commands", "Delete the selected marker or region, or the one at the cursor")},
      {kEditMenu, kEditGroup, COMMAND(RenameMarkerAction), kF2, kNeedsMarkers, 83, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Rename Marker..."), QT_TRANSLATE_NOOP("Commands", "Re&name Marker..."),
       QT_TRANSLATE_NOOP("Commands", "Rename the selected marker or region, or the one at the cursor")},
      {kEditMenu, kEditGroup, COMMAND(NextMarkerAction), kPeriod, kNeedsMarkers, 84, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Next Marker"), QT_TRANSLATE_NOOP("Commands", "Ne&xt Marker"),
       QT_TRANSLATE_NOOP("Commands", "Move the cursor to the next marker or region edge")},
      {kEditMenu, kEditGroup, COMMAND(PreviousMarkerAction), kComma, kNeedsMarkers, 85, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Previous Marker"), QT_TRANSLATE_NOOP("Commands", "Pre&vious Marker"),
       QT_TRANSLATE_NOOP("Commands", "Move the cursor to the previous marker or region edge")},
      {kEditMenu, kEditGroup, COMMAND(MarkersAtSilencesAction), 0, kNeedsReady, 91, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Markers at Silences..."),
       QT_TRANSLATE_NOOP("Commands", "Mar&kers at Silences..."),
       QT_TRANSLATE_NOOP("Commands", "Place a region around each stretch of sound between silences")},
      {kControlMenu, kControlGroup, COMMAND(PlayAction), kSpace, kNeedsReady | kNeedsStopped, 49,
       {"play", "media-playback-start"}, {5, 2},
       QT_TRANSLATE_NOOP("Commands", "Play"), QT_TRANSLATE_NOOP("Commands", "&Play"),
       QT_TRANSLATE_NOOP("Commands", "Start Playback")},
      {kControlMenu, kControlGroup, COMMAND(PlayLoopAction), kAlt | kSpace, kNeedsReady | kNeedsStopped, 51,
       {"playloop", nullptr}, {5, 3},
       QT_TRANSLATE_NOOP("Commands", "Play/Loop"), QT_TRANSLATE_NOOP("Commands", "P&lay/Loop"),
       QT_TRANSLATE_NOOP("Commands", "Loop playback")},
      {kControlMenu, kControlGroup, COMMAND(PauseAction), 0, kNeedsPlaying, 52, {"pause", "media-playback-pause"},
       {5, 4},
       QT_TRANSLATE_NOOP("Commands", "Pause"), QT_TRANSLATE_NOOP("Commands", "P&ause"),
       QT_TRANSLATE_NOOP("Commands", "Pause on/off")},
      {kControlMenu, kControlGroup, COMMAND(StopAction), 0, kNeedsPlaying, 50, {"stop", "media-playback-stop"},
       {5, 5},
       QT_TRANSLATE_NOOP("Commands", "Stop"), QT_TRANSLATE_NOOP("Commands", "&Stop"),
       QT_TRANSLATE_NOOP("Commands", "Stop Playback")},
      {kControlMenu, kControlGroup, COMMAND(RecordAction), kShift | 'R', kNeedsNoTake, 79, {"record", "media-record"},
       {5, 6},
       QT_TRANSLATE_NOOP("Commands", "Record..."), QT_TRANSLATE_NOOP("Commands", "Re&cord..."),
       QT_TRANSLATE_NOOP("Commands", "Record from an input device")},
      {kControlMenu, kControlGroup, COMMAND(GoStartAction), kHome, kNeedsReady, 48,
       {"gostart", "media-skip-backward"}, {5, 1},
       QT_TRANSLATE_NOOP("Commands", "Jump to Start      "),
       QT_TRANSLATE_NOOP("Commands", "&Jump to Start      "),
       QT_TRANSLATE_NOOP("Commands", "Move cursor to the beginning of audio file"), kSeparator},
      {kControlMenu, kControlGroup, COMMAND(RewindAction), 0, kNeedsReady, 55, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Rewind"), QT_TRANSLATE_NOOP("Commands", "&Rewind"),
       QT_TRANSLATE_NOOP("Commands", "Move cursor back")},
      {kControlMenu, kControlGroup, COMMAND(ForwardAction), 0, kNeedsReady, 54, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Fast Forward"), QT_TRANSLATE_NOOP("Commands", "&Fast Forward"),
       QT_TRANSLATE_NOOP("Commands", "Move cursor forward")},
      {kControlMenu, kControlGroup, COMMAND(GoEndAction), kEnd, kNeedsReady, 53, {"goend", "media-skip-forward"},
       {5, 7},
       QT_TRANSLATE_NOOP("Commands", "Jump to End"), QT_TRANSLATE_NOOP("Commands", "J&ump to End"),
       QT_TRANSLATE_NOOP("Commands", "Move cursor to the end of audio file")},
      {kOperationsMenu, kOperationsGroup, COMMAND(FadeInAction), 0, kNeedsReady, 56, {"fadein", nullptr}, {6, 1},
       QT_TRANSLATE_NOOP("Commands", "Fade In..."), QT_TRANSLATE_NOOP("Commands", "&Fade In..."),
       QT_TRANSLATE_NOOP("Commands", "Fades in the selection")},
      {kOperationsMenu, kOperationsGroup, COMMAND(FadeOutAction), 0, kNeedsReady, 57, {"fadeout", nullptr}, {6, 2},
       QT_TRANSLATE_NOOP("Commands", "Fade Out..."), QT_TRANSLATE_NOOP("Commands", "F&ade Out..."),
       QT_TRANSLATE_NOOP("Commands", "Fades out the selection")},
      {kOperationsMenu, kOperationsGroup, COMMAND(NormalizeAction), 0, kNeedsReady, 58, {"normalize", nullptr},
       {6, 4},
       QT_TRANSLATE_NOOP("Commands", "Normalization..."), QT_TRANSLATE_NOOP("Commands", "&Normalization..."),
       QT_TRANSLATE_NOOP("Commands", "Normalize/Maximize the volume")},
      {kOperationsMenu, kOperationsGroup, COMMAND(LoudnessAction), 0, kNeedsReady, 69, {"loudness", nullptr},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Loudness..."), QT_TRANSLATE_NOOP("Commands", "Lo&udness..."),
       QT_TRANSLATE_NOOP("Commands", "Sets the loudness of the file to a standard level")},
      {kOperationsMenu, kOperationsGroup, COMMAND(ReverseAction), 0, kNeedsReady, 59, {"reverse", nullptr}, {6, 5},
       QT_TRANSLATE_NOOP("Commands", "Reverse"), QT_TRANSLATE_NOOP("Commands", "&Reverse"),
       QT_TRANSLATE_NOOP("Commands", "Reverse the selection so it plays backwards")},
      {kOperationsMenu, kOperationsGroup, COMMAND(InvertAction), 0, kNeedsReady, 60, {"invert", nullptr}, {6, 6},
       QT_TRANSLATE_NOOP("Commands", "Invert"), QT_TRANSLATE_NOOP("Commands", "In&vert"),
       QT_TRANSLATE_NOOP("Commands", "Turn the waveform upside down")},
      {kOperationsMenu, kOperationsGroup, COMMAND(AplifyAction), 0, kNeedsReady, 61, {"amplify", nullptr}, {6, 7},
       QT_TRANSLATE_NOOP("Commands", "Volume Change..."), QT_TRANSLATE_NOOP("Commands", "V&olume Change..."),
       QT_TRANSLATE_NOOP("Commands", "Adjusts the volume of the selection")},
      {kOperationsMenu, kOperationsGroup, COMMAND(ConvertAction), 0, kNeedsReady, 62, {"convert", nullptr}, {6, 8},
       QT_TRANSLATE_NOOP("Commands", "Convert Audio..."), QT_TRANSLATE_NOOP("Commands", "&Convert Audio..."),
       QT_TRANSLATE_NOOP("Commands", "Change the sampling rate or number of channels")},
      {kOperationsMenu, kOperationsGroup, COMMAND(LowPassAction), 0, kNeedsReady, 63, {"lowpass", nullptr}, {6, 9},
       QT_TRANSLATE_NOOP("Commands", "Filters..."), QT_TRANSLATE_NOOP("Commands", "F&ilters..."),
       QT_TRANSLATE_NOOP("Commands", "Performs a Low-pass, High-pass, Band-pass, Band-stop, Peak, Low-shelf "
                                     "or High-shelf filter")},
      {kOperationsMenu, kOperationsGroup, COMMAND(EqualizerAction), 0, kNeedsReady, 64, {"equalizer", nullptr},
       {6, 10},
       QT_TRANSLATE_NOOP("Commands", "Graphic Equalizer..."),
       QT_TRANSLATE_NOOP("Commands", "&Graphic Equalizer..."),
       QT_TRANSLATE_NOOP("Commands", "31-band graphic equalizer")},
      {kOperationsMenu, kOperationsGroup, COMMAND(SmoothAction), 0, kNeedsReady, 65, {"smooth", nullptr}, {6, 11},
       QT_TRANSLATE_NOOP("Commands", "Smooth..."), QT_TRANSLATE_NOOP("Commands", "&Smooth..."),
       QT_TRANSLATE_NOOP("Commands", "Reduces hiss and crackle using a moving average filter")},
      {kOperationsMenu, kOperationsGroup, COMMAND(NoiseGateAction), 0, kNeedsReady, 66, {"noisegate", nullptr},
       {6, 12},
       QT_TRANSLATE_NOOP("Commands", "Noise Gate..."), QT_TRANSLATE_NOOP("Commands", "Nois&e Gate..."),
       QT_TRANSLATE_NOOP("Commands", "Reduces background noise in quiet sections")},
      {kOperationsMenu, kOperationsGroup, COMMAND(CompressorAction), 0, kNeedsReady, 68, {"compressor", nullptr},
       {6, 13},
       QT_TRANSLATE_NOOP("Commands", "Dynamic Compressor..."),
       QT_TRANSLATE_NOOP("Commands", "&Dynamic Compressor..."),
       QT_TRANSLATE_NOOP("Commands", "Performs amplitude compression")},
      {kOperationsMenu, kOperationsGroup, COMMAND(LimiterAction), 0, kNeedsReady, 67, {"limiter", nullptr},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Limiter..."), QT_TRANSLATE_NOOP("Commands", "&Limiter..."),
       QT_TRANSLATE_NOOP("Commands", "Reduce peaks and spikes and limit the amplitude of the audio signal")},
      {kOperationsMenu, kOperationsGroup, COMMAND(DeclickerAction), 0, kNeedsReady, 70, {"declicker", nullptr},
       kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Declicker..."), QT_TRANSLATE_NOOP("Commands", "Declic&ker..."),
       QT_TRANSLATE_NOOP("Commands", "Removes pops and clicks from damaged recordings")},
      {kOperationsMenu, kOperationsGroup, COMMAND(FrequencyAction), 0, kNeedsReady, kNoKey, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Frequency Analysis..."),
       QT_TRANSLATE_NOOP("Commands", "Fre&quency Analysis..."),
       QT_TRANSLATE_NOOP("Commands", "Show the frequency spectrum of the selection"), kSeparator},
      {kWindowMenu, kWindowGroup, COMMAND(WindowCascade), 0, kNeedsNothing, 71, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "&Cascade"), QT_TRANSLATE_NOOP("Commands", "&Cascade"),
       QT_TRANSLATE_NOOP("Commands", "Cascade")},
      {kWindowMenu, kWindowGroup, COMMAND(WindowTileHorizontal), 0, kNeedsNothing, 72, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Tile &Horizontally"),
       QT_TRANSLATE_NOOP("Commands", "Tile &Horizontally"),
       QT_TRANSLATE_NOOP("Commands", "Tile Horizontally")},
      {kWindowMenu, kWindowGroup, COMMAND(WindowTileVertical), 0, kNeedsNothing, 73, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Tile &Vertically"), QT_TRANSLATE_NOOP("Commands", "Tile &Vertically"),
       QT_TRANSLATE_NOOP("Commands", "Tile Vertically")},
      {kWindowMenu, kWindowGroup, COMMAND(WindowMinimizeAll), 0, kNeedsNothing, 74, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "&Minimize All"), QT_TRANSLATE_NOOP("Commands", "&Minimize All"),
       QT_TRANSLATE_NOOP("Commands", "Minimize All")},
      {kWindowMenu, kWindowGroup, COMMAND(WindowArrange), 0, kNeedsNothing, 75, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "&Arrange All"), QT_TRANSLATE_NOOP("Commands", "&Arrange All"),
       QT_TRANSLATE_NOOP("Commands", "Arrange All")},
      {kHelpMenu, kHelpGroup, COMMAND(HelpContentAction), kF1, kNeedsNothing, 76, {"help", "help-contents"}, {7, 1},
       QT_TRANSLATE_NOOP("Commands", "Help Content"), QT_TRANSLATE_NOOP("Commands", "&Help Content"),
       QT_TRANSLATE_NOOP("Commands", "Open Help content")},
      {kHelpMenu, kHelpGroup, COMMAND(CheckUpdatesAction), 0, kNeedsNothing, 77, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "Check for updates..."),
       QT_TRANSLATE_NOOP("Commands", "&Check for updates..."),
       QT_TRANSLATE_NOOP("Commands", "Check for updates"), kSeparator},
      {kHelpMenu, kHelpGroup, COMMAND(AboutAction), 0, kNeedsNothing, 78, kNoIcon, kNoButton,
       QT_TRANSLATE_NOOP("Commands", "&About..."), QT_TRANSLATE_NOOP("Commands", "&About..."),
       QT_TRANSLATE_NOOP("Commands", "About|Displays program information, version number, and copyright"),
       kSeparator},
  };
  // clang-format on
  return commands;
}
#undef COMMAND

// Indexes the table by the identifier's numeric value, with no bounds check or search, so every
// identifier must have its row at exactly that position; NewAction, the first row, is index 0. A
// row inserted out of order shifts every later identifier onto its neighbour's row.
const TCommandInfo& CommandInfo(TCommand command) {
  // The rows follow the identifiers' order, which a test checks.
  return MainCommands()[static_cast<size_t>(command)];
}

// Searches the whole table in a line on each call. The match is exact and case-sensitive, and the
// first row with the name wins. A name the table lacks gives null, which CommandIcon turns into an
// empty icon and CommandAction into std::logic_error.
const TCommandInfo* FindCommand(const QString& name) {
  // info.name is the stringized identifier that COMMAND writes, in plain ASCII, so reading it as
  // Latin-1 compares it character for character with the QString.
  for (const TCommandInfo& info : MainCommands())
    if (name == QLatin1String(info.name)) return &info;
  // Reached for any name that no row has, an empty name included.
  return nullptr;
}

// Lists the names of the commands kept in the shortcut file, ordered by their row in that file
// rather than by table order. Rows marked kNotInShortcutFile, such as FrequencyAction with kNoKey,
// are left out. The list begins NewAction, OpenAction, DuplicateAction for rows 0, 1 and 2, and
// Zoom11Action (16) comes before ZoomToSelectionAction (17) although it follows it in the table.
const std::vector<const char*>& CommandNames() {
  // The lambda runs once, on the first call. The names are string literals from COMMAND, so the
  // pointers stay valid for the whole program.
  static const std::vector<const char*> names = [] {
    std::vector<const TCommandInfo*> listed;
    for (const TCommandInfo& info : MainCommands())
      if (info.shortcutFileOrder != kNotInShortcutFile) listed.push_back(&info);
    // std::sort is not stable, so two rows with the same shortcutFileOrder would come out in no
    // fixed order.
    std::sort(listed.begin(), listed.end(), [](const TCommandInfo* a, const TCommandInfo* b) {
      return a->shortcutFileOrder < b->shortcutFileOrder;
    });
    // Only the names are kept; the row pointers gathered above are dropped with listed.
    std::vector<const char*> result;
    // The result keeps the sorted order, so a name's index is its position among the kept rows,
    // not its shortcutFileOrder value.
    for (const TCommandInfo* info : listed) result.push_back(info->name);
    return result;
  }();
  // Later calls return this same vector; it is never changed after the lambda fills it.
  return names;
}

// Lists the toolbar buttons by group, then by place within the group, with a null entry between
// one group and the next to mark a break. No null comes first or last, and the table's own order
// plays no part.
const std::vector<const TCommandInfo*>& ToolbarCommands() {
  // Computed once, on the first call. The pointers point into MainCommands' static table and stay
  // valid for the whole program.
  static const std::vector<const TCommandInfo*> buttons = [] {
    std::vector<const TCommandInfo*> listed;
    // Each row with a nonzero group is taken, whatever its menu or its needs.
    for (const TCommandInfo& info : MainCommands())
      if (info.toolbar.group != 0) listed.push_back(&info);
    // Ordering goes by slot, not by menu, so a button can sit among another menu's commands.
    // InsertSilenceAction from the Edit menu has slot {6, 3} and lands between FadeOutAction {6,
    // 2} and NormalizeAction {6, 4}.
    std::sort(listed.begin(), listed.end(), [](const TCommandInfo* a, const TCommandInfo* b) {
      // std::pair compares the group first and the place only within equal groups, so
      // ZoomToSelectionAction at {4, 4} sorts before GoStartAction at {5, 1}.
      return std::pair(a->toolbar.group, a->toolbar.place) < std::pair(b->toolbar.group, b->toolbar.place);
    });
    std::vector<const TCommandInfo*> result;
    // listed is already sorted here, so equal groups arrive together and one pass is enough to
    // place the breaks.
    for (const TCommandInfo* info : listed) {
      // A null is pushed only when this button's group differs from the last one kept. That gives
      // one break between consecutive groups: the list runs NewAction, OpenAction, SaveAction,
      // null, CutAction, and so on.
      if (!result.empty() && result.back()->toolbar.group != info->toolbar.group) result.push_back(nullptr);
      // Every row taken above appears exactly once, in sorted order, whether or not a null went
      // before it.
      result.push_back(info);
    }
    // For the table's seven groups, this holds the buttons with six nulls between them.
    return result;
  }();
  return buttons;
}

// Translates a table literal in the "Commands" context it was marked in. With no translation
// installed, Qt returns the literal as it is, trailing blanks and & marks included.
QString CommandText(const char* text) {
  return QCoreApplication::translate("Commands", text);
}

// A hint may hold two texts split at its first '|': the part before it is the short tooltip, and
// the part after it is the status-bar text. A hint without '|' serves for both.
QString HintToolTip(const QString& hint) {
  // indexOf finds the first bar, so any later '|' in the hint stays in the status-bar text.
  const qsizetype bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.left(bar);
}

// The counterpart of HintToolTip: the text after the first '|', or the whole hint when it has
// none.
QString HintStatusTip(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

// Unlike CommandAction, an unknown name is no error here: it yields an empty QIcon.
QIcon CommandIcon(const QString& name) {
  const TCommandInfo* info = FindCommand(name);
  // A known name gives its row's icon through MakeCommandIcon, the same path MakeCommandAction
  // takes.
  return info != nullptr ? MakeCommandIcon(info->icon) : QIcon();
}

// Goes straight to the row by identifier, with no search and no null case; the identifier must
// have its row, as CommandInfo requires.
QIcon CommandIcon(TCommand command) {
  return MakeCommandIcon(CommandInfo(command).icon);
}

// Makes one action for a row, parented to owner so that Qt deletes it with owner. Nothing is
// connected here; handlers are bound later by name, so the object name must be the command's name.
QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info) {
  // The menu caption, with its & mnemonic, becomes the action's text, not the plain caption.
  auto* action = new QAction(CommandText(info.menuCaption), owner);
  // CommandAction finds the action by this name, so it must be info.name exactly.
  action->setObjectName(info.name);
  // A row whose shortcut is 0 still passes through ToKeySequence; what 0 turns into is up to that
  // function.
  action->setShortcut(ToKeySequence(info.shortcut));
  // The hint is translated before it is split, so a translation must keep its '|' for the tooltip
  // and status tip to come apart.
  const QString hint = CommandText(info.hint);
  // For the Edit Tags row, this sets the tooltip "Edit tags", and the next line sets the status
  // tip to the longer text after the bar.
  action->setToolTip(HintToolTip(hint));
  action->setStatusTip(HintStatusTip(hint));
  // Built from the same icon source that CommandIcon uses for this command.
  action->setIcon(MakeCommandIcon(info.icon));
  // The caller receives a raw pointer, but owner holds the action; the pointer stays good until
  // owner deletes it.
  return action;
}

// Finds the action that MakeCommandAction made for name among owner's direct children, for example
// the one built from the SaveAction row. The two checks give two messages: one for a name the
// table lacks, and one for a known name with no action under owner.
QAction& CommandAction(const QObject& owner, const QString& name) {
  // The table is checked first, so a misspelt name is reported as such even when owner has a child
  // of that name.
  if (FindCommand(name) == nullptr)
    throw std::logic_error("\"" + name.toStdString() + "\" is not a command of the command table");
  // Only direct children are searched, so an action parented to one of owner's children is not
  // found. If two direct children share the name, Qt leaves unspecified which one is returned.
  auto* action = owner.findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
  // A known name still fails when owner has no direct child action of that name, for example when
  // the action was made with a different owner.
  if (action == nullptr) throw std::logic_error("the command \"" + name.toStdString() + "\" has no action");
  // The reference stays valid only while the action lives; owner deletes its children when it is
  // destroyed.
  return *action;
}

}  // namespace sonvale
