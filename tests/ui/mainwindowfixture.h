// The main window with a private settings and data folder, a one-second stereo tone file, and its questions
// and messages answered or recorded through test prompts instead of modal boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <sndfile.h>

#include "ui/mainwindow/mainwindow.h"
#include "ui/document/mdichild.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "audio/player.h"
#include "ui/host/qthost.h"
#include "settingsfixture.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"

namespace sonvale {

constexpr int kRate = 48000;
constexpr int64_t kFrames = 48000;

// A stereo 16-bit WAV of one second: a 440 Hz sine on the left, half as loud on the right.
inline void WriteTone(const QString& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::vector<float> samples(static_cast<size_t>(kFrames * 2));
  for (int64_t f = 0; f < kFrames; ++f) {
    const float v = static_cast<float>(0.8 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / kRate));
    samples[static_cast<size_t>(2 * f)] = v;
    samples[static_cast<size_t>(2 * f + 1)] = v / 2;
  }
  ASSERT_EQ(sf_writef_float(file, samples.data(), kFrames), kFrames);
  sf_close(file);
}

inline int64_t FramesIn(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
  if (file == nullptr) return -1;
  sf_close(file);
  return info.frames;
}

// The main window's prompts for tests: each answer a test sets is given; one left empty goes to the real
// dialog or box (`dialogs`), which a test that means to see it answers itself.
class TTestPrompts : public TMainPrompts {
 public:
  explicit TTestPrompts(TMainPrompts& dialogs) : dialogs_(dialogs) {}

  std::function<QStringList()> openFiles;
  std::function<QString(const QStringList& filters, int& filterIndex)> saveName;
  std::function<bool(const QString& text)> overwrite;
  std::function<QString(bool save, const QString& suggested)> labelFile;
  std::function<TSaveAnswer(const QString& text, bool offerNoToAll)> save;
  std::function<bool(int& sampleRate, int& channels)> newFormat;
  std::function<void(const QString& text)> showError;
  std::function<TRecoveryAnswer(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen)> recovery;
  std::function<bool(const QString& file)> openHelp;

  QStringList AskOpenFiles(const QStringList& filters) override {
    return openFiles ? openFiles() : dialogs_.AskOpenFiles(filters);
  }
  // The name the last save dialog was to show filled in.
  QString suggestedName;

  QString AskSaveName(const QStringList& filters, int& filterIndex, const QString& suggested) override {
    suggestedName = suggested;
    return saveName ? saveName(filters, filterIndex) : dialogs_.AskSaveName(filters, filterIndex, suggested);
  }
  QString AskLabelFile(bool save, const QString& suggested) override {
    return labelFile ? labelFile(save, suggested) : dialogs_.AskLabelFile(save, suggested);
  }
  bool AskOverwrite(const QString& text) override {
    return overwrite ? overwrite(text) : dialogs_.AskOverwrite(text);
  }
  TSaveAnswer AskSave(TMDIChild& child, const QString& text, bool offerNoToAll) override {
    return save ? save(text, offerNoToAll) : dialogs_.AskSave(child, text, offerNoToAll);
  }
  bool AskNewFormat(int& sampleRate, int& channels) override {
    return newFormat ? newFormat(sampleRate, channels) : dialogs_.AskNewFormat(sampleRate, channels);
  }
  void ShowError(const QString& text) override { showError ? showError(text) : dialogs_.ShowError(text); }
  TRecoveryAnswer AskRecovery(const std::vector<TRecoveryRow>& rows, std::vector<int>& chosen) override {
    return recovery ? recovery(rows, chosen) : dialogs_.AskRecovery(rows, chosen);
  }
  bool OpenHelp(const QString& file) override { return openHelp ? openHelp(file) : dialogs_.OpenHelp(file); }

 private:
  TMainPrompts& dialogs_;
};

struct TSaveQuestion {
  QString text;
  bool offerNoToAll;
};

class MainWindowTest : public TSettingsSandbox {
 protected:
  void SetUp() override {
    SetTempFolder((Root() + "/tmp/").toStdString());
    QDir().mkpath(Root() + "/audio");
    tone_ = Root() + "/audio/tone.wav";
    WriteTone(tone_);
    MakeWindow();
  }

  // A new main window in place of the current one (after a test has written files the window reads when it
  // is made), with the prompts answering and recording. `startupFiles` are opened when it is first shown.
  void MakeWindow(const QStringList& startupFiles = {}) {
    window_.reset();
    window_ = std::make_unique<TMainWindow>();
    window_->makePlayer = [] { return nullptr; };  // no sound device in these tests
    prompts_ = std::make_unique<TTestPrompts>(window_->DialogPrompts());
    prompts_->save = [this](const QString& text, bool offerNoToAll) {
      questions_.push_back({text, offerNoToAll});
      return answers_.empty() ? TSaveAnswer::Cancel : answers_.takeFirst();
    };
    prompts_->showError = [this](const QString& text) { messages_ << text; };
    window_->SetPrompts(*prompts_);
    window_->Host().showMessageBox = [this](TMessageKind, const std::string&, const std::string& text) {
      messages_ << QString::fromStdString(text);
    };
    window_->resize(1000, 700);
    window_->SetStartupFiles(startupFiles);
    if (beforeShow_) beforeShow_(*window_);
    window_->show();
    Settle();
  }

  // Runs on each new window right before it is first shown (what it finds at start-up).
  std::function<void(TMainWindow&)> beforeShow_;

  void TearDown() override {
    // Whatever a test left open closes without questions.
    answers_ = {TSaveAnswer::NoToAll, TSaveAnswer::NoToAll};
    window_.reset();
    Twavefile::ClipboardStore.reset();
    SetTempFolder("");
  }

  QAction& Act(const char* name) {
    QAction* action = window_->Action(name);
    EXPECT_NE(action, nullptr) << name;
    return *action;
  }

  // Answers the next WAV settings dialog with OK once it is up.
  void AcceptWavSettings() {
    QTimer::singleShot(0, [this] { window_->Host().PcmSettingsDialog().OkButton()->click(); });
  }

  // Every document window opened from now on plays on the default device (the test's own sound server).
  void UseRealPlayers() {
    window_->makePlayer = [this] { return std::make_unique<TPlayer>(-1, window_->Host()); };
  }

  // Runs the event loop until done() holds; false when `seconds` (a guard against a hang) pass first.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > seconds * 1000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  // Lets queued work and the deferred deletions it leads to run.
  static void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  QString tone_;
  std::unique_ptr<TTestPrompts> prompts_;  // declared first: the window asks it until the window is gone
  std::unique_ptr<TMainWindow> window_;
  std::vector<TSaveQuestion> questions_;
  QList<TSaveAnswer> answers_;
  QStringList messages_;
};

}  // namespace sonvale
