// The entry fields of the editing dialogs: time fields, a masked line edit of hours, minutes, seconds and
// milliseconds ("hhh:mm:ss.zzz", every digit optional) with the reading of its text, and digit-only fields.
#pragma once

#include <QString>
#include <string>

class QLineEdit;
class QObject;
class QValidator;

namespace sonvale {

// The masked edit's text as TimeTextToMs takes it: in a text of the mask's shape each blank digit position
// counts as 0, so "   :  : 1.   " is one second and a blank field is zero. Any other text is returned as it
// is, and its conversion raises EConvertError.
std::string TimeFieldText(const std::string& shown);

// Gives `edit` the time mask and the text `initial` (in the mask's shape, blanks for unfilled digits).
void SetupTimeEdit(QLineEdit& edit, const QString& initial);

// The text of a time edit, ready for TimeTextToMs.
std::string TimeEditText(const QLineEdit& edit);

// A validator that lets only decimal digits into a field (an empty field stays possible).
QValidator* DigitsOnly(QObject* parent);

}  // namespace sonvale
