// The keyboard shortcuts dialog: the command table, key capture and the checks of a new shortcut.
#include "ui/dialogs/shell/shortcutsdialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

bool IsPlainEscape(const QEvent* event) {
  const auto* key = static_cast<const QKeyEvent*>(event);
  return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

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
        if (IsPlainEscape(event)) return QTableWidget::event(event);
        event->accept();
        return true;
      case QEvent::KeyPress:
        // Esc closes the dialog as it closes every other one; it is no key to capture.
        if (IsPlainEscape(event)) {
          event->ignore();
          return false;
        }
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) backspace();
        event->accept();
        return true;
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && !IsPlainEscape(event)) released(key->key(), key->modifiers());
        event->accept();
        return true;
      }
      default:
        return QTableWidget::event(event);
    }
  }
};

// Keys that only change what other keys mean, and keys the system could not name: with the modifiers held,
// a release of one of them is a chord being let go, never a shortcut of its own.
bool IsModifierKey(int key) {
  switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

// A command's words as a person reads them: the menus' mnemonic marks gone, a doubled one kept as "&".
QString WithoutMnemonics(QString text) {
  text.replace(QLatin1String("&&"), QString(QChar(0x1)));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  return text;
}

QString Quoted(const QString& text) {
  return '"' + text + '"';
}

QString Caption(const QString& name) {
  const TCommandInfo* info = FindCommand(name);
  return info != nullptr ? WithoutMnemonics(CommandText(info->caption)) : name;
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
      filter_(new QLineEdit(this)),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      reset_(new QPushButton(tr("Reset to defaults"), this)) {
  setWindowTitle(tr("Keyboard Shortcuts"));
  setModal(true);
  // Wide enough for the longest command name beside its shortcut.
  resize(560, 520);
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
  reset_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(reset_, &QPushButton::clicked, this, &TShortcutsDialog::ResetToDefaults);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(reset_);

  filter_->setPlaceholderText(tr("Filter by name or shortcut"));
  filter_->setClearButtonEnabled(true);
  connect(filter_, &QLineEdit::textChanged, this, &TShortcutsDialog::ApplyFilter);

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
  layout->addWidget(filter_, 0, 0);
  layout->addWidget(table_, 1, 0);
  layout->addLayout(buttons, 0, 1, 2, 1);
  layout->addWidget(caption, 2, 0, 1, 2);
  layout->addWidget(description_, 3, 0, 1, 2);
  layout->addWidget(divider, 4, 0, 1, 2);
  layout->addWidget(help, 5, 0, 1, 2);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(0, 1);
}

bool TShortcutsDialog::Edit(std::vector<TCommandShortCut>& table) {
  Fill(table);
  // Typing starts in the filter: a key pressed at the table would become a command's shortcut at once.
  filter_->setFocus();
  if (exec() != QDialog::Accepted) return false;
  table = Shortcuts();
  return true;
}

void TShortcutsDialog::Fill(const std::vector<TCommandShortCut>& table) {
  filter_->clear();
  table_->clearContents();
  table_->setRowCount(static_cast<int>(CommandNames().size()));
  int row = 0;
  for (const char* name : CommandNames()) {
    const TCommandInfo* info = FindCommand(name);
    const QString key = info != nullptr ? WithoutMnemonics(CommandText(info->category)) + " > " +
                                              WithoutMnemonics(CommandText(info->caption))
                                        : name;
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

void TShortcutsDialog::ResetToDefaults() {
  for (int row = 0; row < table_->rowCount(); ++row) {
    const TCommandInfo* info = FindCommand(table_->item(row, 0)->data(Qt::UserRole).toString());
    table_->item(row, kHotkeyColumn)->setText(ShortCutToText(info != nullptr ? info->shortcut : 0));
  }
}

void TShortcutsDialog::ApplyFilter(const QString& text) {
  const QString wanted = text.trimmed();
  for (int row = 0; row < table_->rowCount(); ++row) {
    const bool match = wanted.isEmpty() ||
                       table_->item(row, 0)->text().contains(wanted, Qt::CaseInsensitive) ||
                       table_->item(row, kHotkeyColumn)->text().contains(wanted, Qt::CaseInsensitive);
    table_->setRowHidden(row, !match);
  }
  // A key typed next goes to a row the user can see.
  if (table_->currentRow() >= 0 && !table_->isRowHidden(table_->currentRow())) return;
  for (int row = 0; row < table_->rowCount(); ++row) {
    if (!table_->isRowHidden(row)) {
      table_->setCurrentCell(row, 0);
      return;
    }
  }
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
