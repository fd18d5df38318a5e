// Drawing the waveform view: full redraws of a 10-hour stereo document zoomed out (overview) and at 512
// frames per column (samples), a scroll by a tenth of the view at unchanged zoom (point reuse), and a cursor
// move (one restored band and one line). Medians of repeated runs on the offscreen platform, without the
// window system's presentation.
#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "benchhost.h"
#include "benchtable.h"
#include "ui/waveform/scrollbar64.h"
#include "engine/tempfiles.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// A stereo document of `hours` hours over one sparse source file; its overview is fed a tone under a slow
// envelope, so that the zoomed-out picture has shape to draw.
std::unique_ptr<Twavefile> LongDocument(TBenchHost& host, const TEncManager& encoders, int64_t hours) {
  const int64_t frames = hours * 3600 * 44100;
  const std::string name = TempFileName();
  if (truncate(name.c_str(), frames * 8) != 0) std::abort();
  auto document = std::make_unique<Twavefile>(host, encoders);
  auto store = std::make_unique<TLargeFile>(2, 44100);
  store->AppendSourceToAll(TSampleSource::AdoptFile(name, 2));
  store->UpdateLength();
  auto overview = std::make_unique<TFilter>(TFilter::CreateSized(2, frames * 2));
  const int64_t chunk = 1024 * 1024;
  std::vector<float> tone(static_cast<size_t>(2 * chunk));
  for (int64_t i = 0; i < chunk; ++i) {
    const float v = static_cast<float>(std::sin(static_cast<double>(i) * 0.01));
    tone[static_cast<size_t>(2 * i)] = v;
    tone[static_cast<size_t>(2 * i + 1)] = -0.5f * v;
  }
  std::vector<float> samples(tone.size());
  for (int64_t done = 0; done < frames; done += chunk) {
    const float level =
        static_cast<float>(0.2 + 0.7 * std::fabs(std::sin(static_cast<double>(done) / 3.0e7)));
    for (size_t i = 0; i < tone.size(); ++i) samples[i] = level * tone[i];
    overview->Feed(samples.data(), std::min(chunk, frames - done) * 2);
  }
  overview->Finish();
  document->NewFromStore("render.wav", std::move(store), std::move(overview));
  return document;
}

double MedianMs(int reps, const std::function<void()>& prepare, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    prepare();
    times.push_back(Seconds(work) * 1000.0);
  }
  return Median(times);
}

void Report(const std::string& name, double ms, double limitMs) {
  Row(name, Format("%.3f ms", ms), "-", Format("%.3f ms", ms), "< " + Format("%g ms", limitMs), ms < limitMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchHost host;
  TEncManager encoders;
  auto document = LongDocument(host, encoders, 10);
  TScrollBar64 bar;
  TWaveView view;
  view.resize(1920, 600);
  view.SetScrollBar(&bar);
  view.AttachDocument(*document);
  const int width = view.DrawWidth();
  const int reps = 31;

  const double overviewMs = MedianMs(
      reps, [&] { view.ResetDrawCache(); }, [&] { view.Repaint(); });
  Report("view: full redraw, 10 h stereo zoomed out (overview)", overviewMs, 5.0);

  int64_t start = document->Length / 3;
  const int64_t visible = int64_t{512} * width + 1;
  view.SetViewRange(start, start + visible - 1, visible);
  const double samplesMs = MedianMs(
      reps, [&] { view.ResetDrawCache(); }, [&] { view.Repaint(); });
  Report("view: full redraw at 512 frames per column (samples)", samplesMs, 25.0);

  view.Repaint();  // the cache holds this view
  const double scrollMs = MedianMs(
      reps, [] {},
      [&] {
        start += visible / 10;
        bar.SetPosition(start);
      });
  Report("view: scroll by 10 % at the same zoom (reuse)", scrollMs, 3.0);

  view.SetCursorPos(start + visible / 3);
  int64_t cursor = start + visible / 2;
  const double cursorMs = MedianMs(
      201, [] {},
      [&] {
        cursor += 5 * 512;  // five columns on
        view.SetCursorPos(cursor);
      });
  Report("view: cursor update (restore band + line)", cursorMs, 0.2);
  return 0;
}
