// The tag editor: common fields, cover picture and the table of the other fields.
#include "ui/dialogs/shell/tagsdialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialogs/shell/coverbox.h"

namespace sonvale {
namespace {

// The position of COMMENT in kCommonFields; that slot of fields_ stays null because the comment
// gets a multi-line box instead, and FieldText chooses its box by this index.
constexpr int kCommentIndex = 8;
// What a table row's items remember of the loaded field: the key item its key, the value item the text it
// showed and every value behind that text.
constexpr int kShownRole = Qt::UserRole;
// Only rows filled by Load carry these roles, so a row added by the user has no valid kValuesRole
// and Edited treats its value as typed text.
constexpr int kValuesRole = Qt::UserRole + 1;

// Several values become one text, for example {"Rock", "Pop"} shows as "Rock; Pop"; an empty
// vector gives an empty string. The text is never split back: Edited recovers the values by
// comparing against what was shown.
QString Joined(const std::vector<std::string>& values) {
  QStringList parts;
  for (const std::string& value : values) parts << QString::fromStdString(value);
  return parts.join("; ");
}

// Converts the values to a form a table item can hold as data; FromStringList turns it back for
// Edited.
QStringList ToStringList(const std::vector<std::string>& values) {
  QStringList list;
  for (const std::string& value : values) list << QString::fromStdString(value);
  return list;
}

std::vector<std::string> FromStringList(const QStringList& list) {
  std::vector<std::string> values;
  for (const QString& value : list) values.push_back(value.toStdString());
  return values;
}

// An exact, case-sensitive match against the nine common keys; Load uses it to keep these fields
// out of the table and FindProblem to refuse them there.
bool IsCommonKey(const std::string& key) {
  return std::any_of(TTagsDialog::kCommonFields.begin(), TTagsDialog::kCommonFields.end(),
                     [&key](const auto& field) { return key == field.key; });
}

// The cover the box edits: the first front cover, else the first picture of any type.
std::optional<size_t> CoverIndex(const std::vector<TPicture>& pictures) {
  // Returns the first match, so pictures typed {0, 3, 3} give 1; two pictures with no match give
  // 0, and no pictures give no cover.
  for (size_t i = 0; i < pictures.size(); ++i)
    if (pictures[i].type == 3) return i;
  return pictures.empty() ? std::nullopt : std::optional<size_t>(0);
}

// The key a table row's name text files the field under: the loaded key while the text still reads it.
std::string RowKey(const QString& text, const QString& loadedKey) {
  // An untouched loaded name is kept verbatim even where FieldKey would file it otherwise; any
  // other text is trimmed first, so " mood " reaches FieldKey as "mood".
  if (!loadedKey.isEmpty() && text == loadedKey) return loadedKey.toStdString();
  return FieldKey(text.trimmed().toStdString());
}

}  // namespace

TTagsDialog::TTagsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Edit Tags"));
  setModal(true);
  setSizeGripEnabled(true);

  cover_ = new TCoverBox(this);
  otherPictures_ = new QLabel(this);
  otherPictures_->setWordWrap(true);
  // Matching the preview's width keeps the note wrapping under the cover instead of widening the
  // cover column.
  otherPictures_->setFixedWidth(cover_->Preview()->width());
  otherPictures_->setAlignment(Qt::AlignHCenter);
  connect(cover_, &TCoverBox::problem, this, &TTagsDialog::ShowMessage);
  // Any change to the cover clears a message still showing, whether a cover problem or an OK
  // refusal.
  connect(cover_, &TCoverBox::changed, this, [this] { ShowMessage({}); });
  auto* coverColumn = new QVBoxLayout;
  coverColumn->addWidget(cover_);
  coverColumn->addWidget(otherPictures_);
  coverColumn->addStretch();

  auto* top = new QHBoxLayout;
  top->setSpacing(18);
  top->addLayout(coverColumn);
  top->addWidget(MakeCommonFields(), 1);

  message_ = new QLabel(this);
  message_->setObjectName("TagsMessage");
  message_->setWordWrap(true);
  message_->setStyleSheet("QLabel#TagsMessage { color: #b00020; font-weight: bold; }");
  message_->hide();

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accepted goes to the overridden accept, which validates the table before closing.
  connect(buttons_, &QDialogButtonBox::accepted, this, &TTagsDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &TTagsDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(12);
  layout->addLayout(top);
  layout->addWidget(MakeOtherFields(), 1);
  layout->addWidget(message_);
  layout->addWidget(buttons_);
  resize(720, 660);
  setMinimumSize(620, 560);
}

QWidget* TTagsDialog::MakeCommonFields() {
  auto* box = new QWidget(this);
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setVerticalSpacing(8);
  for (size_t i = 0; i < kCommonFields.size(); ++i) {
    // Skipping the comment slot leaves fields_[8] null; every use of fields_ must avoid that
    // index.
    if (i == kCommentIndex) continue;
    fields_[i] = new QLineEdit(box);
    fields_[i]->setObjectName(QString(kCommonFields[i].key));
  }
  // Numbers sit in short boxes on one row: track and disc as "3" or "3/12", the year as the date field.
  fields_[4]->setPlaceholderText("3/12");
  fields_[4]->setFixedWidth(72);
  fields_[5]->setPlaceholderText("1/2");
  fields_[5]->setFixedWidth(72);
  fields_[6]->setPlaceholderText("2024");
  fields_[6]->setFixedWidth(88);
  // Title, artist, album and album artist get a form row each; track, disc and year share the row
  // built below.
  for (size_t i = 0; i < 4; ++i) form->addRow(tr(kCommonFields[i].label) + ":", fields_[i]);
  auto* numbers = new QHBoxLayout;
  numbers->setSpacing(8);
  numbers->addWidget(fields_[4]);
  // Disc and year get labels of their own with buddies; the track box takes the row's "Track:"
  // label.
  for (size_t i : {size_t{5}, size_t{6}}) {
    auto* label = new QLabel(tr(kCommonFields[i].label) + ":", box);
    label->setBuddy(fields_[i]);
    numbers->addSpacing(10);
    numbers->addWidget(label);
    numbers->addWidget(fields_[i]);
  }
  numbers->addStretch();
  form->addRow(tr("Track:"), numbers);
  form->addRow(tr("Genre:"), fields_[7]);
  comment_ = new QPlainTextEdit(box);
  comment_->setObjectName("COMMENT");
  comment_->setTabChangesFocus(true);
  // Four lines of text plus 12 pixels for the frame and margins.
  comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 4 + 12);
  form->addRow(tr("Comment:"), comment_);
  return box;
}

QWidget* TTagsDialog::MakeOtherFields() {
  auto* group = new QGroupBox(tr("Other fields"), this);
  table_ = new QTableWidget(0, 2, group);
  table_->setHorizontalHeaderLabels({tr("Field"), tr("Value")});
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  table_->horizontalHeader()->resizeSection(0, 200);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 10);
  table_->setAlternatingRowColors(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // With AnyKeyPressed, typing on a selected cell starts editing it directly.
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideRight);

  add_ = new QPushButton(tr("Add Field"), group);
  remove_ = new QPushButton(tr("Remove Field"), group);
  add_->setToolTip(tr("Add a field of your own (for example MOOD or COMPOSER)"));
  remove_->setToolTip(tr("Remove the selected fields"));
  remove_->setEnabled(false);
  connect(add_, &QPushButton::clicked, this, [this] { AddRow(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    QList<int> rows;
    // Rows are removed from the bottom up so each removal leaves the indices still pending intact:
    // with rows 1 and 3 selected, 3 goes first, then 1.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) table_->removeRow(row);
  });
  // Remove is usable only while rows are selected; Load clears the selection, so it starts
  // disabled.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { remove_->setEnabled(table_->selectionModel()->hasSelection()); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(remove_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);
  return group;
}

// A linear search by key text; it returns null for unknown keys and for COMMENT, whose slot holds
// no line edit.
QLineEdit* TTagsDialog::Field(const char* key) const {
  for (size_t i = 0; i < kCommonFields.size(); ++i)
    if (std::string(kCommonFields[i].key) == key) return fields_[i];
  return nullptr;
}

QString TTagsDialog::FieldText(size_t index) const {
  return index == kCommentIndex ? comment_->toPlainText() : fields_[index]->text();
}

QPushButton* TTagsDialog::OkButton() const {
  return buttons_->button(QDialogButtonBox::Ok);
}
QPushButton* TTagsDialog::CancelButton() const {
  return buttons_->button(QDialogButtonBox::Cancel);
}

void TTagsDialog::Load(const TMetadata& metadata, const QString& fileName) {
  // The copy is what Edited falls back on for untouched fields, untouched rows and all pictures.
  loaded_ = metadata;
  const QString file = QFileInfo(fileName).fileName();
  setWindowTitle(file.isEmpty() ? tr("Edit Tags") : tr("Edit Tags - %1").arg(file));
  for (size_t i = 0; i < kCommonFields.size(); ++i) {
    const auto found = metadata.fields.find(kCommonFields[i].key);
    // A key missing from the metadata shows as an empty box.
    const QString text = found == metadata.fields.end() ? QString() : Joined(found->second);
    if (i == kCommentIndex)
      comment_->setPlainText(text);
    else
      fields_[i]->setText(text);
    // Read back from the box instead of using text, so an untouched field compares equal in Edited
    // even where the box changed the text on the way in.
    shown_[i] = FieldText(i);
  }
  table_->setRowCount(0);
  // Rows follow the iteration order of metadata.fields; the common keys stay in their boxes.
  for (const auto& [key, values] : metadata.fields) {
    if (IsCommonKey(key)) continue;
    // A non-empty key means AddRow does not start editing the name.
    const int row = AddRow(QString::fromStdString(key), Joined(values));
    table_->item(row, 0)->setData(kShownRole, QString::fromStdString(key));
    table_->item(row, 1)->setData(kShownRole, table_->item(row, 1)->text());
    table_->item(row, 1)->setData(kValuesRole, ToStringList(values));
    if (IsEncoderField(key)) {
      // Kept in the document, but a save writes its own encoder's in its place: shown as such.
      for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* item = table_->item(row, column);
        item->setForeground(palette().color(QPalette::PlaceholderText));
        item->setToolTip(tr("Saving writes the encoder's own value in place of this field"));
      }
    }
  }
  // With no selection and no current cell, the table starts quiet and Remove disabled.
  table_->clearSelection();
  table_->setCurrentCell(-1, -1);
  coverIndex_ = CoverIndex(metadata.pictures);
  cover_->SetPicture(coverIndex_ ? std::optional<TPicture>(metadata.pictures[*coverIndex_]) : std::nullopt);
  // With three pictures and a cover found, two remain: "2 more pictures kept as they are."
  const size_t others = metadata.pictures.size() - (coverIndex_ ? 1 : 0);
  otherPictures_->setText(others == 0   ? QString()
                          : others == 1 ? tr("1 more picture kept as it is.")
                                        : tr("%1 more pictures kept as they are.").arg(others));
  otherPictures_->setVisible(others > 0);
  // The dialog is kept between uses, so a refusal left from the last use is cleared.
  ShowMessage({});
  fields_[0]->setFocus();
}

int TTagsDialog::AddRow(const QString& key, const QString& value) {
  const int row = table_->rowCount();
  table_->insertRow(row);
  table_->setItem(row, 0, new QTableWidgetItem(key));
  auto* valueItem = new QTableWidgetItem(value);
  // The tooltip shows the whole value, since the cell elides it at the right.
  valueItem->setToolTip(value);
  table_->setItem(row, 1, valueItem);
  // Only a nameless row, as from Add Field, is scrolled to and opened for typing its name.
  if (key.isEmpty()) {
    table_->setCurrentCell(row, 0);
    table_->scrollToItem(table_->item(row, 0));
    table_->editItem(table_->item(row, 0));
  }
  return row;
}

TMetadata TTagsDialog::Edited() const {
  // Starts empty: a common field left without a loaded key and with no text, or cleared by the
  // user, is absent from the result.
  TMetadata edited;
  for (size_t i = 0; i < kCommonFields.size(); ++i) {
    const std::string key = kCommonFields[i].key;
    const QString text = FieldText(i);
    const auto loaded = loaded_.fields.find(key);
    // Text left as loaded keeps every value it stands for, byte for byte.
    if (loaded != loaded_.fields.end() && text == shown_[i])
      edited.fields[key] = loaded->second;
    else if (!text.isEmpty())
      edited.fields[key] = {text.toStdString()};
  }
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* keyItem = table_->item(row, 0);
    const QTableWidgetItem* valueItem = table_->item(row, 1);
    const QString keyText = keyItem != nullptr ? keyItem->text() : QString();
    const QString value = valueItem != nullptr ? valueItem->text() : QString();
    if (keyText.trimmed().isEmpty()) continue;  // an unused row; a value without a name is refused by OK
    const std::string key = RowKey(keyText, keyItem->data(kShownRole).toString());
    // Only a loaded row whose value text still reads as shown keeps every original value, under
    // its possibly renamed key. For example, "a; b" left alone gives {"a", "b"}, while "a; b"
    // typed into a new row gives the one value "a; b". An emptied value drops the field.
    if (valueItem != nullptr && valueItem->data(kValuesRole).isValid() &&
        value == valueItem->data(kShownRole).toString())
      edited.fields[key] = FromStringList(valueItem->data(kValuesRole).toStringList());
    else if (!value.isEmpty())
      edited.fields[key] = {value.toStdString()};
  }
  // Pictures other than the cover pass through unchanged and in order.
  edited.pictures = loaded_.pictures;
  const std::optional<TPicture>& cover = cover_->Picture();
  // The cover is replaced in place, erased if the box was cleared, or put first if one was added;
  // with no cover before or after, the list stays as loaded.
  if (coverIndex_ && cover)
    edited.pictures[*coverIndex_] = *cover;
  else if (coverIndex_)
    edited.pictures.erase(edited.pictures.begin() + static_cast<std::ptrdiff_t>(*coverIndex_));
  else if (cover)
    edited.pictures.insert(edited.pictures.begin(), *cover);
  return edited;
}

// Each row is checked in turn for a value without a name, a bad name, a common key and a repeated
// key, and the first row that fails is returned; rows with neither name nor value are skipped.
int TTagsDialog::FindProblem(QString& problem) const {
  QSet<QString> seen;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QTableWidgetItem* keyItem = table_->item(row, 0);
    const QTableWidgetItem* valueItem = table_->item(row, 1);
    const QString keyText = keyItem != nullptr ? keyItem->text() : QString();
    const QString value = valueItem != nullptr ? valueItem->text() : QString();
    if (keyText.trimmed().isEmpty()) {
      if (value.isEmpty()) continue;
      problem = tr("The value \"%1\" needs a field name.").arg(value.left(40));
      return row;
    }
    const QString loadedKey = keyItem->data(kShownRole).toString();
    const std::string key = RowKey(keyText, loadedKey);
    // A name read from the file passes as it is: the formats that cannot hold it drop it on saving.
    if (loadedKey.isEmpty() || keyText != loadedKey) {
      const std::string why = FieldKeyProblem(keyText.trimmed().toStdString());
      if (!why.empty()) {
        problem = QString::fromStdString(why);
        return row;
      }
    }
    const QString name = QString::fromStdString(key);
    if (IsCommonKey(key)) {
      problem = tr("The field %1 has its own box above; fill it in there.").arg(name);
      return row;
    }
    // Rows are compared by the key RowKey gives, not by their raw text.
    if (seen.contains(name)) {
      problem = tr("The field %1 is in the table twice.").arg(name);
      return row;
    }
    seen.insert(name);
  }
  return -1;
}

// The row is dropped; only the reason is wanted.
QString TTagsDialog::Problem() const {
  QString problem;
  FindProblem(problem);
  return problem;
}

void TTagsDialog::ShowMessage(const QString& text) {
  message_->setText(text);
  // An empty text hides the label, so no blank red line takes space.
  message_->setVisible(!text.isEmpty());
}

// A refusal keeps the dialog open, puts the current cell on the offending row's name and gives the
// table focus so the user can fix it at once.
void TTagsDialog::accept() {
  QString problem;
  const int row = FindProblem(problem);
  if (row >= 0) {
    ShowMessage(problem);
    table_->setCurrentCell(row, 0);
    table_->setFocus();
    return;
  }
  // The message is cleared before closing, so a dialog reused later does not show an old refusal.
  ShowMessage({});
  QDialog::accept();
}

}  // namespace sonvale
