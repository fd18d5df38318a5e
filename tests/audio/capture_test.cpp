// The capture layer on a real sound server: the list of sources, a take of a known tone from a null sink's
// monitor, a source that vanishes mid-take, and a consumer that refuses data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/capturedevices.h"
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
    if (source.name == "testsink.monitor") monitor = &source;
  }
  ASSERT_NE(monitor, nullptr) << "sources: " << sources.size();
  EXPECT_TRUE(monitor->isMonitor);
  EXPECT_EQ(monitor->rate, 48000);
  EXPECT_EQ(monitor->channels, 2);
  EXPECT_FALSE(monitor->description.empty());
  // The server's default source is the default sink's monitor when there is no other source.
  EXPECT_TRUE(monitor->isDefault);
  const std::string listed = Shell("pactl list short sources");
  EXPECT_NE(listed.find(std::to_string(monitor->index) + "\ttestsink.monitor"), std::string::npos) << listed;
}

struct TToneCase {
  int askedRate;
  int askedChannels;
  int rate;
  int channels;
};

class CaptureToneTest : public CaptureTest, public ::testing::WithParamInterface<TToneCase> {};

TEST_P(CaptureToneTest, RecordsThePlayedToneAtTheAskedFormat) {
  const TToneCase c = GetParam();
  TTake take;
  TCaptureStream stream("testsink.monitor", c.askedRate, c.askedChannels, take.Frames(c.channels),
                        take.End());
  EXPECT_EQ(stream.Rate(), c.rate);
  EXPECT_EQ(stream.Channels(), c.channels);
  stream.Start();
  TChild player({"paplay", "--device=testsink", ToneFile()});
  // About a second of the tone after it starts, and a tenth more to skip its start.
  const size_t wanted = static_cast<size_t>(c.rate) * 11 / 10;
  ASSERT_TRUE(take.WaitUntil([&] {
    const size_t onset = Onset(take.samples_, c.channels, 0.05f);
    return take.samples_.size() / c.channels >= onset + wanted;
  }));
  stream.Stop();
  EXPECT_FALSE(take.end_.has_value());
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / c.channels);
  EXPECT_EQ(stream.Overruns(), 0u);

  const size_t start = Onset(take.samples_, c.channels, 0.05f) + c.rate / 10;
  for (int channel = 0; channel < c.channels; ++channel) {
    const testing::TToneMeasure tone =
        testing::MeasureTone(take.samples_, c.channels, channel, start, c.rate, c.rate, 0.5);
    EXPECT_NEAR(tone.frequency, 1000.0, 3.0) << "channel " << channel;
    EXPECT_NEAR(tone.level, 0.0, 0.5) << "channel " << channel << ", dB from the played level";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureToneTest,
                         ::testing::Values(TToneCase{0, 0, 48000, 2},  // the source's own
                                           TToneCase{44100, 1, 44100, 1}, TToneCase{96000, 2, 96000, 2}));

TEST_F(CaptureTest, ASourceThatVanishesEndsTheTakeAndKeepsItsFrames) {
  const std::string module =
      Shell("pactl load-module module-null-sink sink_name=vanishing rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TTake take;
  TCaptureStream stream("vanishing.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  TChild player({"paplay", "--device=vanishing", ToneFile()});
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  Shell("pactl unload-module " + module);
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  EXPECT_TRUE(stream.Ended());
  EXPECT_EQ(*take.end_, TCaptureEnd::SourceVanished);
  EXPECT_FALSE(take.detail_.empty());
  stream.Stop();
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
  // Pausing or stopping an ended take is harmless.
  stream.Pause();
  stream.Stop();
}

TEST_F(CaptureTest, AServerThatGoesAwayEndsTheTakeAndKeepsItsFrames) {
  TDoomedServer server;
  ASSERT_TRUE(server.WaitListening());
  TTake take;
  TCaptureStream stream("", 0, 0, take.Frames(2), take.End());
  EXPECT_EQ(stream.Source(), "doomed.monitor");
  stream.Start();
  TChild player({"paplay", ToneFile()});
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= 2 * 4800; }));
  server.Kill();
  ASSERT_TRUE(take.WaitUntil([&] { return take.end_.has_value(); }));
  EXPECT_EQ(*take.end_, TCaptureEnd::ServerGone);
  stream.Stop();
  EXPECT_GE(take.samples_.size(), 2u * 4800);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
}

TEST_F(CaptureTest, RefusedFramesAreCountedAsOverruns) {
  size_t calls = 0;
  TTake take([&calls] { return ++calls % 2 == 0; });
  TCaptureStream stream("testsink.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  ASSERT_TRUE(take.WaitUntil([&] { return take.refusals_ >= 3 && !take.samples_.empty(); }));
  stream.Stop();
  EXPECT_EQ(stream.FramesRefused(), take.refused_);
  EXPECT_EQ(stream.FramesDelivered(), take.samples_.size() / 2);
  EXPECT_GE(stream.Overruns(), take.refusals_);
}

TEST_F(CaptureTest, PauseCorksTheStreamAndResumeDeliversAgain) {
  TTake take;
  TCaptureStream stream("testsink.monitor", 0, 0, take.Frames(2), take.End());
  stream.Start();
  ASSERT_TRUE(take.WaitUntil([&] { return !take.samples_.empty(); }));
  stream.Pause();
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: yes"), std::string::npos);
  stream.Resume();
  EXPECT_NE(Shell("pactl list source-outputs").find("Corked: no"), std::string::npos);
  const uint64_t before = stream.FramesDelivered();
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() / 2 > before + 4800; }));
  stream.Stop();
  EXPECT_FALSE(take.end_.has_value());
}

TEST_F(CaptureTest, ASourceThatDoesNotExistIsAClearError) {
  TTake take;
  try {
    TCaptureStream stream("no-such-source", 0, 0, take.Frames(2), take.End());
    FAIL() << "opened a source that does not exist";
  } catch (const ECaptureError& e) {
    EXPECT_NE(std::string(e.what()).find("no such input source"), std::string::npos) << e.what();
  }
}

TEST_F(CaptureTest, NoServerIsAClearError) {
  std::string listed, opened;
  {
    TScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server");
    try {
      ListCaptureSources();
    } catch (const ECaptureError& e) {
      listed = e.what();
    }
    try {
      TTake take;
      TCaptureStream stream("", 0, 0, take.Frames(2), take.End());
    } catch (const ECaptureError& e) {
      opened = e.what();
    }
  }
  EXPECT_NE(listed.find("no sound server answers"), std::string::npos) << listed;
  EXPECT_NE(opened.find("no sound server answers"), std::string::npos) << opened;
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
