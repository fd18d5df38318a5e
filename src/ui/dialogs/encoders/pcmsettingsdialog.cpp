// TPcmSettingsDialog: filling the codec list from the writer and handing back the choice.
#include "ui/dialogs/encoders/pcmsettingsdialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/dialogbuttons.h"
#include "ui/dialogs/encoders/tagsbutton.h"
#include "encoders/pcmformat.h"

namespace sonvale {

// The Tags button is added here but stays hidden until a save gives it an action through
// TagsButton().
TPcmSettingsDialog::TPcmSettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      codecs_(new QListWidget(this)),
      ok_(new QPushButton(tr("&OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      tags_(new TTagsButton(this)) {
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(codecs_);
  QHBoxLayout* buttons = OkCancelRow(*this, ok_, cancel_);
  buttons->insertWidget(0, tags_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // A double-click on a codec accepts the dialog just as OK does, with the clicked row as the
  // current row.
  connect(codecs_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool TPcmSettingsDialog::Ask(TPCMWriter& writer) {
  setWindowTitle(QString::fromStdString(writer.DialogCaption()));
  // Cleared first, so that codecs listed for an earlier writer do not stay in the list.
  codecs_->clear();
  for (const TPcmCodec& codec : writer.Codecs()) codecs_->addItem(QString::fromUtf8(codec.name));
  codecs_->setCurrentRow(writer.SelectedCodec());
  // With no row current, OK counts as a cancel and the writer keeps its codec.
  if (exec() != QDialog::Accepted || codecs_->currentRow() < 0) return false;
  // The row is the codec's index in writer.Codecs(), because the list was filled in that order.
  writer.SelectCodec(codecs_->currentRow());
  return true;
}

}  // namespace sonvale
