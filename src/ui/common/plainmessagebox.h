// Message boxes whose text is shown as written. Texts here carry file names, error texts and servers'
// answers; Qt would render such a text as markup when it merely looks like some, so a name like
// "<b>take 2</b>.wav" or an update server's answer could change what the box shows. Every message box of the
// editor is made here.
#pragma once

#include <QMessageBox>
#include <memory>

namespace sonvale {

// A modal box, not yet shown, with the text as plain text.
std::unique_ptr<QMessageBox> MakePlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                 const QString& text, QMessageBox::StandardButtons buttons,
                                                 QWidget* parent);

// Shows a modal box with the text as plain text and returns the button pressed.
QMessageBox::StandardButton ExecPlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QWidget* parent);

}  // namespace sonvale
