// ExecPlainMessageBox: a modal box that never reads its text as markup.
#include "ui/common/plainmessagebox.h"

namespace sonvale {

QMessageBox::StandardButton ExecPlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QWidget* parent) {
  QMessageBox box(icon, caption, text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace sonvale
