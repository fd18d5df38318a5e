// TDialogPrompts: the main window's questions and messages as the real file dialogs, boxes and dialogs.
#include "ui/mainwindow/mainprompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "encoders/encmanager.h"
#include "engine/documenthost.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"

namespace sonvale {

namespace {

// Big enough to show the long filter names without a sideways scroll.
constexpr QSize kFileDialogSize(820, 520);

}  // namespace

// Keeps references only; `lastFolder_` stays empty until a file dialog is accepted, and all three
// file dialogs share it.
TDialogPrompts::TDialogPrompts(QWidget& window, TDocumentHost& host, const TEncManager& encoders)
    : window_(window), host_(host), encoders_(encoders) {}

QStringList TDialogPrompts::AskOpenFiles(const QStringList& filters) {
  QFileDialog dialog(&window_, QCoreApplication::translate("TMainPrompts", "Open"), lastFolder_);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(filters);
  // expandedTo keeps the larger of each side, so a hint of 700×600 becomes 820×600.
  dialog.resize(dialog.sizeHint().expandedTo(kFileDialogSize));
  // A cancelled dialog returns an empty list and leaves the remembered folder as it was.
  if (dialog.exec() != QDialog::Accepted) return QStringList();
  lastFolder_ = dialog.directory().absolutePath();
  return dialog.selectedFiles();
}

QString TDialogPrompts::AskSaveName(const QStringList& filters, int& filterIndex, const QString& suggested) {
  const QFileInfo name(suggested);
  const QString folder = !suggested.isEmpty() && name.isAbsolute() ? name.absolutePath() : lastFolder_;
  QFileDialog dialog(&window_, QCoreApplication::translate("TMainPrompts", "Save As"), folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.resize(dialog.sizeHint().expandedTo(kFileDialogSize));
  dialog.setNameFilters(filters);
  // filterIndex is 1-based, and 0 or less selects the first filter; an index past the end makes
  // value() return an empty name. Example: filters {WAV, MP3} with filterIndex 2 preselects MP3.
  dialog.selectNameFilter(filters.value(std::max(filterIndex - 1, 0)));
  // The default extension follows the chosen type, so a typed name without one gets the type's.
  auto typeChanged = [this, &dialog, filters](const QString& filter) {
    // The filter's position in `filters` is used as the encoder class index, so the list has to
    // follow the encoders' order. A filter not in the list leaves the suffix as it was.
    const int index = static_cast<int>(filters.indexOf(filter));
    if (index >= 0) dialog.setDefaultSuffix(QString::fromStdString(encoders_.ClassAt(index).extension));
  };
  // Called once directly so the preselected type's extension applies before the user changes
  // anything.
  typeChanged(dialog.selectedNameFilter());
  // The dialog is both sender and context, so the connection ends when the dialog goes at the end
  // of this function.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, typeChanged);
  if (!suggested.isEmpty()) dialog.selectFile(name.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  // Back to 1-based: choosing WAV in {WAV, MP3} stores 1, and a filter not found gives -1 + 1 = 0.
  filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  lastFolder_ = dialog.directory().absolutePath();
  return dialog.selectedFiles().first();
}

QString TDialogPrompts::AskLabelFile(bool save, const QString& suggested) {
  const QFileInfo name(suggested);
  const QString folder = !suggested.isEmpty() && name.isAbsolute() ? name.absolutePath() : lastFolder_;
  QFileDialog dialog(&window_,
                     save ? QCoreApplication::translate("TMainPrompts", "Export Labels")
                          : QCoreApplication::translate("TMainPrompts", "Import Labels"),
                     folder);
  // Export accepts a new name, while import only accepts a file that exists.
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters({QCoreApplication::translate("TMainPrompts", "Label files (*.txt)"),
                         QCoreApplication::translate("TMainPrompts", "All files (*)")});
  // Only on export, so a typed name without an extension gets .txt.
  if (save) dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.resize(dialog.sizeHint().expandedTo(kFileDialogSize));
  if (!suggested.isEmpty()) dialog.selectFile(name.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  lastFolder_ = dialog.directory().absolutePath();
  return dialog.selectedFiles().first();
}

bool TDialogPrompts::AskOverwrite(const QString& text) {
  // Only a Yes result gives true; any other result from the box gives false.
  return ExecPlainMessageBox(QMessageBox::Critical, QCoreApplication::translate("TMainPrompts", "Confirm"), text,
                             QMessageBox::Yes | QMessageBox::No, &window_) == QMessageBox::Yes;
}

TSaveAnswer TDialogPrompts::AskSave(TMDIChild& child, const QString& text, bool offerNoToAll) {
  // The closing window asks with its own box; the prompts only route the question there.
  return child.AskSaveBox(text, offerNoToAll);
}

bool TDialogPrompts::AskNewFormat(int& sampleRate, int& channels) {
  TFormatChoice choice;
  // On cancel the output arguments are left untouched.
  if (!host_.AskConvertFormat(choice)) return false;
  sampleRate = choice.sampleRate;
  channels = choice.channels;
  return true;
}

void TDialogPrompts::ShowError(const QString& text) {
  // Titled with the product name, with a single Ok button, over the main window.
  ExecPlainMessageBox(QMessageBox::Critical, kProductName, text, QMessageBox::Ok, &window_);
}

TRecoveryAnswer TDialogPrompts::AskRecovery(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen) {
  TRecoveryDialog dialog(&window_);
  dialog.SetRows(rows);
  // The exec() result is not looked at: `chosen` and the answer are read from the dialog however
  // it was closed.
  dialog.exec();
  chosen = dialog.Checked();
  return dialog.Answer();
}

bool TDialogPrompts::OpenHelp(const QString& file) {
  // The path becomes a file URL for the desktop to open, and the result is openUrl's success flag.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace sonvale
