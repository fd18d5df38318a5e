// The keyboard shortcuts dialog: the command table, key capture and the checks of a new shortcut.
#include "ui/dialogs/shell/shortcutsdialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/commands/commandlist.h"
#include "ui/common/plainmessagebox.h"
#include "ui/common/productname.h"

namespace sonvale {

namespace {

constexpr int kHotkeyColumn = 1;
constexpr const char* kHelpText = QT_TRANSLATE_NOOP(
    "sonvale::TShortcutsDialog",
    "Click on an Item and press the shortcut you desire. Press the Backspace button to clear the shortcut.");

// The table's keyboard: keys choose nothing here, they are the shortcut being typed. Shortcut overrides are
// taken so that no other shortcut of the application fires while the table has the focus, and Tab is caught
// before focus navigation sees it.
class TKeyCaptureTable : public QTableWidget {
 public:
  std::function<void()> backspace;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> released;

  using QTableWidget::QTableWidget;

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        event->accept();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) backspace();
        event->accept();
        return true;
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) released(key->key(), key->modifiers());
        event->accept();
        return true;
      }
      default:
        return QTableWidget::event(event);
    }
  }
};

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

QString Quoted(const QString& text) {
  return '"' + text + '"';
}

QString Caption(const QString& name) {
  const TCommandInfo* info = FindCommand(name);
  return info != nullptr ? CommandText(info->caption) : name;
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TShortcutsDialog::TShortcutsDialog(QWidget* parent)
    : QDialog(parent),
      table_(new TKeyCaptureTable(0, 2, this)),
      description_(new QLabel(this)),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
  setWindowTitle(tr("Keyboard Shortcuts"));
  setModal(true);
  resize(445, 439);
  setMinimumSize(390, 300);

  showError = [this](const QString& text) {
    ExecPlainMessageBox(QMessageBox::Critical, kProductName, text, QMessageBox::Ok, this);
  };
  askReassign = [this](const QString& text) {
    const auto box = MakePlainMessageBox(QMessageBox::Critical, tr("Confirm"), text,
                                         QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setDefaultButton(QMessageBox::Ok);
    return box->exec() == QMessageBox::Ok;
  };

  table_->setHorizontalHeaderLabels({tr("Function"), tr("Hotkey")});
  // The function names take what the hot keys leave, so the table never scrolls sideways.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(kHotkeyColumn, QHeaderView::Fixed);
  table_->setColumnWidth(kHotkeyColumn, 107);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideRight);
  auto* capture = static_cast<TKeyCaptureTable*>(table_);
  capture->backspace = [this] { SetHotkeyText(table_->currentRow(), QString()); };
  capture->released = [this](int key, Qt::KeyboardModifiers modifiers) { KeyReleased(key, modifiers); };
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { ShowHint(row); });

  ok_->setDefault(true);
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();

  auto* caption = new QLabel(tr("Description:"), this);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  description_->setWordWrap(true);
  description_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  description_->setMinimumHeight(2 * description_->fontMetrics().lineSpacing());
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  auto* help = new QLabel(tr(kHelpText), this);
  help->setWordWrap(true);
  help->setForegroundRole(QPalette::PlaceholderText);

  auto* layout = new QGridLayout(this);
  layout->addWidget(table_, 0, 0);
  layout->addLayout(buttons, 0, 1);
  layout->addWidget(caption, 1, 0, 1, 2);
  layout->addWidget(description_, 2, 0, 1, 2);
  layout->addWidget(divider, 3, 0, 1, 2);
  layout->addWidget(help, 4, 0, 1, 2);
  layout->setRowStretch(0, 1);
  layout->setColumnStretch(0, 1);
}

bool TShortcutsDialog::Edit(std::vector<TCommandShortCut>& table) {
  Fill(table);
  table_->setFocus();
  if (exec() != QDialog::Accepted) return false;
  table = Shortcuts();
  return true;
}

void TShortcutsDialog::Fill(const std::vector<TCommandShortCut>& table) {
  table_->clearContents();
  table_->setRowCount(static_cast<int>(CommandNames().size()));
  int row = 0;
  for (const char* name : CommandNames()) {
    const TCommandInfo* info = FindCommand(name);
    const QString key =
        info != nullptr ? CommandText(info->category) + " > " + CommandText(info->caption) : name;
    TShortCut shortcut = 0;
    for (const TCommandShortCut& entry : table) {
      if (entry.name == name) {
        shortcut = entry.shortcut;
        break;
      }
    }
    auto* keyItem = ReadOnlyItem(key);
    keyItem->setData(Qt::UserRole, QString::fromUtf8(name));
    if (info != nullptr) keyItem->setToolTip(HintToolTip(CommandText(info->hint)));
    table_->setItem(row, 0, keyItem);
    table_->setItem(row, kHotkeyColumn, ReadOnlyItem(ShortCutToText(shortcut)));
    ++row;
  }
  table_->setCurrentCell(0, 0);
  table_->scrollToTop();
  ShowHint(table_->currentRow());
}

std::vector<TCommandShortCut> TShortcutsDialog::Shortcuts() const {
  std::vector<TCommandShortCut> result;
  for (int row = 0; row < table_->rowCount(); ++row) {
    result.push_back({table_->item(row, 0)->data(Qt::UserRole).toString(),
                      TextToShortCut(table_->item(row, kHotkeyColumn)->text())});
  }
  return result;
}

void TShortcutsDialog::SetHotkeyText(int row, const QString& text) {
  if (row < 0 || row >= table_->rowCount()) return;
  table_->item(row, kHotkeyColumn)->setText(text);
  Validate(row);
}

void TShortcutsDialog::ShowHint(int row) {
  const TCommandInfo* info = row >= 0 && row < table_->rowCount()
                                 ? FindCommand(table_->item(row, 0)->data(Qt::UserRole).toString())
                                 : nullptr;
  description_->setText(info != nullptr ? CommandText(info->hint) : QString());
}

void TShortcutsDialog::Validate(int row) {
  const QString text = table_->item(row, kHotkeyColumn)->text();
  if (text.trimmed().isEmpty()) return;
  const TShortCut shortcut = TextToShortCut(text);
  if (shortcut == 0) {
    showError(tr("%1 is not valid shortcut").arg(Quoted(text)));
    return;
  }
  for (int other = 0; other < table_->rowCount(); ++other) {
    if (other == row || TextToShortCut(table_->item(other, kHotkeyColumn)->text()) != shortcut) continue;
    const QString question =
        tr("Shortcut %1 already assigned to %2 function. Reassign to %3 function?")
            .arg(Quoted(text), Quoted(Caption(table_->item(other, 0)->data(Qt::UserRole).toString())),
                 Quoted(Caption(table_->item(row, 0)->data(Qt::UserRole).toString())));
    table_->item(askReassign(question) ? other : row, kHotkeyColumn)->setText(QString());
    return;
  }
}

void TShortcutsDialog::KeyReleased(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Backspace || IsModifierKey(key)) return;
  // Shift+Tab arrives as its own key; as a shortcut it is Tab with Shift held.
  if (key == Qt::Key_Backtab) key = Qt::Key_Tab;
  // A key the shortcut table cannot name (a media key, anything with Meta) leaves the row as it is.
  const TShortCut shortcut =
      FromKeySequence(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))));
  if (shortcut == 0) return;
  SetHotkeyText(table_->currentRow(), ShortCutToText(shortcut));
}

}  // namespace sonvale
