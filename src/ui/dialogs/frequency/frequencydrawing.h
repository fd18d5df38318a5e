// The spectrum picture: the plot area, its frequency and level grid with labels, the averaged power curve,
// and the read-out of the point under the mouse.
//
// Coordinates are pixels of the picture; like the picture's own rectangle, a plot's right and bottom edges
// are exclusive. The frequency axis runs from 0 Hz at the plot's left edge to half the sample rate at its
// right edge; the level axis from 0 dB at the top of the picture to -100 dB at the plot's bottom edge.
// Everything here runs on the user-interface thread and never while a worker feeds the spectrum.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace sonvale {

class TSpectrum;

// The picture's colours.
inline const QColor kSpectrumBackground{0x25, 0x29, 0x2E};
inline const QColor kSpectrumPlotBackground{0x25, 0x29, 0x2E};
inline const QColor kSpectrumAxis{0x62, 0x6B, 0x7A};
inline const QColor kSpectrumGrid{0x62, 0x6B, 0x7A};
inline const QColor kSpectrumText{0xFF, 0xFF, 0xFF};
inline const QColor kSpectrumCurve{0x35, 0xC0, 0xF0};
// The area under the curve is the curve's colour at this opacity (of 255).
inline constexpr int kSpectrumFillAlpha = 40;
// Pixels below the plot that hold the frequency labels.
inline constexpr int kSpectrumAxisHeight = 20;
// At most one frequency line per this many pixels.
inline constexpr int kSpectrumGridSpacing = 45;

// The plot inside a picture rectangle: edges left and top inclusive, right and bottom exclusive.
struct TSpectrumPlot {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
TSpectrumPlot SpectrumPlot(const QRect& picture);

// A vertical grid line at picture column x, labelled with hz.
struct TFrequencyLine {
  int x = 0;
  int hz = 0;
};
// The frequency lines of a plot whose right edge is plotRight, for a spectrum of `sampleRate`: evenly spaced
// at kSpectrumGridSpacing px or more, without the two ends; none on a plot narrower than twice the spacing.
std::vector<TFrequencyLine> FrequencyGrid(int sampleRate, int plotRight);
// The rows of the level lines -10 dB .. -90 dB (index 0 is -10 dB) of a plot whose bottom edge is plotBottom.
std::vector<int> LevelGrid(int plotBottom);

// Draws the picture over `picture`: backgrounds, axes, grid and labels, and when the spectrum is ready its
// curve (the area under it filled translucent, the curve stroked on top).
void DrawSpectrum(QPainter& painter, const QRect& picture, const TSpectrum& spectrum);

// The read-out for the mouse at `pos` over a picture of `size`: "<frequency>Hz / <level>dB". None before
// a spectrum is ready, over the level labels on the left or over the frequency labels at the bottom.
std::optional<QString> SpectrumReadout(const TSpectrum& spectrum, QPoint pos, QSize size);

}  // namespace sonvale
