// TEditDialog: the common frame of the editing dialogs: a "Settings" group that each dialog fills, and the
// "Apply" and "Cancel" buttons. Apply closes the dialog only when the dialog's check passes; a failed check
// shows its message and the dialog stays open. The dialogs live as long as the editor, so their controls
// keep what the user last set.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/documenthost.h"  // TMessageKind

class QGroupBox;
class QPushButton;

namespace sonvale {

// Shows a message box: kind, caption, text.
using TShowMessage = std::function<void(TMessageKind, const std::string&, const std::string&)>;

class TEditDialog : public QDialog {
  Q_OBJECT

 public:
  TEditDialog(const QString& caption, TShowMessage showMessage, QWidget* parent = nullptr);

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;

 protected:
  // The group the dialog puts its controls in.
  QGroupBox* Settings() const { return settings_; }
  // The message that keeps the dialog open, or empty to close it. May raise EConvertError, which is shown
  // as an error.
  virtual std::string Problem() const = 0;

 private:
  TShowMessage showMessage_;
  QGroupBox* settings_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace sonvale
