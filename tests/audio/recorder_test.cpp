// The recorder on a real sound server: the input's levels before and during a take, a take of a played tone
// converted to the document's format, pause, a device that vanishes mid-take, and no such device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "audio/recorder.h"
#include "childprocess.h"
#include "engine/tempfiles.h"
#include "soundserver.h"

namespace sonvale {
namespace {

using testing::Shell;
using testing::TChild;

// Polls `done` until it holds; a minute only guards against a hang.
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-recorder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    SetTempFolder(folder_);
  }
  void TearDown() override {
    SetTempFolder("");
    std::filesystem::remove_all(folder_);
  }

  // A 1 kHz tone made by sox at `volume` of full scale, 20 s long, removed with the test's folder.
  std::string Tone(const char* volume) {
    const std::string file = folder_ + "tone-" + volume + ".wav";
    Shell("sox -n -r 48000 -c 2 -b 16 '" + file + "' synth 20 sine 1000 vol " + volume);
    return file;
  }

  // Waits for fresh levels whose first channel passes `above`, and returns them.
  static TInputLevels LevelsAbove(TRecorder& recorder, float above) {
    TInputLevels levels;
    WaitFor([&] {
      levels = recorder.TakeLevels();
      return levels.fresh && levels.peak[0] > above;
    });
    return levels;
  }

  std::string folder_;
};

TEST_F(RecorderTest, TheLevelsRunBeforeATakeAndFullScaleIsMarkedClipped) {
  TRecorder recorder({"testsink.monitor", 0, 0, 0, 0});
  EXPECT_EQ(recorder.State(), TRecorderState::Monitoring);
  EXPECT_EQ(recorder.DeviceRate(), 48000);
  EXPECT_EQ(recorder.DeviceChannels(), 2);
  EXPECT_EQ(recorder.Backend(), "PulseAudio");
  {
    TChild player({"paplay", "--device=testsink", Tone("0.5")});
    const TInputLevels levels = LevelsAbove(recorder, 0.25f);
    EXPECT_EQ(levels.channels, 2);
    for (int c = 0; c < 2; ++c) {
      EXPECT_NEAR(levels.peak[c], 0.5f, 0.03f) << "channel " << c;
      EXPECT_FALSE(levels.clipped[c]);
    }
  }
  EXPECT_EQ(recorder.Take(), nullptr);
  TChild player({"paplay", "--device=testsink", Tone("1.0")});
  bool clipped = false;
  ASSERT_TRUE(WaitFor([&] {
    const TInputLevels levels = recorder.TakeLevels();
    clipped = levels.clipped[0] && levels.clipped[1];
    return clipped;
  }));
}

TEST_F(RecorderTest, ATakeHoldsThePlayedToneInTheTakesFormatAndPauseHoldsItBack) {
  TRecorder recorder({"testsink.monitor", 0, 0, 44100, 1});
  EXPECT_EQ(recorder.TakeRate(), 44100);
  EXPECT_EQ(recorder.TakeChannels(), 1);
  TChild player({"paplay", "--device=testsink", Tone("0.5")});
  LevelsAbove(recorder, 0.25f);
  recorder.StartTake();
  ASSERT_NE(recorder.Take(), nullptr);
  EXPECT_EQ(recorder.State(), TRecorderState::Recording);
  const std::shared_ptr<TTakeWriter> take = recorder.Take();
  ASSERT_TRUE(WaitFor([&] { return take->Frames() >= 44100; }));

  recorder.Pause();
  EXPECT_EQ(recorder.State(), TRecorderState::Paused);
  // While paused the device still delivers (the levels go on) but nothing reaches the take.
  LevelsAbove(recorder, 0.25f);
  LevelsAbove(recorder, 0.25f);
  const int64_t held = take->Frames();
  LevelsAbove(recorder, 0.25f);
  LevelsAbove(recorder, 0.25f);
  EXPECT_EQ(take->Frames(), held);
  recorder.Resume();
  ASSERT_TRUE(WaitFor([&] { return take->Frames() >= held + 4410; }));

  const std::shared_ptr<TTakeWriter> done = recorder.StopTake();
  EXPECT_EQ(done, take);
  EXPECT_TRUE(done->Finished());
  EXPECT_EQ(recorder.Take(), nullptr);
  EXPECT_EQ(recorder.State(), TRecorderState::Monitoring);
  EXPECT_EQ(done->Error(), "");
  EXPECT_EQ(recorder.Overruns(), 0u);
  EXPECT_TRUE(done->Dropouts().empty());

  // One second of the take, from its first tenth of a second on: the tone, at its level (the two channels
  // carry it in phase, so their average is the tone itself).
  std::vector<float> samples(static_cast<size_t>(done->Frames()));
  done->Source()->ReadFrames(samples.data(), 0, done->Frames());
  ASSERT_GE(samples.size(), 44100u + 4410u);
  int rises = 0;
  double energy = 0;
  for (size_t i = 4410; i < 4410 + 44100; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++rises;
    energy += double(samples[i]) * samples[i];
  }
  EXPECT_NEAR(rises, 1000, 3);
  EXPECT_NEAR(20 * std::log10(std::sqrt(energy / 44100) / (0.5 / std::sqrt(2.0))), 0.0, 0.5);
}

TEST_F(RecorderTest, ADeviceThatVanishesMidTakeKeepsTheTakeAndSaysWhatHappened) {
  const std::string module = Shell("pactl load-module module-null-sink sink_name=unplugged rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TRecorder recorder({"unplugged.monitor", 0, 0, 0, 0});
  TChild player({"paplay", "--device=unplugged", Tone("0.5")});
  recorder.StartTake();
  const std::shared_ptr<TTakeWriter> take = recorder.Take();
  ASSERT_TRUE(WaitFor([&] { return take->Frames() >= 9600; }));
  Shell("pactl unload-module " + module);
  ASSERT_TRUE(WaitFor([&] { return recorder.DeviceEnded(); }));
  EXPECT_NE(recorder.EndMessage().find("unplugged.monitor"), std::string::npos) << recorder.EndMessage();
  const std::shared_ptr<TTakeWriter> kept = recorder.StopTake();
  ASSERT_NE(kept, nullptr);
  EXPECT_GE(kept->Frames(), 9600);
  EXPECT_EQ(kept->DurableFrames(), kept->Frames());
}

TEST_F(RecorderTest, NoSuchDeviceOrAnImpossibleFormatIsAClearError) {
  for (const TRecorderSettings& settings :
       {TRecorderSettings{"no-such-input", 0, 0, 0, 0}, TRecorderSettings{"testsink.monitor", 0, 3, 0, 0},
        TRecorderSettings{"testsink.monitor", 0, 0, 0, 5}}) {
    try {
      TRecorder recorder(settings);
      ADD_FAILURE() << "opened " << settings.device;
    } catch (const ECaptureError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Sound input call failed: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace sonvale

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    sonvale::testing::TSoundServer sound;
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
