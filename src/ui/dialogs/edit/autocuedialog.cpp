// TAutoCueDialog: the threshold bar and the edit that shows its position, the shortest silence and their
// check.
#include "ui/dialogs/edit/autocuedialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>

#include "engine/utime.h"
#include "ui/dialogs/edit/timefield.h"

namespace sonvale {

namespace {

// `ms` in the time field's shape, as the other editing dialogs show their times: the leading zeros of the
// hours, minutes and seconds and a zero fraction left blank ("   :  : 1.   " for one second).
QString TimeFieldShape(int64_t ms) {
  // Negative times show as zero, and the hours are capped at 999 so they fit the three-digit
  // field.
  ms = std::max<int64_t>(ms, 0);
  QString text = QStringLiteral("%1:%2:%3.%4")
                     .arg(std::min<int64_t>(ms / 3600000, 999), 3, 10, QChar('0'))
                     .arg(ms / 60000 % 60, 2, 10, QChar('0'))
                     .arg(ms / 1000 % 60, 2, 10, QChar('0'))
                     .arg(ms % 1000, 3, 10, QChar('0'));
  // Index 8 is the last seconds digit of "hhh:mm:ss.fff", so at least one digit always stays. For
  // 1000 ms, "000:00:01.000" becomes "   :  : 1.000": zeros are blanked and colons kept until the
  // first other digit. For 0 ms the loop stops at index 8 and leaves "   :  : 0.000".
  constexpr int kLastSecondDigit = 8;
  for (int i = 0; i < kLastSecondDigit && (text[i] == '0' || text[i] == ':'); ++i)
    if (text[i] == '0') text[i] = ' ';
  // Only an all-zero fraction is blanked. 1000 ms ends as "   :  : 1.   ", while 1500 ms keeps
  // ".500".
  if (text.endsWith(QStringLiteral(".000"))) text.replace(text.size() - 3, 3, QStringLiteral("   "));
  return text;
}

}  // namespace

TAutoCueDialog::TAutoCueDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("CUE finding"), std::move(showMessage), parent),
      percentBar_(new QSlider(Qt::Horizontal, Settings())),
      percentEdit_(new QLineEdit(Settings())),
      minSilenceEdit_(new QLineEdit(Settings())) {
  percentBar_->setObjectName(QStringLiteral("PercentBar"));
  percentEdit_->setObjectName(QStringLiteral("percentEdit"));
  minSilenceEdit_->setObjectName(QStringLiteral("MinSilenceEdit"));
  percentEdit_->setReadOnly(true);
  percentEdit_->setMaximumWidth(60);
  // The range matches TAutoCueValue::percent, 1..100. The read-only edit only mirrors the bar
  // through the valueChanged connection.
  percentBar_->setRange(1, 100);
  percentBar_->setPageStep(10);
  percentBar_->setMinimumWidth(240);
  connect(percentBar_, &QSlider::valueChanged, this,
          [this](int position) { percentEdit_->setText(QString::number(position)); });
  SetupTimeEdit(*minSilenceEdit_, QString());
  // The defaults are 95 % and 1000 ms, in place before the first show.
  Load(TAutoCueValue{});

  auto* grid = new QGridLayout(Settings());
  grid->addWidget(new QLabel(tr("Threshold (%)"), Settings()), 0, 0);
  grid->addWidget(percentEdit_, 0, 1);
  grid->addWidget(percentBar_, 1, 0, 1, 2);
  auto* minSilenceLabel = new QLabel(tr("Shortest silence (hours:min:sec.ms):"), Settings());
  minSilenceLabel->setBuddy(minSilenceEdit_);
  grid->addWidget(minSilenceLabel, 2, 0);
  grid->addWidget(minSilenceEdit_, 2, 1);
}

int TAutoCueDialog::Threshold() const {
  return percentBar_->value();
}

void TAutoCueDialog::Load(const TAutoCueValue& value) {
  percentBar_->setValue(value.percent);
  // When the bar already holds the value, setValue emits no valueChanged, so the edit is written
  // here directly.
  percentEdit_->setText(QString::number(percentBar_->value()));
  minSilenceEdit_->setText(TimeFieldShape(value.minSilenceMs));
}

TAutoCueValue TAutoCueDialog::Value() const {
  // The time text goes through TimeTextToMs, so an unreadable time raises EConvertError here and
  // in Problem.
  return {percentBar_->value(), TimeTextToMs(TimeEditText(*minSilenceEdit_))};
}

std::string TAutoCueDialog::Problem() const {
  // An unreadable time leaves as EConvertError, which accept shows as an error. A readable time of
  // zero or less yields the message that keeps the dialog open.
  if (Value().minSilenceMs <= 0) return tr("The shortest silence must be longer than zero.").toStdString();
  return {};
}

}  // namespace sonvale
