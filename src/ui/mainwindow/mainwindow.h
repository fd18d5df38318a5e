// TMainWindow: the editor's one top-level window — a document area with one TMDIChild per open document,
// the menus, toolbar and shortcuts of the commands, the bottom panel (selection, cursor, level meter), the
// status bar with the volume bar, the recent files, and start-up and shut-down.
//
// It keeps no pointer to a current document: every command asks for the active document window when it
// runs and does nothing without one. The settings are loaded when the window is made and written when it
// closes. The file dialogs, questions and error boxes go through replaceable functions, so that tests drive
// the window without modal boxes. User-interface thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "encmanager.h"
#include "mdichild.h"
#include "recentfiles.h"
#include "shortcuts.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSlider;

namespace sonvale {

class TPlayer;
class TQtHost;
class TVUMeter;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Loads the settings and the recent files; throws what LoadSettings throws.
  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  // Opens `fileName` in a new document window, or brings the window that has it open (letter case ignored)
  // to the front. A name that does not exist does nothing. Returns the window, or nullptr.
  TMDIChild* OpenDocument(const QString& fileName);
  // The active document window, or nullptr.
  TMDIChild* ActiveChild() const;
  QList<TMDIChild*> Children() const;

  // The commands' bodies, as their actions run them (on the active document window).
  void OpenFiles(const QStringList& files);
  void SaveCommand();
  void SaveAsCommand();
  // Save As with the dialog's answer: `chosen` file name and 1-based filter index. Returns whether it saved.
  bool SaveAsTo(TMDIChild& child, const QString& chosen, int filterIndex);
  // The save dialog's filters, one per writer, in the writer list's order.
  QStringList SaveFilters() const;

  // The action named `name` (e.g. "OpenAction"), or nullptr.
  QAction* Action(const QString& name) const;
  const TRecentFiles& RecentFiles() const { return recent_; }
  TVUMeter& LevelMeter() { return *meter_; }
  QLabel& CursorDisplay() { return *timedisplay_; }
  QLineEdit& SelStartField() { return *selstart_; }
  QLineEdit& SelStopField() { return *selstop_; }
  TQtHost& Host() { return *host_; }

  // Seams, each with a default that shows the real dialog or box.
  // The open dialog: the chosen files, empty on cancel.
  std::function<QStringList()> askOpenFiles;
  // The save dialog: the chosen file name (empty on cancel) and its 1-based filter index, preselected.
  std::function<QString(const QStringList& filters, int& filterIndex)> askSaveName;
  // "This file ... already exists. Overwrite?": true for Yes.
  std::function<bool(const QString& text)> askOverwrite;
  // The save question of a closing document window (handed to every new window).
  std::function<TSaveAnswer(const QString& text, bool offerNoToAll)> askSave;
  // An error that ended a command, or a plain message.
  std::function<void(const QString& text)> showError;
  // Makes the player of a new document window; nullptr plays nothing. By default the default device's.
  std::function<std::unique_ptr<TPlayer>()> makePlayer;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateBottomPanel();
  void CreateStatusBar();
  void RefreshRecentMenu();
  void OpenRecent(const QString& file);
  // Runs a command; an error it raises ends it and shows the error box.
  void Run(const std::function<void()>& command);
  // Runs `command` on the active document window when there is one.
  void OnChild(const std::function<void(TMDIChild&)>& command);
  void SaveChild(TMDIChild& child);
  void SaveAsChild(TMDIChild& child);
  void ArrangeChilds(int state);
  void UpdateActions();
  void ChildActivated(QMdiSubWindow* window);
  void ShowSelection(bool selected, qint64 start, qint64 stop);
  void Play();
  void Stop();
  void StopAll();
  void PlayingChanged(bool playing);
  void RestorePlayShortcut();

  TEncManager encoders_;
  std::unique_ptr<TQtHost> host_;
  TRecentFiles recent_;
  QMdiArea* mdi_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  TVUMeter* meter_ = nullptr;
  QLabel* timedisplay_ = nullptr;
  QLineEdit* selstart_ = nullptr;
  QLineEdit* selstop_ = nullptr;
  QCheckBox* sel_ = nullptr;
  QSlider* volume_ = nullptr;
  QLabel* cursorPanel_ = nullptr;
  TShortCut playShortCut_ = 0;
  TShortCut stopShortCut_ = 0;
  int saveFilterIndex_ = 0;
};

}  // namespace sonvale
