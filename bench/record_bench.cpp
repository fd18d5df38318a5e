// Recording from a private sound server: a tone played into its null sink by pacat (fed by this program, in
// real time) is recorded from the sink's monitor. Measures the processor time of the whole capture path (the
// sound library's thread, the take writer, the document growing ten times a second) over a long take, the
// delay from the tone's start to the input meter seeing it, and the overruns. SONVALE_RECORD_SECONDS sets the
// take's length (60 by default).
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <numbers>
#include <thread>
#include <vector>

#include "audio/recorder.h"
#include "benchhost.h"
#include "benchtable.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"
#include "soundserver.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

using TClock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Feeds pacat 48 kHz stereo floats in 10 ms blocks at the pace they play: silence, or a 1 kHz tone at half
// of full scale while `tone` is set. Notes when the first block of each tone went out.
class TToneFeed {
 public:
  // `latencyMs`: the playback latency pacat asks of the sink, which then renders (and its monitor delivers)
  // in steps of about half of it.
  explicit TToneFeed(int latencyMs) {
    const std::string command = "pacat --raw --format=float32le --rate=48000 --channels=2 --latency-msec=" +
                                std::to_string(latencyMs) + " -d testsink";
    pipe_ = popen(command.c_str(), "w");
    // A pipe holds 64 KiB by default, 170 ms of this audio: kept short, it adds no delay of its own.
    if (pipe_ != nullptr) fcntl(fileno(pipe_), F_SETPIPE_SZ, 4096);
    thread_ = std::thread([this] { Run(); });
  }
  ~TToneFeed() {
    stop_ = true;
    thread_.join();
    if (pipe_ != nullptr) pclose(pipe_);
  }
  bool Ok() const { return pipe_ != nullptr; }
  void Tone(bool on) {
    toneSince_ = TClock::time_point{};
    tone_ = on;
  }
  // When the first tone block was handed to the player; zero before.
  TClock::time_point ToneSince() const { return toneSince_.load(); }
  double CpuSeconds() const { return cpu_.load(); }

 private:
  void Run() {
    std::vector<float> block(480 * 2);
    auto next = TClock::now();
    int64_t frame = 0;
    while (!stop_ && pipe_ != nullptr) {
      const bool tone = tone_;
      for (int i = 0; i < 480; ++i, ++frame) {
        const float v = tone ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * frame / 48000.0)) : 0;
        block[2 * i] = block[2 * i + 1] = v;
      }
      if (tone && toneSince_.load() == TClock::time_point{}) toneSince_ = TClock::now();
      fwrite(block.data(), sizeof(float), block.size(), pipe_);
      fflush(pipe_);
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
      cpu_ = ThreadCpuSeconds();
    }
  }

  FILE* pipe_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> tone_{false};
  std::atomic<TClock::time_point> toneSince_{TClock::time_point{}};
  std::atomic<double> cpu_{0};
  std::thread thread_;
};

// Processor seconds of each thread of this process by its id, and the thread's name.
std::map<std::string, std::pair<std::string, double>> ThreadTimes() {
  std::map<std::string, std::pair<std::string, double>> times;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    const size_t open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    times[entry.path().filename().string()] = {line.substr(open + 1, close - open - 1), (utime + stime) / tick};
  }
  return times;
}

}  // namespace

int main() {
  testing::TSoundServer server;
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  SetTempFolder(folder);
  const char* asked = std::getenv("SONVALE_RECORD_SECONDS");
  const int seconds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
  {
    TRecorder recorder({"testsink.monitor", 0, 0, 0, 0});
    auto feed = std::make_unique<TToneFeed>(10);
    if (!feed->Ok()) {
      Skipped("recording", "pacat did not start", "-");
      return 0;
    }

    // The meter's delay: tone on after silence, five times; the meter is read every 5 ms as a view would.
    std::vector<double> delays;
    for (int round = 0; round < 5; ++round) {
      feed->Tone(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      recorder.TakeLevels();
      feed->Tone(true);
      const auto limit = TClock::now() + std::chrono::seconds(5);
      while (TClock::now() < limit) {
        const TInputLevels levels = recorder.TakeLevels();
        if (levels.fresh && levels.peak[0] > 0.25f && feed->ToneSince() != TClock::time_point{}) {
          delays.push_back(std::chrono::duration<double, std::milli>(TClock::now() - feed->ToneSince()).count());
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    const double medianDelay = delays.empty() ? -1 : Median(delays);
    const double maxDelay = delays.empty() ? -1 : *std::max_element(delays.begin(), delays.end());
    Row("input meter delay, tone start to meter (player and sink latency included)",
        Format("median %.0f ms", medianDelay) + Format(", max %.0f ms", maxDelay), "-",
        std::to_string(delays.size()) + " of 5 onsets seen", "< 100 ms",
        delays.size() == 5 && medianDelay < 100);

    // The take: the document grows ten times a second while the tone plays. The sink renders as a sound card
    // would, in steps of about 10 ms (a 10 ms playback latency above makes it render every 2.5 ms, and the
    // monitor then hands over 400 small packets a second).
    feed = std::make_unique<TToneFeed>(20);
    feed->Tone(true);
    TBenchHost host;
    TEncManager encoders;
    Twavefile document(host, encoders);
    document.EnableJournal();
    document.NewEmpty("Recording", 48000, 2);
    const auto threadsBefore = ThreadTimes();
    const double cpuBefore = ProcessCpuSeconds();
    const int64_t callbackBefore = recorder.CallbackNanoseconds();
    double updating = 0;
    const double feedBefore = feed->CpuSeconds();
    const auto start = TClock::now();
    recorder.StartTake();
    document.BeginTake(recorder.Take(), TFrameRange{0, 0});
    int updates = 0;
    double slowest = 0;
    auto next = start;
    while (TClock::now() - start < std::chrono::seconds(seconds)) {
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      recorder.TakeLevels();
      const auto before = TClock::now();
      document.UpdateTake();
      const double took = std::chrono::duration<double, std::milli>(TClock::now() - before).count();
      slowest = std::max(slowest, took);
      updating += took / 1000;
      ++updates;
    }
    const std::shared_ptr<TTakeWriter> take = recorder.StopTake();
    document.EndTake();
    const double wall = std::chrono::duration<double>(TClock::now() - start).count();
    // The capture path: the device callback's work, the take writer's thread, the document's updates.
    const double path =
        static_cast<double>(recorder.CallbackNanoseconds() - callbackBefore) / 1e9 + take->WriterCpuSeconds() + updating;
    const double share = path / wall * 100;
    std::fprintf(stderr, "callback %.2f %%, writer %.2f %%, document updates %.2f %%\n",
                 static_cast<double>(recorder.CallbackNanoseconds() - callbackBefore) / 1e7 / wall,
                 take->WriterCpuSeconds() / wall * 100, updating / wall * 100);
    // The whole process, the sound library's own socket work included (not the tone's feed).
    const double process = (ProcessCpuSeconds() - cpuBefore - (feed->CpuSeconds() - feedBefore)) / wall * 100;
    for (const auto& [id, thread] : ThreadTimes()) {
      const auto before = threadsBefore.find(id);
      const double spent = thread.second - (before != threadsBefore.end() ? before->second.second : 0.0);
      std::fprintf(stderr, "thread %s (%s): %.2f %% of a core\n", id.c_str(), thread.first.c_str(), spent / wall * 100);
    }
    const uint64_t overruns = recorder.Overruns();
    Row("capture, " + std::to_string(seconds) + " s of 48 kHz stereo, document growing 10x a second",
        Format("%.2f %% of a core", share),
        Format("%.1f s recorded", take->Frames() / 48000.0) + Format(", process %.1f %%", process),
        std::to_string(overruns) + " overruns, " + std::to_string(take->Dropouts().size()) + " dropouts",
        "< 1 %, 0 overruns", share < 1.0 && overruns == 0 && take->Dropouts().empty());
    Row("growing document while recording", Format("%.1f updates/s", updates / wall), "-",
        Format("slowest update %.2f ms", slowest), ">= 10/s", updates / wall >= 9.9);
  }
  {
    // An update of a growing new document after a long take costs what it costs after a short one: half an
    // hour of 48 kHz mono pushed at full speed, then updates after small pushes, against the same at ten
    // seconds.
    TBenchHost host;
    TEncManager encoders;
    auto updateCost = [&](int64_t frames) {
      Twavefile document(host, encoders);
      document.NewEmpty("Recording", 48000, 1);
      auto take = std::make_shared<TTakeWriter>(48000, 1, 48000, 1);
      document.BeginTake(take, TFrameRange{0, 0});
      std::vector<float> block(48000, 0.25f);
      for (int64_t at = 0; at < frames; at += 48000) {
        while (!take->Push(block.data(), 48000)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::vector<double> costs;
      for (int i = 0; i < 21; ++i) {
        take->Push(block.data(), 4800);
        while (take->QueuedFrames() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        costs.push_back(Seconds([&] { document.UpdateTake(); }) * 1000);
      }
      take->Finish();
      document.EndTake();
      return Median(costs);
    };
    const double shortTake = updateCost(10 * 48000);
    const double longTake = updateCost(30 * 60 * 48000);
    Row("growing document update, 30 min take against 10 s", Format("%.2f ms", longTake),
        Format("%.2f ms", shortTake), Format("%.2fx", longTake / shortTake), "<= 2x", longTake <= 2 * shortTake);
  }
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
