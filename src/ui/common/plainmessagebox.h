// Message boxes whose text is shown as written. Texts here carry file names and servers' answers; Qt would
// render such a text as markup when it merely looks like some, so a name like "<b>take 2</b>.wav" or an
// update server's answer could change what the box shows.
#pragma once

#include <QMessageBox>

namespace sonvale {

// Shows a modal box with the text as plain text and returns the button pressed.
QMessageBox::StandardButton ExecPlainMessageBox(QMessageBox::Icon icon, const QString& caption,
                                                const QString& text, QMessageBox::StandardButtons buttons,
                                                QWidget* parent);

}  // namespace sonvale
