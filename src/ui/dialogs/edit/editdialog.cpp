// TEditDialog: the settings group, the Apply and Cancel buttons, and the check that Apply makes.
#include "editdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "textformat.h"

namespace sonvale {

TEditDialog::TEditDialog(const QString& caption, TShowMessage showMessage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      showMessage_(std::move(showMessage)),
      settings_(new QGroupBox(QStringLiteral("  Settings    "), this)),
      ok_(new QPushButton(QStringLiteral("Apply"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowTitle(caption);
  setModal(true);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(settings_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, &TEditDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &TEditDialog::reject);
}

void TEditDialog::accept() {
  std::string problem;
  try {
    problem = Problem();
  } catch (const EConvertError& error) {
    showMessage_(TMessageKind::Error, "Sonvale Audio Editor", error.what());
    return;
  }
  if (!problem.empty()) {
    showMessage_(TMessageKind::Information, "Information", problem);
    return;
  }
  QDialog::accept();
}

}  // namespace sonvale
