// TMDIChild: the window of one open audio document inside the main window's document area.
//
// It owns the document (Twavefile), its player and the waveform view that shows it, with the marker bar
// above it, the channel check boxes on the left, the 64-bit scroll bar and a status bar of five panels
// (format, cursor, peak, duration, data size) at the bottom. It keeps the document's channel mask and playback state from the view's signals,
// and turns the document's and the view's reports into its own signals, so that the main window can keep its
// title, command states and level meter in step with whichever window is active; the main window asks the
// window for its state (HasSelection, CanUndo, ...) rather than keeping copies. What it shows of the
// settings comes in with TDocumentWindowSettings and its setters, never from the global settings.
//
// Closing asks whether to save a modified document; the question and the save itself go through replaceable
// functions, so that tests answer without a modal box. User-interface thread only.
#pragma once

#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "ui/settings/viewcolors.h"

class QAction;
class QCheckBox;
class QLabel;
class QStatusBar;
class QWidget;

namespace sonvale {

class TDocumentHost;
class TDocumentSignals;
class TEncManager;
class TMarkerBar;
class TPlayer;
class TScrollBar64;
class TVUMeter;
class TWaveView;
class Twavefile;

// Shown (and the close refused) when the window is closed while its document runs an operation.
inline constexpr const char* kOperationInProgressText =
    QT_TRANSLATE_NOOP("sonvale::TMDIChild", "Please wait. Operation in progress...");

// What the window takes from the editor's settings; the main window hands it over when it makes the window
// and again, through the setters, when the settings change.
struct TDocumentWindowSettings {
  int undoLevels = 100;   // undo steps, 0 = unlimited
  TViewColors colors;     // the waveform's colours
  bool timeScale = true;  // positions as times (false: as frame counts)
};

// The answer to the save question at closing. NoToAll is offered only while the application shuts down
// with more than one document window open.
enum class TSaveAnswer { Yes, No, NoToAll, Cancel };

class TMDIChild : public QMdiSubWindow {
  Q_OBJECT

 public:
  static constexpr int kMaxChannelBoxes = 8;

  // An empty window; Load starts its document. `host` and `encoders` must outlive the window.
  TMDIChild(TDocumentHost& host, const TEncManager& encoders, const TDocumentWindowSettings& settings,
            QWidget* parent = nullptr);
  ~TMDIChild() override;

  // Loads `fileName` into the document behind the host's progress display (returns when the load is over).
  // A load that fails closes the window.
  void Load(const QString& fileName);
  // Captions the window `name` and starts its document with `start` (a load, a new empty document, a copy
  // or a split part of another document).
  void Start(const QString& name, const std::function<void(Twavefile&)>& start);

  Twavefile& Document() { return *document_; }
  TWaveView& View() { return *view_; }
  // The marker and region bar above the waveform.
  TMarkerBar& MarkerBar() { return *markers_; }
  TScrollBar64& ScrollBar() { return *scroll_; }
  QStatusBar& StatusBar() { return *status_; }
  // Status panel i (0..4).
  QLabel& Panel(int i) { return *panels_.at(static_cast<size_t>(i)); }
  QCheckBox& ChannelBox(int i) { return *boxes_.at(static_cast<size_t>(i)); }

  // The undo and redo availability the document last reported.
  bool CanUndo() const { return canUndo_; }
  bool CanRedo() const { return canRedo_; }
  bool Playing() const { return vizTimer_.isActive(); }
  // The meter the play levels go to while this window plays (not owned; may be null).
  void SetLevelMeter(TVUMeter* meter) { meter_ = meter; }
  // The window's player, which its view starts and follows; without one the window plays nothing.
  void SetPlayer(std::unique_ptr<TPlayer> player);
  TPlayer* Player() const { return player_.get(); }
  // Reopens the player on another output device.
  void SelectOutputDevice(int device);
  void SetUndoLevels(int levels);
  // The waveform's colours; the view redraws.
  void SetColors(const TViewColors& colors);
  // Positions as times (true) or frame counts: the cursor panel and the view's ruler follow.
  void SetTimeScale(bool time);
  // The player's volume from the volume bar's position (1..10000).
  void SetVolume(int position);
  // Sets the window's caption to the file part of `name` and tells the main window its title.
  void UpdateCaption(const QString& name);
  // Captions the window again from the last name and the document's Modified flag: a modified document's
  // caption starts with "*", and so does the main window's title.
  void RefreshCaption();
  // Shows the document's format, level, duration and size in the status panels, and its length in the scroll
  // bar, without drawing the waveform again: for a take that grows, whose view draws itself.
  void ShowDocumentFigures();
  // The commands of the right-click menu, in order; nullptr stands for a separator. Not owned.
  void SetContextActions(QList<QAction*> actions) { contextActions_ = std::move(actions); }
  // Exactly two channels are selected in the document's channel mask (Swap Channels needs that).
  bool TwoChannelsSelected() const;

  // The close question: may the window close? Runs when the window is asked to close; `closingApp` offers
  // No to All, and a No to All answer is remembered in `noToAll` (the rest of the shut-down asks nothing).
  bool CloseQuery(bool closingApp, bool manyWindows, bool& noToAll);

  // Seams: how the save question is asked (default: a modal message box), how a message is shown, and what
  // Yes does (the main window's Save command).
  std::function<TSaveAnswer(const QString& text, bool offerNoToAll)> askSave;
  std::function<void(const QString& text)> showBusy;
  std::function<void(TMDIChild&)> saveCommand;

  // The save question as a modal message box (what askSave does when left empty).
  TSaveAnswer AskSaveBox(const QString& text, bool offerNoToAll);

  // Closes the window without asking again (the close question was answered already).
  void CloseWithoutAsking();

 signals:
  // The main window's title should read `title`.
  void titleChanged(const QString& title);
  // The command states may have changed (selection, undo, modified, clipboard, playing).
  void stateChanged();
  // A file finished loading (for the recent files).
  void fileLoaded(const QString& fileName);
  // The cursor text for the main window.
  void cursorChanged(const QString& text);
  // The selection, inclusive frames, when there is one.
  void selectionChanged(bool selected, qint64 start, qint64 stop);
  void playingChanged(bool playing);
  // The window closed; `state` was 0 normal, 1 minimised, 2 maximised.
  void closed(int state);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnReady(bool ready);
  void OnLoaded(bool ok);
  void OnAction(bool canUndo, bool canRedo);
  // Emits selectionChanged and remembers what it told.
  void ReportSelection(bool selected, int64_t start, int64_t stop);
  // Reports a selection the document changed without the view's event, and scrolls it into view.
  void FollowSelection();
  void PlayProcess(bool started);
  void VizTimerTimer();
  void ChannelBoxClicked(int channel);
  void ArrangeChannels();
  void LayoutPanels();
  // The status panels' texts from the document.
  void ShowPanels();
  void ShowContextMenu(const QPoint& where);
  void ShowCursor(int64_t position, int64_t positionMs);
  // Returns once the document's running operation (if any) has ended, as its ready report says.
  void AwaitIdle();

  std::unique_ptr<Twavefile> document_;
  std::unique_ptr<TDocumentSignals> signals_;
  std::unique_ptr<TPlayer> player_;  // reads the document: goes before it
  TWaveView* view_ = nullptr;  // child widget, deleted before the document
  TMarkerBar* markers_ = nullptr;  // child widget over the view
  TScrollBar64* scroll_ = nullptr;
  QStatusBar* status_ = nullptr;
  QWidget* channelPanel_ = nullptr;
  std::array<QLabel*, 5> panels_{};
  std::array<QCheckBox*, kMaxChannelBoxes> boxes_{};
  TVUMeter* meter_ = nullptr;
  QTimer vizTimer_;
  QString captionName_;  // the file part the caption shows
  // The selection last told through selectionChanged (ends 0 without one).
  struct TReportedSelection {
    bool selected = false;
    int64_t start = 0;
    int64_t stop = 0;
    bool operator==(const TReportedSelection&) const = default;
  };
  TReportedSelection reported_;
  bool canUndo_ = false;
  bool canRedo_ = false;
  bool closeAsked_ = false;
  bool timeScale_ = true;  // the close question has been answered for this close
  QList<QAction*> contextActions_;
};

}  // namespace sonvale
