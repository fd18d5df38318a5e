// The file properties window: the engine's property rows shown as a grouped, read-only list.
#include "ui/dialogs/shell/filepropertiesdialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/commands/commandlist.h"
#include "tags/tagrows.h"
#include "ui/icons/commandicons.h"

namespace sonvale {

namespace {

constexpr int kWidth = 422;
constexpr int kMinimumHeight = 385;
// A file with many tags (lyrics, credits, sort names) scrolls rather than grow the window off the screen.
constexpr int kMaximumListHeight = 560;
constexpr const char* kTagGroup = QT_TRANSLATE_NOOP("sonvale::TFilePropertiesDialog", "All Tags");

QIcon GroupIcon(const QString& group) {
  return CommandIcon(group == "Audio Format" ? TCommand::NormalizeAction : TCommand::PropertiesAction);
}

QTreeWidgetItem* FindOrAdd(QTreeWidget& list, QTreeWidgetItem* parent, const QString& text) {
  const int count = parent != nullptr ? parent->childCount() : list.topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = parent != nullptr ? parent->child(i) : list.topLevelItem(i);
    if (item->text(0) == text) return item;
  }
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&list);
  item->setText(0, text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (parent == nullptr) {
    // A group: its name across both columns, in bold, open until the user closes it.
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    item->setIcon(0, GroupIcon(text));
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
  }
  return item;
}

}  // namespace

TFilePropertiesDialog::TFilePropertiesDialog(QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)), ok_(new QPushButton(tr("OK"), this)) {
  setWindowTitle(tr("File Properties"));
  setModal(false);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kMinimumHeight);

  list_->setColumnCount(2);
  list_->setHeaderLabels({tr("Properties"), tr("Values")});
  list_->setHeaderHidden(true);
  list_->header()->resizeSection(0, 200);
  list_->header()->setStretchLastSection(true);
  list_->setRootIsDecorated(true);
  list_->setIndentation(14);
  list_->setAlternatingRowColors(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setUniformRowHeights(true);
  list_->setTextElideMode(Qt::ElideMiddle);
  // The report's grid: a thin line under every row and between the two columns.
  list_->setStyleSheet(
      "QTreeView::item { border-bottom: 1px solid palette(midlight); border-right: 1px solid "
      "palette(midlight);"
      " padding: 1px 4px; }");

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(divider);
  layout->addLayout(buttons);
}

void TFilePropertiesDialog::ShowFor(const TFileProperties& properties) {
  Load(properties);
  show();
  raise();
  activateWindow();
}

void TFilePropertiesDialog::Load(const TFileProperties& properties) {
  for (const TPropertyRow& row : properties.rows) {
    QTreeWidgetItem* group = FindOrAdd(*list_, nullptr, QString::fromStdString(row.group));
    QTreeWidgetItem* item = FindOrAdd(*list_, group, QString::fromStdString(row.property));
    item->setText(1, QString::fromStdString(row.value));
    item->setToolTip(1, item->text(1));
  }
  FillTags(properties.metadata);
  FitHeight();
}

void TFilePropertiesDialog::FillTags(const TMetadata& metadata) {
  // The group is made anew for every fill (the fields differ from file to file); it keeps the state the
  // user left it in, and is left out for a file without tags.
  bool expanded = true;
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    if (list_->topLevelItem(g)->text(0) != tr(kTagGroup)) continue;
    expanded = list_->topLevelItem(g)->isExpanded();
    delete list_->takeTopLevelItem(g);
    break;
  }
  const std::vector<TTagRow> rows = TagRows(metadata);
  if (rows.empty()) return;
  QTreeWidgetItem* group = FindOrAdd(*list_, nullptr, tr(kTagGroup));
  for (const TTagRow& row : rows) {
    auto* item =
        new QTreeWidgetItem(group, {QString::fromStdString(row.label), QString::fromStdString(row.value)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(1, item->text(1));
  }
  group->setExpanded(expanded);
}

void TFilePropertiesDialog::FitHeight() {
  // Tall enough for every row with both groups open, so nothing hides behind a scroll bar whatever the
  // desktop's font; never smaller than the window's usual size.
  if (list_->topLevelItemCount() == 0) return;
  int rows = list_->topLevelItemCount();
  for (int g = 0; g < list_->topLevelItemCount(); ++g) rows += list_->topLevelItem(g)->childCount();
  // Every row is as high as the first: the rows are uniform.
  const int rowHeight = list_->visualItemRect(list_->topLevelItem(0)).height();
  list_->setMinimumHeight(std::min(rows * rowHeight + 2 * list_->frameWidth(), kMaximumListHeight));
  setFixedSize(kWidth, std::max(kMinimumHeight, layout()->minimumSize().height()));
}

QString TFilePropertiesDialog::Value(const QString& property) const {
  for (int g = 0; g < list_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* group = list_->topLevelItem(g);
    for (int i = 0; i < group->childCount(); ++i)
      if (group->child(i)->text(0) == property) return group->child(i)->text(1);
  }
  return {};
}

}  // namespace sonvale
