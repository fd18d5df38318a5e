// The main window's command table and the actions made from it.
#include "ui/commands/commandlist.h"

#include <QAction>

namespace sonvale {

namespace {

constexpr TShortCut kCtrl = kCtrlModifier;
constexpr TShortCut kShift = kShiftModifier;
constexpr TShortCut kAlt = kAltModifier;
// Virtual-key codes of the keys below.
constexpr TShortCut kBackspace = 0x08;
constexpr TShortCut kSpace = 0x20;
constexpr TShortCut kEnd = 0x23;
constexpr TShortCut kHome = 0x24;
constexpr TShortCut kUp = 0x26;
constexpr TShortCut kDown = 0x28;
constexpr TShortCut kDelete = 0x2E;
constexpr TShortCut kF1 = 0x70;
constexpr TShortCut kF4 = 0x73;
constexpr TShortCut kBracketLeft = 0xDB;
constexpr TShortCut kBracketRight = 0xDD;

constexpr bool kSeparator = true;

}  // namespace

const std::vector<TCommandInfo>& MainCommands() {
  // Captions keep their trailing blanks: the shortcut dialog shows them as they are.
  static const std::vector<TCommandInfo> commands = {
      {"&File", "File", "NewAction", "New...", "&New...", kCtrl | 'N', "Create a new file"},
      {"&File", "File", "OpenAction", "&Open...", "&Open...", kCtrl | 'O', "Open a file"},
      {"&File", "File", "DuplicateAction", "Duplicate", "&Duplicate", 0, "Create a copy of the current audio file"},
      {"&File", "File", "SaveAction", "Save...", "&Save...", kCtrl | 'S', "Save current file"},
      {"&File", "File", "SaveAsAction", "Save As...", "S&ave As...", 0, "Save current file with different name"},
      {"&File", "File", "SaveSelectedAction", "Save Selected As...          ", "Sa&ve Selected As...          ", 0,
       "Save the selection to a file"},
      {"&File", "File", "CloseAction", "&Close", "&Close", kCtrl | kF4, "Close current file"},
      {"&File", "File", "CloseAll", "Close All", "C&lose All", 0, "Close all files"},
      {"&File", "File", "PropertiesAction", "File Properties...", "&File Properties...", 0, "Show file properties",
       kSeparator},
      {"&File", "File", "EditTagsAction", "Edit Tags...", "Edit &Tags...", 0,
       "Edit tags|Edit the title, artist, cover picture and other tags saved with the current file"},
      {"&File", "File", "SettingsAction", "Settings...", "S&ettings...", 0, "Open settings window", kSeparator},
      {"&File", "File", "KeysboardAction", "Keyboard Shortcuts...", "&Keyboard Shortcuts...", 0,
       "Edit keyboard shortcuts"},
      {"&File", "File", "ExitAction", "E&xit", "E&xit", kAlt | kF4, "Exit application", kSeparator},

      {"&View", "View", "ZoomInAction", "Zoom In                  ", "&Zoom In                  ", kShift | kUp,
       "Zoom In"},
      {"&View", "View", "ZoomOutAction", "Zoom Out", "Z&oom Out", kShift | kDown, "Zoom Out"},
      {"&View", "View", "ZoomFullAction", "Zoom Full", "Zoo&m Full", kShift | 'A', "View the entire file"},
      {"&View", "View", "ZoomToSelectionAction", "Zoom to selection", "Zoom &to selection", kShift | 'S',
       "Zoom to the selection"},
      {"&View", "View", "Zoom11Action", "Zoom 1:1", "Zoom &1:1", kShift | '1', "Zoom the actual waveform"},
      {"&View", "View", "VZoomInAction", "Vertical Zoom In", "&Vertical Zoom In", kCtrl | kUp, "Vertical Zoom In",
       kSeparator},
      {"&View", "View", "VZoomOutAction", "Vertical Zoom Out", "V&ertical Zoom Out", kCtrl | kDown,
       "Vertical Zoom Out"},
      {"&View", "View", "VZoomAllAction", "Vertical Zoom All", "Ve&rtical Zoom All", kShift | 'V',
       "Reset vertical zoom"},
      {"&View", "", "MsScalesAction", "Milliseconds", "&Milliseconds", 0, "Show scale in milliseconds", kSeparator,
       "&Scale Format"},
      {"&View", "", "SmplScalesAction", "Samples", "&Samples", 0, "Show scale in samples", false, "&Scale Format"},

      {"&Edit", "Edit", "UndoAction", "Undo", "&Undo", kCtrl | 'Z', "Undo last action"},
      {"&Edit", "Edit", "RedoAction", "Redo", "&Redo", kCtrl | 'Y', "Redo last action"},
      {"&Edit", "Edit", "CutAction", "Cut", "&Cut", kCtrl | 'X', "Cut the selection", kSeparator},
      {"&Edit", "Edit", "CopyAction", "Copy", "C&opy", kCtrl | 'C', "Copy the selection"},
      {"&Edit", "Edit", "PasteAction", "Paste", "&Paste", kCtrl | 'V',
       "Insert the clipboard audio at the cursor position"},
      {"&Edit", "Edit", "PasteBeginningAction", "Paste at the beginning", "Paste at t&he beginning", kCtrl | 'B',
       "Insert clipboard audio at the beginning of file"},
      {"&Edit", "Edit", "PasteEndAction", "Paste at the end", "Paste at the end", kCtrl | 'E',
       "Append clipboard audio to the end of file"},
      {"&Edit", "Edit", "PasteReplaceAction", "Paste Replace", "P&aste Replace", kCtrl | 'R',
       "Replace the selection with the clipboard audio"},
      {"&Edit", "Edit", "PasteOverwriteAction", "Paste Overwrite", "Paste O&verwrite", kCtrl | 'K',
       "Overwrite the clipboard audio starting from cursor position"},
      {"&Edit", "Edit", "PasteMixAction", "Paste Mix", "Paste M&ix", kCtrl | 'M',
       "Mix clipboard audio with the current file"},
      {"&Edit", "Edit", "DeleteAction", "Delete", "&Delete", kDelete, "Delete the selection"},
      {"&Edit", "Edit", "TrimAction", "Trim", "&Trim", kCtrl | 'T', "Trim the selection"},
      {"&Edit", "Edit", "TrimSilenceAction", "Trim Silence...", "Trim Silence...", kCtrl | kBackspace,
       "Trims leading and/or trailing silence within the selection "},
      {"&Edit", "Edit", "MuteAction", "Mute", "&Mute", kCtrl | '0', "Mute the selection"},
      {"&Edit", "Edit", "InsertSilenceAction", "Insert Silence...", "Insert Si&lence...", kCtrl | 'I',
       "Insert Silence at the cursor position"},
      {"&Edit", "Edit", "SwapAction", "Swap Channels", "S&wap Channels", 0, "Swap stereo channels"},
      {"&Edit", "Edit", "SplitAction", "Split...", "Split...", 0, "Splits an audio file into several parts"},
      {"&Edit", "Edit", "BeginSelectionAction", "Begin Selection", "&Begin Selection", kBracketLeft,
       "Begin selection at cursor position", kSeparator},
      {"&Edit", "Edit", "EndSelectionAction", "End Selection", "E&nd Selection", kBracketRight,
       "End selection at cursor position"},
      {"&Edit", "Edit", "SnapSelectionAction", "Snap Selection to Zero Cross", "Snap Selection to &Zero Cross",
       kShift | 'Z', "Adjust selection start and finish near zero-crossing point of waveform"},
      {"&Edit", "Edit", "SelectAllAction", "Select All", "&Select All", kCtrl | 'A', "Select entire file"},
      {"&Edit", "Edit", "SelectFromBeginningAction", "Select From the Beginning", "Select &From the Beginning",
       kCtrl | kHome, "Select the area of the waveform from the beginning of the file to the cursor position"},
      {"&Edit", "Edit", "SelectFromEndAction", "Select From the End", "Select From the End", kCtrl | kEnd,
       "Select the area of the waveform from the cursor position to the end of the file"},
      {"&Edit", "Edit", "SelectViewAction", "Select View", "Select View", kCtrl | 'W',
       "Select the waveform area  shown in the window"},
      {"&Edit", "Edit", "DeselectAction", "Deselect All                   ", "D&eselect All                   ",
       kCtrl | 'D', "Clear the selection"},

      {"&Control", "Control", "PlayAction", "Play", "&Play", kSpace, "Start Playback"},
      {"&Control", "Control", "PlayLoopAction", "Play/Loop", "P&lay/Loop", kAlt | kSpace, "Loop playback"},
      {"&Control", "Control", "PauseAction", "Pause", "P&ause", 0, "Pause on/off"},
      {"&Control", "Control", "StopAction", "Stop", "&Stop", 0, "Stop Playback"},
      {"&Control", "Control", "GoStartAction", "Jump to Start      ", "&Jump to Start      ", kHome,
       "Move cursor to the beginning of audio file", kSeparator},
      {"&Control", "Control", "RewindAction", "Rewind", "&Rewind", 0, "Move cursor back"},
      {"&Control", "Control", "ForwardAction", "Fast Forward", "&Fast Forward", 0, "Move cursor forward"},
      {"&Control", "Control", "GoEndAction", "Jump to End", "J&ump to End", kEnd, "Move cursor to the end of audio file"},

      {"&Operations", "Operations", "FadeInAction", "Fade In...", "&Fade In...", 0, "Fades in the selection"},
      {"&Operations", "Operations", "FadeOutAction", "Fade Out...", "F&ade Out...", 0, "Fades out the selection"},
      {"&Operations", "Operations", "NormalizeAction", "Normalization...", "&Normalization...", 0,
       "Normalize/Maximize the volume"},
      {"&Operations", "Operations", "LoudnessAction", "Loudness...", "Lo&udness...", 0,
       "Sets the loudness of the file to a standard level"},
      {"&Operations", "Operations", "ReverseAction", "Reverse", "&Reverse", 0,
       "Reverse the selection so it plays backwards"},
      {"&Operations", "Operations", "InvertAction", "Invert", "In&vert", 0, "Turn the waveform upside down"},
      {"&Operations", "Operations", "AplifyAction", "Volume Change...", "V&olume Change...", 0,
       "Adjusts the volume of the selection"},
      {"&Operations", "Operations", "ConvertAction", "Convert Audio...", "&Convert Audio...", 0,
       "Change the sampling rate or number of channels"},
      {"&Operations", "Operations", "LowPassAction", "Filters...", "F&ilters...", 0,
       "Performs a Low-pass, High-pass, Band-pass, Band-stop, Peak, Low-shelf or High-shelf filter"},
      {"&Operations", "Operations", "EqualizerAction", "Graphic Equalizer...", "&Graphic Equalizer...", 0,
       "31-band graphic equalizer"},
      {"&Operations", "Operations", "SmoothAction", "Smooth...", "&Smooth...", 0,
       "Reduces hiss and crackle using a moving average filter"},
      {"&Operations", "Operations", "NoiseGateAction", "Noise Gate...", "Nois&e Gate...", 0,
       "Reduces background noise in quiet sections"},
      {"&Operations", "Operations", "CompressorAction", "Dynamic Compressor...", "&Dynamic Compressor...", 0,
       "Performs amplitude compression"},
      {"&Operations", "Operations", "LimiterAction", "Limiter...", "&Limiter...", 0,
       "Reduce peaks and spikes and limit the amplitude of the audio signal"},
      {"&Operations", "Operations", "DeclickerAction", "Declicker...", "Declic&ker...", 0,
       "Removes pops and clicks from damaged recordings"},
      {"&Operations", "Operations", "FrequencyAction", "Frequency Analysis...", "Fre&quency Analysis...", 0,
       "Show the frequency spectrum of the selection", kSeparator},

      {"&Window", "Window", "WindowCascade", "&Cascade", "&Cascade", 0, "Cascade"},
      {"&Window", "Window", "WindowTileHorizontal", "Tile &Horizontally", "Tile &Horizontally", 0,
       "Tile Horizontally"},
      {"&Window", "Window", "WindowTileVertical", "Tile &Vertically", "Tile &Vertically", 0, "Tile Vertically"},
      {"&Window", "Window", "WindowMinimizeAll", "&Minimize All", "&Minimize All", 0, "Minimize All"},
      {"&Window", "Window", "WindowArrange", "&Arrange All", "&Arrange All", 0, "Arrange All"},

      {"&Help", "Help", "HelpContentAction", "Help Content", "&Help Content", kF1, "Open Help content"},
      {"&Help", "Help", "CheckUpdatesAction", "Check for updates...", "&Check for updates...", 0,
       "Check for updates", kSeparator},
      {"&Help", "Help", "AboutAction", "&About...", "&About...", 0,
       "About|Displays program information, version number, and copyright", kSeparator},
  };
  return commands;
}

const TCommandInfo* FindCommand(const QString& name) {
  for (const TCommandInfo& info : MainCommands())
    if (name == QLatin1String(info.name)) return &info;
  return nullptr;
}

QString HintToolTip(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.left(bar);
}

QString HintStatusTip(const QString& hint) {
  const qsizetype bar = hint.indexOf('|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

QAction* MakeCommandAction(QObject* owner, const TCommandInfo& info) {
  auto* action = new QAction(QString(info.menuCaption), owner);
  action->setObjectName(info.name);
  action->setShortcut(ToKeySequence(info.shortcut));
  action->setToolTip(HintToolTip(info.hint));
  action->setStatusTip(HintStatusTip(info.hint));
  return action;
}

}  // namespace sonvale
