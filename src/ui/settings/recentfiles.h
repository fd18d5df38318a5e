// TRecentFiles: the most recently opened audio files, most recent first, and the menu entries that show them.
//
// A file joins the list when a document has finished loading it. The list keeps at most five entries when
// files are pushed; a longer list can only come from hand-edited settings, and the menus show its first five.
// Used from the user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QAction;
class QMenu;

namespace sonvale {

// Shown (information icon, OK) when a chosen recent file no longer exists; translated where shown, in the
// context "sonvale::TRecentFiles".
inline constexpr const char* kFileNotFoundText =
    QT_TRANSLATE_NOOP("sonvale::TRecentFiles", "File not found!");

class TRecentFiles {
 public:
  static constexpr int kMaxCount = 5;

  const QStringList& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.isEmpty(); }

  // Replaces the whole list as stored (used by loading the settings; no limit, no checks).
  void SetItems(QStringList items) { items_ = std::move(items); }

  // Puts `file` at the top: a file already in the list (letter case ignored) moves there, a new one is added
  // and the list is cut to kMaxCount entries. Returns whether the list changed.
  bool Push(const QString& file);

  // Removes the first entry equal to `file` with letter case ignored. Returns whether one was removed.
  bool Remove(const QString& file);

 private:
  QStringList items_;
};

// What choosing an entry does: when `file` exists, calls `open` with it and returns true; otherwise removes
// it from `list` and returns false, and the caller shows kFileNotFoundText and refreshes the menus.
bool OpenRecentFile(TRecentFiles& list, const QString& file, const std::function<void(const QString&)>& open);

// Puts the first min(count, 5) entries of `list` into `menu`, before `before` (at the end when null), as
// actions named "Action1" to "Action5" whose text is the full path; with `separator`, a separator goes above
// them while the list is not empty. Entries and the separator that an earlier call put into `menu` are taken
// out first, so calling it again after every change keeps the menu current. Choosing an entry calls `chosen`
// with its file name. The menu owns the actions.
void FillRecentMenu(QMenu& menu, const TRecentFiles& list, QAction* before, bool separator,
                    const std::function<void(const QString&)>& chosen);

}  // namespace sonvale
