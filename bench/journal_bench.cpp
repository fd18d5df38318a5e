// What the crash journal costs and how fast it brings work back: an edit of a ten-hour document of 200
// segments per channel with its journal against the same edit without one; a volume change of a ten-minute
// file with the flush of its new samples against the same change without journals; and the recovery of an
// hour-long document left by a killed run, up to its overview (what the view draws from).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "benchhost.h"
#include "benchtable.h"
#include "halveeffect.h"
#include "engine/instancefolder.h"
#include "engine/recovery.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// A stereo source of `frames` frames of noise.
TSourceRef NoiseSource(int64_t frames) {
  TSourceRef source = TSampleSource::CreateFile(2);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> block(1 << 17);
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()) / 2, frames - done);
    for (int64_t i = 0; i < n * 2; ++i) block[static_cast<size_t>(i)] = noise(random);
    source->Append(block.data(), n);
    done += n;
  }
  return source;
}

// `frames` frames in `segments` pieces per channel, taken from `source` in reverse order of the pieces.
std::unique_ptr<TLargeFile> Pieces(const TSourceRef& source, int64_t frames, int segments) {
  auto store = std::make_unique<TLargeFile>(2, 44100);
  const int64_t piece = frames / segments;
  for (int i = 0; i < segments; ++i) {
    const int64_t length = i == segments - 1 ? frames - piece * (segments - 1) : piece;
    const int64_t from = (segments - 1 - i) * piece % std::max<int64_t>(source->Length() - length, 1);
    for (int ch = 0; ch < 2; ++ch) store->AppendSegment(ch, TSegment{length, from, ch, source});
  }
  store->UpdateLength();
  return store;
}

std::unique_ptr<Twavefile> Document(TBenchHost& host, const TEncManager& encoders, std::unique_ptr<TLargeFile> store,
                                    bool journal) {
  auto document = std::make_unique<Twavefile>(host, encoders);
  if (journal) document->EnableJournal();
  document->NewFromStore("bench.wav", std::move(store));
  return document;
}

// Median time of an edit (undone, untimed, after each) on two documents side by side.
std::pair<double, double> EditTimes(Twavefile& a, Twavefile& b, const std::function<void(Twavefile&)>& edit,
                                    int reps) {
  std::vector<double> ta, tb;
  for (int i = 0; i < reps; ++i) {
    ta.push_back(Seconds([&] { edit(a); }));
    a.Undo();
    tb.push_back(Seconds([&] { edit(b); }));
    b.Undo();
  }
  return {Median(ta), Median(tb)};
}

// Recovery of an hour-long document of 200 segments per channel that a killed child process left.
void RecoveryRow(const std::string& folder, TBenchHost& host, const TEncManager& encoders) {
  const std::string base = folder + "/recovery/";
  std::filesystem::create_directories(base);
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    SetTempFolder(base);
    TInstanceFolder own(base);
    TBenchHost childHost;
    auto document = Document(childHost, encoders, Pieces(NoiseSource(44100LL * 3600), 44100LL * 3600, 200), true);
    document->DeleteSelection(TSelection{true, 1000, 1999});
    if (write(ready[1], "R", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  const bool started = read(ready[0], &c, 1) == 1;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  if (!started) {
    Skipped("recovery of a 1 h document (200 segments)", "the killed run did not get ready", "< 2 s");
    return;
  }
  const TInstanceFolder own(base);
  Twavefile recovered(host, encoders);
  recovered.EnableJournal();
  const double seconds = Seconds([&] {
    auto dead = TDeadInstance::ClaimWithJournals(base, own.Name());
    if (dead.size() == 1) recovered.Recover(*dead[0], 0);
  });
  const bool ok = !recovered.LoadFailed && recovered.Overview() != nullptr && recovered.Length == 44100LL * 3600 - 1000;
  Row("recovery of a 1 h document (200 segments) to its overview", Format("%.2f s", seconds),
      "-", ok ? Format("%.2f s", seconds) : "FAILED", "< 2 s", ok && seconds < 2.0);
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  TBenchHost host;
  TEncManager encoders;
  RecoveryRow(folder, host, encoders);

  SetTempFolder(folder);
  {
    auto own = std::make_unique<TInstanceFolder>(folder);
    // Ten hours in 200 pieces per channel of one ten-minute source (the edit never reads the samples).
    const TSourceRef source = NoiseSource(44100LL * 600);
    const int64_t tenHours = 44100LL * 36000;
    auto with = Document(host, encoders, Pieces(source, tenHours, 200), true);
    auto without = Document(host, encoders, Pieces(source, tenHours, 200), false);
    const auto [on, off] = EditTimes(*with, *without, [](Twavefile& d) {
      d.DeleteSelection(TSelection{true, d.Length / 2, d.Length / 2 + 44099});
    }, 15);
    const double added = (on - off) * 1e3;
    Row("journal on an edit of a 10 h document (200 segments/ch)", Format("%.1f ms", on * 1e3),
        Format("%.1f ms without journal", off * 1e3), Format("%+.1f ms", added), "< 2 ms", added < 2.0);
  }
  {
    auto own = std::make_unique<TInstanceFolder>(folder);
    const TSourceRef source = NoiseSource(44100LL * 600);
    auto with = Document(host, encoders, Pieces(source, source->Length(), 1), true);
    auto without = Document(host, encoders, Pieces(source, source->Length(), 1), false);
    const auto [on, off] = EditTimes(*with, *without, [](Twavefile& d) {
      d.ApplyEffect(std::make_unique<testing::THalve>(d.EffectContext()), Twavefile::TEffectRun::Pass, TSelection{},
                    "Halving...");
    }, 5);
    const double added = (on - off) * 1e3;
    Row("flush on a volume change of a 10 min file", Format("%.0f ms", on * 1e3),
        Format("%.0f ms without journal", off * 1e3), Format("%+.0f ms", added) + Format(" (%+.0f %%)", added / (off * 1e3) * 100.0),
        "measured", true);
  }
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
