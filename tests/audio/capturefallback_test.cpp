// Recording without a sound server: the inputs come from PortAudio's ALSA and JACK devices instead. The
// process points PULSE_SERVER at a socket that does not exist before anything touches sound, and HOME at a
// folder of its own whose ALSA configuration adds "sonvalefeed": a capture device that reads a raw float file
// made by sox (ALSA's file plug-in over its null device), so that no sound card is needed. Run with
// --without-feed, the folder has no such device and ALSA has only what the machine has.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/capturedevicewatch.h"
#include "audio/captureinput.h"
#include "audio/portaudiocapture.h"
#include "capturetools.h"

namespace sonvale {
namespace {

using testing::TTake;

constexpr const char* kFeed = "ALSA:sonvalefeed";
std::string feedFile;  // the raw frames the feed device delivers; empty with --without-feed

// Two channels of different tones, so that swapped or misaligned channels show.
std::vector<float> FeedFrames() {
  std::ifstream in(feedFile, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> frames(bytes.size() / sizeof(float));
  std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(float));
  return frames;
}

const TCaptureDeviceInfo* Find(const std::vector<TCaptureDeviceInfo>& devices, const std::string& name) {
  const auto found = std::find_if(devices.begin(), devices.end(),
                                  [&](const TCaptureDeviceInfo& device) { return device.name == name; });
  return found == devices.end() ? nullptr : &*found;
}

TEST(CaptureFallbackTest, TheInputListComesFromALSA) {
  const std::vector<TCaptureDeviceInfo> devices = ListCaptureDevices();
  const TCaptureDeviceInfo* feed = Find(devices, kFeed);
  ASSERT_NE(feed, nullptr) << devices.size() << " devices";
  EXPECT_EQ(feed->backend, "ALSA");
  EXPECT_EQ(feed->description, "sonvalefeed (ALSA)");
  EXPECT_GT(feed->rate, 0);
  // The plug-in offers many channels; a person records one or two.
  EXPECT_EQ(feed->channels, 2);
  EXPECT_FALSE(feed->isMonitor);
  EXPECT_EQ(
      std::count_if(devices.begin(), devices.end(), [](const TCaptureDeviceInfo& d) { return d.isDefault; }),
      1);
}

TEST(CaptureFallbackTest, AListedNameRecordsThatDeviceFrameForFrame) {
  const std::vector<float> expected = FeedFrames();
  const size_t compared = 48000;  // frames: a second of the file
  ASSERT_GE(expected.size(), compared * 2);
  TTake take;
  const std::unique_ptr<TCaptureInput> input = OpenCaptureInput(kFeed, 48000, 0, take.Frames(2), take.End());
  EXPECT_EQ(input->Backend(), "ALSA");
  EXPECT_EQ(input->Source(), kFeed);
  EXPECT_EQ(input->Rate(), 48000);
  EXPECT_EQ(input->Channels(), 2);
  input->Start();
  // The null device keeps no time: the frames come as fast as they are taken.
  ASSERT_TRUE(take.WaitUntil([&] { return take.samples_.size() >= compared * 2; }));
  input->Stop();
  EXPECT_FALSE(take.end_.has_value());
  EXPECT_FALSE(input->Ended());
  EXPECT_EQ(input->FramesDelivered(), take.samples_.size() / 2);
  EXPECT_EQ(input->Overruns(), 0u);
  const std::vector<float> head(take.samples_.begin(), take.samples_.begin() + compared * 2);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), expected.begin()));
  // A stopped input does not start again.
  EXPECT_THROW(input->Start(), ECaptureError);
}

TEST(CaptureFallbackTest, NoNameRecordsTheDefaultInputAtItsOwnFormat) {
  const std::vector<TCaptureDeviceInfo> devices = ListCaptureDevices();
  const auto listed =
      std::find_if(devices.begin(), devices.end(), [](const TCaptureDeviceInfo& d) { return d.isDefault; });
  ASSERT_NE(listed, devices.end());
  TTake take;
  const std::unique_ptr<TCaptureInput> input =
      OpenCaptureInput("", 0, 0, take.Frames(listed->channels), take.End());
  EXPECT_EQ(input->Source(), listed->name);
  EXPECT_EQ(input->Backend(), listed->backend);
  EXPECT_EQ(input->Rate(), listed->rate);
  EXPECT_EQ(input->Channels(), listed->channels);
}

TEST(CaptureFallbackTest, ASoundServerSourceWithoutAServerIsAClearError) {
  TTake take;
  try {
    OpenCaptureInput("testsink.monitor", 0, 0, take.Frames(2), take.End());
    FAIL() << "opened a server's source without a server";
  } catch (const ECaptureError& e) {
    EXPECT_NE(std::string(e.what()).find("no sound server answers"), std::string::npos) << e.what();
  }
}

TEST(CaptureFallbackTest, TheWatchWatchesNothing) {
  bool called = false;
  TCaptureDeviceWatch watch([&called] { called = true; });
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(called);
}

// Whatever the machine has: its ALSA or JACK inputs, or, without any, an error that names both failures.
TEST(CaptureFallbackTest, WithoutAServerTheInputsAreALSAsOrTheErrorSaysThereAreNone) {
  std::vector<TCaptureDeviceInfo> devices;
  std::string listError;
  try {
    devices = ListCaptureDevices();
  } catch (const ECaptureError& e) {
    listError = e.what();
  }
  TTake take;
  std::string openError;
  try {
    OpenCaptureInput("", 0, 0, take.Frames(2), take.End());
  } catch (const ECaptureError& e) {
    openError = e.what();
  }
  if (listError.empty()) {
    ASSERT_FALSE(devices.empty());
    for (const TCaptureDeviceInfo& device : devices) {
      EXPECT_TRUE(IsPortAudioInputName(device.name)) << device.name;
      EXPECT_TRUE(device.backend == "ALSA" || device.backend == "JACK") << device.backend;
    }
  } else {
    // The server's reason, then PortAudio's.
    for (const std::string& error : {listError, openError}) {
      EXPECT_EQ(error.rfind("Sound input call failed: no sound server answers (", 0), 0u) << error;
      const std::string none = "); there is no ALSA or JACK input device";
      EXPECT_EQ(error.substr(error.size() - std::min(error.size(), none.size())), none) << error;
    }
  }
}

}  // namespace
}  // namespace sonvale

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool withFeed = !(argc > 1 && std::string(argv[1]) == "--without-feed");
  std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-fallback-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string dir = pattern;
  setenv("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server", 1);
  setenv("HOME", dir.c_str(), 1);
  if (withFeed) {
    sonvale::feedFile = dir + "/feed.f32";
    sonvale::testing::Shell("sox -n -r 48000 -c 2 -e floating-point -b 32 -t raw '" + sonvale::feedFile +
                            "' synth 2 sine 1000 sine 440 vol 0.5");
    std::ofstream(dir + "/.asoundrc")
        << "pcm.sonvalefeed {\n  type file\n  slave { pcm \"null\" }\n"
        << "  file \"/dev/null\"\n  infile \"" << sonvale::feedFile << "\"\n  format \"raw\"\n}\n";
  }
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(dir);
  return result;
}
