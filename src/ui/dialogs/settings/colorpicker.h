// TColorPicker: a drop-down list of colours, each with a swatch and a readable name: a "Default" entry that
// stands for the picker's own default colour, the standard and extended named colours, the current colour
// when it has no name, and "Custom..." which asks for any colour through the system colour chooser.
//
// Colours are the settings' 32-bit values (red in the lowest byte; 0xFF0000nn a system colour, shown with
// the current palette). User-interface thread only.
#pragma once

#include <QColor>
#include <QComboBox>
#include <cstdint>
#include <functional>
#include <optional>

namespace sonvale {

class TColorPicker : public QComboBox {
  Q_OBJECT

 public:
  // `defaultColor` is what the "Default" entry gives.
  explicit TColorPicker(uint32_t defaultColor, QWidget* parent = nullptr);

  // The chosen colour.
  uint32_t Color() const;
  // Selects `value`: "Default" when it is the default, else its named entry, else an unnamed entry that
  // shows it.
  void SetColor(uint32_t value);
  uint32_t DefaultColor() const { return defaultColor_; }

  // The readable name of a colour value: a named colour's name, a system colour's name, or "#RRGGBB".
  static QString ColorName(uint32_t value);

  // Asks for a custom colour, starting at `initial`; nothing when cancelled. By default the system colour
  // chooser; tests replace it.
  std::function<std::optional<QColor>(const QColor& initial)> askColor;

 signals:
  void colorChanged(uint32_t value);

 private:
  void Picked(int index);
  void SetUnnamed(uint32_t value);
  void AddEntry(int at, const QString& name, uint32_t value);
  int CustomIndex() const { return count() - 1; }

  uint32_t defaultColor_;
  int lastIndex_ = 0;   // the entry to return to when the colour chooser is cancelled
  uint32_t lastColor_;  // the colour last announced by colorChanged
};

}  // namespace sonvale
