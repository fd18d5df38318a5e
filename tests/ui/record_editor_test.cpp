// Recording in the editor, on a private sound server whose null sink plays a known tone, recorded from the
// sink's monitor: the input meter reads the tone's level, a take into
// a new document grows while it runs and holds the tone, a take into an open document is inserted at the
// cursor as one undo step, closing the panel keeps the take, and an input that vanishes or a scratch disk
// that fills mid-take keeps what was recorded and says what happened.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <string>

#include "audio/recorder.h"
#include "engine/instancefolder.h"
#include "engine/storereader.h"
#include "mainwindowfixture.h"
#include "recordpanelbuttons.h"
#include "smalldisk.h"
#include "soundserver.h"
#include "ui/dialogs/shell/recorddialog.h"
#include "ui/mainwindow/recordsession.h"
#include "ui/settings/settings.h"
#include "ui/waveform/vumeter.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

constexpr double kToneHz = 1000.0;
constexpr double kToneAmplitude = 0.5;  // -6 dBFS
constexpr int kToneSeconds = 30;

// A shell command's output, with the private server's environment.
std::string Pactl(const std::string& arguments) {
  std::string output;
  FILE* pipe = popen(("pactl " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// `file` played into `sink` over and over, until it goes out of scope; the loop and its player are one
// process group, stopped together.
class TLoopedTone {
 public:
  TLoopedTone(const std::string& file, const std::string& sink) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      const std::string loop = "while paplay --device=" + sink + " '" + file + "'; do :; done";
      execlp("sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid_, pid_);
  }
  ~TLoopedTone() {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TLoopedTone(const TLoopedTone&) = delete;
  TLoopedTone& operator=(const TLoopedTone&) = delete;

 private:
  pid_t pid_ = -1;
};

void WriteRecordTone(const QString& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  const int64_t frames = int64_t{kRate} * kToneSeconds;
  std::vector<float> samples(static_cast<size_t>(frames * 2));
  for (int64_t f = 0; f < frames; ++f) {
    const auto v = static_cast<float>(kToneAmplitude * std::sin(2.0 * M_PI * kToneHz * f / kRate));
    samples[static_cast<size_t>(2 * f)] = samples[static_cast<size_t>(2 * f + 1)] = v;
  }
  ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

// What a stretch of a document's first channel holds: its frequency by rising zero crossings, and its peak.
struct TTone {
  double hz = 0;
  double peak = 0;
};

TTone MeasureTone(const Twavefile& document, int64_t from, int64_t to) {
  const int channels = document.Channels;
  std::vector<float> samples(static_cast<size_t>((to - from) * channels));
  const int64_t read = document.Store()->ReadAt(kAllChannels, samples.data(), to - from, from);
  TTone tone;
  int crossings = 0;
  for (int64_t f = 0; f < read; ++f) {
    const float v = samples[static_cast<size_t>(f * channels)];
    tone.peak = std::max(tone.peak, static_cast<double>(std::fabs(v)));
    if (f > 0 && samples[static_cast<size_t>((f - 1) * channels)] < 0 && v >= 0) ++crossings;
  }
  tone.hz = read > 0 ? crossings * static_cast<double>(document.SampleRate) / read : 0;
  return tone;
}

class RecordingTest : public MainWindowTest {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing::TSoundServer;
    toneFile_ = new QString(QDir::tempPath() + "/sonvale-record-tone-" + QString::number(getpid()) + ".wav");
    WriteRecordTone(*toneFile_);
  }
  static void TearDownTestSuite() {
    QFile::remove(*toneFile_);
    delete toneFile_;
    delete server_;
  }

  void SetUp() override {
    MainWindowTest::SetUp();
    config.recorddevice.clear();
    config.recorddestination = 0;
  }

  // Runs the Record command and waits for the panel to finish listing and opening the device.
  TRecordDialog& OpenPanel() {
    Act("RecordAction").trigger();
    TRecordDialog* panel = window_->RecordSession().Dialog();
    EXPECT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(RunUntil([panel] { return panel->State() != TRecordPanelState::Listing; }));
    EXPECT_EQ(panel->State(), TRecordPanelState::Monitoring) << panel->StatusLabel()->text().toStdString();
    return *panel;
  }

  TRecordSession& Session() { return window_->RecordSession(); }

  // Waits until the document the take goes into holds at least `frames`.
  bool RecordedAtLeast(TMDIChild& child, int64_t frames) {
    return RunUntil([&child, frames] { return child.Document().Length >= frames; });
  }

  static testing::TSoundServer* server_;
  static QString* toneFile_;
};

testing::TSoundServer* RecordingTest::server_ = nullptr;
QString* RecordingTest::toneFile_ = nullptr;

TEST_F(RecordingTest, ATakeIntoANewDocumentGrowsWhileItRunsAndHoldsTheTone) {
  TLoopedTone tone(toneFile_->toStdString(), "testsink");
  TRecordDialog& panel = OpenPanel();
  ASSERT_EQ(panel.State(), TRecordPanelState::Monitoring);
  EXPECT_TRUE(panel.DeviceBox()->currentText().endsWith("(default)"))
      << panel.DeviceBox()->currentText().toStdString();
  EXPECT_EQ(panel.RateBox()->itemText(0), "The device's own (48000 Hz)");

  // The meter runs before any take and reads the tone's level.
  const int toneValue = TVUMeter::ValueOfDb(20 * std::log10(kToneAmplitude));
  ASSERT_TRUE(RunUntil([&panel, toneValue] {
    const std::optional<int16_t> held = panel.Meter().Held(0);
    return held && *held >= toneValue - 6;
  }));
  EXPECT_NEAR(*panel.Meter().Held(0), toneValue, 2);
  EXPECT_NEAR(*panel.Meter().Held(1), toneValue, 2);
  EXPECT_FALSE(panel.Meter().Clipped(0));

  const int windowsBefore = static_cast<int>(window_->Children().size());
  QElapsedTimer clock;
  clock.start();
  panel.RecordButton()->click();
  ASSERT_EQ(panel.State(), TRecordPanelState::Recording);
  ExpectButtons(panel, {false, true, true, false, true});
  EXPECT_FALSE(Act("RecordAction").isEnabled()) << "one take at a time";
  ASSERT_EQ(static_cast<int>(window_->Children().size()), windowsBefore + 1);
  TMDIChild& child = *Session().Target();
  EXPECT_EQ(&child, window_->ActiveChild());

  // The document grows while the take runs, and the view keeps its end in sight.
  ASSERT_TRUE(RecordedAtLeast(child, kRate / 2));
  const int64_t early = child.Document().Length;
  ASSERT_TRUE(RecordedAtLeast(child, early + kRate / 4));
  EXPECT_GE(child.View().ViewEnd(), early);
  // The status panels follow the growing take, not only its end.
  ASSERT_TRUE(RunUntil([&child] { return child.Panel(3).text() != "Duration: 00:00:00.000"; }))
      << child.Panel(3).text().toStdString();
  EXPECT_TRUE(child.Document().Recording());
  EXPECT_TRUE(RunUntil([&panel] { return panel.ElapsedLabel()->text() != "00:00:00"; }));
  EXPECT_EQ(panel.DropoutLabel()->text(), "No dropouts");
  EXPECT_TRUE(panel.RoomLabel()->text().endsWith("left on disk")) << panel.RoomLabel()->text().toStdString();

  panel.PauseButton()->click();
  EXPECT_EQ(panel.State(), TRecordPanelState::Paused);
  EXPECT_EQ(panel.PauseButton()->text(), "Resume");
  ExpectButtons(panel, {false, true, true, false, true});
  panel.PauseButton()->click();
  EXPECT_EQ(panel.State(), TRecordPanelState::Recording);
  EXPECT_EQ(panel.PauseButton()->text(), "Pause");

  ASSERT_TRUE(RecordedAtLeast(child, kRate * 3 / 2));
  panel.StopButton()->click();
  const double wall = clock.elapsed() / 1000.0;
  EXPECT_EQ(panel.State(), TRecordPanelState::Monitoring);
  ExpectButtons(panel, {true, false, false, true, true});
  EXPECT_FALSE(Session().Recording());
  EXPECT_TRUE(Act("RecordAction").isEnabled());

  Twavefile& document = child.Document();
  EXPECT_FALSE(document.Busy);
  EXPECT_TRUE(document.Ready);
  EXPECT_EQ(document.SampleRate, 48000);
  EXPECT_EQ(document.Channels, 2);
  // At least what was seen before Stop, at most the time the take ran (a pause only takes away).
  EXPECT_GE(document.Length, kRate * 3 / 2);
  EXPECT_LE(document.Length, static_cast<int64_t>((wall + 0.5) * kRate));
  const int64_t middle = document.Length / 2;
  const TTone found = MeasureTone(document, middle - kRate / 10, middle + kRate / 10);
  EXPECT_NEAR(found.hz, kToneHz, kToneHz * 0.03);
  EXPECT_NEAR(found.peak, kToneAmplitude, 0.05);
  // A new document's take is its first version, not an undo step.
  EXPECT_FALSE(child.CanUndo());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  // What was chosen is what the next opening starts with.
  EXPECT_EQ(config.recorddestination, 0);
  EXPECT_EQ(config.recordchannels, panel.Value().channels);
}

TEST_F(RecordingTest, ATakeIntoAnOpenDocumentIsInsertedAtTheCursorAsOneUndoStep) {
  TLoopedTone tone(toneFile_->toStdString(), "testsink");
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(RunUntil([child] { return child->Document().Ready.load(); }));
  const int64_t cursor = kFrames / 2;
  child->View().SetCursorPos(cursor);

  TRecordDialog& panel = OpenPanel();
  QRadioButton& insert = *panel.DestinationButton(TRecordDestination::InsertAtCursor);
  ASSERT_TRUE(insert.isEnabled());
  insert.click();
  EXPECT_FALSE(panel.FormatLabel()->isHidden());
  EXPECT_EQ(panel.FormatLabel()->text(), "48000 Hz, Stereo: the format of \"tone.wav\"");
  ASSERT_EQ(panel.State(), TRecordPanelState::Monitoring) << panel.StatusLabel()->text().toStdString();

  panel.RecordButton()->click();
  ASSERT_TRUE(Session().Recording());
  EXPECT_EQ(Session().Target(), child);
  ASSERT_TRUE(RecordedAtLeast(*child, kFrames + kRate * 3 / 4));
  panel.StopButton()->click();
  ASSERT_FALSE(Session().Recording());

  Twavefile& document = child->Document();
  const int64_t take = document.Length - kFrames;
  ASSERT_GE(take, kRate * 3 / 4);
  // The old audio before and after the cursor, the tone between.
  EXPECT_NEAR(MeasureTone(document, 0, cursor).hz, 440, 440 * 0.03);
  EXPECT_NEAR(MeasureTone(document, cursor + kRate / 10, cursor + take - kRate / 10).hz, kToneHz,
              kToneHz * 0.03);
  EXPECT_NEAR(MeasureTone(document, cursor + take, document.Length).hz, 440, 440 * 0.03);

  ASSERT_TRUE(Act("UndoAction").isEnabled());
  EXPECT_EQ(Act("UndoAction").text().remove('&'), "Undo Record");
  Act("UndoAction").trigger();
  ASSERT_TRUE(
      RunUntil([&document] { return document.Ready && !document.Busy && document.Length == kFrames; }));
  EXPECT_FALSE(child->CanUndo()) << "the take was one step";
}

TEST_F(RecordingTest, ClosingThePanelEndsTheTakeAndKeepsIt) {
  TLoopedTone tone(toneFile_->toStdString(), "testsink");
  TRecordDialog& panel = OpenPanel();
  panel.RecordButton()->click();
  ASSERT_TRUE(Session().Recording());
  TMDIChild& child = *Session().Target();
  ASSERT_TRUE(RecordedAtLeast(child, kRate / 2));
  // The document refuses to close while the take runs.
  prompts_->save = [](const QString&, bool) { return TSaveAnswer::No; };
  child.showBusy = [this](const QString& text) { messages_ << text; };
  child.close();
  Settle();
  EXPECT_TRUE(window_->Children().contains(&child));
  EXPECT_TRUE(Session().Recording());
  messages_.clear();

  panel.close();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(Session().Recording());
  EXPECT_EQ(Session().Recorder(), nullptr) << "a closed panel frees the device";
  EXPECT_GE(child.Document().Length, kRate / 2);
  EXPECT_FALSE(child.Document().Busy);
  EXPECT_TRUE(Act("RecordAction").isEnabled());
}

TEST_F(RecordingTest, AnInputThatVanishesMidTakeKeepsTheTakeAndSaysSo) {
  const std::string module = Pactl("load-module module-null-sink sink_name=vanishing rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TLoopedTone tone(toneFile_->toStdString(), "vanishing");
  config.recorddevice = "vanishing.monitor";
  TRecordDialog& panel = OpenPanel();
  ASSERT_EQ(panel.Value().device, "vanishing.monitor");
  panel.RecordButton()->click();
  ASSERT_TRUE(Session().Recording());
  TMDIChild& child = *Session().Target();
  ASSERT_TRUE(RecordedAtLeast(child, kRate / 2));

  Pactl("unload-module " + module);
  ASSERT_TRUE(RunUntil([this] { return !Session().Recording(); }));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith("The recording stopped: ")) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(
      "is kept in \"" + QFileInfo(QString::fromStdString(child.Document().FileName)).fileName() + "\""))
      << messages_[0].toStdString();
  EXPECT_GE(child.Document().Length, kRate / 2);
  EXPECT_FALSE(child.Document().Busy);
  EXPECT_EQ(panel.State(), TRecordPanelState::NoDevice);
  ExpectButtons(panel, {false, false, false, true, false});
  EXPECT_TRUE(Act("RecordAction").isEnabled());
}

TEST_F(RecordingTest, AnInputThatComesOrGoesWhileThePanelShowsIsListedWithoutARefresh) {
  TRecordDialog& panel = OpenPanel();
  auto* devices = panel.findChild<QComboBox*>("DeviceBox");
  ASSERT_NE(devices, nullptr);
  const auto listed = [devices](const QString& text) { return devices->findText(text, Qt::MatchContains) >= 0; };
  ASSERT_FALSE(listed("Arriving"));
  const std::string module = Pactl(
      "load-module module-null-sink sink_name=arriving rate=48000 channels=2 sink_properties=device.description=Arriving");
  ASSERT_FALSE(module.empty());
  ASSERT_TRUE(RunUntil([&] { return listed("Arriving"); }));
  // The device chosen before is still the one metered.
  EXPECT_EQ(panel.Value().device, "testsink.monitor");
  ASSERT_TRUE(RunUntil([&] { return panel.State() == TRecordPanelState::Monitoring; }));
  Pactl("unload-module " + module);
  ASSERT_TRUE(RunUntil([&] { return !listed("Arriving"); }));
  ASSERT_TRUE(RunUntil([&] { return panel.State() == TRecordPanelState::Monitoring; }));
  EXPECT_EQ(panel.Value().device, "testsink.monitor");
}

TEST_F(RecordingTest, AScratchDiskThatFillsMidTakeKeepsWhatReachedItAndSaysSo) {
  testing::TSmallDisk disk(size_t{32} << 20);
  SCOPED_TRACE(disk.Kind());
  std::optional<TInstanceFolder> instance(std::in_place, disk.Path());
  TLoopedTone tone(toneFile_->toStdString(), "testsink");
  TRecordDialog& panel = OpenPanel();
  panel.RecordButton()->click();
  ASSERT_TRUE(Session().Recording());
  TMDIChild& child = *Session().Target();
  ASSERT_TRUE(RecordedAtLeast(child, kRate / 2));

  disk.Fill(0);
  ASSERT_TRUE(RunUntil([this] { return !Session().Recording(); }));
  disk.Free();
  const QStringList stopped = messages_.filter("The recording stopped: ");
  ASSERT_EQ(stopped.size(), 1) << messages_.join('\n').toStdString();
  EXPECT_TRUE(stopped[0].contains("the scratch disk can take no more")) << stopped[0].toStdString();
  EXPECT_GE(child.Document().Length, kRate / 2);
  EXPECT_FALSE(child.Document().Busy);
  // The device is still there: the meter goes on, and another take can start once there is room.
  EXPECT_EQ(panel.State(), TRecordPanelState::Monitoring);
  EXPECT_TRUE(Act("RecordAction").isEnabled());
  window_.reset();  // the documents go before the scratch folder they use
  instance.reset();
}

}  // namespace
}  // namespace sonvale
