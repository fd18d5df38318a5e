// A batch of long files normalized to -16 LUFS and saved as MP3 CBR 192: sonvale-cli one file at a time
// beside ffmpeg's two-pass linear loudnorm with libmp3lame, and one sonvale-cli run with -j 2 beside the same
// batch one at a time and beside ffmpeg two files at a time.
//
// SONVALE_BENCH_BATCH_FILES (default 20) and SONVALE_BENCH_BATCH_SECONDS (default 600) make the batch
// smaller for a quick try.
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "benchshell.h"
#include "benchtable.h"

using namespace sonvale::bench;

namespace {

std::string dir;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Runs a command and returns what it wrote to stderr and stdout.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  if (pclose(pipe) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return text;
}

// Calls work(i) for every i < count on `parallel` threads, as `xargs -P` would.
void InParallel(int count, int parallel, const std::function<void(int)>& work) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < parallel; ++t) {
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// What a user types to normalize with ffmpeg without its dynamic mode: a first pass that measures, a second
// that applies one gain (linear=true) and encodes.
void FfmpegTwoPass(const std::string& in, const std::string& out) {
  const std::string target = "loudnorm=I=-16:TP=-1.5:LRA=11";
  const std::string measured =
      Output("ffmpeg -hide_banner -nostdin -i '" + in + "' -af " + target + ":print_format=json -f null -");
  auto value = [&](const char* key) {
    std::smatch match;
    if (!std::regex_search(measured, match, std::regex(std::string("\"") + key + "\" : \"([-0-9.inf]+)\""))) {
      std::fprintf(stderr, "no %s in ffmpeg's loudnorm output\n", key);
      std::exit(1);
    }
    return match.str(1);
  };
  Shell("ffmpeg -nostdin -y -i '" + in + "' -af " + target + ":measured_I=" + value("input_i") +
        ":measured_TP=" + value("input_tp") + ":measured_LRA=" + value("input_lra") +
        ":measured_thresh=" + value("input_thresh") + ":offset=" + value("target_offset") +
        ":linear=true -ar 44100 -c:a libmp3lame -b:a 192k '" + out + "'");
}

// Wall seconds of `work`, and the processor seconds of the programs it ran: on a machine shared with other
// work, the second figure shows what the wall time can not, what each way of working costs.
std::pair<double, double> Timed(const std::function<void()>& work) {
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const double wall = Seconds(work);
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  auto cpu = [](const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  return {wall, cpu(after) - cpu(before)};
}

std::string Mp3Options() {
  return " --loudness -16 --mode cbr --bitrate 192";
}

}  // namespace

int main() {
  dir = ScratchFolder();
  const int files = EnvInt("SONVALE_BENCH_BATCH_FILES", 20);
  const int seconds = EnvInt("SONVALE_BENCH_BATCH_SECONDS", 600);
  std::fprintf(stderr, "making %d files of %d s...\n", files, seconds);
  std::vector<std::string> inputs;
  std::string all;
  for (int i = 0; i < files; ++i) {
    // Each file its own tones, level and movement, so that each gets its own gain.
    const std::string in = dir + "in" + std::to_string(i) + ".flac";
    const double level = 0.1 + 0.04 * i;
    Shell("ffmpeg -nostdin -y -f lavfi -i \"aevalsrc=" + std::to_string(level) + "*sin(2*PI*(" +
          std::to_string(180 + 15 * i) + "+20*sin(2*PI*0.1*t))*t)*(0.6+0.4*sin(2*PI*0.5*t))|" +
          std::to_string(level * 0.8) + "*sin(2*PI*" + std::to_string(260 + 11 * i) +
          "*t)*(0.6+0.4*cos(2*PI*0.3*t)):d=" + std::to_string(seconds) +
          ":s=44100\" -f lavfi -i \"anoisesrc=d=" + std::to_string(seconds) +
          ":sample_rate=44100:amplitude=0.02:seed=" + std::to_string(i) +
          "\" -filter_complex "
          "\"[1]aformat=channel_layouts=mono,asplit[a][b];[a][b]join=inputs=2[n];[0][n]amix=" +
          "inputs=2:normalize=0\" -c:a flac '" + in + "'");
    inputs.push_back(in);
    all += " '" + in + "'";
  }
  const std::string cli = SONVALE_CLI;
  const std::string out = dir + "out/";
  std::filesystem::create_directories(out);
  auto output = [&](const char* who, int i) { return out + who + std::to_string(i) + ".mp3"; };

  std::fprintf(stderr, "sonvale-cli one file at a time...\n");
  const auto [oursOne, oursOneCpu] = Timed([&] {
    for (int i = 0; i < files; ++i)
      Shell(cli + " process '" + inputs[i] + "'" + Mp3Options() + " -o '" + output("s", i) + "'");
  });
  std::fprintf(stderr, "ffmpeg one file at a time...\n");
  const auto [peerOne, peerOneCpu] = Timed([&] {
    for (int i = 0; i < files; ++i) FfmpegTwoPass(inputs[i], output("f", i));
  });
  std::fprintf(stderr, "sonvale-cli -j 2...\n");
  const auto [oursTwo, oursTwoCpu] =
      Timed([&] { Shell(cli + " process" + all + Mp3Options() + " -j 2 --format mp3 -o '" + out + "'"); });
  std::fprintf(stderr, "ffmpeg two files at a time...\n");
  const auto [peerTwo, peerTwoCpu] =
      Timed([&] { InParallel(files, 2, [&](int i) { FfmpegTwoPass(inputs[i], output("g", i)); }); });

  const std::string batch =
      std::to_string(files) + " x " + std::to_string(seconds) + " s to -16 LUFS, MP3 CBR 192";
  std::fprintf(stderr,
               "processor time: sonvale-cli %.1f s one at a time, %.1f s with -j 2; ffmpeg %.1f s one "
               "at a time, %.1f s two at a time; load average now %s\n",
               oursOneCpu, oursTwoCpu, peerOneCpu, peerTwoCpu,
               Output("cut -d' ' -f1-3 /proc/loadavg").c_str());
  const double one = oursOne / peerOne;
  Row(batch + ", one at a time", Format("%.1f s", oursOne), Format("%.1f s ffmpeg loudnorm 2-pass", peerOne),
      Format("%.2fx", one), "<= 0.35x (0.31x before)", one <= 0.35);
  const double self = oursTwo / oursOne;
  Row(batch + ", -j 2 vs one at a time", Format("%.1f s", oursTwo), Format("%.1f s sonvale-cli", oursOne),
      Format("%.2fx", self), "<= 0.55x", self <= 0.55);
  const double two = oursTwo / peerTwo;
  Row(batch + ", -j 2 vs ffmpeg 2 at a time", Format("%.1f s", oursTwo), Format("%.1f s ffmpeg", peerTwo),
      Format("%.2fx", two), "<= 0.35x", two <= 0.35);
  std::filesystem::remove_all(dir);
  return 0;
}
