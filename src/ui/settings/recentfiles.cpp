// The recent-files list and the menu entries that show it.
#include "ui/settings/recentfiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace sonvale {

namespace {

// Marks the actions FillRecentMenu puts into a menu, so that the next call finds and replaces them.
constexpr const char* kRecentEntryProperty = "sonvaleRecentEntry";

}  // namespace

bool TRecentFiles::Push(const QString& file) {
  if (!items_.isEmpty() && items_.first() == file) return false;
  // A reopened file moves to the top under the name it was opened by.
  Remove(file);
  items_.prepend(file);
  while (items_.size() > kMaxCount) items_.removeLast();
  return true;
}

bool TRecentFiles::Remove(const QString& file) {
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (items_[i].compare(file, Qt::CaseInsensitive) == 0) {
      items_.removeAt(i);
      return true;
    }
  }
  return false;
}

bool OpenRecentFile(TRecentFiles& list, const QString& file,
                    const std::function<void(const QString&)>& open) {
  if (QFileInfo::exists(file)) {
    open(file);
    return true;
  }
  list.Remove(file);
  return false;
}

void FillRecentMenu(QMenu& menu, const TRecentFiles& list, QAction* before, bool separator,
                    const std::function<void(const QString&)>& chosen) {
  for (QAction* old : menu.actions()) {
    if (!old->property(kRecentEntryProperty).toBool()) continue;
    menu.removeAction(old);
    // The action being triggered may be the one that led here, so it goes once its signal has returned.
    old->deleteLater();
  }
  const auto mark = [](QAction* action) {
    action->setProperty(kRecentEntryProperty, true);
    return action;
  };
  if (separator && !list.IsEmpty()) {
    QAction* line = mark(new QAction(&menu));
    line->setSeparator(true);
    menu.insertAction(before, line);
  }
  const int shown = std::min(list.Count(), TRecentFiles::kMaxCount);
  for (int i = 0; i < shown; ++i) {
    const QString file = list.Items()[i];
    // A '&' in a path is a character of the name, not a mnemonic.
    QAction* entry = mark(new QAction(QString(file).replace('&', QStringLiteral("&&")), &menu));
    entry->setObjectName("Action" + QString::number(i + 1));
    entry->setData(file);
    QObject::connect(entry, &QAction::triggered, entry, [chosen, file] { chosen(file); });
    menu.insertAction(before, entry);
  }
}

}  // namespace sonvale
