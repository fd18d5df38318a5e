// TTrimSilenceDialog: the threshold bar and its read-out, the time to keep, the trim mode and their check.
#include "ui/dialogs/edit/trimsilencedialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "ui/dialogs/edit/timefield.h"

namespace sonvale {

// The button group is a QObject and not a widget, so it is parented to the dialog itself rather
// than to Settings().
TTrimSilenceDialog::TTrimSilenceDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("Trim Silence"), std::move(showMessage), parent),
      thresholdEdit_(new QLineEdit(Settings())),
      thresholdBar_(new QSlider(Qt::Horizontal, Settings())),
      keepEdit_(new QLineEdit(Settings())),
      modes_(new QButtonGroup(this)) {
  // Only ShowThreshold writes this box. It mirrors the bar's position, so the user cannot type
  // into it.
  thresholdEdit_->setReadOnly(true);
  // Hundredths of a dB.
  thresholdBar_->setRange(-9000, 0);
  // In hundredths of a dB, one arrow step moves 0.1 dB and one page step moves 1 dB.
  thresholdBar_->setSingleStep(10);
  thresholdBar_->setPageStep(100);
  // The connection is made before setValue. The starting -4000 therefore reaches ShowThreshold and
  // fills the box with -40; in the other order the box would stay empty.
  connect(thresholdBar_, &QSlider::valueChanged, this, &TTrimSilenceDialog::ShowThreshold);
  thresholdBar_->setValue(-4000);
  // The blank milliseconds digits after the 1 read as zeros, giving 100 ms, which is 0.1 s of
  // silence kept.
  SetupTimeEdit(*keepEdit_, QStringLiteral("   :  :  .1  "));

  auto* trim = new QGroupBox(tr(" Trim "), Settings());
  auto* trimRow = new QHBoxLayout(trim);
  const char* const names[] = {QT_TR_NOOP("Leading silence"), QT_TR_NOOP("Trailing silence"),
                               QT_TR_NOOP("Both")};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(tr(names[i]), trim);
    // The ids 0, 1 and 2 follow the order of the names, and Value() and ModeRadio rely on them.
    modes_->addButton(radio, i);
    trimRow->addWidget(radio);
  }
  ModeRadio(2)->setChecked(true);

  auto* grid = new QGridLayout(Settings());
  grid->addWidget(new QLabel(tr("Threshold (dB):"), Settings()), 0, 0);
  grid->addWidget(thresholdEdit_, 0, 1);
  grid->addWidget(thresholdBar_, 1, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Silence to keep(s) :"), Settings()), 2, 0);
  grid->addWidget(keepEdit_, 2, 1);
  grid->addWidget(trim, 3, 0, 1, 2);
}

QRadioButton* TTrimSilenceDialog::ModeRadio(int index) const {
  return static_cast<QRadioButton*>(modes_->button(index));
}

void TTrimSilenceDialog::ShowThreshold(int position) {
  // dB in general format with four significant digits: -4000 shows -40, -1234 shows -12.34.
  thresholdEdit_->setText(QString::number(position / 100.0, 'g', 4));
}

TTrimSilenceRequest TTrimSilenceDialog::Value() const {
  TTrimSilenceRequest request;
  request.thresholdPosition = thresholdBar_->value();
  request.keepText = TimeEditText(*keepEdit_);
  const int checked = modes_->checkedId();
  // checkedId() is -1 when no button is checked, which maps to None. Otherwise button id i becomes
  // the TTrimMode whose numeric value is i + 1.
  request.mode = checked < 0 ? TTrimMode::None : static_cast<TTrimMode>(checked + 1);
  return request;
}

std::string TTrimSilenceDialog::Problem() const {
  return TrimSilenceProblem(Value());
}

}  // namespace sonvale
