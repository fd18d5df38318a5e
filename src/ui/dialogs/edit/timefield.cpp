// Entry fields: the time mask, the reading of blank digit positions as zeros, and digit-only fields.
#include "ui/dialogs/edit/timefield.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace sonvale {
namespace {

// The mask's shape: three digits of hours, two of minutes and of seconds, three of milliseconds.
constexpr char kShape[] = "ddd:dd:dd.ddd";

}  // namespace

std::string TimeFieldText(const std::string& shown) {
  if (shown.size() != sizeof kShape - 1) return shown;
  std::string text = shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (kShape[i] != 'd') {
      if (c != kShape[i]) return shown;
    } else if (c == ' ') {
      text[i] = '0';
    } else if (c < '0' || c > '9') {
      return shown;
    }
  }
  return text;
}

void SetupTimeEdit(QLineEdit& edit, const QString& initial) {
  // "0": a digit that may be left blank; the blank shows as a space.
  edit.setInputMask(QStringLiteral("000:00:00.000; "));
  // Fixed-width digits, so that blank positions take the room of the digits they stand for.
  edit.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit.setText(initial);
}

std::string TimeEditText(const QLineEdit& edit) {
  return TimeFieldText(edit.displayText().toStdString());
}

QValidator* DigitsOnly(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

}  // namespace sonvale
