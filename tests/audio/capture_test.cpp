// The capture layer on a real sound server: the list of sources, a take of a known tone from a null sink's
// monitor, a source that vanishes mid-take, and a consumer that refuses data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/capturedevices.h"
#include "audio/captureinput.h"
#include "audio/capturestream.h"
#include "capturetools.h"
#include "soundserver.h"

namespace sonvale {
namespace {

using testing::CaptureTest;
using testing::Onset;
using testing::Shell;
using testing::TChild;
using testing::TDoomedServer;
using testing::TScopedEnv;
using testing::TTake;

TEST_F(CaptureTest, ListsTheSourcesWithTheNullSinksMonitorMarked) {
  const std::vector<TCaptureSourceInfo> sources = ListCaptureSources();
  const TCaptureSourceInfo* monitor = nullptr;
  for (const TCaptureSourceInfo& source : sources) {
    // The null sink's monitor is found by its name among everything the capture layer lists.
    if (source.name == "testsink.monitor") monitor = &source;
  }
  ASSERT_NE(monitor, nullptr) << "sources: " << sources.size();
  EXPECT_TRUE(monitor->isMonitor);
  EXPECT_EQ(monitor->rate, 48000);
  EXPECT_EQ(monitor->channels, 2);
  EXPECT_FALSE(monitor->description.empty());
  // The server's default source is the default sink's monitor when there is no other source.
  EXPECT_TRUE(monitor->isDefault);
  // The index is cross-checked against pactl's short listing, where each line starts with the
  // index and a tab before the source name.
  const std::string listed = Shell("pactl list short sources");
  EXPECT_NE(listed.find(std::to_string(monitor->index) + "\ttestsink.monitor"), std::string::npos) << listed;
}

// An asked rate or channel count of 0 leaves the choice to the device. rate and channels are what
// the opened input must then report, and backend is the name it must give.
struct TToneCase {
  const char* device;
  int askedRate;
  int askedChannels;
  int rate;
  int channels;
  const char* backend;
};

// GoogleTest prints each parameter through this overload in test names and failure messages.
void PrintTo(const TToneCase& c, std::ostream* os) {
  *os << c.device << " asked " << c.askedRate << " Hz, " << c.askedChannels << " channels";
}

class CaptureToneTest : public CaptureTest, public ::testing::WithParamInterface<TToneCase> {};

TEST_P(CaptureToneTest, RecordsThePlayedToneAtTheAskedFormat) {
  const TToneCase c = GetParam();
  TTake take;
  const std::unique_ptr<TCaptureInput> input =
      OpenCaptureInput(c.device, c.askedRate, c.askedChannels, take.Frames(c.channels), take.End());
  EXPECT_EQ(input->Backend(), c.backend);
  EXPECT_EQ(input->Source(), c.device);
  EXPECT_EQ(input->Rate(), c.rate);
  EXPECT_EQ(input->Channels(), c.channels);
  // Capture starts before the tone is played, so the tone's onset is inside the take.
  input->Start();
  TChild player({"paplay", "--device=testsink", ToneFile()});
  // About a second of the tone after it starts, and a tenth more to skip its start.
  const size_t wanted = static_cast<size_t>(c.rate) * 11 / 10;
  ASSERT_TRUE(take.WaitUntil([&] {
    // The onset is found afresh on every check, because it can only appear once enough samples
    // have arrived.
    const size_t onset = Onset(take.samples_, c.channels, 0.05f);
    return take.samples_.size() / c.channels >= onset + wanted;
  }));
  input->Stop();
  // Stopping is not an end: no end cause may have been reported.
  EXPECT_FALSE(take.end_.has_value());
  EXPECT_EQ(input->FramesDelivered(), take.samples_.size() / c.channels);
  // A consumer that accepts everything must see no overruns.
  EXPECT_EQ(input->Overruns(), 0u);

  // The measurement starts a tenth of a second past the onset, 4800 frames at 48000 Hz. Each
  // channel must hold 1000 Hz within 3 Hz, and a level within 0.5 dB of the played one.
  const size_t start = Onset(take.samples_, c.channels, 0.05f) + c.rate / 10;
  for (int channel = 0; channel < c.channels; ++channel) {
    const testing::TToneMeasure tone =
        testing::MeasureTone(take.samples_, c.channels, channel, start, c.rate, c.rate, 0.5);
    EXPECT_NEAR(tone.frequency, 1000.0, 3.0) << "channel " << channel;
    EXPECT_NEAR(tone.level, 0.0, 0.5) << "channel " << channel << ", dB from the played level";
  }
}

// The sound server's own source, and ALSA's plug-in for the same server through PortAudio: it records the
// server's default input, the null sink's monitor, and starts at PortAudio's default rate for it.
INSTANTIATE_TEST_SUITE_P(Formats, CaptureToneTest,
                         ::testing::Values(TToneCase{"testsink.monitor", 0, 0, 48000, 2,
                                                     "PulseAudio"},  // the source's own
                                           TToneCase{"testsink.monitor", 44100, 1, 44100, 1, "PulseAudio"},
                                           TToneCase{"testsink.monitor", 96000, 2, 96000, 2, "PulseAudio"},
                                           TToneCase{"ALSA:pulse", 0, 0, 44100, 2, "ALSA"},
                                           TToneCase{"ALSA:pulse", 48000, 1, 48000, 1, "ALSA"}));

TEST_F(CaptureTest, ASourceThatVanishesEndsTheTakeAndKeepsItsFrames) {
  // This test loads a sink of its own, so that it can remove the sink without touching the
  // fixture's testsink.
  const std::string module =
      Shell("pactl load-module module-null-sink sink_name=vanishing rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TTake take;
  TCaptureStream stream("vanishing.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  TChild player({"paplay", "--device=vanishing", ToneFile()});
  // 2 * 4800 samples are 4800 stereo frames, a tenth of a second at 48000 Hz, captured before the
  // source is taken away.
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  // Unloading the sink removes its monitor in the middle of the take.
  Shell("pactl unload-module " + module);
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  EXPECT_TRUE(stream.Ended());
  EXPECT_EQ(*take.end_, TCaptureEnd::SourceVanished);
  EXPECT_FALSE(take.detail_.empty());
  stream.Stop();
  // The frames already delivered stay in the take after it ended.
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
  // Pausing or stopping an ended take is harmless.
  stream.Pause();
  stream.Stop();
}

// An empty device means the default input of the doomed server.
struct TGoneCase {
  const char* device;  // on the server that goes
  const char* source;  // what the input says it records
  TCaptureEnd end;
};

void PrintTo(const TGoneCase& c, std::ostream* os) {
  *os << (*c.device != '\0' ? c.device : "the default input");
}

class CaptureGoneTest : public CaptureTest, public ::testing::WithParamInterface<TGoneCase> {};

// Through ALSA's plug-in, the server's going is the device's going.
TEST_P(CaptureGoneTest, AServerThatGoesAwayEndsTheTakeAndKeepsItsFrames) {
  const TGoneCase c = GetParam();
  // A separate server that the test kills, so that the fixture's own server survives.
  TDoomedServer server;
  ASSERT_TRUE(server.WaitListening());
  TTake take;
  const std::unique_ptr<TCaptureInput> input = OpenCaptureInput(c.device, 0, 2, take.Frames(2), take.End());
  EXPECT_EQ(input->Source(), c.source);
  input->Start();
  TChild player({"paplay", ToneFile()});
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  server.Kill();
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  // The same death is reported as ServerGone by the server's own source, but as SourceVanished
  // through ALSA's plug-in.
  EXPECT_EQ(*take.end_, c.end);
  EXPECT_FALSE(take.detail_.empty());
  EXPECT_TRUE(input->Ended());
  input->Stop();
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(input->FramesDelivered(), take.samples_.size() / 2);
  // Pausing, resuming or stopping an ended take is harmless.
  input->Pause();
  input->Resume();
  input->Stop();
}

INSTANTIATE_TEST_SUITE_P(Inputs, CaptureGoneTest,
                         ::testing::Values(TGoneCase{"", "doomed.monitor", TCaptureEnd::ServerGone},
                                           TGoneCase{"ALSA:pulse", "ALSA:pulse",
                                                     TCaptureEnd::SourceVanished}));

class CaptureInputTest : public CaptureTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CaptureInputTest, RefusedFramesAreCountedAsOverruns) {
  size_t calls = 0;
  // The predicate is true on every second call (calls 2, 4, ...), so the take alternates between
  // its two answers throughout.
  TTake take([&calls] { return ++calls % 2 == 0; });
  const std::unique_ptr<TCaptureInput> input = OpenCaptureInput(GetParam(), 0, 2, take.Frames(2), take.End());
  input->Start();
  ASSERT_TRUE(take.WaitUntil([&] { return take.refusals_ >= 3 && !take.samples_.empty(); }));
  input->Stop();
  EXPECT_EQ(input->FramesRefused(), take.refused_);
  EXPECT_EQ(input->FramesDelivered(), take.samples_.size() / 2);
  // Every refusal counts as at least one overrun.
  EXPECT_GE(input->Overruns(), take.refusals_);
}

TEST_P(CaptureInputTest, PauseHoldsTheStreamAndResumeDeliversAgain) {
  TTake take;
  const std::unique_ptr<TCaptureInput> input = OpenCaptureInput(GetParam(), 0, 2, take.Frames(2), take.End());
  input->Start();
  ASSERT_TRUE(take.WaitUntil([&] { return !take.samples_.empty(); }));
  input->Pause();
  // Pause must cork the stream on the server, and Resume must uncork it; both are checked through
  // pactl's listing of source outputs.
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: yes"), std::string::npos);
  input->Resume();
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: no"), std::string::npos);
  const uint64_t before = input->FramesDelivered();
  // More than 4800 further frames must arrive after resuming, counted from the frames delivered at
  // that moment.
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() / 2 > before + 4800; }));
  input->Stop();
  EXPECT_FALSE(take.end_.has_value());
}

INSTANTIATE_TEST_SUITE_P(Inputs, CaptureInputTest, ::testing::Values("testsink.monitor", "ALSA:pulse"));

// message is the exact text the ECaptureError must carry.
struct TRefusalCase {
  const char* device;
  int rate;
  int channels;
  const char* message;
};

void PrintTo(const TRefusalCase& c, std::ostream* os) {
  *os << c.device << " at " << c.rate << " Hz, " << c.channels << " channels";
}

class CaptureRefusalTest : public CaptureTest, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(CaptureRefusalTest, ADeviceOrFormatThatCannotBeOpenedIsAClearError) {
  const TRefusalCase c = GetParam();
  TTake take;
  try {
    OpenCaptureInput(c.device, c.rate, c.channels, take.Frames(2), take.End());
    // Reached only when opening succeeded.
    FAIL() << "opened " << c.device << " at " << c.rate << " Hz, " << c.channels << " channels";
  } catch (const ECaptureError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CaptureRefusalTest,
    ::testing::Values(
        TRefusalCase{"no-such-source", 0, 0, "Sound input call failed: there is no such input source"},
        TRefusalCase{"ALSA:no-such-device", 0, 0, "Sound input call failed: there is no such input device"},
        TRefusalCase{"ALSA:pulse", 1, 2, "Sound input call failed: Invalid sample rate"},
        TRefusalCase{"ALSA:pulse", 0, 4096, "Sound input call failed: Invalid number of channels"}));

TEST_F(CaptureTest, NoServerIsAClearError) {
  std::string listed, opened;
  {
    // PULSE_SERVER names a socket path that does not exist, so no connection can be made. The
    // inner block keeps this setting in force only for the two calls below.
    TScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server");
    try {
      ListCaptureSources();
    } catch (const ECaptureError& e) {
      listed = e.what();
    }
    try {
      TTake take;
      // Constructing the stream is what connects, so the error is expected here.
      TCaptureStream stream("", 0, 0, take.Frames(2), take.End());
    } catch (const ECaptureError& e) {
      opened = e.what();
    }
  }
  // A call that threw nothing leaves its string empty, and the search then fails.
  EXPECT_NE(listed.find("no sound server answers"), std::string::npos) << listed;
  EXPECT_NE(opened.find("no sound server answers"), std::string::npos) << opened;
}

}  // namespace
}  // namespace sonvale

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    // The sound server is started before any test runs and lives until all have finished. A
    // failure to start it is printed and ends the run with status 1.
    sonvale::testing::TSoundServer sound;
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
