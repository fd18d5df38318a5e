// TCoverBox: the cover picture of the tag editor: a framed preview, a line saying what it is, and the
// buttons that replace it from an image file or remove it.
//
// It edits a picture value, never a document: SetPicture fills it, Picture says what the user left. A
// replacement must be a JPEG or PNG file that decodes; its MIME type comes from its bytes, not its name.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "tags/metadata.h"

class QLabel;
class QPushButton;

namespace sonvale {

class TCoverBox : public QWidget {
  Q_OBJECT

 public:
  // The largest picture taken: a FLAC picture block holds less than 16 MiB, and a cover needs far less.
  static constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024 - 1024;

  explicit TCoverBox(QWidget* parent = nullptr);

  // Shows `picture` (none: the placeholder); Picture() gives it back unchanged until the user acts.
  void SetPicture(std::optional<TPicture> picture);
  const std::optional<TPicture>& Picture() const { return picture_; }

  // Takes the picture in `fileName` in place of the current one (keeping its picture type, or as the front
  // cover when there was none). False, with the reason in `problem`, when the file cannot be read or is
  // not a JPEG or PNG image.
  bool Replace(const QString& fileName, QString& problem);

  // Asks for the image file that Replace takes (default: a file dialog); empty on cancel.
  std::function<QString()> askImageFile;

  QLabel* Preview() const { return preview_; }
  QLabel* Caption() const { return caption_; }
  // "Add..." while there is no picture, "Replace..." while there is one.
  QPushButton* ReplaceButton() const { return replace_; }
  QPushButton* RemoveButton() const { return remove_; }

 signals:
  // A chosen file was refused; `text` says why.
  void problem(const QString& text);
  // The user replaced or removed the picture.
  void changed();

 private:
  void ShowPicture();

  std::optional<TPicture> picture_;
  QString lastFolder_;
  QLabel* preview_;
  QLabel* caption_;
  QPushButton* replace_;
  QPushButton* remove_;
};

}  // namespace sonvale
