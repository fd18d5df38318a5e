// TColorPicker: the named colours, their swatches, and the custom colour through the colour chooser.
#include "ui/dialogs/settings/colorpicker.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>
#include <array>

#include "ui/settings/viewcolors.h"

namespace sonvale {

namespace {

struct TNamedColor {
  const char* name;
  uint32_t value;  // red in the lowest byte
};

// The sixteen standard colours, then the four extended ones; names shown translated.
constexpr std::array<TNamedColor, 20> kNamedColors = {{
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Maroon"), 0x000080},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Olive"), 0x008080},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Navy"), 0x800000},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Teal"), 0x808000},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Red"), 0x0000FF},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Yellow"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Blue"), 0xFF0000},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Aqua"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "White"), 0xFFFFFF},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Money Green"), 0xC0DCC0},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Sky Blue"), 0xF0CAA6},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Cream"), 0xF0FBFF},
    {QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Medium Gray"), 0xA4A0A0},
}};

// The names of the classic system colour numbers 0 to 24, shown translated.
constexpr std::array<const char*, 25> kSystemColorNames = {
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Scroll Bar"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Desktop"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Active Caption"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Inactive Caption"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Menu"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Window"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Window Frame"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Menu Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Window Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Caption Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Active Border"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Inactive Border"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "App Workspace"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Highlight"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Highlight Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Button Face"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Button Shadow"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Gray Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Button Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Inactive Caption Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Button Highlight"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "3D Dark Shadow"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "3D Light"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Info Text"),
    QT_TRANSLATE_NOOP("sonvale::TColorPicker", "Info Background"),
};

constexpr int kValueRole = Qt::UserRole;
constexpr int kUnnamedRole = Qt::UserRole + 1;
constexpr QSize kSwatchSize(26, 14);

bool IsSystemColor(uint32_t value) {
  return (value & 0xFFFFFF00u) == 0xFF000000u;
}

// A rounded swatch of `fill` with a thin frame that keeps white and black visible on any background.
QIcon Swatch(const QBrush& fill) {
  const qreal ratio = 2.0;  // drawn at twice the size so that it stays sharp on dense screens
  QPixmap pixmap(kSwatchSize * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(QPointF(0, 0), QSizeF(kSwatchSize)).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(QColor(0, 0, 0, 110), 1.0));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 3, 3);
  return QIcon(pixmap);
}

QIcon ColorSwatch(uint32_t value) {
  return Swatch(ResolveColor(value, QPalette()));
}

// The "Custom..." entry: a colour wheel, any colour.
QIcon RainbowSwatch() {
  QConicalGradient wheel(QPointF(kSwatchSize.width() / 2.0, kSwatchSize.height() / 2.0), 0);
  for (int i = 0; i <= 6; ++i) wheel.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 200, 240));
  return Swatch(wheel);
}

// The value of a colour the chooser returned.
uint32_t Value(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

}  // namespace

TColorPicker::TColorPicker(uint32_t defaultColor, QWidget* parent)
    : QComboBox(parent), defaultColor_(defaultColor) {
  setIconSize(kSwatchSize);
  setMaxVisibleItems(static_cast<int>(kNamedColors.size()) + 3);
  AddEntry(0, tr("Default"), defaultColor_);
  for (const TNamedColor& named : kNamedColors) AddEntry(count(), tr(named.name), named.value);
  addItem(RainbowSwatch(), tr("Custom..."));
  setCurrentIndex(0);
  lastColor_ = defaultColor_;

  askColor = [this](const QColor& initial) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(initial, this, tr("Color"));
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
  connect(this, &QComboBox::currentIndexChanged, this, &TColorPicker::Picked);
}

void TColorPicker::AddEntry(int at, const QString& name, uint32_t value) {
  insertItem(at, ColorSwatch(value), name, QVariant::fromValue<qulonglong>(value));
}

uint32_t TColorPicker::Color() const {
  const int index = currentIndex() >= 0 && currentIndex() != CustomIndex() ? currentIndex() : lastIndex_;
  const QVariant value = itemData(index, kValueRole);
  return static_cast<uint32_t>(value.toULongLong());
}

void TColorPicker::SetColor(uint32_t value) {
  // "Default" first, so that a picker tells which colours are still the default ones.
  for (int i = 0; i < CustomIndex(); ++i) {
    if (!itemData(i, kUnnamedRole).toBool() && itemData(i, kValueRole).toULongLong() == value) {
      setCurrentIndex(i);
      return;
    }
  }
  SetUnnamed(value);
}

// Shows `value` in the entry just above "Custom...", made when there is none yet.
void TColorPicker::SetUnnamed(uint32_t value) {
  int at = CustomIndex() - 1;
  if (!itemData(at, kUnnamedRole).toBool()) {
    at = CustomIndex();
    // Inserting above "Custom..." moves the current entry when that is "Custom..." itself; that move is
    // not a choice.
    const QSignalBlocker quiet(this);
    AddEntry(at, ColorName(value), value);
    setItemData(at, true, kUnnamedRole);
  } else {
    setItemText(at, ColorName(value));
    setItemIcon(at, ColorSwatch(value));
    setItemData(at, QVariant::fromValue<qulonglong>(value), kValueRole);
  }
  if (currentIndex() == at) {
    Picked(at);  // the same entry with a new colour: still a change
  } else {
    setCurrentIndex(at);
  }
}

void TColorPicker::Picked(int index) {
  if (index < 0) return;
  if (index == CustomIndex()) {
    const std::optional<QColor> chosen = askColor(ResolveColor(Color(), palette()));
    if (chosen) {
      SetUnnamed(Value(*chosen));
    } else {
      setCurrentIndex(lastIndex_);
    }
    return;
  }
  lastIndex_ = index;
  const uint32_t value = Color();
  if (value == lastColor_) return;  // e.g. back from a cancelled chooser
  lastColor_ = value;
  emit colorChanged(value);
}

QString TColorPicker::ColorName(uint32_t value) {
  for (const TNamedColor& named : kNamedColors)
    if (named.value == value) return tr(named.name);
  if (IsSystemColor(value)) {
    const uint32_t index = value & 0xFFu;
    if (index < kSystemColorNames.size()) return tr(kSystemColorNames[index]);
    return tr("System Color %1").arg(index);
  }
  const QColor color = ResolveColor(value, QPalette());
  return color.name(QColor::HexRgb).toUpper();
}

}  // namespace sonvale
