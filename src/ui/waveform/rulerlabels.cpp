// The ruler's labelled ticks: their steps, columns and texts for the time and the sample ruler.
#include "ui/waveform/rulerlabels.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "engine/utime.h"
#include "ui/waveform/rulersteps.h"
#include "ui/waveform/wavepoints.h"

namespace sonvale {
namespace {

// The ticks k = 0, 1, 2 ... at frame position(k), about stepFrames apart, inside the view, the one at or
// before its start included; positions may fall between frames. A position's column is counted as
// TViewGeometry::FrameToPixel counts a frame's.
TRulerTicks Place(const TViewGeometry& view, double stepFrames,
                  const std::function<double(int64_t)>& position,
                  const std::function<QString(int64_t)>& label,
                  const std::function<int(const QString&)>& textWidth) {
  TRulerTicks result;
  result.minorPixels = stepFrames / (10.0 * view.framesPerPixel);
  const int64_t startColumn = static_cast<int64_t>(static_cast<double>(view.viewStart) / view.framesPerPixel);
  int64_t first = static_cast<int64_t>(std::floor(static_cast<double>(view.viewStart) / stepFrames));
  while (first > 0 && position(first) > static_cast<double>(view.viewStart)) --first;
  for (int64_t k = first; k == first || position(k) < static_cast<double>(view.viewEnd); ++k) {
    TRulerTick tick;
    tick.x = static_cast<int>(static_cast<int64_t>(position(k) / view.framesPerPixel) - startColumn);
    tick.text = label(k);
    tick.left = tick.x - textWidth(tick.text) / 2;
    if (tick.x >= 0) tick.left = std::max(tick.left, 0);
    result.ticks.push_back(std::move(tick));
  }
  return result;
}

// The text of a time `us` microseconds from the start, with `decimals` digits after the milliseconds.
QString MicrosecondText(int64_t us, int decimals) {
  QString text = QString::fromStdString(MsToTimeText(us / 1000));
  if (decimals > 0) {
    int64_t rest = us % 1000;
    for (int d = decimals; d < 3; ++d) rest /= 10;
    text += QString::number(rest).rightJustified(decimals, QLatin1Char('0'));
  }
  return text;
}

TRulerTicks TimeTicks(const TViewGeometry& view, int32_t rate, int64_t length, int drawWidth,
                      const std::function<int(const QString&)>& textWidth) {
  const double spanMs = static_cast<double>(view.viewEnd - view.viewStart) / rate * 1000.0;
  const std::string longest = MsToTimeText(RoundEven(static_cast<double>(length) / rate * 1000.0));
  const int labelWidth = std::max(1, textWidth(QString::fromStdString(longest)));
  const int64_t maxLabels = std::max<int64_t>(drawWidth / (4 * labelWidth), 1);
  if (spanMs / static_cast<double>(maxLabels) >= 1.0) {
    const int64_t stepMs = TimeRulerStepMs(spanMs, maxLabels);
    const int64_t step = std::max<int64_t>(RoundEven(static_cast<double>(stepMs) * rate / 1000.0), 1);
    return Place(
        view, static_cast<double>(step), [step](int64_t k) { return static_cast<double>(k * step); },
        [rate, step](int64_t k) {
          const double seconds = static_cast<double>(k * step) / rate;
          return QString::fromStdString(MsToTimeText(RoundEven(seconds * 1000.0)));
        },
        textWidth);
  }
  // Under a millisecond per label: the labels carry up to three more digits, so measure them with those, and
  // let them come closer (one and a half label widths from tick to tick) so that a few stay in view.
  const int fineWidth = std::max(1, textWidth(QString::fromStdString(longest + "000")));
  const int64_t stepUs = OneTwoFiveStep(1.5 * fineWidth * view.framesPerPixel / rate * 1e6);
  const int decimals = stepUs >= 1000 ? 0 : stepUs >= 100 ? 1 : stepUs >= 10 ? 2 : 3;
  // k x stepUs x rate is a whole number, exact in a double: only the division rounds.
  return Place(
      view, static_cast<double>(stepUs) * rate / 1e6,
      [stepUs, rate](int64_t k) { return static_cast<double>(k * stepUs * rate) / 1e6; },
      [stepUs, decimals](int64_t k) { return MicrosecondText(k * stepUs, decimals); }, textWidth);
}

TRulerTicks SampleTicks(const TViewGeometry& view, int64_t length, int drawWidth,
                        const std::function<int(const QString&)>& textWidth) {
  const QLocale locale;
  const int64_t visible = view.viewEnd - view.viewStart + 1;
  const int labelWidth = std::max(1, textWidth(locale.toString(static_cast<qlonglong>(length))));
  int64_t step = 0;
  if (SamplePointSize(view.framesPerPixel) > 0) {
    // Two label widths from tick to tick leave one free between two labels.
    step = OneTwoFiveStep(2.0 * labelWidth * view.framesPerPixel);
  } else {
    step = SampleRulerStep(visible, drawWidth / (4 * labelWidth));
  }
  return Place(
      view, static_cast<double>(step), [step](int64_t k) { return static_cast<double>(k * step); },
      [locale, step](int64_t k) { return locale.toString(static_cast<qlonglong>(k * step)); }, textWidth);
}

}  // namespace

TRulerTicks RulerTicks(const TViewGeometry& view, int32_t rate, int64_t length, bool time, int drawWidth,
                       const std::function<int(const QString&)>& textWidth) {
  const int64_t visible = view.viewEnd - view.viewStart + 1;
  if (visible <= 0 || drawWidth <= 0 || view.framesPerPixel <= 0.0) return {};
  if (time) {
    if (rate <= 0) return {};
    return TimeTicks(view, rate, length, drawWidth, textWidth);
  }
  return SampleTicks(view, length, drawWidth, textWidth);
}

}  // namespace sonvale
