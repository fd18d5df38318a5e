// TStartPanel: what the empty document area shows while no document is open — how to begin (the Open
// command's real shortcut) and the recent files as links that open them. User-interface thread only.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace sonvale {

class TStartPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TStartPanel(QWidget* parent = nullptr);

  // The hint names `open` as the Open command's key; an empty sequence leaves the key out.
  void SetOpenShortcut(const QKeySequence& open);
  // One link per file, in order; the heading above them shows only while there are some.
  void SetRecentFiles(const QStringList& files);

  QLabel& Hint() { return *hint_; }
  // The link labels, in the order of the files.
  const QList<QLabel*>& RecentLinks() const { return links_; }

 signals:
  // A recent file's link was clicked.
  void recentChosen(const QString& file);

 private:
  QLabel* hint_ = nullptr;
  QLabel* heading_ = nullptr;
  QWidget* list_ = nullptr;
  QList<QLabel*> links_;
};

}  // namespace sonvale
