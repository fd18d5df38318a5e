// TMainWindow's File, Window and Help commands: open, new, duplicate, the saves, closing, the arrangement
// of the document windows, the window list and the help file.
#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <algorithm>
#include <functional>
#include <optional>

#include "ui/mainwindow/mainwindow.h"
#include "ui/common/productname.h"
#include "ui/dialogs/shell/filepropertiesdialog.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/dialogs/encoders/tagsbutton.h"
#include "ui/dialogs/encoders/writerdialogs.h"
#include "ui/dialogs/shell/tagsdialog.h"
#include "ui/mainwindow/startpanel.h"
#include "ui/settings/programfiles.h"
#include "ui/host/qthost.h"
#include "ui/update/versioncheck.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"
#include "tags/tagwriter.h"

namespace sonvale {

namespace {

constexpr const char* kUntitledPrefix = "Untitled-";

// The open dialog's filter: every input format the decoder is offered for, then one entry per family.
const char* const kOpenFilters[] = {
    QT_TRANSLATE_NOOP("TMainWindow",
                      "All supported files (*.wav *.wma *.mp3 *.ogg *.aiff *.aif *.aac *.ac3 *.ape *.mpc *.mpp "
                      "*.mp+ *.flac *.wv *.opus *.tta *.spx *.m4a *.mp4 *.dff *.dsf)"),
    QT_TRANSLATE_NOOP("TMainWindow", "WAV Files (*.wav)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Windows Media Audio Files (*.wma)"),
    QT_TRANSLATE_NOOP("TMainWindow", "MP3 Files (*.mp3)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Ogg Vorbis Files (*.ogg)"),
    QT_TRANSLATE_NOOP("TMainWindow", "AIFF Audio Files (*.aiff *.aif)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Advanced Audio Coding (*.aac)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Dolby AC3 Files (*.ac3)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Monkey's Audio Files (*.ape)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Musepack Files (*.mpc *.mpp *.mp+)"),
    QT_TRANSLATE_NOOP("TMainWindow", "FLAC Files (*.flac)"),
    QT_TRANSLATE_NOOP("TMainWindow", "WavPack Files (*.wv)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Opus Files (*.opus)"),
    QT_TRANSLATE_NOOP("TMainWindow", "TrueAudio Files (*.tta)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Speex Files (*.spx)"),
    QT_TRANSLATE_NOOP("TMainWindow", "MPEG4 AAC/ALAC (*.mp4 *.m4a)"),
    QT_TRANSLATE_NOOP("TMainWindow", "Direct Stream Digital (*.dsf *.dff)"),
};

// `chosen` with `extension` added when it has none.
QString WithExtension(const QString& chosen, const std::string& extension) {
  const QFileInfo file(chosen);
  if (!file.suffix().isEmpty()) return chosen;
  return file.absolutePath() + "/" + file.completeBaseName() + "." + QString::fromStdString(extension);
}

// While it lives, the writers' settings dialogs offer "Tags..." with `review`: the tags can be looked over
// on the way to the file, without a step of their own.
class TTagsOffer {
 public:
  TTagsOffer(TQtHost& host, std::function<void()> review) : host_(host) {
    host_.WriterDialogs().SetTagsReview(review);
    host_.PcmSettingsDialog().TagsButton()->SetAction(std::move(review));
  }
  ~TTagsOffer() {
    host_.WriterDialogs().SetTagsReview({});
    host_.PcmSettingsDialog().TagsButton()->SetAction({});
  }
  TTagsOffer(const TTagsOffer&) = delete;
  TTagsOffer& operator=(const TTagsOffer&) = delete;

 private:
  TQtHost& host_;
};

}  // namespace

QStringList TMainWindow::OpenFilters() {
  QStringList filters;
  for (const char* filter : kOpenFilters) filters << tr(filter);
  return filters;
}

void TMainWindow::ConnectFileCommands() {
  On(TCommand::NewAction, [this] { NewCommand(); });
  On(TCommand::OpenAction, [this] {
    if (const QStringList files = prompts_->AskOpenFiles(OpenFilters()); !files.isEmpty()) OpenFiles(files);
  });
  On(TCommand::DuplicateAction, [this] { DuplicateCommand(); });
  On(TCommand::SaveAction, [this] { SaveCommand(); });
  On(TCommand::SaveAsAction, [this] { SaveAsCommand(); });
  On(TCommand::SaveSelectedAction, [this] { SaveSelectedCommand(); });
  On(TCommand::CloseAction, [this] {
    if (mdi_->activeSubWindow() != nullptr) mdi_->activeSubWindow()->close();
  });
  On(TCommand::CloseAll, [this] { CloseAllCommand(); });
  On(TCommand::ExitAction, [this] { close(); });

  On(TCommand::WindowCascade, [this] { mdi_->cascadeSubWindows(); });
  On(TCommand::WindowTileHorizontal, [this] { TileChilds(Qt::Horizontal); });
  On(TCommand::WindowTileVertical, [this] { TileChilds(Qt::Vertical); });
  On(TCommand::WindowMinimizeAll, [this] {
    for (TMDIChild* child : Children()) child->showMinimized();
  });
  On(TCommand::WindowArrange, [this] { ArrangeMinimized(); });

  OnReady(TCommand::PropertiesAction, [this](TMDIChild& c) {
    PropertiesDialog().ShowFor({FilePropertyRows(c.Document()), c.Document().Metadata()});
  });
  OnReady(TCommand::EditTagsAction, [this](TMDIChild& c) { EditTagsCommand(c); });
  On(TCommand::SettingsAction, [this] { SettingsCommand(); });
  On(TCommand::KeysboardAction, [this] { KeyboardShortcutsCommand(); });
  On(TCommand::AboutAction, [this] { AboutCommand(); });
  On(TCommand::HelpContentAction, [this] { HelpContentCommand(); });
  On(TCommand::CheckUpdatesAction, [this] { versionCheck_->CheckNow(true); });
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
  if (!prompts_->AskNewFormat(rate, channels)) return;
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

QString TMainWindow::SuggestedSaveName(const Twavefile& document, int& filterIndex) const {
  const QFileInfo file(QString::fromStdString(document.FileName));
  // A new document has only its name: the dialog keeps the folder last used.
  if (!file.isAbsolute()) return file.fileName();
  // A file a writer writes is offered under its own name and type; another (read only) under its name
  // with the extension of the type the dialog opens on.
  const QString extension = file.suffix().toLower();
  for (int i = 0; i < encoders_.Count(); ++i) {
    if (QString::fromStdString(encoders_.ClassAt(i).extension) == extension) {
      filterIndex = i + 1;
      return file.absoluteFilePath();
    }
  }
  const int type = std::clamp(filterIndex, 1, encoders_.Count()) - 1;
  return file.absolutePath() + "/" + file.completeBaseName() + "." +
         QString::fromStdString(encoders_.ClassAt(type).extension);
}

void TMainWindow::SaveAsChild(TMDIChild& child) {
  int filterIndex = saveFilterIndex_;
  const QString suggested = SuggestedSaveName(child.Document(), filterIndex);
  const QString chosen = prompts_->AskSaveName(SaveFilters(), filterIndex, suggested);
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
      TMessageKind::Error, kProductName,
      tr("Can not save \"%1\": \".%2\" is not the extension of a file type this program writes. Choose a "
         "type from the list or type one of its extensions.")
          .arg(QFileInfo(chosen).fileName(), extension)
          .toStdString());
  return false;
}

bool TMainWindow::SaveAsTo(TMDIChild& child, const QString& chosen, int filterIndex) {
  if (!SaveWriter(chosen, filterIndex)) return false;
  const QString target = WithExtension(chosen, encoders_.ClassAt(filterIndex - 1).extension);
  if (QFileInfo::exists(target) && !prompts_->AskOverwrite(tr("This file %1 already exists. Overwrite?").arg(target)))
    return false;
  saveFilterIndex_ = filterIndex;
  // What the Tags button changes is an undoable change of the document, made before the save reads the
  // tags, so the file carries it; its Cancel leaves the tags alone and the settings dialog goes on.
  std::optional<TTagsOffer> tagsOffer;
  if (CanWriteMetadata("." + QFileInfo(target).suffix().toStdString()))
    tagsOffer.emplace(*host_, [this, &child] { EditTagsCommand(child); });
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
  const QString chosen = prompts_->AskSaveName(SaveFilters(), filterIndex, QString());
  if (chosen.isEmpty() || filterIndex < 1 || filterIndex > encoders_.Count()) return;
  if (!SaveWriter(chosen, filterIndex)) return;
  const QString target = WithExtension(chosen, encoders_.ClassAt(filterIndex - 1).extension);
  if (QFileInfo::exists(target) && !prompts_->AskOverwrite(tr("This file already exists. Overwrite?"))) return;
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
  FillRecentMenu(*fileMenu_, recent_, Action(TCommand::ExitAction), true, chosen);
  FillRecentMenu(*recentPopup_, recent_, nullptr, false, chosen);
  startPanel_->SetRecentFiles(recent_.Items().mid(0, TRecentFiles::kMaxCount));
}

void TMainWindow::OpenRecent(const QString& file) {
  if (!OpenRecentFile(recent_, file, [this](const QString& name) { OpenDocument(name); })) {
    host_->ShowMessage(TMessageKind::Information, kProductName, kFileNotFoundText);
    RefreshRecentMenu();
  }
}

QString TMainWindow::HelpFile() { return ProgramDataFile("manual/index.html"); }

void TMainWindow::HelpContentCommand() {
  const QString file = HelpFile();
  if (!QFileInfo::exists(file) || !prompts_->OpenHelp(file))
    throw std::runtime_error(tr("Unable to open help file %1").arg(file).toStdString());
}

}  // namespace sonvale
