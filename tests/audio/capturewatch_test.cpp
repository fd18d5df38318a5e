// The watch over the sound server's inputs, and the list of inputs it prompts, on the private server: a
// source that comes and goes, a server that goes away, and no server at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "audio/capturedevicewatch.h"
#include "audio/captureinput.h"
#include "capturetools.h"

namespace sonvale {
namespace {

using testing::Shell;
using testing::TDoomedServer;
using testing::TScopedEnv;

// Counts the watch's calls, made on its event thread, for the test's thread to wait on.
class TCalls {
 public:
  TCaptureDeviceWatch::TChanged Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  int Count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // Waits for a call after the `seen`th; false when none came within a minute, which only guards against a
  // hang.
  bool WaitBeyond(int seen) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ > seen; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

bool Listed(const std::string& name) {
  const std::vector<TCaptureDeviceInfo> devices = ListCaptureDevices();
  return std::any_of(devices.begin(), devices.end(),
                     [&](const TCaptureDeviceInfo& device) { return device.name == name; });
}

// Waits, call by call, until listing the inputs again finds `name` there or gone (`present`); false when the
// calls stopped coming first.
bool RelistUntil(TCalls& calls, int seen, const std::string& name, bool present) {
  while (calls.WaitBeyond(seen)) {
    seen = calls.Count();
    if (Listed(name) == present) return true;
  }
  return false;
}

TEST(CaptureWatchTest, ASourceThatComesAndGoesPromptsANewList) {
  TCalls calls;
  TCaptureDeviceWatch watch(calls.Callback());
  ASSERT_TRUE(watch.Watching());
  ASSERT_FALSE(Listed("watched.monitor"));

  int seen = calls.Count();
  const std::string module =
      Shell("pactl load-module module-null-sink sink_name=watched rate=44100 channels=1");
  ASSERT_FALSE(module.empty());
  EXPECT_TRUE(RelistUntil(calls, seen, "watched.monitor", true));

  seen = calls.Count();
  Shell("pactl unload-module " + module);
  EXPECT_TRUE(RelistUntil(calls, seen, "watched.monitor", false));
  EXPECT_TRUE(watch.Watching());
}

TEST(CaptureWatchTest, ANewDefaultInputPromptsANewList) {
  const std::string module =
      Shell("pactl load-module module-null-sink sink_name=other rate=48000 channels=2");
  ASSERT_FALSE(module.empty());
  TCalls calls;
  {
    TCaptureDeviceWatch watch(calls.Callback());
    ASSERT_TRUE(watch.Watching());
    const int seen = calls.Count();
    Shell("pactl set-default-source other.monitor");
    EXPECT_TRUE(calls.WaitBeyond(seen));
    Shell("pactl set-default-source testsink.monitor");
    EXPECT_TRUE(calls.WaitBeyond(seen + 1));
  }
  Shell("pactl unload-module " + module);
}

TEST(CaptureWatchTest, AServerThatGoesAwayPromptsANewListAndEndsTheWatch) {
  TDoomedServer server;
  ASSERT_TRUE(server.WaitListening());
  TCalls calls;
  TCaptureDeviceWatch watch(calls.Callback());
  ASSERT_TRUE(watch.Watching());
  const int seen = calls.Count();
  server.Kill();
  ASSERT_TRUE(calls.WaitBeyond(seen));
  EXPECT_FALSE(watch.Watching());
}

TEST(CaptureWatchTest, WithoutAServerItWatchesNothing) {
  TScopedEnv noServer("PULSE_SERVER", "unix:/nonexistent/sonvale-no-server");
  TCalls calls;
  TCaptureDeviceWatch watch(calls.Callback());
  EXPECT_FALSE(watch.Watching());
  EXPECT_EQ(calls.Count(), 0);
}

}  // namespace
}  // namespace sonvale
