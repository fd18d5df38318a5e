// TEditDialog: the settings group, the Apply and Cancel buttons, and the check that Apply makes.
#include "ui/dialogs/edit/editdialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/dialogbuttons.h"
#include "ui/common/productname.h"
#include "engine/textformat.h"

namespace sonvale {

TEditDialog::TEditDialog(const QString& caption, TShowMessage showMessage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      showMessage_(std::move(showMessage)),
      settings_(new QGroupBox(tr("  Settings    "), this)),
      ok_(new QPushButton(tr("Apply"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(caption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(settings_);
  layout->addLayout(OkCancelRow(*this, ok_, cancel_));
  // SetFixedSize makes the dialog's size follow the layout's hint, so it grows with what each
  // subclass puts in Settings. FitTitle then widens it through its margins.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Apply runs the dialog's check before it closes.
  connect(ok_, &QPushButton::clicked, this, &TEditDialog::accept);
}

// Cancel rejects through OkCancelRow without this check. Only Apply comes here.
void TEditDialog::accept() {
  std::string problem;
  try {
    problem = Problem();
  } catch (const EConvertError& error) {
    showMessage_(TMessageKind::Error, kProductName, error.what());
    return;
  }
  // A non-empty problem is shown as information and also keeps the dialog open. Only an empty
  // answer reaches QDialog::accept.
  if (!problem.empty()) {
    showMessage_(TMessageKind::Information, tr("Information").toStdString(), problem);
    return;
  }
  QDialog::accept();
}

}  // namespace sonvale
