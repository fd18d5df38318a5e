// TTagsDialog ("Edit Tags"): edits a document's metadata: the common fields in their own boxes, the cover
// picture, and a table of every other field.
//
// It edits a metadata value, never the document (the caller applies the result):
//     dialog.Load(document.Metadata(), fileName);
//     if (dialog.exec() == QDialog::Accepted && dialog.Edited() != document.Metadata())
//       document.SetMetadata(dialog.Edited());
// Edited() gives back the loaded value unchanged when the user changed nothing, so an untouched OK is no
// change. A field with several values shows them joined by "; " and keeps them all while its text is left
// as it was; typed text becomes one value. OK is refused, with the reason shown in the dialog, while a
// field name in the table is empty, holds '=' or other than printable ASCII, or names a field twice (the
// common fields included). The main window makes one dialog on first use and keeps it. User-interface
// thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "tags/metadata.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace sonvale {

class TCoverBox;

class TTagsDialog : public QDialog {
  Q_OBJECT

 public:
  // The fields with boxes of their own, by the key they are filed under.
  struct TCommonField {
    const char* key;    // "TITLE"
    const char* label;  // "Title", shown translated
  };
  static constexpr std::array<TCommonField, 9> kCommonFields = {
      {{"TITLE", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Title")},
       {"ARTIST", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Artist")},
       {"ALBUM", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Album")},
       {"ALBUMARTIST", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Album Artist")},
       {"TRACKNUMBER", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Track")},
       {"DISCNUMBER", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Disc")},
       {"DATE", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Year")},
       {"GENRE", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Genre")},
       {"COMMENT", QT_TRANSLATE_NOOP("sonvale::TTagsDialog", "Comment")}}};

  explicit TTagsDialog(QWidget* parent = nullptr);

  // Fills every box, the cover and the table from `metadata`; `fileName` names the file in the title.
  void Load(const TMetadata& metadata, const QString& fileName = {});
  // The metadata as the dialog now shows it (rows with neither name nor value are left out). Only
  // meaningful when Problem() is empty.
  TMetadata Edited() const;
  // Why OK would be refused now, or "" when it would not.
  QString Problem() const;

  // The box of a common field ("TITLE", ...); the comment has a multi-line box instead.
  QLineEdit* Field(const char* key) const;
  QPlainTextEdit* CommentBox() const { return comment_; }
  TCoverBox* Cover() const { return cover_; }
  QTableWidget* Table() const { return table_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  // The refusal shown above the buttons; hidden while there is none.
  QLabel* Message() const { return message_; }

  // Adds an empty row to the table and starts editing its name; returns the row.
  int AddRow(const QString& key = {}, const QString& value = {});

 public slots:
  void accept() override;

 private:
  // The first row whose name is wrong, with the reason; -1 when every name is right.
  int FindProblem(QString& problem) const;
  void ShowMessage(const QString& text);
  QString FieldText(size_t index) const;
  QWidget* MakeCommonFields();
  QWidget* MakeOtherFields();

  TMetadata loaded_;
  // The index in loaded_.pictures of the picture the cover box shows, if any.
  std::optional<size_t> coverIndex_;
  std::array<QLineEdit*, kCommonFields.size()> fields_{};
  // What each common field's box showed after Load (the boxes may tidy line breaks on the way in).
  std::array<QString, kCommonFields.size()> shown_;
  QPlainTextEdit* comment_ = nullptr;
  TCoverBox* cover_ = nullptr;
  QLabel* otherPictures_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* message_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace sonvale
