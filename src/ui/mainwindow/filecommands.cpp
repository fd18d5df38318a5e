// TMainWindow's File, Window and Help commands: open, new, duplicate, the saves, closing, the arrangement
// of the document windows, the window list and the help file.
#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

#include "ui/mainwindow/mainwindow.h"
#include "ui/dialogs/shell/filepropertiesdialog.h"
#include "ui/dialogs/shell/tagsdialog.h"
#include "ui/settings/programfiles.h"
#include "ui/host/qthost.h"
#include "ui/update/versioncheck.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {

namespace {

constexpr const char* kUntitledPrefix = "Untitled-";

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

// `chosen` with `extension` added when it has none.
QString WithExtension(const QString& chosen, const std::string& extension) {
  const QFileInfo file(chosen);
  if (!file.suffix().isEmpty()) return chosen;
  return file.absolutePath() + "/" + file.completeBaseName() + "." + QString::fromStdString(extension);
}

}  // namespace

QStringList TMainWindow::OpenFilters() {
  QStringList filters;
  for (const char* filter : kOpenFilters) filters << filter;
  return filters;
}

void TMainWindow::ConnectFileCommands() {
  On("NewAction", [this] { NewCommand(); });
  On("OpenAction", [this] {
    if (const QStringList files = askOpenFiles(); !files.isEmpty()) OpenFiles(files);
  });
  On("DuplicateAction", [this] { DuplicateCommand(); });
  On("SaveAction", [this] { SaveCommand(); });
  On("SaveAsAction", [this] { SaveAsCommand(); });
  On("SaveSelectedAction", [this] { SaveSelectedCommand(); });
  On("CloseAction", [this] {
    if (mdi_->activeSubWindow() != nullptr) mdi_->activeSubWindow()->close();
  });
  On("CloseAll", [this] { CloseAllCommand(); });
  On("ExitAction", [this] { close(); });

  On("WindowCascade", [this] { mdi_->cascadeSubWindows(); });
  On("WindowTileHorizontal", [this] { TileChilds(Qt::Horizontal); });
  On("WindowTileVertical", [this] { TileChilds(Qt::Vertical); });
  On("WindowMinimizeAll", [this] {
    for (TMDIChild* child : Children()) child->showMinimized();
  });
  On("WindowArrange", [this] { ArrangeMinimized(); });

  OnReady("PropertiesAction", [this](TMDIChild& c) {
    PropertiesDialog().ShowFor({FilePropertyRows(c.Document()), c.Document().Metadata()});
  });
  OnReady("EditTagsAction", [this](TMDIChild& c) { EditTagsCommand(c); });
  On("SettingsAction", [this] { SettingsCommand(); });
  On("KeysboardAction", [this] { KeyboardShortcutsCommand(); });
  On("AboutAction", [this] { AboutCommand(); });
  On("HelpContentAction", [this] { HelpContentCommand(); });
  On("CheckUpdatesAction", [this] { versionCheck_->CheckNow(true); });
}

void TMainWindow::OpenFiles(const QStringList& files) {
  for (const QString& file : files) OpenDocument(file);
}

QString TMainWindow::NextUntitledName() {
  return kUntitledPrefix + QString::number(untitledCounter_++);
}

void TMainWindow::NewCommand() {
  int rate = 0;
  int channels = 0;
  if (!askNewFormat(rate, channels)) return;
  const QString name = NextUntitledName();
  AddChild(name, [name, rate, channels](Twavefile& doc) {
    doc.NewEmpty(name.toStdString(), rate, static_cast<uint16_t>(channels));
  });
}

void TMainWindow::DuplicateCommand() {
  TMDIChild* source = ActiveChild();
  if (source == nullptr) return;
  const QString name = NextUntitledName();
  Twavefile& other = source->Document();
  AddChild(name, [name, &other](Twavefile& doc) { doc.NewFromDocument(name.toStdString(), other); });
}

void TMainWindow::SaveCommand() {
  if (TMDIChild* child = ActiveChild()) SaveChild(*child);
}

void TMainWindow::SaveAsCommand() {
  if (TMDIChild* child = ActiveChild()) SaveAsChild(*child);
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

bool TMainWindow::SaveWriter(const QString& chosen, int& filterIndex) const {
  // A typed extension says which format is wanted, whatever type the dialog still shows: its writer is
  // chosen (the chosen type's own writer first, where several write that extension). A name without one
  // takes the chosen type's.
  const QString extension = QFileInfo(chosen).suffix().toLower();
  if (extension.isEmpty()) return true;
  if (QString::fromStdString(encoders_.ClassAt(filterIndex - 1).extension) == extension) return true;
  for (int i = 0; i < encoders_.Count(); ++i) {
    if (QString::fromStdString(encoders_.ClassAt(i).extension) == extension) {
      filterIndex = i + 1;
      return true;
    }
  }
  host_->ShowMessage(
      TMessageKind::Error, "Sonvale Audio Editor",
      ("Can not save \"" + QFileInfo(chosen).fileName() + "\": \"." + extension +
       "\" is not the extension of a file type this program writes. Choose a type from the list "
       "or type one of its extensions.")
          .toStdString());
  return false;
}

bool TMainWindow::SaveAsTo(TMDIChild& child, const QString& chosen, int filterIndex) {
  if (!SaveWriter(chosen, filterIndex)) return false;
  const QString target = WithExtension(chosen, encoders_.ClassAt(filterIndex - 1).extension);
  if (QFileInfo::exists(target) && !askOverwrite("This file " + target + " already exists. Overwrite?"))
    return false;
  saveFilterIndex_ = filterIndex;
  const bool saved = child.Document().SaveAs(target.toStdString());
  if (saved) child.UpdateCaption(QString::fromStdString(child.Document().FileName));
  UpdateActions();
  return saved;
}

void TMainWindow::SaveSelectedCommand() {
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->View().HasSelection()) return;
  // The dialog opens on the type it last had; a Save Selected As does not change the remembered one.
  int filterIndex = saveFilterIndex_;
  const QString chosen = askSaveName(SaveFilters(), filterIndex);
  if (chosen.isEmpty() || filterIndex < 1 || filterIndex > encoders_.Count()) return;
  if (!SaveWriter(chosen, filterIndex)) return;
  const QString target = WithExtension(chosen, encoders_.ClassAt(filterIndex - 1).extension);
  if (QFileInfo::exists(target) && !askOverwrite("This file already exists. Overwrite?")) return;
  child->Document().SaveRange(target.toStdString(), child->View().Selection().Range());
}

void TMainWindow::EditTagsCommand(TMDIChild& child) {
  TTagsDialog& dialog = TagsDialog();
  Twavefile& document = child.Document();
  dialog.Load(document.Metadata(), QString::fromStdString(document.FileName));
  if (dialog.exec() != QDialog::Accepted || !document.Ready) return;
  // An OK that changed nothing leaves no undo step and no modified mark.
  TMetadata edited = dialog.Edited();
  if (edited != document.Metadata()) document.SetMetadata(std::move(edited));
}

void TMainWindow::CloseAllCommand() {
  // From the last to the first; a window that refuses stays and the others still close.
  QList<TMDIChild*> children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->close();
}

void TMainWindow::ArrangeChilds(int state) {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  if (active == nullptr) return;
  switch (config.layout) {
    case 0:
      mdi_->cascadeSubWindows();
      break;
    case 1:
      TileChilds(Qt::Horizontal);
      break;
    default:
      if (state == 2) active->showMaximized();
      break;
  }
}

void TMainWindow::TileChilds(Qt::Orientation orientation) {
  QList<TMDIChild*> shown;
  for (TMDIChild* child : Children())
    if (!child->isMinimized()) shown << child;
  if (shown.isEmpty()) return;
  // Minimised windows keep a strip at the bottom of the area.
  const bool iconsLeft = shown.size() != Children().size();
  QRect area = mdi_->viewport()->rect();
  if (iconsLeft) area.setBottom(area.bottom() - shown.first()->minimumSizeHint().height());
  const int n = static_cast<int>(shown.size());
  // Rows (or columns) narrower than a window can be would overlap: a grid then.
  const QSize smallest = shown.first()->minimumSize();
  const bool fits = orientation == Qt::Horizontal ? area.height() / n >= smallest.height()
                                                  : area.width() / n >= smallest.width();
  if (!fits) {
    mdi_->tileSubWindows();
    return;
  }
  for (int i = 0; i < n; ++i) {
    TMDIChild* child = shown[i];
    if (child->isMaximized()) child->showNormal();
    QRect cell;
    if (orientation == Qt::Horizontal) {
      const int top = area.top() + area.height() * i / n;
      cell = QRect(area.left(), top, area.width(), area.top() + area.height() * (i + 1) / n - top);
    } else {
      const int left = area.left() + area.width() * i / n;
      cell = QRect(left, area.top(), area.left() + area.width() * (i + 1) / n - left, area.height());
    }
    child->setGeometry(cell);
  }
}

void TMainWindow::ArrangeMinimized() {
  // The minimised windows in a row along the bottom of the area, in window order.
  const QRect area = mdi_->viewport()->rect();
  int x = area.left();
  int y = area.bottom();
  for (TMDIChild* child : Children()) {
    if (!child->isMinimized()) continue;
    const QSize size = child->size();
    if (x + size.width() > area.right() && x > area.left()) {
      x = area.left();
      y -= size.height();
    }
    child->move(x, y - size.height() + 1);
    x += size.width();
  }
}

void TMainWindow::RefreshWindowList() {
  for (QAction* action : windowListActions_) {
    windowMenu_->removeAction(action);
    delete action;
  }
  windowListActions_.clear();
  const QList<TMDIChild*> children = Children();
  if (children.isEmpty()) return;
  windowListActions_ << windowMenu_->addSeparator();
  int number = 1;
  for (TMDIChild* child : children) {
    QString text = child->windowTitle();
    text.replace('&', "&&");
    auto* action = windowMenu_->addAction(number <= 9 ? QString("&%1 %2").arg(number).arg(text) : text);
    action->setCheckable(true);
    action->setChecked(child == ActiveChild());
    connect(action, &QAction::triggered, this, [this, child = QPointer<TMDIChild>(child)] {
      if (child) {
        if (child->isMinimized()) child->showNormal();
        mdi_->setActiveSubWindow(child);
      }
    });
    windowListActions_ << action;
    ++number;
  }
}

void TMainWindow::RefreshRecentMenu() {
  auto chosen = [this](const QString& file) { Run([this, file] { OpenRecent(file); }); };
  FillRecentMenu(*fileMenu_, recent_, Action("ExitAction"), true, chosen);
  FillRecentMenu(*recentPopup_, recent_, nullptr, false, chosen);
}

void TMainWindow::OpenRecent(const QString& file) {
  if (!OpenRecentFile(recent_, file, [this](const QString& name) { OpenDocument(name); })) {
    host_->ShowMessage(TMessageKind::Information, "Sonvale Audio Editor", kFileNotFoundText);
    RefreshRecentMenu();
  }
}

QString TMainWindow::HelpFile() { return ProgramDataFile("manual/index.html"); }

void TMainWindow::HelpContentCommand() {
  const QString file = HelpFile();
  if (!QFileInfo::exists(file) || !openHelp(file))
    throw std::runtime_error(QString("Unable to open help file %1").arg(file).toStdString());
}

}  // namespace sonvale
