// TWriterDialog: the frame the compressed formats' settings dialogs share: a titled group that each dialog
// fills with labelled rows, the "Tags..." button (shown while a save offers the document's tags), and the OK
// and Cancel buttons. The dialogs live as long as the editor, so their
// controls keep what the user last set; each hands its values to a writer only when the user confirms.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace sonvale {

class TTagsButton;

class TWriterDialog : public QDialog {
  Q_OBJECT

 public:
  // `group` is the title of the settings group (empty: a group without a title).
  TWriterDialog(const QString& caption, const QString& group, const QString& okText, QWidget* parent);

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  TTagsButton* TagsButton() const { return tags_; }

 protected:
  // The rows of the settings group: a label and its field.
  QFormLayout* Rows() const { return rows_; }
  // Adds a drop-down list of `items` with `selected` chosen, named `name`, under `label`.
  QComboBox* AddList(const QString& label, const char* name, const QStringList& items, int selected);

 private:
  QFormLayout* rows_;
  QPushButton* ok_;
  QPushButton* cancel_;
  TTagsButton* tags_;
};

// A form of rows whose fields grow alike, the labels on the left and the rows spaced like the editor's
// other dialogs.
QFormLayout* MakeRows(QWidget* parent);

// A track bar from `minimum` to `maximum` at `position`, a tick at every step and its position written
// beside it; `field` receives the bar with its read-out (to put into a row).
QSlider* MakeTrackBar(const char* name, int minimum, int maximum, int position, QWidget*& field);

// Decimal texts of `values` (the bitrate tables).
QStringList NumberTexts(const std::vector<int>& values);

}  // namespace sonvale
