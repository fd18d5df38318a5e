// TMainWindow: offering the unsaved documents of runs that ended without saving, at start-up.
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "engine/instancefolder.h"
#include "ui/mainwindow/mainwindow.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale {

void TMainWindow::OfferRecovery() {
  if (recoverable_.empty()) return;
  std::vector<TRecoveryRow> rows;
  std::vector<std::pair<TDeadInstance*, size_t>> where;
  for (const auto& dead : recoverable_) {
    for (size_t i = 0; i < dead->Entries().size(); ++i) {
      const TRecoveryEntry& entry = dead->Entries()[i];
      TRecoveryRow row;
      row.path = QString::fromStdString(entry.fileName);
      row.name = QFileInfo(row.path).fileName();
      if (row.name.isEmpty() && !entry.fileName.empty()) row.name = row.path;
      if (row.name.isEmpty() && !entry.problem.empty()) {
        // A journal too damaged to name its document is shown by its own file name.
        row.name = QString::fromStdString(entry.journal);
        row.path = QString::fromStdString(dead->Path() + TInstanceFolder::kJournalName + "/" + entry.journal);
      }
      if (row.name.isEmpty()) row.name = tr("(unnamed)");
      if (entry.sampleRate > 0) {
        const int64_t ms = entry.length * 1000 / entry.sampleRate;
        row.length = QString::fromStdString(MsToTimeText(ms));
      }
      if (entry.lastChangeMs > 0) {
        row.changed =
            QLocale().toString(QDateTime::fromMSecsSinceEpoch(entry.lastChangeMs), QLocale::ShortFormat);
      }
      if (entry.problem.empty()) {
        row.state = entry.undoLevels == 0   ? tr("Can be recovered")
                    : entry.undoLevels == 1 ? tr("With 1 undo step")
                                            : tr("With %1 undo steps").arg(entry.undoLevels);
      } else {
        row.problem = QString::fromStdString(entry.problem);
      }
      rows.push_back(row);
      where.emplace_back(dead.get(), i);
    }
  }
  std::vector<int> chosen;
  const TRecoveryAnswer answer = prompts_->AskRecovery(rows, chosen);
  if (answer == TRecoveryAnswer::Recover) {
    // A document that comes back releases its entry once its own journal names it; one that fails stays for
    // the next start. What was left unchecked is discarded.
    for (const int row : chosen) {
      const auto [dead, index] = where.at(static_cast<size_t>(row));
      AddChild(rows[static_cast<size_t>(row)].path,
               [dead = dead, index = index](Twavefile& doc) { doc.Recover(*dead, index); });
    }
    for (size_t row = 0; row < where.size(); ++row) {
      if (std::find(chosen.begin(), chosen.end(), static_cast<int>(row)) == chosen.end())
        where[row].first->Release(where[row].second);
    }
  } else if (answer == TRecoveryAnswer::Discard) {
    for (const auto& dead : recoverable_) dead->Remove();
  }
  recoverable_.clear();
  UpdateActions();
}

}  // namespace sonvale
