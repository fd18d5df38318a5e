// Stored colour values to QColor, system colours through the palette.
#include "ui/settings/viewcolors.h"

namespace sonvale {

namespace {

// The palette role that plays the part of each classic system colour index.
QPalette::ColorRole SystemRole(uint32_t index) {
  switch (index) {
    case 1:  // desktop
    case 4:  // menu
      return QPalette::Window;
    case 2:   // active caption
    case 13:  // highlight
      return QPalette::Highlight;
    case 5:  // window background
      return QPalette::Base;
    case 6:   // window frame
    case 16:  // button shadow
      return QPalette::Dark;
    case 7:  // menu text
      return QPalette::WindowText;
    case 8:  // window text
      return QPalette::Text;
    case 9:   // caption text
    case 14:  // highlighted text
      return QPalette::HighlightedText;
    case 12:  // application workspace
      return QPalette::Mid;
    case 17:  // grey text
      return QPalette::PlaceholderText;
    case 18:  // button text
      return QPalette::ButtonText;
    case 20:  // 3-D highlight
      return QPalette::Light;
    case 21:  // 3-D dark shadow
      return QPalette::Shadow;
    case 22:  // 3-D light
      return QPalette::Midlight;
    case 23:  // tooltip text
      return QPalette::ToolTipText;
    case 24:  // tooltip background
      return QPalette::ToolTipBase;
    default:  // scroll bar, button face and anything unknown
      return QPalette::Button;
  }
}

}  // namespace

QColor ResolveColor(uint32_t value, const QPalette& palette) {
  if ((value & 0xFF000000u) == 0xFF000000u) return palette.color(QPalette::Active, SystemRole(value & 0xFFu));
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace sonvale
