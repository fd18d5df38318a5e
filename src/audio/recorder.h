// TRecorder: an input device held open for recording. Its levels are measured from the moment it opens, so
// a meter runs before and during a take; a take streams into a TTakeWriter (crash-safe, converted to the
// take's rate and channels) while it runs, and can be paused and resumed.
//
// Threads: every call on one thread of the caller's choice (the user-interface thread, the command line's main
// thread); the device delivers on its own thread. TakeLevels may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "audio/captureinput.h"
#include "engine/takewriter.h"

namespace sonvale {

struct TRecorderSettings {
  std::string device;  // a name from ListCaptureDevices; empty: the default input
  int deviceRate = 0;  // the rate to open the device at; 0: its own
  int channels = 0;    // 1 or 2; 0: the device's own, at most 2
  int takeRate = 0;    // the rate of the take (a document's); 0: the device's. Converted when they differ
  int takeChannels = 0;  // 1 or 2; 0: as the device is opened
};

// What the input did since the levels were last taken.
struct TInputLevels {
  int channels = 0;
  float peak[2] = {0.0f, 0.0f};   // the highest absolute sample per channel, 1 = full scale
  bool clipped[2] = {false, false};  // a sample at full scale (that of a 16-bit device) or past it
  bool fresh = false;  // the device delivered anything since the last call
};

enum class TRecorderState { Monitoring, Recording, Paused };

class TRecorder {
 public:
  // Opens the device and starts measuring its levels. Throws ECaptureError when there is no input device,
  // it can not be opened, or the settings are out of range.
  explicit TRecorder(const TRecorderSettings& settings);
  // Stops the device; a running take is finished first.
  ~TRecorder();
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;

  int DeviceRate() const;
  int DeviceChannels() const;
  const std::string& DeviceName() const;
  std::string Backend() const;
  int TakeRate() const { return takeRate_; }
  int TakeChannels() const { return takeChannels_; }
  TRecorderState State() const { return state_; }

  // The levels since the last call (and resets them). Any thread.
  TInputLevels TakeLevels();

  // Starts a take into a new file of the scratch folder. Throws std::system_error when the file can not be
  // made, std::logic_error when a take runs.
  void StartTake();
  // Input arriving while paused is measured but not recorded; nothing is lost or counted.
  void Pause();
  void Resume();
  // Ends the take (the device stays open and measured) and returns it finished; null without a take.
  std::shared_ptr<TTakeWriter> StopTake();
  // The running take, or null.
  const std::shared_ptr<TTakeWriter>& Take() const { return take_; }

  // Set once the device ended by itself (unplugged, the server gone): the take, if any, holds what came
  // before; StopTake still hands it over. EndMessage says what happened, for a person.
  bool DeviceEnded() const { return ended_.load(); }
  std::string EndMessage() const;
  // Losses the device signalled, and input lost because the take's queue was full.
  uint64_t Overruns() const;

 private:
  bool OnFrames(const float* frames, size_t count);
  void OnEnd(TCaptureEnd reason, const std::string& detail);

  std::unique_ptr<TCaptureInput> input_;
  int takeRate_ = 0;
  int takeChannels_ = 0;
  TRecorderState state_ = TRecorderState::Monitoring;
  std::shared_ptr<TTakeWriter> take_;

  std::mutex feedMutex_;  // the capture thread's view of the take: held briefly on each delivery
  TTakeWriter* feed_ = nullptr;
  bool feedPaused_ = false;

  std::mutex levelMutex_;
  TInputLevels levels_;

  std::atomic<bool> ended_{false};
  mutable std::mutex endMutex_;
  std::string endMessage_;
};

}  // namespace sonvale
