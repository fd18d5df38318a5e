// TMarkersWindow: the table of markers, its keys and buttons, and the requests they make.
#include "ui/dialogs/shell/markerswindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/utime.h"
#include "engine/viewgeometry.h"

namespace sonvale {

namespace {

// An item the user cannot edit (the position and length columns).
QTableWidgetItem* FixedItem() {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TMarkersWindow::TMarkersWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      table_(new QTableWidget(0, 3, this)),
      summary_(new QLabel(this)),
      remove_(new QPushButton(tr("&Remove"), this)),
      close_(new QPushButton(tr("Close"), this)) {
  setWindowTitle(tr("Markers"));
  setObjectName(QStringLiteral("MarkersWindow"));
  setModal(false);
  table_->setObjectName(QStringLiteral("MarkerTable"));
  table_->setHorizontalHeaderLabels({tr("Name"), tr("Position"), tr("Length")});
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A double-click jumps; a name is edited with F2 or a click on a row already selected.
  table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  table_->setWordWrap(false);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(kPositionColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kLengthColumn, QHeaderView::ResizeToContents);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->installEventFilter(this);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit jumpRequested(row); });
  connect(table_, &QTableWidget::cellChanged, this, &TMarkersWindow::NameEdited);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &TMarkersWindow::UpdateButtons);

  // Enter belongs to the table (it jumps): no button takes it as the default.
  remove_->setAutoDefault(false);
  close_->setAutoDefault(false);
  remove_->setToolTip(tr("Remove the selected markers and regions (Delete)"));
  connect(remove_, &QPushButton::clicked, this, [this] {
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty()) emit removeRequested(rows);
  });
  connect(close_, &QPushButton::clicked, this, &QDialog::hide);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(summary_, 1);
  buttons->addWidget(remove_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  resize(460, 320);
  Clear();
}

QString TMarkersWindow::PositionText(int64_t frames, int32_t sampleRate, bool timeScale) {
  if (!timeScale || sampleRate <= 0) return QString::number(frames);
  return QString::fromStdString(MsToTimeText(RoundEven(static_cast<double>(frames) / sampleRate * 1000.0)));
}

void TMarkersWindow::Load(const TMarkerRows& rows) {
  if (hasDocument_ && rows == rows_) return;
  // A list that gained or lost rows has its rows in other places: a selection kept by row number would
  // mark other markers. A rename keeps every row in its place.
  if (rows.markers.Size() != rows_.markers.Size()) table_->clearSelection();
  rows_ = rows;
  hasDocument_ = true;
  Fill();
}

void TMarkersWindow::Clear() {
  rows_ = TMarkerRows{};
  hasDocument_ = false;
  Fill();
}

void TMarkersWindow::Fill() {
  // The items are updated in place: a rename arrives here from inside the table's own change report, and
  // the item that reported it must outlive the report.
  filling_ = true;
  const auto& markers = rows_.markers.Items();
  table_->setRowCount(static_cast<int>(markers.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const TMarker& marker = markers[static_cast<size_t>(row)];
    if (table_->item(row, kNameColumn) == nullptr) table_->setItem(row, kNameColumn, new QTableWidgetItem);
    if (table_->item(row, kPositionColumn) == nullptr) table_->setItem(row, kPositionColumn, FixedItem());
    if (table_->item(row, kLengthColumn) == nullptr) table_->setItem(row, kLengthColumn, FixedItem());
    table_->item(row, kNameColumn)->setText(QString::fromStdString(marker.name));
    table_->item(row, kPositionColumn)
        ->setText(PositionText(marker.start, rows_.sampleRate, rows_.timeScale));
    table_->item(row, kLengthColumn)
        ->setText(marker.IsRegion() ? PositionText(marker.Length(), rows_.sampleRate, rows_.timeScale)
                                    : QString());
  }
  filling_ = false;
  table_->setEnabled(hasDocument_);
  const size_t regions = rows_.markers.Regions().size();
  summary_->setText(hasDocument_ ? tr("Markers: %1   Regions: %2").arg(markers.size() - regions).arg(regions)
                                 : tr("No document"));
  UpdateButtons();
}

QList<int> TMarkersWindow::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TMarkersWindow::UpdateButtons() {
  remove_->setEnabled(hasDocument_ && !SelectedRows().isEmpty());
}

void TMarkersWindow::NameEdited(int row, int column) {
  if (filling_ || column != kNameColumn || row < 0 || static_cast<size_t>(row) >= rows_.markers.Size())
    return;
  const QString name = table_->item(row, column)->text();
  if (name.toStdString() == rows_.markers[static_cast<size_t>(row)].name) return;
  emit renameRequested(row, name);
  // A rename the document did not take (it was busy) must not stay in the table as if it had.
  if (name.toStdString() != rows_.markers[static_cast<size_t>(row)].name) Fill();
}

bool TMarkersWindow::eventFilter(QObject* watched, QEvent* event) {
  // The main window's commands reach into this tool window by their shortcuts (Delete deletes audio, F2
  // renames at the cursor); the table's own keys must win while it has the focus.
  if (watched == table_ && event->type() == QEvent::ShortcutOverride && table_->hasFocus()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return ||
                  key->key() == Qt::Key_Enter)) {
      event->accept();
      return true;
    }
  }
  // Only keys the table itself gets: while a name is edited, the editor has the focus and keys of its own.
  if (watched == table_ && event->type() == QEvent::KeyPress && table_->hasFocus()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (table_->currentRow() >= 0) emit jumpRequested(table_->currentRow());
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      remove_->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace sonvale
