// TMainWindow: the frame — its construction, layout, document windows, command states, start-up and
// shut-down.
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <exception>
#include <stdexcept>

#include "ui/icons/commandicons.h"
#include "ui/commands/commandlist.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"
#include "ui/dialogs/frequency/frequencyform.h"
#include "ui/dialogs/shell/aboutdialog.h"
#include "ui/dialogs/shell/filepropertiesdialog.h"
#include "ui/dialogs/edit/autocuedialog.h"
#include "ui/dialogs/shell/markerswindow.h"
#include "ui/dialogs/shell/saveregionsdialog.h"
#include "ui/dialogs/shell/tagsdialog.h"
#include "ui/settings/programfiles.h"
#include "ui/dialogs/settings/settingsdialog.h"
#include "ui/dialogs/shell/shortcutsdialog.h"
#include "ui/mainwindow/recordsession.h"
#include "ui/mainwindow/startpanel.h"
#include "ui/update/versioncheck.h"
#include "audio/player.h"
#include "ui/host/qthost.h"
#include "ui/settings/settings.h"
#include "engine/utime.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {

namespace {


// The sound library's identifier of the device list's entry `index`; the default device when it is gone.
int DeviceId(const TSoundDevices& devices, int index) {
  const auto& items = devices.Items();
  // Example: with two devices listed, index 1 gives the second one's id, while index 2 or -1 gives
  // -1, which the player takes as the default device (see makePlayer).
  return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)].id : -1;
}


}  // namespace

// prompts_ starts at the window's own dialog prompts and is a plain pointer, so other prompts can
// take its place while dialogPrompts_ keeps ownership.
TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent),
      host_(std::make_unique<TQtHost>(this)),
      dialogPrompts_(std::make_unique<TDialogPrompts>(*this, *host_, encoders_)),
      prompts_(dialogPrompts_.get()) {
  setWindowTitle(kProductName);
  setWindowIcon(ProgramIcon());
  setMinimumSize(750, 350);
  setAcceptDrops(true);
  // Settings and recent files load first, because almost every step below reads `config`.
  LoadSettings(config, recent_);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("ClientArea");
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { ChildActivated(w); });
  mdi_->viewport()->installEventFilter(this);

  // The order matters. Actions exist before the shortcuts file sets their keys and before the
  // menus and toolbar add them. The toolbar creates the recent popup that RefreshRecentMenu fills.
  // The status bar creates the volume slider that is read further down.
  CreateActions();
  LoadShortcutsFile();
  LoadProfiles();
  CreateMenus();
  CreateToolBar();
  CreateStartPanel();
  RefreshRecentMenu();
  CreateBottomPanel();
  CreateStatusBar();
  // selectiontype 0 gives scale mode 0, and any other stored value gives mode 1.
  SetScaleMode(config.selectiontype != 0 ? 1 : 0);

  PlaceWindow();
  volume_->setValue(config.volume);
  SetupToolbar(config.toolbarmode == 0);

  // AddChild calls this for each new document window. It tries the stored device first, then the
  // default one, and gives no player at all if both fail.
  makePlayer = [this]() -> std::unique_ptr<TPlayer> {
    try {
      return std::make_unique<TPlayer>(DeviceId(Devices(), config.pcard), *host_);
    } catch (const std::exception&) {
      try {
        return std::make_unique<TPlayer>(-1, *host_);  // the stored device is gone: the default one
      } catch (const std::exception&) {
        return nullptr;  // no sound device: the window shows and edits but does not play
      }
    }
  };
  encoders_.RegisterWriters();
  UpdateActions();
  versionCheck_ = std::make_unique<TVersionCheck>(
      TUpdateAddresses{config.updateserver, config.updatedownload, config.updatesite}, this);
  if (config.updates) versionCheck_->CheckNow(false);  // nothing without an update server
}

TMainWindow::~TMainWindow() {
  versionCheck_.reset();  // waits for a running check
  record_.reset();        // a running take ends in its document first
  // The documents use the host and the writer list: they go first.
  for (QMdiSubWindow* window : mdi_->subWindowList()) delete window;
  // The clipboard store is shared by all documents, so it is cleared only after every document
  // window is deleted.
  Twavefile::ClipboardStore.reset();
}

void TMainWindow::CreateActions() {
  scaleGroup_ = new QActionGroup(this);
  for (const TCommandInfo& info : MainCommands()) {
    // Action() later looks each command up by name among the window's direct children.
    QAction* action = MakeCommandAction(this, info);
    // The scale format's submenu holds one radio group.
    if (*info.submenu != '\0') {
      action->setCheckable(true);
      // A QActionGroup is exclusive by default, so checking one scale format unchecks the others.
      scaleGroup_->addAction(action);
    }
  }
  // Status tips of the actions go to the status bar; the window shows them in its first panel.
  ConnectFileCommands();
  ConnectEditCommands();
  ConnectRecordCommands();
  ConnectMarkerCommands();
  ConnectMarkerListCommands();
}

void TMainWindow::LoadShortcutsFile() {
  std::vector<TCommandShortCut> commands;
  for (const char* name : CommandNames())
    commands.push_back({name, FromKeySequence(Action(name)->shortcut())});
  LoadShortcuts(config.datafolder + "shortcuts.txt", commands);
  for (const TCommandShortCut& command : commands) Action(command.name)->setShortcut(ToKeySequence(command.shortcut));
  // Kept apart so MoveShortcutToStop and RestorePlayShortcut can move Play's key to Stop and back.
  // A stopShortCut_ of 0 is taken as Stop having no key of its own.
  playShortCut_ = FromKeySequence(Action(TCommand::PlayAction)->shortcut());
  stopShortCut_ = FromKeySequence(Action(TCommand::StopAction)->shortcut());
}

void TMainWindow::SaveShortcutsFile() {
  // While playing, the Play key may sit on Stop; the file keeps each command's own shortcut.
  RestorePlayShortcut();
  std::vector<TCommandShortCut> commands;
  for (const char* name : CommandNames())
    commands.push_back({name, FromKeySequence(Action(name)->shortcut())});
  SaveShortcuts(config.datafolder + "shortcuts.txt", commands);
}

void TMainWindow::LoadProfiles() {
  QString file = config.datafolder + "colorprofiles.xml";
  // Until the user's own file exists, the default profiles installed with the program.
  if (!QFileInfo::exists(file)) file = ProgramDataFile("colorprofiles.xml");
  const QString error = LoadColorProfiles(file, profiles_);
  // The close rewrites the data folder's file from the profiles read; what could not be read goes aside then.
  profilesUnread_ = !error.isEmpty() && file == config.datafolder + "colorprofiles.xml";
  // Said once the window is up, through the window's own message function.
  if (!error.isEmpty())
    QTimer::singleShot(0, this, [this, error] {
      host_->ShowMessage(TMessageKind::Information, kProductName, error.toStdString());
    });
}

void TMainWindow::CreateMenus() {
  QMenu* current = nullptr;
  QMenu* submenu = nullptr;
  QString currentName;
  for (const TCommandInfo& info : MainCommands()) {
    // A new top-level menu starts each time the menu name changes, so MainCommands has to keep
    // each menu's commands together; a name appearing again later would make a second menu.
    if (currentName != info.menu) {
      currentName = info.menu;
      current = menuBar()->addMenu(CommandText(info.menu));
      // Example: "&File" becomes the object name "FileMenu".
      current->setObjectName(QString(info.menu).remove('&') + "Menu");
      submenu = nullptr;
      if (currentName == "&File") fileMenu_ = current;
      if (currentName == "&Window") windowMenu_ = current;
    }
    QMenu* target = current;
    // All submenu commands of a menu go into one submenu, made at the first of them. A separator
    // for such a command goes into the parent menu.
    if (*info.submenu != '\0') {
      if (info.separatorBefore) current->addSeparator();
      if (submenu == nullptr) submenu = current->addMenu(CommandText(info.submenu));
      target = submenu;
    } else if (info.separatorBefore) {
      current->addSeparator();
    }
    target->addAction(Action(info.name));
  }
  // The window list is rebuilt each time the Window menu opens, so it is current whenever shown.
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] { RefreshWindowList(); });
}

void TMainWindow::CreateToolBar() {
  toolBar_ = addToolBar(tr("Commands"));
  toolBar_->setObjectName("ToolBar");
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  recentPopup_ = new QMenu(this);
  recentPopup_->setObjectName("RecentPopup");
  for (const TCommandInfo* info : ToolbarCommands()) {
    // A null entry in ToolbarCommands stands for a separator.
    if (info == nullptr) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = Action(info->name);
    toolBar_->addAction(action);
    if (action == Action(TCommand::OpenAction)) {
      // The Open button's arrow opens the recent files.
      auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action));
      button->setMenu(recentPopup_);
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
}

void TMainWindow::SetupToolbar(bool small) {
  const int icon = small ? 16 : 24;
  // Button size scales with the screen's logical DPI from 24 (small) or 31 (large) pixels at 96
  // DPI. Example: a large button at 144 DPI gives qRound(46.5) = 47.
  const int button = qRound(logicalDpiX() * (small ? 24 : 31) / 96.0);
  toolBar_->setIconSize(QSize(icon, icon));
  for (QAction* action : toolBar_->actions())
    if (QWidget* widget = toolBar_->widgetForAction(action); qobject_cast<QToolButton*>(widget) != nullptr)
      widget->setMinimumSize(button, button);
}

void TMainWindow::CreateBottomPanel() {
  bottom_ = new TBottomPanel(this);
  meter_ = &bottom_->LevelMeter();
  timedisplay_ = &bottom_->CursorDisplay();
  selstart_ = &bottom_->SelStartField();
  selstop_ = &bottom_->SelStopField();
  sel_ = &bottom_->SelectionBox();
  pickStart_ = &bottom_->PickStartButton();
  pickStop_ = &bottom_->PickStopButton();
  // Each panel signal goes through Run, so an error shows as a message and the command states are
  // refreshed afterwards.
  connect(bottom_, &TBottomPanel::selectionApplied, this, [this] { Run([this] { SelectionBoxClicked(); }); });
  connect(bottom_, &TBottomPanel::pickStartClicked, this, [this] { Run([this] { PickStart(); }); });
  connect(bottom_, &TBottomPanel::pickStopClicked, this, [this] { Run([this] { PickStop(); }); });

  // The panel sits between the document area and the status bar, with a bevel line along its top.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(mdi_, 1);
  auto* bevel = new QFrame(central);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  column->addWidget(bevel);
  column->addWidget(bottom_);
  setCentralWidget(central);
}

void TMainWindow::CreateStartPanel() {
  // A child of the viewport rather than a sub-window, so it never counts in Children();
  // eventFilter keeps it sized to the viewport.
  startPanel_ = new TStartPanel(mdi_->viewport());
  connect(startPanel_, &TStartPanel::recentChosen, this,
          [this](const QString& file) { Run([this, file] { OpenRecent(file); }); });
  QAction* open = Action(TCommand::OpenAction);
  const auto showKey = [this, open] { startPanel_->SetOpenShortcut(open->shortcut()); };
  showKey();
  // The Open key follows the Keyboard Shortcuts dialog (and Play's moves, which never touch Open).
  connect(open, &QAction::changed, this, showKey);
  UpdateStartPanel();
}

void TMainWindow::UpdateStartPanel() {
  startPanel_->setGeometry(mdi_->viewport()->rect());
  // Shown only while no document window exists.
  startPanel_->setVisible(Children().isEmpty());
}

void TMainWindow::PlaceWindow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
  // A width or height of -1 means no size was stored.
  if (config.width != -1 && config.height != -1)
    resize(config.width, config.height);
  else if (available.isValid())
    resize(available.size() * 2 / 3);  // the minimum size still holds on a small screen
  else
    resize(907, 532 + menuBar()->sizeHint().height());
  // The stored place only while some screen still shows a good part of the window: a screen that was
  // unplugged must not leave it out of reach.
  if (config.left != TConfig::kNoPosition && config.top != TConfig::kNoPosition) {
    const QRect stored(QPoint(config.left, config.top), size());
    for (const QScreen* each : QGuiApplication::screens()) {
      const QRect shown = each->availableGeometry().intersected(stored);
      // The stored place is used if any screen shows at least 100×50 pixels of the window there.
      if (shown.width() >= 100 && shown.height() >= 50) {
        move(stored.topLeft());
        return;
      }
    }
  }
  // Otherwise the window is centred on the primary screen's available area.
  if (available.isValid()) move(available.center() - QPoint(width() / 2, height() / 2));
}

void TMainWindow::CreateStatusBar() {
  statusBar()->setObjectName("StatusBar");
  cursorPanel_ = new QLabel(statusBar());
  cursorPanel_->setObjectName("CursorPanel");
  cursorPanel_->setMinimumWidth(qRound(200 * logicalDpiX() / 96.0));
  statusBar()->addPermanentWidget(cursorPanel_);
  volume_ = new QSlider(Qt::Horizontal, statusBar());
  volume_->setObjectName("VolumeBar");
  volume_->setToolTip(tr("Playback Volume"));
  volume_->setStatusTip(tr("Playback Volume"));
  // Range 1 to 10000. The value goes as it is to the active document's SetVolume, and new or
  // activated windows get it too.
  volume_->setRange(1, 10000);
  volume_->setTickPosition(QSlider::NoTicks);
  volume_->setFixedSize(150, 20);
  statusBar()->addPermanentWidget(volume_);
  auto* gap = new QWidget(statusBar());
  gap->setFixedWidth(20);
  statusBar()->addPermanentWidget(gap);
  connect(volume_, &QSlider::valueChanged, this, [this](int position) {
    // Only the active document follows the slider; the others keep the value they were last given.
    if (TMDIChild* child = ActiveChild()) child->SetVolume(position);
  });
}

QAction* TMainWindow::Action(const QString& name) const {
  // Only direct children of the window are searched, and a name with no action gives nullptr.
  return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QAction* TMainWindow::Action(TCommand command) const {
  return Action(QString::fromLatin1(CommandInfo(command).name));
}

TMDIChild* TMainWindow::ActiveChild() const {
  return qobject_cast<TMDIChild*>(mdi_->activeSubWindow());
}

QList<TMDIChild*> TMainWindow::Children() const {
  QList<TMDIChild*> children;
  // In creation order, and only the sub-windows that are TMDIChild.
  for (QMdiSubWindow* window : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* child = qobject_cast<TMDIChild*>(window)) children << child;
  return children;
}

// Every user command runs through here. A std::exception ends only that command and shows as an
// error through prompts_; other exceptions are not caught. UpdateActions runs whether or not the
// command failed.
void TMainWindow::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    prompts_->ShowError(QString::fromUtf8(e.what()));
  }
  UpdateActions();
}

void TMainWindow::On(TCommand command, std::function<void()> body) {
  // The handler is stored under the command's action name, and HasHandler asks the same table.
  bindings_.Bind(*this, QString::fromLatin1(CommandInfo(command).name), [this, body = std::move(body)] { Run(body); });
}

bool TMainWindow::HasHandler(const QString& name) const {
  return bindings_.Bound(name);
}

void TMainWindow::OnChild(TCommand command, std::function<void(TMDIChild&)> body) {
  On(command, [this, body = std::move(body)] {
    // With no active document the command does nothing.
    if (TMDIChild* child = ActiveChild()) body(*child);
  });
}

void TMainWindow::OnReady(TCommand command, std::function<void(TMDIChild&)> body) {
  OnChild(command, [body = std::move(body)](TMDIChild& child) {
    // Runs only once the active document is Ready.
    if (child.Document().Ready) body(child);
  });
}

TMDIChild* TMainWindow::AddChild() {
  auto* child =
      new TMDIChild(*host_, encoders_, {config.undolevels, config.colors, config.selectiontype == 0});
  // The save question goes through the main window's prompts: the window's own box unless replaced.
  child->askSave = [this, child](const QString& text, bool offerNoToAll) {
    return prompts_->AskSave(*child, text, offerNoToAll);
  };
  child->saveCommand = [this](TMDIChild& c) { SaveChild(c); };
  child->SetLevelMeter(meter_);
  child->SetContextActions({Action(TCommand::CutAction), Action(TCommand::CopyAction), Action(TCommand::PasteAction),
                            Action(TCommand::PasteMixAction), Action(TCommand::PasteOverwriteAction),
                            Action(TCommand::PasteReplaceAction), Action(TCommand::TrimAction), Action(TCommand::MuteAction),
                            Action(TCommand::DeleteAction), nullptr, Action(TCommand::SaveSelectedAction)});
  if (makePlayer) child->SetPlayer(makePlayer());
  connect(child, &TMDIChild::titleChanged, this, [this, child](const QString& title) {
    // The title also goes to the frame while no window is active, which covers a window whose
    // title changes before it becomes active.
    if (ActiveChild() == child || ActiveChild() == nullptr) setWindowTitle(title);
  });
  connect(child, &TMDIChild::stateChanged, this, [this] { UpdateActions(); });
  connect(child, &TMDIChild::fileLoaded, this, [this](const QString& loaded) {
    if (recent_.Push(loaded)) RefreshRecentMenu();
  });
  connect(child, &TMDIChild::cursorChanged, this, [this, child](const QString& text) {
    if (ActiveChild() != child) return;
    timedisplay_->setText(text);
    cursorPanel_->setText(child->Panel(1).text());
  });
  connect(child, &TMDIChild::selectionChanged, this, [this, child](bool selected, qint64 a, qint64 b) {
    if (ActiveChild() == child) ShowSelection(selected, a, b);
  });
  connect(child, &TMDIChild::playingChanged, this, [this](bool playing) { PlayingChanged(playing); });
  connect(child, &TMDIChild::closed, this, [this](int state) {
    // Arranged once the window is gone, so that the one that became active is placed.
    QTimer::singleShot(0, this, [this, state] { ChildDestroyed(state); });
  });
  // Added before the start panel update, so Children() is no longer empty and the panel hides.
  mdi_->addSubWindow(child);
  UpdateStartPanel();
  // A new window shows no selection until its document has audio.
  selstart_->setText(PositionZeroText());
  selstop_->setText(PositionZeroText());
  child->show();
  mdi_->setActiveSubWindow(child);
  child->SetVolume(volume_->value());
  return child;
}

TMDIChild* TMainWindow::AddChild(const QString& name, const std::function<void(Twavefile&)>& start) {
  TMDIChild* child = AddChild();
  child->Start(name, start);
  ArrangeChilds(2);
  UpdateActions();
  return child;
}

TMDIChild* TMainWindow::OpenDocument(const QString& fileName) {
  const QFileInfo file(fileName);
  if (!file.exists()) {
    // A name whose bytes are not UTF-8 arrives (from the command line, a drop or the file dialog) with them
    // replaced, so it names no file; the file is there all the same, and the user would see nothing happen.
    if (fileName.contains(QChar::ReplacementCharacter))
      throw std::runtime_error(
          tr("The name of the file %1 is not valid UTF-8 text, so the file can not be opened. Rename the "
             "file and open it again.")
              .arg(fileName)
              .toStdString());
    // Any other missing file returns nullptr with no message.
    return nullptr;
  }
  const QString name = file.absoluteFilePath();
  for (TMDIChild* child : Children()) {
    // Names are compared upper-cased, so C:/Audio/a.wav and c:/audio/A.WAV match. The existing
    // window is activated instead of a second copy loading.
    if (QString::fromStdString(child->Document().FileName).toUpper() == name.toUpper()) {
      mdi_->setActiveSubWindow(child);
      ArrangeChilds(2);
      return child;
    }
  }
  // The absolute path is captured so the load reads the same file that was checked above.
  return AddChild(name, [name](Twavefile& doc) { doc.LoadFile(name.toStdString()); });
}

void TMainWindow::ChildActivated(QMdiSubWindow* window) {
  auto* child = qobject_cast<TMDIChild*>(window);
  // A null or non-document sub-window, as when the last window closes. The frame resets its title
  // and cursor fields only when no document is left.
  if (child == nullptr) {
    UpdateStartPanel();
    if (Children().isEmpty()) {
      setWindowTitle(kProductName);
      bottom_->CursorDisplay().setText("00:00:00.000");
      cursorPanel_->clear();
    }
    UpdateActions();
    return;
  }
  StopAll();
  child->RefreshCaption();
  TWaveView& view = child->View();
  bottom_->CursorDisplay().setText(QString::fromStdString(MsToTimeText(view.CursorMs())));
  cursorPanel_->setText(child->Panel(1).text());
  // The selection fields take new text only from a Ready document; otherwise they keep what they
  // showed.
  if (child->Document().Ready) {
    bottom_->SetStartText(PositionText(*child, view.SelStart()));
    bottom_->SetStopText(PositionText(*child, view.SelEnd()));
  }
  ShowSelection(view.HasSelection(), view.SelStart(), view.SelEnd());
  child->SetVolume(volume_->value());
  view.setFocus();
  UpdateActions();
}

void TMainWindow::ChildDestroyed(int state) {
  // closeEvent sets noToAllAnswered_ before it closes the windows itself, so their deferred calls
  // do nothing while they go.
  if (noToAllAnswered_) return;
  UpdateStartPanel();
  ArrangeChilds(state);
  UpdateActions();
}

void TMainWindow::UpdateActions() {
  TMDIChild* child = ActiveChild();
  const bool ready = child != nullptr && child->Document().Ready;
  const bool selected = ready && child->View().HasSelection();
  const bool playing = child != nullptr && child->Playing();
  // A bit mask of conditions, and each command is enabled when CommandAvailable finds its needs
  // met. Playing and stopped are exclusive. Example: a Ready, stopped document with a selection
  // and no take gives kNeedsStopped | kNeedsReady | kNeedsSelection | kNeedsNoTake, plus whichever
  // undo, redo, clipboard, modified and marker bits hold.
  unsigned state = playing ? kNeedsPlaying : kNeedsStopped;
  if (ready) state |= kNeedsReady;
  if (selected) state |= kNeedsSelection;
  if (Twavefile::ClipboardStore != nullptr) state |= kNeedsClipboard;
  if (ready && child->Document().Modified) state |= kNeedsModified;
  if (child != nullptr && child->CanUndo()) state |= kNeedsUndo;
  if (child != nullptr && child->CanRedo()) state |= kNeedsRedo;
  if (ready && child->TwoChannelsSelected()) state |= kNeedsTwoChannels;
  if (!Recording()) state |= kNeedsNoTake;
  if (ready && !child->Document().Markers().Empty()) state |= kNeedsMarkers;
  for (const TCommandInfo& info : MainCommands())
    Action(info.name)->setEnabled(CommandAvailable(info.needs, state));
  ShowUndoCaptions(child);
  for (QWidget* widget : std::initializer_list<QWidget*>{sel_, selstart_, selstop_, pickStart_, pickStop_})
    widget->setEnabled(ready);
  // An edit that removes the selection raises no selection event; the box follows the view all the same.
  bottom_->SetSelected(selected);
  if (record_) record_->DocumentChanged();
  RefreshMarkersWindow();
}

void TMainWindow::PlayingChanged(bool playing) {
  if (playing)
    MoveShortcutToStop();
  else
    RestorePlayShortcut();
  if (!playing) meter_->Rest();
  UpdateActions();
}

void TMainWindow::MoveShortcutToStop() {
  // Play's key moves to Stop during playback only when Stop has no key of its own, so one key both
  // starts and stops. With a Stop key set, nothing moves.
  if (stopShortCut_ != 0) return;
  Action(TCommand::StopAction)->setShortcut(ToKeySequence(playShortCut_));
  Action(TCommand::PlayAction)->setShortcut(QKeySequence());
}

void TMainWindow::RestorePlayShortcut() {
  // Same condition, so it undoes exactly what MoveShortcutToStop did. Called while not playing, it
  // just sets Play's key again.
  if (stopShortCut_ != 0) return;
  Action(TCommand::StopAction)->setShortcut(QKeySequence());
  Action(TCommand::PlayAction)->setShortcut(ToKeySequence(playShortCut_));
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show opens the start-up files; later shows do nothing more here.
  if (!firstShow_) return;
  firstShow_ = false;
  const QStringList files = startupFiles_;
  // After the window is on screen, so that the first load's progress shows over it.
  QTimer::singleShot(0, this, [this, files] {
    // Two separate Run calls, so an error in recovery still lets the start-up files open. Recovery
    // is offered before them.
    Run([this] { OfferRecovery(); });
    Run([this, files] { OpenFiles(files); });
  });
}

void TMainWindow::ReceiveHandOver(const QStringList& files) {
  // Brought to the front first so the opened files show in view.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  Run([this, files] { OpenFiles(files); });
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Both resize branches test the viewport, and the event is never consumed: it goes on to the
  // base class.
  if (watched == mdi_->viewport() && event->type() == QEvent::Resize && startPanel_ != nullptr)
    startPanel_->setGeometry(mdi_->viewport()->rect());
  // Tiled windows keep filling the area when the main window changes size.
  if (watched == mdi_->viewport() && event->type() == QEvent::Resize && config.layout == 1) {
    const QList<TMDIChild*> children = Children();
    const bool maximized = std::any_of(children.begin(), children.end(), [](TMDIChild* c) { return c->isMaximized(); });
    if (!maximized) TileChilds(Qt::Horizontal);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags carrying URLs are accepted, and DropUrls then opens a local file only.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropUrls(event->mimeData()->urls());
}

void TMainWindow::DropUrls(const QList<QUrl>& urls) {
  // Only the first dropped file opens.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  const QString file = urls.first().toLocalFile();
  Run([this, file] { OpenDocument(file); });
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // A running take ends first and stays in its document, which then asks to be saved like any other.
  if (record_) record_->Stop();
  const QList<TMDIChild*> children = Children();
  noToAllAnswered_ = false;
  closingApp_ = true;
  for (TMDIChild* child : children) {
    // canClose stays false when CloseQuery throws, so an error counts as a refusal once it is
    // shown.
    bool canClose = false;
    try {
      canClose = child->CloseQuery(true, children.size() > 1, noToAllAnswered_);
    } catch (const std::exception& e) {
      prompts_->ShowError(QString::fromUtf8(e.what()));
    }
    // One refusal cancels the whole shut-down: the flags are reset, the close event is ignored and
    // no window is closed here.
    if (!canClose) {
      closingApp_ = false;
      noToAllAnswered_ = false;
      event->ignore();
      return;
    }
  }
  closingApp_ = false;
  // Closing the windows must not re-arrange the ones still to close.
  noToAllAnswered_ = true;
  // Every window agreed, so they close without a second question.
  for (TMDIChild* child : children) child->CloseWithoutAsking();
  // Volume, size and place are stored only after all windows agreed to close.
  config.volume = volume_->value();
  config.width = width();
  config.height = height();
  config.left = x();
  config.top = y();
  SaveSettings(config, recent_);
  versionCheck_.reset();
  SaveShortcutsFile();
  const QString profilesFile = config.datafolder + "colorprofiles.xml";
  // The unread file is set aside before the profiles held in memory overwrite it.
  if (profilesUnread_) SetAsideColorProfiles(profilesFile);
  // A failed save is reported but does not stop the close.
  if (const QString error = SaveColorProfiles(profilesFile, profiles_); !error.isEmpty())
    host_->ShowMessage(TMessageKind::Information, kProductName, error.toStdString());
  event->accept();
}

}  // namespace sonvale

namespace sonvale {

TSettingsDialog& TMainWindow::SettingsDialog() {
  // The device names are listed in Devices().Items() order, so the index the dialog reports maps
  // straight through DeviceId in SetPlaybackDevice.
  return settings_.Get([this] {
    QStringList names;
    for (const TSoundDeviceInfo& device : Devices().Items())
      names << QString::fromStdString(device.description);
    TSettingsActions actions;
    actions.setPlaybackDevice = [this](int index) { SetPlaybackDevice(index); };
    actions.setUndoLevels = [this](int levels) { SetUndoLevels(levels); };
    actions.setupToolbar = [this](bool small) { SetupToolbar(small); };
    actions.setViewColors = [this](const TViewColors& colors) {
      for (TMDIChild* child : Children()) child->SetColors(colors);
    };
    auto dialog = std::make_unique<TSettingsDialog>(names, std::move(actions), this);
    dialog->showError = [this](const QString& text) { prompts_->ShowError(text); };
    return dialog;
  });
}

void TMainWindow::SettingsCommand() {
  SettingsDialog().Run(config, profiles_);
}

void TMainWindow::SetPlaybackDevice(int index) {
  // The index is stored even when out of range; DeviceId then gives -1, the default device, for
  // every window.
  config.pcard = index;
  for (TMDIChild* child : Children()) child->SelectOutputDevice(DeviceId(Devices(), index));
}

const TSoundDevices& TMainWindow::Devices() {
  // Listed once, when first needed: the sound system's start costs time the editor's start should not pay.
  if (!devicesListed_) {
    // Set before Enumerate, so a failing sound system is tried only once and the list stays as
    // Enumerate left it.
    devicesListed_ = true;
    try {
      devices_.Enumerate();
    } catch (const std::exception&) {
      // No sound system: documents open and edit, and play nothing.
    }
  }
  return devices_;
}

void TMainWindow::SetUndoLevels(int levels) {
  config.undolevels = levels;
  for (TMDIChild* child : Children()) child->SetUndoLevels(levels);
}

TShortcutsDialog& TMainWindow::ShortcutsDialog() {
  return shortcuts_.Get([this] { return std::make_unique<TShortcutsDialog>(this); });
}

TFilePropertiesDialog& TMainWindow::PropertiesDialog() {
  return properties_.Get([this] { return std::make_unique<TFilePropertiesDialog>(this); });
}

TTagsDialog& TMainWindow::TagsDialog() {
  return tags_.Get([this] { return std::make_unique<TTagsDialog>(this); });
}

TAboutDialog& TMainWindow::AboutDialog() {
  return about_.Get([this] {
    auto about = std::make_unique<TAboutDialog>(this);
    // Without an update server the About box gets no product address.
    if (!config.updateserver.isEmpty()) about->SetProductUrl(QUrl("https://" + config.updateserver + "/"));
    about->SetCheckUpdates([this] { versionCheck_->CheckNow(true); });
    return about;
  });
}

void TMainWindow::KeyboardShortcutsCommand() {
  // The table shows each command's own key, also while the play key sits on Stop during playback.
  const bool playing = ActiveChild() != nullptr && ActiveChild()->Playing();
  // Restored first so the table reads Play's real key and Stop's empty one.
  RestorePlayShortcut();
  std::vector<TCommandShortCut> table;
  for (const char* name : CommandNames()) table.push_back({name, FromKeySequence(Action(name)->shortcut())});
  if (ShortcutsDialog().Edit(table)) {
    for (const TCommandShortCut& command : table)
      Action(command.name)->setShortcut(ToKeySequence(command.shortcut));
    // Read again after an accepted edit, because Play or Stop may now have different keys.
    playShortCut_ = FromKeySequence(Action(TCommand::PlayAction)->shortcut());
    stopShortCut_ = FromKeySequence(Action(TCommand::StopAction)->shortcut());
  }
  // Returns to playback's arrangement; MoveShortcutToStop does nothing if Stop now has a key of
  // its own. After a cancel the keys are unchanged.
  if (playing) MoveShortcutToStop();
}

void TMainWindow::AboutCommand() {
  AboutDialog().exec();
}

}  // namespace sonvale
