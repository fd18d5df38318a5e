// Sample store and overview benchmarks: sequential reads against a plain pread loop, the cost of an edit on
// long and short documents, and the overview's throughput.
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "benchtable.h"
#include "engine/cache.h"
#include "engine/largefile.h"
#include "engine/storereader.h"
#include "engine/tempfiles.h"

using namespace sonvale;
using namespace sonvale::bench;

namespace {

// Frames per second for every store made here; frame counts below are multiples of it.
constexpr int64_t kRate = 44100;

// Ten minutes of stereo noise-like audio in one file source.
TSourceRef TenMinutesOfStereo() {
  TSourceRef source = TSampleSource::CreateFile(2);
  std::vector<float> block(2 * 65536);
  // Fixed seed, so each run reads the same samples.
  uint32_t state = 12345;
  for (float& s : block) {
    state = state * 1664525u + 1013904223u;
    // state >> 8 keeps the top 24 bits, and dividing by 2^24 gives [0, 1), so samples lie in
    // [-0.5, 0.5).
    s = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
  }
  // 26,460,000 frames: 403 full appends of 65536 and a last one of 48,992.
  const int64_t frames = 10 * 60 * kRate;
  for (int64_t done = 0; done < frames;) {
    const int64_t n = std::min<int64_t>(65536, frames - done);
    source->Append(block.data(), n);
    done += n;
  }
  return source;
}

void SequentialRead() {
  const TSourceRef source = TenMinutesOfStereo();
  TLargeFile store(2, kRate);
  store.AppendSourceToAll(source);
  store.UpdateLength();
  // The pread loop reads the source's own file, so both sides read the same bytes.
  const int fd = open(source->FileName().c_str(), O_RDONLY);
  constexpr int64_t kBlock = 4096;
  std::vector<float> buffer(2 * kBlock);
  // volatile keeps the compiler from dropping reads whose results are otherwise unused.
  volatile float sink = 0;

  auto throughStore = [&] {
    TStoreReader reader(store);
    while (reader.Read(kAllChannels, buffer.data(), kBlock) > 0) sink = sink + buffer[0];
  };
  auto plainPread = [&] {
    off_t offset = 0;
    ssize_t got;
    // kBlock * 8 bytes is 4096 frames of two 4-byte floats, the same amount as one store Read.
    while ((got = pread(fd, buffer.data(), kBlock * 8, offset)) > 0) {
      offset += got;
      sink = sink + buffer[0];
    }
  };
  throughStore();  // bring the file into the page cache for both
  const auto [ours, peer] = SideBySide(7, throughStore, plainPread);
  close(fd);
  // 1.15 lets reading through the store be at most 15 % slower than plain pread.
  const double ratio = ours / peer;
  Row("read 10 min stereo, 4096-frame blocks", Format("%.1f ms", ours * 1e3),
      Format("%.1f ms pread", peer * 1e3), Format("%.2fx", ratio), "<= 1.15x", ratio <= 1.15);
}

// A stereo store of `frames` frames whose channels are each 200 segments of one sparse file source.
std::unique_ptr<TLargeFile> SegmentedStore(int64_t frames) {
  const std::string name = TempFileName();
  // frames * 8 bytes holds two float channels; truncate writes no data, so the file can stay
  // sparse.
  if (truncate(name.c_str(), frames * 8) != 0) std::abort();
  const TSourceRef source = TSampleSource::AdoptFile(name, 2);
  auto store = std::make_unique<TLargeFile>(2, kRate);
  constexpr int64_t kSegments = 200;
  // 10 h gives 7,938,000 frames a piece, 1 min gives 13,230.
  const int64_t piece = frames / kSegments;
  for (int c = 0; c < 2; ++c) {
    for (int64_t i = 0; i < kSegments; ++i) {
      // Segments out of order, as a history of edits leaves them.
      store->AppendSegment(c, TSegment{piece, ((i * 7 + c) % kSegments) * piece, c, source});
    }
  }
  store->UpdateLength();
  return store;
}

double EditSeconds(const TLargeFile& src, int reps) {
  // Built stores are kept until the function returns, so freeing them happens outside every timed
  // call.
  std::vector<std::unique_ptr<TLargeFile>> versions;
  std::vector<double> times;
  // For both stores here the cut starts a third in and spans a tenth, off segment boundaries: for
  // 1 min, 894,345 to 1,158,945.
  const int64_t start = src.Length() / 3 + 12345;
  const int64_t end = start + src.Length() / 10;
  for (int i = 0; i < reps; ++i) {
    times.push_back(Seconds([&] {
      auto next = std::make_unique<TLargeFile>(2, kRate);
      next->BuildDelete(kAllChannels, src, TFrameRange{start, end});
      next->UpdateLength();
      versions.push_back(std::move(next));
    }));
  }
  return Median(times);
}

void EditCost() {
  const auto tenHours = SegmentedStore(10 * 3600 * kRate);
  const auto oneMinute = SegmentedStore(60 * kRate);
  std::vector<double> longTimes;
  std::vector<double> shortTimes;
  // The two lengths alternate over five rounds, so both see the same machine conditions.
  for (int round = 0; round < 5; ++round) {
    longTimes.push_back(EditSeconds(*tenHours, 100));
    shortTimes.push_back(EditSeconds(*oneMinute, 100));
  }
  const double tenHoursEdit = Median(longTimes);
  const double oneMinuteEdit = Median(shortTimes);
  Row("edit (new store + BuildDelete + UpdateLength), 10 h stereo, 200 segments/ch",
      Format("%.1f us", tenHoursEdit * 1e6), "-", Format("%.1f us", tenHoursEdit * 1e6), "< 100 us",
      tenHoursEdit < 100e-6);
  // Both stores have 200 segments per channel and differ 600 times in length, so a ratio near 1
  // shows the edit does not grow with length.
  const double ratio = tenHoursEdit / oneMinuteEdit;
  Row("same edit, 10 h vs 1 min, 200 segments/ch", Format("%.1f us", tenHoursEdit * 1e6),
      Format("%.1f us (1 min)", oneMinuteEdit * 1e6), Format("%.2fx", ratio), "<= 1.5x", ratio <= 1.5);
}

void FeedThroughput() {
  std::vector<float> samples(64 * 1024 * 1024);  // 256 MB of stereo floats
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<float>(i % 10007) * 0.01f);
  // 8192 floats is 4096 stereo frames; 64 Mi samples split into exactly 8192 such blocks.
  constexpr int64_t kBlock = 2 * 4096;
  std::vector<double> times;
  for (int rep = 0; rep < 5; ++rep) {
    times.push_back(Seconds([&] {
      // The filter is made inside the timed call, so its set-up counts toward the throughput.
      TFilter filter = TFilter::CreateSized(2, static_cast<int64_t>(samples.size()));
      for (size_t at = 0; at < samples.size(); at += kBlock) filter.Feed(samples.data() + at, kBlock);
      filter.Finish();
    }));
  }
  // 268,435,456 bytes over the median time; a median of 0.2 s gives 1.34 GB/s.
  const double gbPerSecond = static_cast<double>(samples.size() * sizeof(float)) / Median(times) / 1e9;
  Row("overview Feed, stereo floats, one core", Format("%.2f GB/s", gbPerSecond), "-",
      Format("%.2f GB/s", gbPerSecond), ">= 1 GB/s", gbPerSecond >= 1.0);
}

}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  // No benchmark runs when the scratch folder cannot be made.
  if (mkdtemp(folder.data()) == nullptr) return 1;
  // Temporary files, including the sparse sources from TempFileName, go into this folder.
  SetTempFolder(folder);
  SequentialRead();
  EditCost();
  FeedThroughput();
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
