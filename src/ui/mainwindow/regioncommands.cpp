// TMainWindow's Save Regions As: the dialog of format, pattern and folder, then each region saved as its
// own file through the document's range save, and a short word on what was written.
#include <QDir>
#include <QFileInfo>

#include "encoders/encmanager.h"
#include "engine/regionsave.h"
#include "engine/wavfile.h"
#include "ui/common/productname.h"
#include "ui/dialogs/shell/saveregionsdialog.h"
#include "ui/host/qthost.h"
#include "ui/mainwindow/mainwindow.h"

namespace sonvale {

TSaveRegionsDialog& TMainWindow::SaveRegionsDialog() {
  return saveRegions_.Get([this] {
    std::vector<TRegionFormat> formats;
    const QStringList names = SaveFilters();
    for (int i = 0; i < encoders_.Count(); ++i)
      formats.push_back({names.value(i), encoders_.ClassAt(i).extension});
    return std::make_unique<TSaveRegionsDialog>(std::move(formats), this);
  });
}

void TMainWindow::SaveRegionsCommand() {
  TMDIChild* child = ActiveChild();
  if (child == nullptr || !child->Document().Ready || child->Document().Markers().Empty()) return;
  Twavefile& document = child->Document();
  const QFileInfo file(QString::fromStdString(document.FileName));
  TSaveRegionsDialog& dialog = SaveRegionsDialog();
  // The dialog keeps the format, pattern and folder last used; the first time, the files go beside the
  // document.
  TSaveRegionsChoice choice = dialog.Value();
  if (choice.folder.isEmpty() || !QFileInfo(choice.folder).isDir())
    choice.folder = file.isAbsolute() ? file.absolutePath() : QDir::homePath();
  if (choice.pattern.isEmpty()) {
    // The first use: the default pattern, and the document's own format when a writer writes it.
    choice.pattern = QString::fromLatin1(TSaveRegionsChoice::kDefaultPattern);
    for (int i = 0; i < encoders_.Count(); ++i) {
      if (QString::fromStdString(encoders_.ClassAt(i).extension) == file.suffix().toLower()) {
        choice.format = i;
        break;
      }
    }
  }
  dialog.Load({document.Markers(), document.Length, file.completeBaseName().toStdString()}, choice);
  if (dialog.exec() != QDialog::Accepted || !document.Ready) return;
  const TRegionPlan plan = dialog.Plan();
  if (!plan.problem.empty()) {
    host_->ShowMessage(TMessageKind::Error, kProductName, plan.problem);
    return;
  }
  const TRegionSaveResult result = SaveRegions(document, plan);
  UpdateActions();
  if (result.Complete()) {
    const int count = static_cast<int>(result.written.size());
    const QString folder = dialog.Value().folder;
    const QString done = count == 1 ? tr("1 file saved in %1.").arg(folder)
                                    : tr("%1 files saved in %2.").arg(count).arg(folder);
    host_->ShowMessage(TMessageKind::Information, kProductName, done.toStdString());
  } else if (!result.written.empty() || !result.problem.empty()) {
    // A save that failed has said why; what is left to say is which files were written.
    host_->ShowMessage(TMessageKind::Warning, kProductName, RegionSaveSummary(result));
  }
}

}  // namespace sonvale
