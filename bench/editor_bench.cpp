// The editor opening files, in this process: the main window opens a 10-minute stereo FLAC until its
// waveform is drawn, beside sonvale-cli loading the same file; the memory held with a 1-hour stereo file
// open; and how late a 10 ms timer on the user-interface thread runs while that hour loads behind the modal
// progress dialog. Runs on a private Xvfb with Qt's xcb platform when one can be started, else offscreen.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchtable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/document/mdichild.h"
#include "ui/host/qthost.h"
#include "ui/settings/settings.h"
#include "engine/tempfiles.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"
#include "xserver.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

using TClock = std::chrono::steady_clock;

std::string dir;

void Shell(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Two different tones, one per channel, as FLAC of `seconds` seconds.
void MakeFlac(const std::string& file, int seconds) {
  const std::string d = std::to_string(seconds);
  Shell("ffmpeg -nostdin -y -f lavfi -i sine=frequency=220:duration=" + d +
        " -f lavfi -i sine=frequency=3300:duration=" + d +
        " -filter_complex '[0:a][1:a]amerge=inputs=2' -ar 44100 -c:a flac -sample_fmt s16 '" + file + "'");
}

// The milliseconds of the load phase that `sonvale-cli process --timings` reports. The load is the same
// engine call the editor makes (decoding the whole file into the sample store and building the overview);
// `info` does that load too, but its time would include the process start and library loading, which the
// editor's figure, measured inside a running program, does not. The save that `process` must end with is
// not timed.
double CliLoadMs(const std::string& file) {
  const std::string command =
      std::string(SONVALE_CLI) + " process '" + file + "' --timings -o '" + dir + "cli.wav' 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  char line[512];
  double ms = -1;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    if (text.rfind("timing: load ", 0) == 0) ms = std::stod(text.substr(13));
  }
  pclose(pipe);
  if (ms < 0) {
    std::fprintf(stderr, "no load timing from: %s\n", command.c_str());
    std::exit(1);
  }
  return ms;
}

// Notes when the waveform view of a loaded document has finished a paint: the time is taken after the paint
// event has been handled, so the drawing itself is inside the figure.
class TBenchApp : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool viewPaint = event->type() == QEvent::Paint && qobject_cast<TWaveView*>(receiver) != nullptr;
    const bool done = QApplication::notify(receiver, event);
    if (viewPaint) {
      const auto* view = static_cast<TWaveView*>(receiver);
      if (view->Document() != nullptr && view->Document()->Ready && view->Document()->Length > 0) {
        lastPaint = TClock::now();
        ++paints;
      }
    }
    return done;
  }
  TClock::time_point lastPaint;
  int paints = 0;
};

TBenchApp* App() {
  return static_cast<TBenchApp*>(QCoreApplication::instance());
}

// Runs the event loop for `ms` milliseconds. A nested loop, unlike processEvents, also deletes the objects
// whose deletion was posted (closed windows).
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Handles events until the view has painted the loaded document and then `quietMs` pass without another
// paint of it; returns the end of the last paint. Aborts when nothing is painted within 60 s.
TClock::time_point LastPaint(int paintsBefore, int quietMs) {
  const auto deadline = TClock::now() + std::chrono::seconds(60);
  while (TClock::now() < deadline) {
    const int seen = App()->paints;
    Wait(quietMs);
    if (App()->paints > paintsBefore && App()->paints == seen) return App()->lastPaint;
  }
  std::fprintf(stderr, "the waveform view was never painted with the loaded document\n");
  std::exit(1);
}

struct TOpened {
  double ms;
  QPointer<TMDIChild> child;
};

// Opens `file` in the main window and returns the milliseconds until the waveform is drawn.
TOpened OpenAndDraw(TMainWindow& window, const std::string& file) {
  const int before = App()->paints;
  const auto start = TClock::now();
  TMDIChild* child = window.OpenDocument(QString::fromStdString(file));
  if (child == nullptr || !child->Document().Ready) {
    std::fprintf(stderr, "the editor did not open %s\n", file.c_str());
    std::exit(1);
  }
  const auto end = LastPaint(before, 300);
  return {std::chrono::duration<double, std::milli>(end - start).count(), child};
}

void Close(QPointer<TMDIChild> child) {
  child->CloseWithoutAsking();
  while (!child.isNull()) Wait(20);
}

// The waveform really shows the file. The material is a tone at an eighth of full scale, so across the first
// lane the brightness jumps between a twentieth of full scale (inside the wave, off the centre line that is
// drawn without samples too) and a fifth (background), far more than the background's own gradient changes
// over the same distance, from a fifth to seven twentieths.
bool ShowsWaveform(TMDIChild& child) {
  TWaveView& view = child.View();
  const QImage picture = view.grab().toImage();
  if (const char* out = std::getenv("SONVALE_BENCH_PICTURE")) picture.save(out);
  const int centre = view.LaneCenter(0);
  const int half = centre - view.RulerHeight();
  for (int x = 5; x < view.DrawWidth() - 5; x += 50) {
    const int inside = qGray(picture.pixel(x, centre - half / 20));
    const int near = qGray(picture.pixel(x, centre - half / 5));
    const int far = qGray(picture.pixel(x, centre - 7 * half / 20));
    if (std::abs(inside - near) <= 3 * std::abs(near - far) + 10) return false;
  }
  return true;
}

double StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field)));
  }
  return -1;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(i, values.size() - 1)];
}

}  // namespace

// The window's own prompts, except that an error is printed instead of waiting in a box for a click.
class TPrintedErrors : public TMainPrompts {
 public:
  explicit TPrintedErrors(TMainPrompts& dialogs) : dialogs_(dialogs) {}
  QStringList AskOpenFiles(const QStringList& filters) override { return dialogs_.AskOpenFiles(filters); }
  QString AskSaveName(const QStringList& filters, int& filterIndex, const QString& suggested) override {
    return dialogs_.AskSaveName(filters, filterIndex, suggested);
  }
  bool AskOverwrite(const QString& text) override { return dialogs_.AskOverwrite(text); }
  TSaveAnswer AskSave(TMDIChild& child, const QString& text, bool offerNoToAll) override {
    return dialogs_.AskSave(child, text, offerNoToAll);
  }
  bool AskNewFormat(int& sampleRate, int& channels) override { return dialogs_.AskNewFormat(sampleRate, channels); }
  void ShowError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
  TRecoveryAnswer AskRecovery(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen) override {
    return dialogs_.AskRecovery(rows, chosen);
  }
  bool OpenHelp(const QString& file) override { return dialogs_.OpenHelp(file); }
  QString AskLabelFile(bool save, const QString& suggested) override {
    return dialogs_.AskLabelFile(save, suggested);
  }

 private:
  TMainPrompts& dialogs_;
};

int main(int argc, char** argv) {
  const std::string home = PrivateHome();
  // Declared first, so that it goes last: the documents' temporary files are gone by then.
  struct TRemoveFolder {
    std::string folder;
    ~TRemoveFolder() { std::filesystem::remove_all(folder); }
  } removeHome{home};
  dir = home + "material/";
  std::filesystem::create_directories(dir);
  std::unique_ptr<TXServer> server;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    server = std::make_unique<TXServer>();
    if (!server->Display().empty()) {
      setenv("DISPLAY", server->Display().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
  }
  const std::string platform = std::string("(") + std::getenv("QT_QPA_PLATFORM") + ")";
  std::fprintf(stderr, "making test material...\n");
  MakeFlac(dir + "ten.flac", 600);
  MakeFlac(dir + "hour.flac", 3600);

  TBenchApp app(argc, argv);
  QApplication::setApplicationName("Sonvale Audio Editor");
  QApplication::setOrganizationName("Quillworks");
  QApplication::setApplicationDisplayName("Sonvale Audio Editor");
  TMainWindow window;
  SetTempFolder(config.tempfolder.toStdString());
  TPrintedErrors prompts(window.DialogPrompts());
  window.SetPrompts(prompts);
  window.Host().showMessageBox = [](TMessageKind, const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  };
  window.show();
  while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) Wait(20);

  // Ten minutes: the editor's open-to-drawn beside the command line's load, alternately.
  std::vector<double> editor;
  std::vector<double> cli;
  for (int i = 0; i < 5; ++i) {
    TOpened opened = OpenAndDraw(window, dir + "ten.flac");
    if (i == 0 && !ShowsWaveform(*opened.child)) {
      std::fprintf(stderr, "the view shows no waveform after opening\n");
      return 1;
    }
    Close(opened.child);
    editor.push_back(opened.ms);
    cli.push_back(CliLoadMs(dir + "ten.flac"));
    std::fprintf(stderr, "open 10 min: editor %.0f ms, sonvale-cli load %.0f ms\n", editor.back(),
                 cli.back());
  }
  const double ratio = Median(editor) / Median(cli);
  Row("editor: open 10 min stereo FLAC to drawn waveform " + platform,
      Format("%.2f s", Median(editor) / 1000), Format("%.2f s sonvale-cli load", Median(cli) / 1000),
      Format("%.2fx", ratio), "<= 1.2x", ratio <= 1.2);

  // One hour, with a 10 ms timer on the user-interface thread running through the load.
  std::vector<double> lateness;
  QElapsedTimer sinceTick;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    lateness.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6 - 10.0);
    sinceTick.start();
  });
  const int before = App()->paints;
  const auto start = TClock::now();
  sinceTick.start();
  ticker.start();
  TMDIChild* hour = window.OpenDocument(QString::fromStdString(dir + "hour.flac"));
  ticker.stop();
  if (hour == nullptr || !hour->Document().Ready) {
    std::fprintf(stderr, "the editor did not open the hour\n");
    return 1;
  }
  const double hourMs = std::chrono::duration<double, std::milli>(LastPaint(before, 300) - start).count();
  std::fprintf(stderr, "open 1 h: %.0f ms to drawn, %zu timer ticks during the load\n", hourMs,
               lateness.size());
  if (lateness.empty()) {
    std::fprintf(stderr, "the timer never ran during the load\n");
    return 1;
  }
  const double worst = *std::max_element(lateness.begin(), lateness.end());
  Row("UI timer lateness while 1 h stereo FLAC loads " + platform,
      Format("max %.1f ms", worst) + Format(", p99 %.1f ms", Percentile(lateness, 0.99)),
      Format("%.0f ticks of 10 ms", static_cast<double>(lateness.size())), Format("%.1f ms max", worst),
      "max <= 50 ms", worst <= 50.0);

  const double rss = StatusKiB("VmRSS:") / 1024.0;
  const double hwm = StatusKiB("VmHWM:") / 1024.0;
  // Both the memory held while the hour is open and the peak on the way there count.
  Row("editor memory with 1 h stereo FLAC open " + platform, Format("%.1f MiB resident", rss),
      Format("%.1f MiB peak (VmHWM)", hwm), Format("%.1f MiB", std::max(rss, hwm)) + " at most", "< 120 MB",
      std::max(rss, hwm) * 1.048576 < 120.0);

  Close(hour);
  return 0;
}
