// TSettingsDialog: the four pages, Browse, the colour profile buttons and the order in which OK applies.
#include "ui/dialogs/settings/settingsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ui/common/plainmessagebox.h"
#include "ui/dialogs/settings/colorpicker.h"
#include "ui/dialogs/settings/colorpreview.h"
#include "ui/common/dialogbuttons.h"
#include "engine/textformat.h"

namespace sonvale {

namespace {

// The labels of the colour pickers, in page order, and which colour each one edits; shown translated.
struct TPickerField {
  const char* label;
  uint32_t TViewColors::*color;
};
constexpr std::array<TPickerField, 8> kPickerFields = {{
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Background gradient from:"), &TViewColors::backcolor1},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "to:"), &TViewColors::backcolor2},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Scales:"), &TViewColors::scalecolor},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Wave Data:"), &TViewColors::wavecolor},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Selection:"), &TViewColors::selectioncolor},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Text:"), &TViewColors::textcolor},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Grid Lines:"), &TViewColors::gridcolor},
    {QT_TRANSLATE_NOOP("sonvale::TSettingsDialog", "Cursor:"), &TViewColors::cursorcolor},
}};

// A page: its heading, then its content, then the rest of the height left empty.
QWidget* Page(const QString& heading, const QList<QWidget*>& content) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* title = new QLabel(heading);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.35);
  font.setBold(true);
  title->setFont(font);
  column->addWidget(title);
  for (QWidget* widget : content) column->addWidget(widget);
  column->addStretch();
  return page;
}

QFormLayout* Form(QWidget* parent) {
  auto* form = new QFormLayout(parent);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(8);
  return form;
}

}  // namespace

// The page builders run inside this array, so every control they create exists before the rest of
// the constructor; the entries are in list order, and the icons below must stay index-for-index
// with them.
TSettingsDialog::TSettingsDialog(const QStringList& devices, TSettingsActions actions, QWidget* parent)
    : QDialog(parent),
      actions_(std::move(actions)),
      pages_(new QListWidget),
      stack_(new QStackedWidget),
      ok_(new QPushButton(tr("&OK"))),
      cancel_(new QPushButton(tr("&Cancel"))) {
  setWindowTitle(tr("Settings"));
  setObjectName(QStringLiteral("SettingsDialog"));

  const std::pair<QString, QWidget*> pages[] = {
      {tr("System"), MakeSystemPage()},
      {tr("Devices"), MakeDevicesPage(devices)},
      {tr("Colors"), MakeColorsPage()},
      {tr("Layout"), MakeLayoutPage()},
  };
  const QStyle::StandardPixmap icons[] = {QStyle::SP_ComputerIcon, QStyle::SP_MediaVolume,
                                          QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView};
  int textWidth = 0;
  for (size_t i = 0; i < std::size(pages); ++i) {
    auto* item = new QListWidgetItem(style()->standardIcon(icons[i]), pages[i].first, pages_);
    // Each row is the taller of the font's height and the 20-pixel icon, plus 16 pixels of
    // padding: a 15-pixel font gives rows 36 pixels high.
    item->setSizeHint(QSize(0, std::max(fontMetrics().height(), 20) + 16));
    stack_->addWidget(pages[i].second);
    textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(pages[i].first));
  }
  pages_->setObjectName(QStringLiteral("SettingsPages"));
  pages_->setIconSize(QSize(20, 20));
  // Just wide enough for the longest label plus the 20-pixel icon and 48 pixels of margin: a
  // longest label of 60 pixels gives a list 128 pixels wide.
  pages_->setFixedWidth(textWidth + 20 + 48);
  pages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row i shows page i, which holds because the items and the stack's widgets were added in the
  // same loop; row 0 is chosen after connecting, so both the list and the stack start on the first
  // page.
  connect(pages_, &QListWidget::currentRowChanged, stack_, &QStackedWidget::setCurrentIndex);
  pages_->setCurrentRow(0);

  auto* body = new QHBoxLayout;
  body->setSpacing(18);
  body->addWidget(pages_);
  body->addWidget(stack_, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(14);
  column->addLayout(body, 1);
  column->addLayout(OkCancelRow(*this, ok_, cancel_));
  // OK goes through the overridden accept(), which applies the controls before closing.
  connect(ok_, &QPushButton::clicked, this, &TSettingsDialog::accept);

  // The default folder chooser and error box are set once the controls exist; tests assign their
  // own after construction.
  askFolder = [this](const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };
  showError = [this](const QString& text) {
    ExecPlainMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
  };
  setMinimumWidth(700);
}

QWidget* TSettingsDialog::MakeSystemPage() {
  auto* folderGroup = new QGroupBox(tr("  Temporary Folder  "));
  tempFolder_ = new QLineEdit;
  browse_ = new QPushButton(tr("Browse..."));
  auto* folderRow = new QHBoxLayout(folderGroup);
  folderRow->addWidget(tempFolder_, 1);
  folderRow->addWidget(browse_);
  // Browse changes only the text field; nothing reaches the record until OK.
  connect(browse_, &QPushButton::clicked, this, &TSettingsDialog::Browse);

  auto* undoRow = new QWidget;
  // "100" stands only until Load puts in the stored limit.
  undo_ = new QLineEdit(QStringLiteral("100"));
  // Typing is limited to digits and an empty text is allowed, so what a user types is empty or a
  // run of digits, possibly more than an int32 can hold.
  undo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), undo_));
  // Room for ten digits, enough for the largest int32 value, plus 16 pixels for the frame.
  undo_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
  undo_->setAlignment(Qt::AlignRight);
  auto* undoLayout = new QHBoxLayout(undoRow);
  undoLayout->setContentsMargins(0, 0, 0, 0);
  auto* undoLabel = new QLabel(tr("Max number of undo operations (0 - unlimited ):"));
  undoLabel->setBuddy(undo_);
  undoLayout->addWidget(undoLabel);
  undoLayout->addWidget(undo_);
  undoLayout->addStretch();

  updates_ = new QCheckBox(tr("Check for Updates at startup"));
  return Page(tr("System"), {folderGroup, undoRow, updates_});
}

QWidget* TSettingsDialog::MakeDevicesPage(const QStringList& devices) {
  auto* group = new QGroupBox(tr("  Playback Device  "));
  devices_ = new QComboBox;
  // Item i is device i, so a combo index is stored as the device number without conversion.
  devices_->addItems(devices);
  devices_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  devices_->setMinimumContentsLength(24);
  auto* row = new QVBoxLayout(group);
  row->addWidget(devices_);
  return Page(tr("Devices"), {group});
}

QWidget* TSettingsDialog::MakeColorsPage() {
  auto* pickerBox = new QWidget;
  auto* row = new QHBoxLayout(pickerBox);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(18);
  // The form has no owner until the next line adds it to the row.
  auto* form = Form(nullptr);
  row->addLayout(form);
  preview_ = new TColorPreview;
  row->addWidget(preview_, 1);
  // The pickers start from the default colours; Load then puts in the stored ones.
  const TViewColors defaults;
  for (size_t i = 0; i < kPickerFields.size(); ++i) {
    pickers_[i] = new TColorPicker(defaults.*kPickerFields[i].color);
    form->addRow(tr(kPickerFields[i].label), pickers_[i]);
    // A change to any picker repaints the preview with all eight current colours, not only the one
    // that changed.
    connect(pickers_[i], &TColorPicker::colorChanged, this, [this] { preview_->SetColors(PickerColors()); });
  }

  auto* profiles = new QGroupBox(tr(" Color Profiles "));
  profileCombo_ = new QComboBox;
  // Editable so a new profile name can be typed; NoInsert keeps Enter from adding the typed text
  // as an item, since the items must stay index-for-index with the profile list.
  profileCombo_->setEditable(true);
  profileCombo_->setInsertPolicy(QComboBox::NoInsert);
  profileCombo_->setCompleter(nullptr);  // names are exact: completing "dark" to "Dark" would change the name
  profileCombo_->lineEdit()->setPlaceholderText(tr("Profile name"));
  add_ = new QPushButton(tr("Add"));
  add_->setToolTip(tr("Add a new color theme or update an existing"));
  delete_ = new QPushButton(tr("Delete"));
  delete_->setToolTip(tr("Delete selected theme"));
  auto* profileRow = new QHBoxLayout(profiles);
  profileRow->addWidget(profileCombo_, 1);
  profileRow->addWidget(add_);
  profileRow->addWidget(delete_);
  connect(profileCombo_, &QComboBox::editTextChanged, this, &TSettingsDialog::ProfileTextChanged);
  // activated fires only when the user picks an item, so setting the index in code, as Load and
  // DeleteProfile do, never overwrites the pickers.
  connect(profileCombo_, &QComboBox::activated, this, &TSettingsDialog::ProfileChosen);
  connect(add_, &QPushButton::clicked, this, &TSettingsDialog::AddProfile);
  connect(delete_, &QPushButton::clicked, this, &TSettingsDialog::DeleteProfile);
  return Page(tr("Colors"), {pickerBox, profiles});
}

QWidget* TSettingsDialog::MakeLayoutPage() {
  auto* windows = new QGroupBox(tr("  Windows Layout  "));
  // Owned by the group box; the ids 0 to 2 given below are the values kept in the record's layout
  // field.
  layout_ = new QButtonGroup(windows);
  auto* radios = new QVBoxLayout(windows);
  const char* const names[] = {QT_TR_NOOP("Cascade"), QT_TR_NOOP("Auto-tile"), QT_TR_NOOP("Maximized")};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(tr(names[i]));
    layout_->addButton(radio, i);
    radios->addWidget(radio);
  }

  auto* toolbarGroup = new QGroupBox(tr(" Toolbar "));
  toolbar_ = new QComboBox;
  // Index 0 is small icons: Apply passes toolbarmode == 0 to setupToolbar as "small".
  toolbar_->addItems({tr("Small Icons"), tr("Large Icons")});
  auto* row = new QHBoxLayout(toolbarGroup);
  row->addWidget(toolbar_);
  row->addStretch();
  return Page(tr("Layout"), {windows, toolbarGroup});
}

void TSettingsDialog::Load(TConfig& cfg, TColorProfiles& profiles) {
  // Kept as pointers because OK and the profile buttons write to them later, so both must outlive
  // the dialog's use.
  config_ = &cfg;
  profiles_ = &profiles;
  tempFolder_->setText(cfg.tempfolder);
  SetPickerColors(cfg.colors);
  // An index past the list selects nothing: with 3 devices and a stored 5, no device is chosen and
  // Apply then keeps 5.
  devices_->setCurrentIndex(cfg.pcard < devices_->count() ? cfg.pcard : -1);
  // An id with no button leaves the radios untouched.
  if (QAbstractButton* button = layout_->button(cfg.layout)) button->setChecked(true);
  updates_->setChecked(cfg.updates);
  undo_->setText(QString::number(cfg.undolevels));
  toolbar_->setCurrentIndex(cfg.toolbarmode);

  profileCombo_->clear();
  // Filled in profile order, so combo index i is profile i; ProfileChosen and DeleteProfile depend
  // on this.
  for (const TColorProfile& profile : profiles) profileCombo_->addItem(profile.name);
  profileCombo_->setCurrentIndex(-1);
  profileCombo_->clearEditText();
  // Called directly, so Add and Delete start disabled for the empty text without relying on the
  // clear emitting a change.
  ProfileTextChanged();
}

bool TSettingsDialog::Run(TConfig& cfg, TColorProfiles& profiles) {
  Load(cfg, profiles);
  return exec() == QDialog::Accepted;
}

void TSettingsDialog::Browse() {
  const QString chosen = askFolder(tr("Select the folder for temporary files"), tempFolder_->text());
  // An empty result is a cancelled chooser, and the field keeps its text.
  if (chosen.isEmpty()) return;
  try {
    // The field gets what ScratchFolder returns, not the chosen path itself; on a runtime_error
    // the field stays as it was and the message is shown.
    tempFolder_->setText(ScratchFolder(chosen));
  } catch (const std::runtime_error& error) {
    showError(QString::fromStdString(error.what()));
  }
}

void TSettingsDialog::ProfileTextChanged() {
  // A name of only spaces counts as empty.
  const bool named = !profileCombo_->currentText().trimmed().isEmpty();
  add_->setEnabled(named);
  delete_->setEnabled(named);
}

void TSettingsDialog::ProfileChosen(int index) {
  // The guards cover an activation before Load has set the list and an index past its end.
  if (profiles_ && index >= 0 && index < static_cast<int>(profiles_->size()))
    SetPickerColors(ViewColors((*profiles_)[static_cast<size_t>(index)].colors));
}

void TSettingsDialog::AddProfile() {
  // Not trimmed: names are compared exactly, so "Dark" and "Dark " are two profiles.
  const QString name = profileCombo_->currentText();
  if (!profiles_ || name.trimmed().isEmpty()) return;
  const TProfileColors colors = ProfileColors(PickerColors());
  // An existing name has its colours overwritten in place, and the combo is left alone, so no
  // duplicate item appears.
  for (TColorProfile& profile : *profiles_) {
    if (profile.name == name) {
      profile.colors = colors;
      return;
    }
  }
  // Appended to both lists, keeping combo index i equal to profile i; setEditText keeps the name
  // shown after the item is added.
  profiles_->push_back(TColorProfile{name, colors});
  profileCombo_->addItem(name);
  profileCombo_->setEditText(name);
}

void TSettingsDialog::DeleteProfile() {
  const QString name = profileCombo_->currentText();
  if (!profiles_ || name.trimmed().isEmpty()) return;
  for (size_t i = 0; i < profiles_->size(); ++i) {
    if ((*profiles_)[i].name == name) {
      // The same index is removed from the combo, which holds because the two lists are kept in
      // step; clearing the text then disables both buttons through editTextChanged.
      profiles_->erase(profiles_->begin() + static_cast<std::ptrdiff_t>(i));
      profileCombo_->removeItem(static_cast<int>(i));
      profileCombo_->setCurrentIndex(-1);
      profileCombo_->clearEditText();
      return;
    }
  }
}

TViewColors TSettingsDialog::PickerColors() const {
  TViewColors colors;
  // Starts from a default record and overwrites all eight colour fields through the member
  // pointers, one per picker.
  for (size_t i = 0; i < kPickerFields.size(); ++i) colors.*kPickerFields[i].color = pickers_[i]->Color();
  return colors;
}

void TSettingsDialog::SetPickerColors(const TViewColors& colors) {
  for (size_t i = 0; i < kPickerFields.size(); ++i) pickers_[i]->SetColor(colors.*kPickerFields[i].color);
}

void TSettingsDialog::Apply() {
  // Without Load there is no record, and OK only closes the dialog.
  if (!config_) return;
  TConfig& cfg = *config_;
  cfg.tempfolder = tempFolder_->text();
  // With no device to choose from, the stored choice stays as it was.
  if (devices_->currentIndex() >= 0) {
    cfg.pcard = devices_->currentIndex();
    if (actions_.setPlaybackDevice) actions_.setPlaybackDevice(cfg.pcard);
  }
  cfg.colors = PickerColors();
  // -1 means no radio is checked, and the stored layout stays.
  if (layout_->checkedId() >= 0) cfg.layout = layout_->checkedId();
  cfg.updates = updates_->isChecked();
  // TextToInt is given the range 0 to the int32 maximum and throws EConvertError for text it
  // cannot read; by then the folder, device, colours, layout and update flag are already in the
  // record, while the undo action, the toolbar and the view-colour steps below do not run.
  cfg.undolevels =
      static_cast<int32_t>(TextToInt(undo_->text().toStdString(), 0, std::numeric_limits<int32_t>::max()));
  if (actions_.setUndoLevels) actions_.setUndoLevels(cfg.undolevels);
  if (toolbar_->currentIndex() >= 0) cfg.toolbarmode = toolbar_->currentIndex();
  if (actions_.setupToolbar) actions_.setupToolbar(cfg.toolbarmode == 0);
  if (actions_.setViewColors) actions_.setViewColors(cfg.colors);
}

// The dialog closes with OK whether or not Apply threw; the error is shown first.
void TSettingsDialog::accept() {
  try {
    Apply();
  } catch (const EConvertError& error) {
    showError(QString::fromStdString(error.what()));
  }
  QDialog::accept();
}

}  // namespace sonvale
