// Edits never copy sample data: the bytes written and the time of delete, paste, mute and undo on documents
// of one and ten hours.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "benchhost.h"
#include "benchtable.h"
#include "engine/queuedhost.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// Bytes this process has handed to write calls so far.
int64_t BytesWritten() {
  // Reads "key: value" pairs from the kernel's per-process I/O counters; wchar counts the bytes
  // passed to write calls, whether or not they reached the disk, and 0 is returned when the file
  // or field is absent.
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

// A stereo document of `hours` hours over one sparse source file, with its overview.
std::unique_ptr<Twavefile> LongDocument(TBenchHost& host, const TEncManager& encoders, int64_t hours) {
  const int64_t frames = hours * 3600 * 44100;
  const std::string name = TempFileName();
  // Extending the temporary file with truncate writes no data, so the source reads as zeros; one
  // hour is 158,760,000 frames at 8 bytes per stereo frame, 1,270,080,000 bytes.
  if (truncate(name.c_str(), frames * 8) != 0) std::abort();
  auto document = std::make_unique<Twavefile>(host, encoders);
  document->NewEmpty("long.wav", 44100, 2);
  auto store = std::make_unique<TLargeFile>(2, 44100);
  store->AppendSourceToAll(TSampleSource::AdoptFile(name, 2));
  store->UpdateLength();
  auto overview = std::make_unique<TFilter>(TFilter::CreateSized(2, frames * 2));
  std::vector<float> silence(2 * 1024 * 1024, 0.0f);
  // Feeds zero samples in chunks of 1,048,576 interleaved frames; the last chunk is only the
  // remainder, frames - done.
  for (int64_t done = 0; done < frames; done += 1024 * 1024) {
    overview->Feed(silence.data(), std::min<int64_t>(1024 * 1024, frames - done) * 2);
  }
  overview->Finish();
  document->NewFromStore("edit.wav", std::move(store), std::move(overview));
  return document;
}

void EditsOn(int64_t hours, double timeLimit) {
  TBenchHost host;
  TEncManager encoders;
  auto document = LongDocument(host, encoders, hours);
  // Each step may write at most 1.1 times this figure: the overview's block count times 2 times 8
  // bytes.
  const double snapshotBytes = static_cast<double>(document->Overview()->BlockCount()) * 2 * 8;
  // For one hour, Length 158,760,000 gives third 52,920,000; the copied minute is 2,646,000
  // frames.
  const int64_t third = document->Length / 3;
  document->Copy(TSelection{
      true, third, third + 44100 * 60 - 1});  // a minute for the paste (copying writes only its overview)

  struct Step {
    const char* name;
    std::function<void()> run;
  };
  // The steps share one document and run in this order, so the paste lands in the already
  // shortened document and undo comes right after the mute.
  const Step steps[] = {
      {"delete",
       [&] {
         // Selection ends are inclusive, hence the - 1: exactly 1,000,000 frames.
         document->DeleteSelection(TSelection{true, third, third + 1000000 - 1});
       }},
      {"paste (insert)",
       [&] {
         document->Paste(TPasteMode::Insert, TFrameRange{2 * third, 2 * third});
       }},
      {"mute",
       [&] {
         document->Mute(TSelection{true, third + 1000000, third + 3000000 - 1});
       }},
      {"undo", [&] { document->Undo(); }},
  };
  for (const Step& step : steps) {
    const int64_t before = BytesWritten();
    const double seconds = Seconds(step.run);
    const double written = static_cast<double>(BytesWritten() - before);
    // A step passes only when both the bytes and the time stay within their limits.
    const bool ok = written <= 1.1 * snapshotBytes && seconds < timeLimit;
    Row(std::string(step.name) + " on " + std::to_string(hours) + " h stereo",
        Format("%.1f ms", seconds * 1e3) + Format(", %.2f MB written", written / 1e6),
        Format("overview %.2f MB", snapshotBytes / 1e6), Format("%.2fx overview", written / snapshotBytes),
        "<= 1.1x, " + Format("< %.0f ms", timeLimit * 1e3), ok);
  }
  // Drops the copied minute held in the class-wide clipboard before the next document size runs.
  Twavefile::ClipboardStore.reset();
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  SetTempFolder(folder);
  // The time limit grows with length: 20 ms for one hour, 100 ms for ten.
  EditsOn(1, 0.020);
  EditsOn(10, 0.100);
  // Clears the temporary folder setting before the folder itself is removed.
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
