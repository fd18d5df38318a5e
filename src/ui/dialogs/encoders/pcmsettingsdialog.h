// TPcmSettingsDialog ("WAV Settings" / "AIFF Settings"): the codec list of the WAV and AIFF writers, and the
// "Tags..." button a save shows to offer the document's tags.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace sonvale {

class TPCMWriter;
class TTagsButton;

class TPcmSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPcmSettingsDialog(QWidget* parent = nullptr);

  // Shows the codecs the writer offers, with its choice selected; on OK the writer takes the selected row.
  bool Ask(TPCMWriter& writer);

  QListWidget* CodecList() const { return codecs_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  TTagsButton* TagsButton() const { return tags_; }

 private:
  QListWidget* codecs_;
  QPushButton* ok_;
  QPushButton* cancel_;
  TTagsButton* tags_;
};

}  // namespace sonvale
