// TSaveRegionsDialog: the fields, the preview worked out from the region plan, and the check that Save makes.
#include "ui/dialogs/shell/saveregionsdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/dialogbuttons.h"

namespace sonvale {

// Every widget is created as a child of the dialog, so Qt deletes them with it. Each of the three
// fields is connected to UpdatePreview, so any edit works the plan out again against the disk as
// it is then.
TSaveRegionsDialog::TSaveRegionsDialog(std::vector<TRegionFormat> formats, QWidget* parent)
    : QDialog(parent),
      formats_(std::move(formats)),
      format_(new QComboBox(this)),
      pattern_(new QLineEdit(this)),
      folder_(new QLineEdit(this)),
      browse_(new QPushButton(tr("&Browse..."), this)),
      preview_(new QListWidget(this)),
      count_(new QLabel(this)),
      problem_(new QLabel(this)),
      ok_(new QPushButton(tr("Save"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(tr("Save Regions As"));
  setModal(true);
  for (const TRegionFormat& format : formats_) format_->addItem(format.name);
  format_->setObjectName(QStringLiteral("FormatBox"));
  pattern_->setObjectName(QStringLiteral("PatternEdit"));
  folder_->setObjectName(QStringLiteral("FolderEdit"));
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setSelectionMode(QAbstractItemView::NoSelection);
  preview_->setFocusPolicy(Qt::NoFocus);
  problem_->setObjectName(QStringLiteral("ProblemLabel"));
  problem_->setWordWrap(true);
  problem_->setTextFormat(Qt::PlainText);  // names come from the user and the markers
  // The reason Save is refused stands out in bold, readable in any colour scheme.
  QFont bold = problem_->font();
  bold.setBold(true);
  problem_->setFont(bold);

  auto* codes = new QLabel(tr("%n the file's name, %d the number (%03d: 001), %t the region's name"), this);
  codes->setWordWrap(true);
  QFont small = codes->font();
  // The codes line is drawn at nine tenths of the label's point size: a 10 pt font becomes 9 pt.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  codes->setFont(small);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);
  auto* fields = new QFormLayout;
  fields->addRow(tr("&Format:"), format_);
  fields->addRow(tr("&Name pattern:"), pattern_);
  fields->addRow(QString(), codes);
  // A row of two widgets gets no buddy of its own: without one the label would show its "&".
  auto* folderLabel = new QLabel(tr("F&older:"), this);
  folderLabel->setBuddy(folder_);
  fields->addRow(folderLabel, folderRow);
  fields->addRow(tr("Files:"), preview_);
  fields->addRow(QString(), count_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(problem_);
  layout->addLayout(OkCancelRow(*this, ok_, cancel_));
  connect(ok_, &QPushButton::clicked, this, &TSaveRegionsDialog::accept);
  connect(browse_, &QPushButton::clicked, this, &TSaveRegionsDialog::Browse);
  connect(format_, &QComboBox::currentIndexChanged, this, &TSaveRegionsDialog::UpdatePreview);
  connect(pattern_, &QLineEdit::textChanged, this, &TSaveRegionsDialog::UpdatePreview);
  connect(folder_, &QLineEdit::textChanged, this, &TSaveRegionsDialog::UpdatePreview);
  preview_->setMinimumWidth(420);
  // One line more than kPreviewNames leaves room for the "..." line, and 8 pixels cover the frame.
  // With a 16-pixel line that is 16 × 7 + 8 = 120 pixels.
  preview_->setFixedHeight(preview_->fontMetrics().height() * (kPreviewNames + 1) + 8);
}

// The blockers keep each of the three setters from building the preview on its own. A single
// UpdatePreview runs once every field holds its loaded value.
void TSaveRegionsDialog::Load(const TRegionSource& source, const TSaveRegionsChoice& choice) {
  source_ = source;
  const QSignalBlocker blockFormat(format_);
  const QSignalBlocker blockPattern(pattern_);
  const QSignalBlocker blockFolder(folder_);
  // An index outside the list falls back to the first format: 5 with three formats gives 0. With
  // no formats the box stays at -1, and Plan reports "Choose a format."
  format_->setCurrentIndex(choice.format >= 0 && choice.format < format_->count() ? choice.format : 0);
  pattern_->setText(choice.pattern);
  folder_->setText(choice.folder);
  UpdatePreview();
}

TSaveRegionsChoice TSaveRegionsDialog::Value() const {
  // The folder is trimmed and the pattern is not, so spaces typed into the pattern stay part of
  // the names.
  return {format_->currentIndex(), pattern_->text(), folder_->text().trimmed()};
}

// The checks run in order: format, then an empty folder, then a folder that is not a directory.
// The first failure returns a plan with no parts and only its problem. PlanRegions is reached only
// when all three checks pass, and it is given the folder's absolute path and the chosen format's
// extension.
TRegionPlan TSaveRegionsDialog::Plan() const {
  const TSaveRegionsChoice choice = Value();
  TRegionPlan plan;
  if (choice.format < 0 || static_cast<size_t>(choice.format) >= formats_.size()) {
    plan.problem = tr("Choose a format.").toStdString();
    return plan;
  }
  const QFileInfo folder(choice.folder);
  if (choice.folder.isEmpty() || !folder.isDir()) {
    plan.problem = (choice.folder.isEmpty() ? tr("Choose the folder the files go to.")
                                            : tr("The folder %1 does not exist.").arg(choice.folder))
                       .toStdString();
    return plan;
  }
  return PlanRegions(source_.markers, source_.length, source_.baseName, choice.pattern.toStdString(),
                     folder.absoluteFilePath().toStdString(),
                     formats_[static_cast<size_t>(choice.format)].extension);
}

void TSaveRegionsDialog::UpdatePreview() {
  const TRegionPlan plan = Plan();
  preview_->clear();
  // At most kPreviewNames names are listed, each without its folder, with "..." after them when
  // there are more. Nine parts give six names, "...", and "9 files".
  const size_t shown = std::min<size_t>(plan.parts.size(), kPreviewNames);
  for (size_t i = 0; i < shown; ++i)
    preview_->addItem(QFileInfo(QString::fromStdString(plan.parts[i].fileName)).fileName());
  if (plan.parts.size() > shown) preview_->addItem(QStringLiteral("..."));
  const size_t files = plan.parts.size();
  // An empty plan, which is the case whenever there is a problem, leaves the count blank.
  count_->setText(files == 0 ? QString() : files == 1 ? tr("1 file") : tr("%1 files").arg(files));
  problem_->setText(QString::fromStdString(plan.problem));
  problem_->setVisible(!plan.problem.empty());
  // Save is enabled only while the plan has no problem, and the problem label is shown only then.
  ok_->setEnabled(plan.problem.empty());
}

void TSaveRegionsDialog::Browse() {
  // The chooser opens at the folder typed so far. A cancelled chooser returns an empty string and
  // leaves the field alone. A chosen folder goes through textChanged, so the preview is rebuilt.
  const QString chosen = QFileDialog::getExistingDirectory(this, tr("Folder"), folder_->text());
  if (!chosen.isEmpty()) folder_->setText(chosen);
}

void TSaveRegionsDialog::accept() {
  // The folder may have changed since the preview was worked out: the check is made again now.
  UpdatePreview();
  if (!Plan().problem.empty()) return;
  QDialog::accept();
}

}  // namespace sonvale
