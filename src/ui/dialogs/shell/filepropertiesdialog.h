// TFilePropertiesDialog ("File Properties"): a small read-only window listing a document's audio format and
// tags in collapsible groups: "Audio Format", "Meta Data" (the six common tags) and, when the file has any,
// "All Tags" with every field and picture as the command line's info lists them.
//
// How the editor uses it (user-interface thread): the main window makes one window at start-up, as its
// child, and the "File Properties..." command calls ShowFor(active document). The window does not block
// the main window and does not follow the active document: it shows what it was last filled with until the
// command runs again.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace sonvale {

class Twavefile;
struct TMetadata;

class TFilePropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFilePropertiesDialog(QWidget* parent = nullptr);

  // Fills the list from `document` and shows the window without blocking (raised when already open). The
  // window keeps no reference to the document.
  void ShowFor(const Twavefile& document);
  // Fills the list from `document` without showing the window. The groups keep their expanded state.
  void Fill(const Twavefile& document);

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
