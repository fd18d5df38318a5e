// TRecoveryDialog: the list of unsaved documents with check boxes, and the Recover, Discard and Later
// buttons.
#include "ui/dialogs/recovery/recoverydialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/dialogplacement.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"

namespace sonvale {

// The layout is built top to bottom: the icon with the two texts, the list, the problems label
// (hidden until SetRows finds a problem), then the button row.
TRecoveryDialog::TRecoveryDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Recover unsaved audio"));
  auto* rows = new QVBoxLayout(this);
  rows->setSpacing(10);

  auto* top = new QHBoxLayout;
  top->setSpacing(14);
  auto* icon = new QLabel(this);
  // The icon is taken at the style's message-box size, so it matches a standard warning box.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* headline = new QLabel(tr("%1 ended without saving the audio below.").arg(kProductName), this);
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  texts->addWidget(headline);
  auto* text = new QLabel(this);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setText(
      tr("Recover opens the checked files as they were at their last change, with their undo history; the "
         "files you leave unchecked are discarded. Later keeps them all for the next start."));
  texts->addWidget(text);
  top->addLayout(texts, 1);
  rows->addLayout(top);

  list_ = new QTreeWidget(this);
  list_->setObjectName("RecoveryList");
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAlternatingRowColors(true);
  // Rows are only checked, never selected.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHeaderLabels({tr("File"), tr("Length"), tr("Last change"), tr("State")});
  list_->header()->setStretchLastSection(true);
  list_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  rows->addWidget(list_, 1);
  // The list cuts a long reason off at its column; here it is whole, wrapped.
  problems_ = new QLabel(this);
  problems_->setObjectName("RecoveryProblems");
  problems_->setTextFormat(Qt::PlainText);
  problems_->setWordWrap(true);
  problems_->hide();
  rows->addWidget(problems_);
  // Toggling a row's check box emits itemChanged, which re-evaluates whether Recover can be
  // pressed.
  connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });

  recover_ = new QPushButton(tr("&Recover"), this);
  // Enter recovers, but only while the button is enabled, which means at least one row is checked.
  recover_->setDefault(true);
  discard_ = new QPushButton(tr("&Discard"), this);
  later_ = new QPushButton(tr("&Later"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(discard_);
  buttons->addStretch();
  buttons->addWidget(later_);
  buttons->addWidget(recover_);
  rows->addLayout(buttons);

  // Recover and Discard accept and Later rejects, so Answer tells the three apart. Closing with
  // Escape or the title bar also rejects and leaves the Later set by SetRows.
  connect(recover_, &QPushButton::clicked, this, [this] {
    answer_ = TRecoveryAnswer::Recover;
    accept();
  });
  connect(later_, &QPushButton::clicked, this, [this] {
    answer_ = TRecoveryAnswer::Later;
    reject();
  });
  connect(discard_, &QPushButton::clicked, this, [this] {
    // The count includes rows that can not be recovered, because Discard drops every document.
    // With three rows the question reads "Discard the unsaved audio of 3 files? ...".
    const int count = list_->topLevelItemCount();
    const QString what =
        count == 1 ? tr("the unsaved audio of 1 file") : tr("the unsaved audio of %1 files").arg(count);
    const QString question = tr("Discard %1? This can not be undone.").arg(what);
    // A set confirmDiscard replaces the question box. A false answer, or any button but Yes,
    // returns and leaves the dialog open with answer_ unchanged.
    if (confirmDiscard ? !confirmDiscard(question)
                       : ExecPlainMessageBox(QMessageBox::Question, windowTitle(), question,
                                             QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
      return;
    answer_ = TRecoveryAnswer::Discard;
    accept();
  });
  resize(720, 340);
}

void TRecoveryDialog::SetRows(const std::vector<TRecoveryRow>& rows) {
  // Each new list starts from Later until a button says otherwise.
  answer_ = TRecoveryAnswer::Later;
  // The blocker keeps itemChanged from firing for every row added. UpdateButtons is called once at
  // the end instead.
  const QSignalBlocker quiet(list_);
  list_->clear();
  QStringList problems;
  for (const TRecoveryRow& row : rows) {
    if (!row.problem.isEmpty()) problems << tr("%1 can not be recovered: %2").arg(row.name, row.problem);
    auto* item = new QTreeWidgetItem(
        list_, {row.name, row.length, row.changed,
                row.problem.isEmpty() ? row.state : tr("Can not be recovered: %1").arg(row.problem)});
    item->setToolTip(0, row.path);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    if (row.problem.isEmpty()) {
      // Rows that can be recovered start checked, so Recover opens all of them unless the user
      // unchecks some.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Checked);
    } else {
      // Without ItemIsEnabled the row is greyed and can not be toggled. Its column-3 tooltip
      // repeats the whole reason that the column may cut off.
      item->setFlags(Qt::ItemIsUserCheckable);  // shown greyed, never checked
      item->setCheckState(0, Qt::Unchecked);
      item->setToolTip(3, item->text(3));
    }
  }
  problems_->setText(problems.join('\n'));
  problems_->setVisible(!problems.isEmpty());
  for (int column = 0; column < 3; ++column) list_->resizeColumnToContents(column);
  // Column 0 gets its contents' width plus 24, but at least 240. Contents of 180 give 240;
  // contents of 300 give 324.
  list_->setColumnWidth(0, std::max(list_->columnWidth(0) + 24, 240));
  UpdateButtons();
}

// Items are appended in the order of the rows given, so each position here is the index into that
// vector.
std::vector<int> TRecoveryDialog::Checked() const {
  std::vector<int> checked;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list_->topLevelItem(i);
    // The enabled flag is tested as well as the check state, so a greyed row never counts as
    // checked.
    if ((item->flags() & Qt::ItemIsEnabled) && item->checkState(0) == Qt::Checked) checked.push_back(i);
  }
  return checked;
}

void TRecoveryDialog::UpdateButtons() { recover_->setEnabled(!Checked().empty()); }

void TRecoveryDialog::showEvent(QShowEvent* event) {
  // The dialog is centred before the base class handles the show, and again on every show.
  CentreOverParent(*this);
  QDialog::showEvent(event);
}

}  // namespace sonvale
