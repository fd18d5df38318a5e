// TMainWindow: the editor's one top-level window — a document area with one TMDIChild per open document,
// the menus, toolbar and shortcuts of the commands, the bottom panel (selection, cursor, level meter), the
// status bar with the volume bar, the recent files, and start-up and shut-down.
//
// It keeps no pointer to a current document: every command asks for the active document window when it
// runs and does nothing without one. The settings, shortcuts and colour profiles are loaded when the window
// is made and written when it closes. The file dialogs, questions and error boxes go through one
// replaceable TMainPrompts, so that tests drive the window without modal boxes. User-interface thread only.
//
// The command bodies live in these files: filecommands.cpp (File, Window and Help menus),
// editcommands.cpp (View, Edit, Control and Operations menus), markercommands.cpp (the Edit menu's marker
// commands), recordcommands.cpp (Record), markerlistcommands.cpp (the Markers window, Markers at Silences and
// the label files), regioncommands.cpp (Save Regions As) and selectionpanel.cpp (what the bottom panel's
// selection fields do to the active document, and the select commands). The panel itself is a TBottomPanel.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "ui/settings/colorprofiles.h"
#include "encoders/encmanager.h"
#include "ui/common/dialogcache.h"
#include "ui/common/floatmask.h"
#include "ui/document/mdichild.h"
#include "engine/recovery.h"
#include "ui/dialogs/recovery/recoverydialog.h"
#include "ui/mainwindow/bottompanel.h"
#include "ui/mainwindow/mainprompts.h"
#include "ui/settings/recentfiles.h"
#include "ui/commands/commandbindings.h"
#include "ui/commands/commandlist.h"
#include "ui/commands/shortcuts.h"
#include "audio/soundoutput.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class QUrl;

namespace sonvale {

class TFrequencyForm;
class TPlayer;
class TAboutDialog;
class TFilePropertiesDialog;
class TAutoCueDialog;
class TMarkersWindow;
class TSaveRegionsDialog;
class TTagsDialog;
class TSettingsDialog;
class TShortcutsDialog;
class TStartPanel;
class TVersionCheck;
class TQtHost;
class TRecordSession;
class TVUMeter;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Loads the settings, the shortcuts and the colour profiles; throws what LoadSettings throws.
  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  // The files the first show opens, in order (the command line's arguments).
  void SetStartupFiles(const QStringList& files) { startupFiles_ = files; }
  // Folders of runs that ended without saving, claimed at start-up: offered ("Recover unsaved audio") when
  // the window is first shown, before the files of the command line open.
  void SetRecoverable(std::vector<std::unique_ptr<TDeadInstance>> dead) { recoverable_ = std::move(dead); }
  // Offers the claimed folders' documents, recovers or discards them as answered, and gives up the claims.
  void OfferRecovery();
  // Files another start of the editor handed over: they open as Open would, and the window comes to the
  // front (restored when minimised).
  void ReceiveHandOver(const QStringList& files);

  // Opens `fileName` in a new document window, or brings the window that has it open (letter case ignored)
  // to the front. A name that does not exist does nothing, unless it holds characters that stand for bytes
  // that were not UTF-8: that throws std::runtime_error saying so. Returns the window, or nullptr.
  TMDIChild* OpenDocument(const QString& fileName);
  // Files dropped on the window: the first one opens, the others are ignored.
  void DropUrls(const QList<QUrl>& urls);
  // The active document window, or nullptr.
  TMDIChild* ActiveChild() const;
  // The document windows in window order.
  QList<TMDIChild*> Children() const;

  // ---- the File, Window and Help commands (filecommands.cpp) ----
  void OpenFiles(const QStringList& files);
  void NewCommand();
  void DuplicateCommand();
  void SaveCommand();
  void SaveAsCommand();
  void SaveSelectedCommand();
  void CloseAllCommand();
  // Shows the tag editor for `child`'s document; its OK replaces the metadata as one undoable change.
  void EditTagsCommand(TMDIChild& child);
  void HelpContentCommand();
  // Save As with the dialog's answer: `chosen` file name and 1-based filter index. A typed extension that
  // a writer knows picks that writer; an unknown one is refused with a message. Returns whether it saved.
  bool SaveAsTo(TMDIChild& child, const QString& chosen, int filterIndex);
  // The save dialog's filters, one per writer, in the writer list's order.
  QStringList SaveFilters() const;
  // The writer (1-based `filterIndex`, changed when the typed extension names another) for the save
  // dialog's `chosen` name; false, after telling the user, when its extension is no writer's.
  bool SaveWriter(const QString& chosen, int& filterIndex) const;
  // Places the document windows by the `layout` setting; `state` is 0 normal, 1 minimised, 2 maximised.
  void ArrangeChilds(int state);
  // The Window menu's tilings: one row per window (horizontally) or one column per window (vertically).
  void TileChilds(Qt::Orientation orientation);
  // Minimised windows in a row along the bottom of the document area.
  void ArrangeMinimized();
  // The help file the Help Content command opens.
  static QString HelpFile();
  // The open dialog's filters, in order.
  static QStringList OpenFilters();

  // ---- the View, Edit and Control commands (editcommands.cpp) ----
  void SplitCommand();
  // The Settings command: the dialog, and on OK the new device, undo levels, toolbar and colours applied.
  void SettingsCommand();
  // The playback device of the device list's entry `index` for every document window (the default device
  // when the entry is gone).
  void SetPlaybackDevice(int index);
  void SetUndoLevels(int levels);
  // The playback devices, listed when first asked for.
  const TSoundDevices& Devices();
  // The Keyboard Shortcuts command: the table of every command's key, applied on OK.
  void KeyboardShortcutsCommand();
  void AboutCommand();
  // Switches the scale mode: 0 milliseconds, 1 samples.
  void SetScaleMode(int mode);
  void Play(bool loop);
  void Stop();
  void StopAll();

  // ---- recording (recordcommands.cpp) ----
  // The Record command's panel, its device and the running take; made on first use.
  TRecordSession& RecordSession();
  // Whether a take runs in some document window.
  bool Recording() const;

  // ---- the Markers window, markers at silences and label files (markerlistcommands.cpp) ----
  // The Markers window, made on first use; it follows the active document.
  TMarkersWindow& MarkersWindow();
  // Shows the Markers window without blocking the main window.
  void MarkersWindowCommand();
  // The "CUE finding" dialog of Markers at Silences, made on first use.
  TAutoCueDialog& AutoCueDialog();
  // Asks the threshold and the shortest silence (kept in the settings), then places a region around each
  // stretch of sound in `child`'s selection or, without one, its whole document.
  void MarkersAtSilencesCommand(TMDIChild& child);
  // Adds the labels of a label file to `child`'s markers as one change; a bad file adds nothing and the
  // error names its line.
  void ImportLabelsCommand(TMDIChild& child);
  // Writes `child`'s markers and regions to a label file.
  void ExportLabelsCommand(TMDIChild& child);

  // ---- Save Regions As (regioncommands.cpp) ----
  // The dialog of format, name pattern and folder, made on first use; it keeps the last choice.
  TSaveRegionsDialog& SaveRegionsDialog();
  // Saves each region of the active document (or each stretch between its markers) as its own file.
  void SaveRegionsCommand();

  // ---- the bottom panel (selectionpanel.cpp) ----
  // The Selection check box was clicked (or Deselect All ran it): applies the fields to the active view.
  void SelectionBoxClicked();
  // The pick buttons: the field takes the active view's cursor.
  void PickStart();
  void PickStop();
  // Select All, Select From the Beginning, Select From the End.
  enum class TSelectRange { All, FromBeginning, FromEnd };
  void SelectRange(TSelectRange range);

  // The action named `name` (e.g. "OpenAction"), or nullptr.
  QAction* Action(const QString& name) const;
  QAction* Action(TCommand command) const;
  // Whether a handler is bound to the command `name`.
  bool HasHandler(const QString& name) const;
  const TRecentFiles& RecentFiles() const { return recent_; }
  TColorProfiles& ColorProfiles() { return profiles_; }
  TBottomPanel& BottomPanel() { return *bottom_; }
  TVUMeter& LevelMeter() { return bottom_->LevelMeter(); }
  QLabel& CursorDisplay() { return bottom_->CursorDisplay(); }
  QLabel& CursorPanel() { return *cursorPanel_; }
  QLineEdit& SelStartField() { return bottom_->SelStartField(); }
  QLineEdit& SelStopField() { return bottom_->SelStopField(); }
  QCheckBox& SelectionBox() { return bottom_->SelectionBox(); }
  QSlider& VolumeBar() { return *volume_; }
  QMenu& WindowMenu() { return *windowMenu_; }
  QToolBar& ToolBar() { return *toolBar_; }
  // What the document area shows while no document is open.
  TStartPanel& StartPanel() { return *startPanel_; }
  TQtHost& Host() { return *host_; }
  int UntitledCounter() const { return untitledCounter_; }
  TShortCut PlayShortCut() const { return playShortCut_; }
  TShortCut StopShortCut() const { return stopShortCut_; }
  // Small (16 px) or large (24 px) toolbar icons.
  void SetupToolbar(bool small);

  // The questions and messages go to `prompts` from now on; it must outlive the window (or the next call).
  void SetPrompts(TMainPrompts& prompts) { prompts_ = &prompts; }
  // The window's own prompts, the real dialogs and boxes: what it asks until SetPrompts hands in others.
  TMainPrompts& DialogPrompts() { return *dialogPrompts_; }
  // The update checker of the Check for updates command and of the silent check at start-up.
  TVersionCheck& VersionCheck() { return *versionCheck_; }
  TSettingsDialog& SettingsDialog();
  TShortcutsDialog& ShortcutsDialog();
  TFilePropertiesDialog& PropertiesDialog();
  // The tag editor of the Edit Tags command, made on first use.
  TTagsDialog& TagsDialog();
  TAboutDialog& AboutDialog();

  // Makes the player of a new document window; nullptr plays nothing. By default the `pcard` device's.
  std::function<std::unique_ptr<TPlayer>()> makePlayer;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void ConnectFileCommands();
  void ConnectEditCommands();
  void ConnectRecordCommands();
  void ConnectMarkerCommands();
  void ConnectMarkerListCommands();
  void CreateMenus();
  void CreateToolBar();
  void CreateBottomPanel();
  void CreateStatusBar();
  void CreateStartPanel();
  // The stored size and place, or about two thirds of the screen, centred, the first time.
  void PlaceWindow();
  // The start panel fills the document area while no document is open.
  void UpdateStartPanel();
  void LoadShortcutsFile();
  void SaveShortcutsFile();
  void LoadProfiles();
  void RefreshRecentMenu();
  void RefreshWindowList();
  void OpenRecent(const QString& file);
  // Runs a command; an error it raises ends it and shows the error box.
  void Run(const std::function<void()>& command);
  // Connects the action `name` to `body`, run through Run. Throws std::logic_error when the command table
  // has no command `name` or the command has a handler already.
  void On(TCommand command, std::function<void()> body);
  // ... to `body` on the active document window, when there is one.
  void OnChild(TCommand command, std::function<void(TMDIChild&)> body);
  // ... when that window's document is also ready.
  void OnReady(TCommand command, std::function<void(TMDIChild&)> body);
  // A new, wired document window (its document not started yet).
  TMDIChild* AddChild();
  TMDIChild* AddChild(const QString& name, const std::function<void(Twavefile&)>& start);
  QString NextUntitledName();
  void SaveChild(TMDIChild& child);
  void SaveAsChild(TMDIChild& child);
  // The name Save As fills in for `document`, in its folder; may set `filterIndex` to its own type.
  QString SuggestedSaveName(const Twavefile& document, int& filterIndex) const;
  void UpdateActions();
  // Undo and Redo name the operation they would take back or do again ("Undo Fade In").
  void ShowUndoCaptions(TMDIChild* child);
  void ChildActivated(QMdiSubWindow* window);
  void ChildDestroyed(int state);
  void ShowSelection(bool selected, qint64 start, qint64 stop);
  // The fields' text for `frame` of `child`'s document in the current scale mode.
  QString PositionText(TMDIChild& child, int64_t frame) const;
  // The fields' text for a document without audio.
  QString PositionZeroText() const;
  void SetFieldMasks();
  void PlayingChanged(bool playing);
  // The Markers window shows the active document's markers (or none).
  void RefreshMarkersWindow();
  // The Markers window's requests on the active document, for marker `index` of the list it shows.
  void JumpToMarker(int index);
  void RenameMarker(int index, const QString& name);
  void RemoveMarkers(const QList<int>& indices);
  void RestorePlayShortcut();
  void MoveShortcutToStop();

  TFloatExceptionMask floatMask_;  // masked for the whole run, restored last
  TEncManager encoders_;
  std::unique_ptr<TQtHost> host_;
  std::unique_ptr<TDialogPrompts> dialogPrompts_;
  TMainPrompts* prompts_ = nullptr;  // the dialogs, or what SetPrompts handed in
  TRecentFiles recent_;
  TColorProfiles profiles_;
  QMdiArea* mdi_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* recentPopup_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QActionGroup* scaleGroup_ = nullptr;
  QList<QAction*> windowListActions_;
  TCommandBindings bindings_;
  TBottomPanel* bottom_ = nullptr;
  // The bottom panel's widgets by short names, for the commands that drive them; the panel owns them.
  TVUMeter* meter_ = nullptr;
  QLabel* timedisplay_ = nullptr;
  QLineEdit* selstart_ = nullptr;
  QLineEdit* selstop_ = nullptr;
  QCheckBox* sel_ = nullptr;
  QToolButton* pickStart_ = nullptr;
  QToolButton* pickStop_ = nullptr;
  QSlider* volume_ = nullptr;
  QLabel* cursorPanel_ = nullptr;
  TStartPanel* startPanel_ = nullptr;  // a child of the document area's viewport
  // The window's dialogs, each made on first use and kept.
  TDialogCache<TFrequencyForm> frequency_;
  TDialogCache<TSettingsDialog> settings_;
  TDialogCache<TShortcutsDialog> shortcuts_;
  TDialogCache<TFilePropertiesDialog> properties_;
  TDialogCache<TTagsDialog> tags_;
  TDialogCache<TAboutDialog> about_;
  TDialogCache<TMarkersWindow> markersWindow_;
  TDialogCache<TAutoCueDialog> autoCue_;
  TDialogCache<TSaveRegionsDialog> saveRegions_;
  TSoundDevices devices_;                 // listed once, on first use (Devices())
  bool devicesListed_ = false;
  std::unique_ptr<TVersionCheck> versionCheck_;
  std::unique_ptr<TRecordSession> record_;  // ends its take before the document windows go
  QStringList startupFiles_;
  std::vector<std::unique_ptr<TDeadInstance>> recoverable_;
  bool profilesUnread_ = false;  // the data folder's colour profile file could not be read in full
  bool firstShow_ = true;
  bool closingApp_ = false;
  bool noToAllAnswered_ = false;
  int untitledCounter_ = 0;
  TShortCut playShortCut_ = 0;
  TShortCut stopShortCut_ = 0;
  int saveFilterIndex_ = 0;
};

}  // namespace sonvale
