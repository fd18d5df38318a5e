// TFilePropertiesDialog ("File Properties"): a small read-only window listing a document's audio format and
// tags in collapsible groups: "Audio Format", "Meta Data" (the six common tags) and, when the file has any,
// "All Tags" with every field and picture as the command line's info lists them.
//
// How the editor uses it (user-interface thread): the main window makes one window on first use, as its
// child, and the "File Properties..." command builds the active document's TFileProperties and calls
// ShowFor with them. The window does not block the main window and does not follow the active document: it
// shows what it was last filled with until the command runs again.
#pragma once

#include <QDialog>
#include <vector>

#include "engine/fileproperties.h"
#include "tags/metadata.h"

class QPushButton;
class QTreeWidget;

namespace sonvale {

// What the window lists: the property rows of the fixed groups, in order (FilePropertyRows), and the tags
// whose every field and picture fill "All Tags".
struct TFileProperties {
  std::vector<TPropertyRow> rows;
  TMetadata metadata;
};

class TFilePropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFilePropertiesDialog(QWidget* parent = nullptr);

  // Fills the list from `properties` and shows the window without blocking (raised when already open).
  void ShowFor(const TFileProperties& properties);
  // Fills the list from `properties` without showing the window. The groups keep their expanded state; a
  // row already listed takes the new value.
  void Load(const TFileProperties& properties);

  // The value shown for `property` ("Sample Rate", ...); empty when the list has no such row.
  QString Value(const QString& property) const;

  QTreeWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  // The group "All Tags": one row per field value and per picture, after the fixed rows.
  void FillTags(const TMetadata& metadata);
  void FitHeight();

  QTreeWidget* list_;
  QPushButton* ok_;
};

}  // namespace sonvale
