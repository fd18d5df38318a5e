// TMainWindow: the frame, its commands, the bottom panel, the recent files, start-up and shut-down.
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <exception>

#include "commandlist.h"
#include "player.h"
#include "qthost.h"
#include "settings.h"
#include "utime.h"
#include "vumeter.h"
#include "waveview.h"
#include "wavfile.h"

namespace sonvale {

namespace {

constexpr const char* kProductName = "Sonvale Audio Editor";

// The open dialog's filter: every input format the decoder is offered for, then one entry per family.
const char* const kOpenFilters[] = {
    "All supported files (*.wav *.wma *.mp3 *.ogg *.aiff *.aif *.aac *.ac3 *.ape *.mpc *.mpp *.mp+ *.flac "
    "*.wv *.opus *.tta *.spx *.m4a *.mp4 *.dff *.dsf)",
    "WAV Files (*.wav)",
    "Windows Media Audio Files (*.wma)",
    "MP3 Files (*.mp3)",
    "Ogg Vorbis Files (*.ogg)",
    "AIFF Audio Files (*.aiff *.aif)",
    "Advanced Audio Coding (*.aac)",
    "Dolby AC3 Files (*.ac3)",
    "Monkey's Audio Files (*.ape)",
    "Musepack Files (*.mpc *.mpp *.mp+)",
    "FLAC Files (*.flac)",
    "WavPack Files (*.wv)",
    "Opus Files (*.opus)",
    "TrueAudio Files (*.tta)",
    "Speex Files (*.spx)",
    "MPEG4 AAC/ALAC (*.mp4 *.m4a)",
    "Direct Stream Digital (*.dsf *.dff)",
};

// The toolbar: action names in order, empty for a separator.
const char* const kToolBar[] = {"OpenAction",
                                "SaveAction",
                                "",
                                "CutAction",
                                "CopyAction",
                                "PasteAction",
                                "DeleteAction",
                                "",
                                "UndoAction",
                                "RedoAction",
                                "",
                                "ZoomInAction",
                                "ZoomOutAction",
                                "ZoomFullAction",
                                "",
                                "PlayAction",
                                "PauseAction",
                                "StopAction"};

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent), host_(std::make_unique<TQtHost>(this)) {
  setWindowTitle(kProductName);
  setMinimumSize(750, 350);
  LoadSettings(config, recent_);
  encoders_.RegisterWriters();

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("ClientArea");
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { ChildActivated(w); });

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateBottomPanel();
  CreateStatusBar();

  if (config.width != -1 && config.height != -1)
    resize(config.width, config.height);
  else
    resize(907, 532 + menuBar()->sizeHint().height());

  makePlayer = [this]() -> std::unique_ptr<TPlayer> {
    try {
      return std::make_unique<TPlayer>(-1, *host_);
    } catch (const std::exception&) {
      return nullptr;  // no sound device: the window shows and edits but does not play
    }
  };
  UpdateActions();
}

TMainWindow::~TMainWindow() {
  // The documents use the host and the writer list: they go first.
  for (QMdiSubWindow* window : mdi_->subWindowList()) delete window;
}

void TMainWindow::CreateActions() {
  for (const TCommandInfo& info : MainCommands()) MakeCommandAction(this, info);
  playShortCut_ = FromKeySequence(Action("PlayAction")->shortcut());
  stopShortCut_ = FromKeySequence(Action("StopAction")->shortcut());

  auto on = [this](const char* name, std::function<void()> body) {
    connect(Action(name), &QAction::triggered, this, [this, body] { Run(body); });
  };
  auto onChild = [this, &on](const char* name, std::function<void(TMDIChild&)> body) {
    on(name, [this, body] { OnChild(body); });
  };
  on("OpenAction", [this] {
    if (QStringList files = askOpenFiles(); !files.isEmpty()) OpenFiles(files);
  });
  on("SaveAction", [this] { SaveCommand(); });
  on("SaveAsAction", [this] { SaveAsCommand(); });
  on("CloseAction", [this] {
    if (mdi_->activeSubWindow() != nullptr) mdi_->activeSubWindow()->close();
  });
  on("ExitAction", [this] { close(); });

  onChild("ZoomInAction", [](TMDIChild& c) { c.View().ZoomIn(); });
  onChild("ZoomOutAction", [](TMDIChild& c) { c.View().ZoomOut(); });
  onChild("ZoomFullAction", [](TMDIChild& c) { c.View().ZoomFull(); });

  onChild("UndoAction", [](TMDIChild& c) { c.Document().Undo(); });
  onChild("RedoAction", [](TMDIChild& c) { c.Document().Redo(); });
  onChild("CutAction", [](TMDIChild& c) {
    TWaveView& view = c.View();
    if (!c.Document().Ready || !view.HasSelection()) return;
    const TSelection selection = view.Selection();
    view.SetCursorPos(selection.start);
    c.Document().Cut(selection);
  });
  onChild("CopyAction", [](TMDIChild& c) {
    if (c.Document().Ready && c.View().HasSelection()) c.Document().Copy(c.View().Selection());
  });
  onChild("PasteAction", [](TMDIChild& c) {
    const int64_t cursor = c.View().CursorPos();
    if (c.Document().Ready) c.Document().Paste(TPasteMode::Insert, TFrameRange{cursor, cursor});
  });
  onChild("DeleteAction", [](TMDIChild& c) {
    TWaveView& view = c.View();
    if (!c.Document().Ready || !view.HasSelection()) return;
    const TSelection selection = view.Selection();
    view.SetCursorPos(selection.start);
    c.Document().DeleteSelection(selection);
  });
  onChild("SelectAllAction", [this](TMDIChild& c) {
    const Twavefile& doc = c.Document();
    if (!doc.Ready || doc.Length <= 0) return;
    c.View().SetSelectionNotify(true, 0, doc.Length - 1);
    ShowSelection(true, 0, doc.Length - 1);
    UpdateActions();
  });

  on("PlayAction", [this] { Play(); });
  on("StopAction", [this] { Stop(); });
  onChild("PauseAction", [](TMDIChild& c) {
    if (c.Document().Ready) c.View().PausePlay();
  });

  askOpenFiles = [this] {
    QStringList filters;
    for (const char* filter : kOpenFilters) filters << filter;
    return QFileDialog::getOpenFileNames(this, "Open", QString(), filters.join(";;"));
  };
  askSaveName = [this](const QStringList& filters, int& filterIndex) {
    QString selected = filters.value(std::max(filterIndex - 1, 0));
    const QString name =
        QFileDialog::getSaveFileName(this, "Save As", QString(), filters.join(";;"), &selected);
    filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
    return name;
  };
  askOverwrite = [this](const QString& text) {
    return QMessageBox::critical(this, "Confirm", text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  showError = [this](const QString& text) { QMessageBox::critical(this, "Error", text); };
}

void TMainWindow::CreateMenus() {
  QMenu* current = nullptr;
  QString currentName;
  for (const TCommandInfo& info : MainCommands()) {
    if (currentName != info.menu) {
      currentName = info.menu;
      current = menuBar()->addMenu(currentName);
      current->setObjectName(QString(info.menu).remove('&') + "Menu");
      if (currentName == "&File") fileMenu_ = current;
    }
    QAction* action = Action(info.name);
    if (action == Action("ExitAction")) current->addSeparator();
    current->addAction(action);
  }
  RefreshRecentMenu();
}

void TMainWindow::CreateToolBar() {
  QToolBar* bar = addToolBar("Commands");
  bar->setObjectName("ToolBar");
  bar->setMovable(false);
  bar->setIconSize(QSize(16, 16));
  const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
      {"OpenAction", QStyle::SP_DialogOpenButton}, {"SaveAction", QStyle::SP_DialogSaveButton},
      {"UndoAction", QStyle::SP_ArrowBack},        {"RedoAction", QStyle::SP_ArrowForward},
      {"PlayAction", QStyle::SP_MediaPlay},        {"PauseAction", QStyle::SP_MediaPause},
      {"StopAction", QStyle::SP_MediaStop},        {"DeleteAction", QStyle::SP_TrashIcon},
  };
  for (const auto& [name, icon] : icons) Action(name)->setIcon(style()->standardIcon(icon));
  for (const char* name : kToolBar) {
    if (*name == '\0')
      bar->addSeparator();
    else
      bar->addAction(Action(name));
  }
}

void TMainWindow::CreateBottomPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("BottomPanel");
  panel->setFixedHeight(68);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 2, 10, 4);

  auto* selection = new QGroupBox(panel);
  auto* selRow = new QHBoxLayout(selection);
  sel_ = new QCheckBox("Selection  ", selection);
  sel_->setObjectName("sel");
  sel_->setToolTip("Selection On/Off");
  selstart_ = new QLineEdit(selection);
  selstart_->setObjectName("selstart");
  selstop_ = new QLineEdit(selection);
  selstop_->setObjectName("selstop");
  for (QLineEdit* edit : {selstart_, selstop_}) {
    edit->setFixedWidth(90);
    edit->setMaxLength(13);
    edit->setReadOnly(true);  // typing a selection comes with the selection commands
  }
  selRow->addWidget(sel_);
  selRow->addWidget(new QLabel("Begin:", selection));
  selRow->addWidget(selstart_);
  selRow->addWidget(new QLabel("End:", selection));
  selRow->addWidget(selstop_);
  row->addWidget(selection);

  auto* cursor = new QGroupBox("  Cursor  ", panel);
  auto* cursorRow = new QHBoxLayout(cursor);
  timedisplay_ = new QLabel("00:00:00.000", cursor);
  timedisplay_->setObjectName("timedisplay");
  timedisplay_->setToolTip("Cursor position");
  timedisplay_->setAlignment(Qt::AlignCenter);
  QFont bold = timedisplay_->font();
  bold.setBold(true);
  bold.setPixelSize(17);
  timedisplay_->setFont(bold);
  cursorRow->addWidget(timedisplay_);
  row->addWidget(cursor);

  auto* levels = new QGroupBox("  Levels  ", panel);
  auto* levelsRow = new QHBoxLayout(levels);
  meter_ = new TVUMeter(levels);
  meter_->setObjectName("VUMeter");
  meter_->setToolTip("VU Meter");
  meter_->SetBackcolor(QColor(0, 0, 0));
  meter_->SetForecolor(QColor(99, 197, 84));
  levelsRow->addWidget(meter_);
  row->addWidget(levels, 1);

  // The panel sits between the document area and the status bar.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  takeCentralWidget();
  column->addWidget(mdi_, 1);
  column->addWidget(panel);
  setCentralWidget(central);
}

void TMainWindow::CreateStatusBar() {
  cursorPanel_ = new QLabel(statusBar());
  cursorPanel_->setMinimumWidth(200);
  statusBar()->addPermanentWidget(cursorPanel_);
  volume_ = new QSlider(Qt::Horizontal, statusBar());
  volume_->setObjectName("VolumeBar");
  volume_->setToolTip("Playback Volume");
  volume_->setRange(1, 10000);
  volume_->setFixedSize(150, 20);
  volume_->setValue(config.volume);
  statusBar()->addPermanentWidget(volume_);
  connect(volume_, &QSlider::valueChanged, this, [this](int position) {
    if (TMDIChild* child = ActiveChild()) child->SetVolume(position);
  });
}

QAction* TMainWindow::Action(const QString& name) const {
  return findChild<QAction*>(name);
}

TMDIChild* TMainWindow::ActiveChild() const {
  return qobject_cast<TMDIChild*>(mdi_->activeSubWindow());
}

QList<TMDIChild*> TMainWindow::Children() const {
  QList<TMDIChild*> children;
  for (QMdiSubWindow* window : mdi_->subWindowList())
    if (auto* child = qobject_cast<TMDIChild*>(window)) children << child;
  return children;
}

void TMainWindow::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    showError(QString::fromUtf8(e.what()));
  }
  UpdateActions();
}

void TMainWindow::OnChild(const std::function<void(TMDIChild&)>& command) {
  if (TMDIChild* child = ActiveChild()) command(*child);
}

void TMainWindow::RefreshRecentMenu() {
  FillRecentMenu(*fileMenu_, recent_, Action("ExitAction"), true,
                 [this](const QString& file) { Run([this, file] { OpenRecent(file); }); });
}

void TMainWindow::OpenRecent(const QString& file) {
  if (!OpenRecentFile(recent_, file, [this](const QString& name) { OpenDocument(name); })) {
    showError(kFileNotFoundText);
    RefreshRecentMenu();
  }
}

TMDIChild* TMainWindow::OpenDocument(const QString& fileName) {
  const QFileInfo file(fileName);
  if (!file.exists()) return nullptr;
  const QString name = file.absoluteFilePath();
  for (TMDIChild* child : Children()) {
    if (QString::fromStdString(child->Document().FileName).toUpper() == name.toUpper()) {
      mdi_->setActiveSubWindow(child);
      return child;
    }
  }
  auto* child = new TMDIChild(*host_, encoders_);
  child->askSave = askSave;
  child->saveCommand = [this](TMDIChild& c) { SaveChild(c); };
  child->SetLevelMeter(meter_);
  if (makePlayer) child->SetPlayer(makePlayer());
  connect(child, &TMDIChild::titleChanged, this, [this, child](const QString& title) {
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
  connect(child, &QObject::destroyed, this, [this] { UpdateActions(); });
  mdi_->addSubWindow(child);
  child->show();
  mdi_->setActiveSubWindow(child);
  child->SetVolume(volume_->value());
  child->Load(name);
  ArrangeChilds(2);
  UpdateActions();
  return child;
}

void TMainWindow::OpenFiles(const QStringList& files) {
  for (const QString& file : files) OpenDocument(file);
}

void TMainWindow::ArrangeChilds(int state) {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  if (active == nullptr) return;
  switch (config.layout) {
    case 0:
      mdi_->cascadeSubWindows();
      break;
    case 1:
      mdi_->tileSubWindows();
      break;
    default:
      if (state == 2) active->showMaximized();
      break;
  }
}

void TMainWindow::SaveCommand() {
  OnChild([this](TMDIChild& c) { SaveChild(c); });
}

void TMainWindow::SaveAsCommand() {
  OnChild([this](TMDIChild& c) { SaveAsChild(c); });
}

void TMainWindow::SaveChild(TMDIChild& child) {
  Twavefile& doc = child.Document();
  if (!doc.Modified) return;
  if (encoders_.CanWrite(doc.FileName))
    doc.Save();
  else
    SaveAsChild(child);
  UpdateActions();
}

QStringList TMainWindow::SaveFilters() const {
  QStringList filters;
  for (int i = 0; i < encoders_.Count(); ++i)
    filters << QString::fromStdString(encoders_.ClassAt(i).filter).section('|', 0, 0);
  return filters;
}

void TMainWindow::SaveAsChild(TMDIChild& child) {
  int filterIndex = saveFilterIndex_;
  const QString chosen = askSaveName(SaveFilters(), filterIndex);
  if (chosen.isEmpty() || filterIndex < 1 || filterIndex > encoders_.Count()) return;
  SaveAsTo(child, chosen, filterIndex);
}

bool TMainWindow::SaveAsTo(TMDIChild& child, const QString& chosen, int filterIndex) {
  const TWriterClass& writer = encoders_.ClassAt(filterIndex - 1);
  const QFileInfo file(chosen);
  const QString target =
      file.absolutePath() + "/" + file.completeBaseName() + "." + QString::fromStdString(writer.extension);
  if (QFileInfo::exists(target) && !askOverwrite("This file " + target + " already exists. Overwrite?"))
    return false;
  saveFilterIndex_ = filterIndex;
  const bool saved = child.Document().SaveAs(target.toStdString());
  if (saved) child.UpdateCaption(QString::fromStdString(child.Document().FileName));
  UpdateActions();
  return saved;
}

void TMainWindow::ChildActivated(QMdiSubWindow* window) {
  auto* child = qobject_cast<TMDIChild*>(window);
  if (child == nullptr) {
    if (mdi_->subWindowList().isEmpty()) setWindowTitle(kProductName);
    UpdateActions();
    return;
  }
  StopAll();
  child->UpdateCaption(child->windowTitle());
  timedisplay_->setText(QString::fromStdString(MsToTimeText(child->View().CursorMs())));
  cursorPanel_->setText(child->Panel(1).text());
  const TWaveView& view = child->View();
  ShowSelection(view.HasSelection(), view.SelStart(), view.SelEnd());
  child->SetVolume(volume_->value());
  child->View().setFocus();
  UpdateActions();
}

void TMainWindow::ShowSelection(bool selected, qint64 start, qint64 stop) {
  const QSignalBlocker quiet(sel_);
  sel_->setChecked(selected);
  if (!selected) return;
  TMDIChild* child = ActiveChild();
  if (config.selectiontype != 0 || child == nullptr) {
    selstart_->setText(QString::number(start));
    selstop_->setText(QString::number(stop));
  } else {
    selstart_->setText(QString::fromStdString(MsToTimeText(child->View().SamplesToMs(start))));
    selstop_->setText(QString::fromStdString(MsToTimeText(child->View().SamplesToMs(stop))));
  }
}

void TMainWindow::UpdateActions() {
  TMDIChild* child = ActiveChild();
  const bool ready = child != nullptr && child->Document().Ready;
  const bool selected = ready && child->View().HasSelection();
  const bool playing = child != nullptr && child->Playing();
  const bool clipboard = Twavefile::ClipboardStore != nullptr;
  const std::pair<const char*, bool> states[] = {
      {"SaveAction", ready && child->Document().Modified},
      {"SaveAsAction", ready},
      {"CloseAction", child != nullptr},
      {"ZoomInAction", ready},
      {"ZoomOutAction", ready},
      {"ZoomFullAction", ready},
      {"UndoAction", child != nullptr && child->CanUndo()},
      {"RedoAction", child != nullptr && child->CanRedo()},
      {"CutAction", selected},
      {"CopyAction", selected},
      {"DeleteAction", selected},
      {"PasteAction", ready && clipboard},
      {"SelectAllAction", ready},
      {"PlayAction", ready && !playing},
      {"PauseAction", playing},
      {"StopAction", playing},
  };
  for (const auto& [name, enabled] : states) Action(name)->setEnabled(enabled);
  sel_->setEnabled(ready);
  // An edit that removes the selection raises no selection event; the box follows the view all the same.
  const QSignalBlocker quiet(sel_);
  sel_->setChecked(selected);
}

void TMainWindow::Play() {
  if (stopShortCut_ == 0) {
    Action("StopAction")->setShortcut(ToKeySequence(playShortCut_));
    Action("PlayAction")->setShortcut(QKeySequence());
  }
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->Document().Ready) return;
  meter_->Clear();
  child->View().Play(false);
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

void TMainWindow::PlayingChanged(bool playing) {
  if (!playing) RestorePlayShortcut();
  UpdateActions();
}

void TMainWindow::RestorePlayShortcut() {
  if (stopShortCut_ != 0) return;
  Action("StopAction")->setShortcut(QKeySequence());
  Action("PlayAction")->setShortcut(ToKeySequence(playShortCut_));
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  const QList<TMDIChild*> children = Children();
  bool noToAll = false;
  for (TMDIChild* child : children) {
    bool canClose = false;
    try {
      canClose = child->CloseQuery(true, children.size() > 1, noToAll);
    } catch (const std::exception& e) {
      showError(QString::fromUtf8(e.what()));
    }
    if (!canClose) {
      event->ignore();
      return;
    }
  }
  for (TMDIChild* child : children) child->CloseWithoutAsking();
  config.volume = volume_->value();
  config.width = width();
  config.height = height();
  SaveSettings(config, recent_);
  event->accept();
}

}  // namespace sonvale
