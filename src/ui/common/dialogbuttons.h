// The row of OK and Cancel buttons at the bottom right of the editor's dialogs.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace sonvale {

// A layout with `ok` (the default button, accepting) and `cancel` (rejecting) pushed to the right.
inline QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton* ok, QPushButton* cancel) {
  ok->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return row;
}

}  // namespace sonvale
