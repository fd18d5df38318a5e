// TViewColors: the eight waveform colours that every view shares, and how a stored colour value becomes a
// QColor.
//
// Values are 32-bit with red in the lowest byte; 0xFF0000nn names the system colour nn, which is taken from
// the matching role of the current palette so that the scale follows the desktop's theme.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace sonvale {

struct TViewColors {
  uint32_t backcolor1 = 0x00996C41;      // lane gradient, top
  uint32_t backcolor2 = 0x00664020;      // lane gradient, bottom
  uint32_t scalecolor = 0xFF00000F;      // ruler and scale strips (system button face)
  uint32_t wavecolor = 0x00FAF0E6;       // waveform of selected channels
  uint32_t selectioncolor = 0x0000FFFF;  // selection overlay
  uint32_t textcolor = 0x00000000;       // labels, ticks, borders
  uint32_t gridcolor = 0x009F876F;       // amplitude and time grid
  uint32_t cursorcolor = 0x000000FF;     // cursor line
};

// Colours the drawing uses whatever the profile says.
inline constexpr uint32_t kLaneSeparatorColor = 0x00FFFFFF;
inline constexpr uint32_t kZeroLineColor = 0x0017178C;
inline constexpr uint32_t kUnselectedWaveColor = 0x00A1A1A1;
inline constexpr uint32_t kEmptyGridColor = 0x00000000;

// The colour a stored value names: red in the lowest byte, or a system colour mapped onto `palette`.
QColor ResolveColor(uint32_t value, const QPalette& palette);

}  // namespace sonvale
