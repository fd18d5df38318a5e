// The editor recording into a new document: the record panel's take from a private sound server, with a tone
// played into its null sink. Counts how often the growing document's waveform view is drawn on the screen
// per second, and the overruns, over a take of SONVALE_RECORD_SECONDS (20 by default). Runs on a private
// Xvfb with Qt's xcb platform when one can be started, else offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/recorder.h"
#include "benchtable.h"
#include "childprocess.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"
#include "soundserver.h"
#include "ui/dialogs/shell/recorddialog.h"
#include "ui/document/mdichild.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/recordsession.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"
#include "xserver.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop until `done` holds or `ms` have passed.
template <typename TDone>
bool RunUntil(TDone done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::TSoundServer sound;
  std::unique_ptr<TXServer> x;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    x = std::make_unique<TXServer>();
    setenv("QT_QPA_PLATFORM", x->Display().empty() ? "offscreen" : "xcb", 1);
    if (!x->Display().empty()) setenv("DISPLAY", x->Display().c_str(), 1);
  }
  const std::string platform = std::string("(") + std::getenv("QT_QPA_PLATFORM") + ")";
  const char* asked = std::getenv("SONVALE_RECORD_SECONDS");
  const int seconds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 20;
  const std::string tone = std::string(std::getenv("HOME")) + "/tone.wav";
  testing::Shell("sox -n -r 48000 -c 2 -b 16 '" + tone + "' synth " + std::to_string(seconds + 30) +
                 " sine 440 vol 0.4");
  testing::TChild player({"paplay", "--device=testsink", tone});

  QApplication app(argc, argv);
  QApplication::setApplicationName("Sonvale Audio Editor");
  QApplication::setOrganizationName("Quillworks");
  int status = 0;
  {
    TMainWindow window;
    SetTempFolder(config.tempfolder.toStdString());
    window.show();
    TRecordSession& session = window.RecordSession();
    session.Show();
    TRecordDialog* panel = session.Dialog();
    if (panel == nullptr ||
        !RunUntil([panel] { return panel->State() == TRecordPanelState::Monitoring; }, 30000)) {
      Skipped("editor: growing waveform while recording " + platform, "no input device could be opened",
              ">= 10 redraws/s, 0 overruns");
      return 0;
    }
    // As a person would, once the meter shows the input: a stream of the test server's null sink delivers
    // its first audio only at the sink's next step.
    if (!RunUntil([&session] { return session.Recorder() != nullptr && session.Recorder()->CallbackNanoseconds() > 0; },
                  30000))
      return 1;
    panel->RecordButton()->click();
    TMDIChild* child = session.Target();
    if (child == nullptr) return 1;
    TPaintCounter counter;
    child->View().installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    RunUntil(
        [&] {
          static qint64 said = 0;
          if (clock.elapsed() - said >= 2000 && session.Recorder() && session.Recorder()->Take()) {
            said = clock.elapsed();
            std::fprintf(stderr, "%.1f s: %.2f s taken, %.2f s shown, %lld queued\n", said / 1000.0,
                         session.Recorder()->Take()->Frames() / 48000.0, child->Document().Duration,
                         static_cast<long long>(session.Recorder()->Take()->QueuedFrames()));
          }
          return clock.elapsed() >= seconds * 1000;
        },
        seconds * 1000 + 1000);
    const double wall = clock.elapsed() / 1000.0;
    const uint64_t overruns = session.Recorder() != nullptr ? session.Recorder()->Overruns() : 0;
    const int paints = counter.paints;
    panel->StopButton()->click();
    const double recorded = child->Document().Duration;
    const double rate = paints / wall;
    Row("editor: growing waveform while recording " + platform, Format("%.1f redraws/s", rate),
        Format("%.1f s recorded", recorded), std::to_string(overruns) + " overruns", ">= 10 redraws/s, 0 overruns",
        rate >= 10 && overruns == 0);
    child->CloseWithoutAsking();
    status = rate >= 0 ? 0 : 1;
  }
  return status;
}
