// TWriterDialog: the settings group, the OK and Cancel row, and the list and track-bar rows they hold.
#include "ui/dialogs/encoders/writerdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/common/dialogbuttons.h"
#include "ui/dialogs/encoders/tagsbutton.h"

namespace sonvale {

TWriterDialog::TWriterDialog(const QString& caption, const QString& group, const QString& okText,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ok_(new QPushButton(okText, this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      tags_(new TTagsButton(this)) {
  setWindowTitle(caption);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  // An untitled group still frames its rows, like those of the other formats' dialogs.
  auto* box = new QGroupBox(group, this);
  // Wide enough that a dialog of one short row does not shrink around it.
  box->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
  rows_ = MakeRows(box);
  layout->addWidget(box);
  layout->addSpacing(4);
  QHBoxLayout* buttons = OkCancelRow(*this, ok_, cancel_);
  buttons->insertWidget(0, tags_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QComboBox* TWriterDialog::AddList(const QString& label, const char* name, const QStringList& items,
                                  int selected) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromLatin1(name));
  list->addItems(items);
  list->setCurrentIndex(selected);
  rows_->addRow(label, list);
  return list;
}

QFormLayout* MakeRows(QWidget* parent) {
  auto* rows = new QFormLayout(parent);
  // Every field as wide as the widest, so that short bitrate lists line up under the longer ones.
  rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  rows->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  rows->setHorizontalSpacing(12);
  return rows;
}

QSlider* MakeTrackBar(const char* name, int minimum, int maximum, int position, QWidget*& field) {
  field = new QWidget;
  auto* bar = new QSlider(Qt::Horizontal, field);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setPageStep(1);
  bar->setTickInterval(1);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setMinimumWidth(160);
  auto* readOut = new QLabel(field);
  readOut->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
  // Wide enough for the longest value, so that the bar does not move when the number changes.
  readOut->setMinimumWidth(readOut->fontMetrics().horizontalAdvance(QString::number(maximum)) + 4);
  readOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  readOut->setNum(position);
  QObject::connect(bar, &QSlider::valueChanged, readOut, qOverload<int>(&QLabel::setNum));
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(bar, 1);
  row->addWidget(readOut);
  return bar;
}

QStringList NumberTexts(const std::vector<int>& values) {
  QStringList texts;
  for (const int v : values) texts << QString::number(v);
  return texts;
}

}  // namespace sonvale
