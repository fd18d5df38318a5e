// TAutoCueDialog: the threshold bar and the edit that shows its position.
#include "ui/dialogs/edit/autocuedialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace sonvale {

TAutoCueDialog::TAutoCueDialog(TShowMessage showMessage, QWidget* parent)
    : TEditDialog(tr("CUE finding"), std::move(showMessage), parent),
      percentBar_(new QSlider(Qt::Horizontal, Settings())),
      percentEdit_(new QLineEdit(Settings())) {
  percentBar_->setObjectName(QStringLiteral("PercentBar"));
  percentEdit_->setObjectName(QStringLiteral("percentEdit"));
  percentEdit_->setReadOnly(true);
  percentEdit_->setMaximumWidth(60);
  percentBar_->setRange(1, 100);
  percentBar_->setPageStep(10);
  percentBar_->setMinimumWidth(240);
  connect(percentBar_, &QSlider::valueChanged, this,
          [this](int position) { percentEdit_->setText(QString::number(position)); });
  percentBar_->setValue(95);

  auto* grid = new QGridLayout(Settings());
  grid->addWidget(new QLabel(tr("Threshold (%)"), Settings()), 0, 0);
  grid->addWidget(percentEdit_, 0, 1);
  grid->addWidget(percentBar_, 1, 0, 1, 2);
}

int TAutoCueDialog::Threshold() const {
  return percentBar_->value();
}

}  // namespace sonvale
