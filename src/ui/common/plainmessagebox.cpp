// MakePlainMessageBox, ExecPlainMessageBox: modal boxes that never read their text as markup.
#include "ui/common/plainmessagebox.h"

namespace sonvale {

// The caller owns the returned box and shows it when it likes. Setting Qt::PlainText keeps file
// names or server answers that look like markup from being rendered.
std::unique_ptr<QMessageBox> MakePlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                 const QString& text, QMessageBox::StandardButtons buttons,
                                                 QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}

// The box from MakePlainMessageBox runs modally. exec returns the pressed button as an int, cast
// back here. The temporary unique_ptr deletes the box when the statement ends.
QMessageBox::StandardButton ExecPlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QWidget* parent) {
  return static_cast<QMessageBox::StandardButton>(MakePlainMessageBox(icon, caption, text, buttons, parent)->exec());
}

}  // namespace sonvale
