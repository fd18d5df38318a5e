// TPcmSettingsDialog ("WAV Settings" / "AIFF Settings"): the codec list of the WAV and AIFF writers.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace sonvale {

class TPCMWriter;

class TPcmSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPcmSettingsDialog(QWidget* parent = nullptr);

  // Shows the codecs the writer offers, with its choice selected; on OK the writer takes the selected row.
  bool Ask(TPCMWriter& writer);

  QListWidget* CodecList() const { return codecs_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QListWidget* codecs_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace sonvale
