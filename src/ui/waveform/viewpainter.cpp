// The lanes' background, the amplitude scale and the rulers, with the tick spacing of rulersteps.
#include "ui/waveform/viewpainter.h"

#include <QLocale>
#include <QString>
#include <algorithm>

#include "engine/wavfile.h"
#include "ui/waveform/rulerlabels.h"
#include "ui/waveform/rulersteps.h"

namespace sonvale {
namespace {

// lane is half a lane's height. Centres lie at odd multiples of it and separators at even ones.
// The full-scale line sits at 90% of lane from the centre. Each lane's centre is stored in
// frame.laneCenter here.
void PaintScale(TViewFrame& frame) {
  TGBackend& backend = frame.backend;
  const int channels = frame.channels;
  const int h = backend.TextHeight("0") / 2;
  const double lane = static_cast<double>(frame.drawHeight) / (2.0 * channels);
  const int64_t span = RoundEven(lane * 0.9);
  const int64_t half = RoundEven(lane);
  const TAmplitudeTicks ticks = AmplitudeTicks(span, h, frame.geometry.vZoom);
  const QLocale locale;
  const QColor grid = frame.Color(frame.colors.gridcolor);
  const int right = frame.drawWidth - 1;  // horizontal lines end before the scale's border
  const int textX = frame.drawWidth + 3;
  for (int i = 0; i < channels; ++i) {
    const int centre = static_cast<int>(RoundEven(lane * (2 * i + 1))) + frame.rulerHeight;
    frame.laneCenter[i] = centre;
    // The grid pen is set again for every lane, because the separator and zero line of the lane
    // before switch it.
    backend.SetPen(grid);
    if (ticks.shown) {
      // A tick is drawn only while it plus half a text line stays inside the half lane. This keeps
      // its label from reaching the next lane.
      for (int64_t j = 1; j <= ticks.count && static_cast<double>(half) > j * ticks.pixels + h; ++j) {
        const int offset = static_cast<int>(RoundEven(j * ticks.pixels));
        const double value = static_cast<double>(j) * ticks.step;
        backend.Line(0, centre + offset, right, centre + offset);
        // y grows downwards, so lines below the centre carry negative amplitudes and lines above
        // carry "+" ones.
        backend.Text(textX, centre + offset - h, locale.toString(-value, 'f', 2));
        backend.Line(0, centre - offset, right, centre - offset);
        backend.Text(textX, centre - offset - h, "+" + locale.toString(value, 'f', 2));
      }
    }
    // There is no separator after the last lane.
    if (channels > 1 && i < channels - 1) {
      const int y = static_cast<int>(RoundEven(lane * (2 * i + 2))) + frame.rulerHeight;
      backend.SetPen(frame.Color(kLaneSeparatorColor));
      backend.Line(0, y, right, y);
    }
    // The zero line comes after the grid and separator, so it lies over them.
    backend.SetPen(frame.Color(kZeroLineColor));
    backend.Line(0, centre, right, centre);
    backend.Text(textX, centre - h, " 0");
  }
  // The function ends with the wave colour as the pen, as PaintRulerTicks does.
  backend.SetPen(frame.Color(frame.colors.wavecolor));
}

// Reads the document without a null check, so callers go through PaintRuler.
void PaintRulerTicks(const TViewFrame& frame, bool time) {
  TGBackend& backend = frame.backend;
  const TRulerTicks ruler =
      RulerTicks(frame.geometry, frame.document->SampleRate, frame.document->Length, time, frame.drawWidth,
                 [&backend](const QString& text) { return backend.TextWidth(text); });
  const QColor text = frame.Color(frame.colors.textcolor);
  const QColor grid = frame.Color(frame.colors.gridcolor);
  const QColor wave = frame.Color(frame.colors.wavecolor);
  for (const TRulerTick& tick : ruler.ticks) {
    const int x = tick.x;
    backend.SetPen(text);
    // Nine small ticks, 3 pixels high, sit minorPixels apart right of each labelled tick. The
    // labelled tick is 6 pixels high, and its label hangs below it.
    for (int i = 1; i <= 9; ++i) {
      const int xi = static_cast<int>(RoundEven(i * ruler.minorPixels + x));
      backend.Line(xi, 0, xi, 3);
    }
    backend.Line(x, 0, x, 6);
    backend.Text(tick.left, 6, tick.text);
    backend.SetPen(grid);
    // The grid line runs through the lanes, from just under the ruler to the bottom.
    backend.Line(x, frame.rulerHeight + 1, x, frame.height - 1);
    backend.SetPen(wave);
  }
  // Labels that stick out past the waveform area would cover the scale's corner: give it back.
  backend.SetPen(frame.Color(frame.colors.scalecolor));
  // The corner is filled column by column, from one right of the lanes' edge to the view's right
  // edge.
  for (int x = frame.drawWidth + 1; x < frame.width; ++x) backend.Line(x, 0, x, frame.rulerHeight - 1);
  backend.SetPen(wave);
}

}  // namespace

void PaintLanesAndScale(TViewFrame& frame) {
  const QColor scale = frame.Color(frame.colors.scalecolor);
  const QColor text = frame.Color(frame.colors.textcolor);
  // The background goes first, so the scale's lines and texts are drawn over it.
  frame.backend.DrawBackground(frame.channels, frame.channelMask, frame.Color(frame.colors.backcolor1),
                               frame.Color(frame.colors.backcolor2), scale, text);
  PaintScale(frame);
}

void PaintEmptyGrid(const TViewFrame& frame) {
  frame.backend.DrawEmptyGrid(frame.Color(kEmptyGridColor), frame.Color(frame.colors.wavecolor));
}

void PaintRuler(const TViewFrame& frame, bool time) {
  // With no document there is no rate or length, so there is no ruler.
  if (frame.document == nullptr) return;
  PaintRulerTicks(frame, time);
}

}  // namespace sonvale
