/*
 * Exercises TLargeFile, a store in which each channel is a list of segments. Each segment points
 * at a span of one column of a reference-counted sample source, either a temporary file or
 * silence. Tests build stores with MakeSource and Ramp, append segments, and call UpdateLength
 * before reading. They then check temporary and snapshot file lifetimes, how segments are cut,
 * chunked and masked reads, TStoreReader windows, byte-offset random access and peak scans, failed
 * reads, and concurrent readers.
 */
#include "engine/largefile.h"
#include "engine/storereader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/engineerrors.h"
#include "storefixture.h"

namespace sonvale {
namespace {

using testing::MakeSource;
using testing::Ramp;
using testing::ReadAll;
using testing::TempFolderTest;

class LargeFileTest : public TempFolderTest {};

// A mono store whose one channel is made of segments of the given lengths, each from its own ramp source.
std::unique_ptr<TLargeFile> MonoStoreOfSegments(const std::vector<int64_t>& lengths) {
  // Each ramp starts where the previous one ended, so frame f reads as f across every segment
  // boundary.
  auto store = std::make_unique<TLargeFile>(1, 44100);
  float next = 0.0f;
  for (int64_t length : lengths) {
    store->AppendSource(0, MakeSource(Ramp(length, 1, next), 1), 0);
    next += static_cast<float>(length);
  }
  store->UpdateLength();
  return store;
}

// The files are checked to be empty, inside the test folder, prefixed "~sv", and readable and
// writable by the owner alone (mode 0600).
TEST_F(LargeFileTest, TemporaryFilesAreUniqueEmptyAndPrivate) {
  const std::string a = TempFileName();
  const std::string b = TempFileName();
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    EXPECT_EQ(std::filesystem::path(name).parent_path().string() + "/", folder_ + "/");
    EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("~sv", 0), 0u) << name;
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
  }
}

TEST_F(LargeFileTest, SnapshotFileLivesAsLongAsTheStore) {
  std::string snapshot;
  {
    TLargeFile store(2, 48000);
    snapshot = store.SnapshotFileName();
    EXPECT_TRUE(std::filesystem::exists(snapshot));
  }
  EXPECT_FALSE(std::filesystem::exists(snapshot));
}

TEST_F(LargeFileTest, SourceFileIsDeletedWithTheLastStoreThatRefersToIt) {
  auto first = std::make_unique<TLargeFile>(1, 44100);
  std::string sourceFile;
  {
    TSourceRef source = MakeSource(Ramp(100, 1, 0), 1);
    sourceFile = source->FileName();
    first->AppendSource(0, source, 0);
    first->UpdateLength();
  }
  auto second = std::make_unique<TLargeFile>(1, 44100);
  second->BuildDelete(kAllChannels, *first, TFrameRange{40, 60});
  second->UpdateLength();
  EXPECT_EQ(first->Segments(0)[0].source->References(), 3);  // one segment in first, head and tail in second

  first.reset();
  EXPECT_TRUE(std::filesystem::exists(sourceFile));
  // Deleting frames [40, 60) from 100 leaves 80. The source file survives first's destruction
  // because second's head and tail segments still refer to it.
  EXPECT_EQ(second->Length(), 80);
  second.reset();
  EXPECT_FALSE(std::filesystem::exists(sourceFile));
  EXPECT_TRUE(TempFiles().empty());
}

// The source segments end at frames 100, 150 and 180. A cut at 120 keeps 20 frames of the second
// segment in a head, or starts the tail 20 frames into that segment with 30 left.
TEST_F(LargeFileTest, CopyHeadAndTailCutSegmentsOnlyInsideThem) {
  auto src = MonoStoreOfSegments({100, 50, 30});
  struct Case {
    const char* name;
    bool head;
    int64_t pos;
    std::vector<int64_t> lengths;
    std::vector<int64_t> starts;
  };
  const Case cases[] = {
      {"head on a boundary takes whole segments", true, 150, {100, 50}, {0, 0}},
      {"head inside a segment cuts its length", true, 120, {100, 20}, {0, 0}},
      {"head at 0 takes nothing", true, 0, {}, {}},
      {"head past the end takes everything", true, 500, {100, 50, 30}, {0, 0, 0}},
      {"tail inside a segment moves its start", false, 120, {30, 30}, {20, 0}},
      {"tail on a boundary starts with the next segment", false, 100, {50, 30}, {0, 0}},
      {"tail at the end takes nothing", false, 180, {}, {}},
      {"tail past the end takes nothing", false, 181, {}, {}},
  };
  for (const Case& c : cases) {
    TLargeFile dst(1, 44100);
    if (c.head) {
      dst.CopyHead(0, *src, c.pos);
    } else {
      dst.CopyTail(0, *src, c.pos);
    }
    std::vector<int64_t> lengths;
    std::vector<int64_t> starts;
    for (const TSegment& s : dst.Segments(0)) {
      lengths.push_back(s.length);
      starts.push_back(s.start);
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(starts, c.starts) << c.name;
  }
}

// The ramp's channel 0 reads 1 + 2f at frame f. After frames 100–300 are deleted from channel 0
// alone, it reads 1 + 2(f + 200) from frame 100, then 200 frames of silence. Channel 1 is
// untouched.
TEST_F(LargeFileTest, DeletingFromOneChannelPadsItWithSilence) {
  TLargeFile src(2, 44100);
  src.AppendSourceToAll(MakeSource(Ramp(1000, 2, 1.0f), 2));
  src.UpdateLength();

  TLargeFile dst(2, 44100);
  dst.BuildDelete(0x0001, src, TFrameRange{100, 300});
  dst.UpdateLength();
  ASSERT_EQ(dst.Length(), 1000);
  ASSERT_EQ(dst.ChannelLength(0), 1000);
  const TSegment& pad = dst.Segments(0).back();
  EXPECT_EQ(pad.source->Kind(), TSourceKind::Silence);
  EXPECT_EQ(pad.length, 200);

  const std::vector<float> all = ReadAll(dst);
  for (int64_t f = 0; f < 1000; ++f) {
    const float left = f < 100 ? 1.0f + 2 * f : (f < 800 ? 1.0f + 2 * (f + 200) : 0.0f);
    ASSERT_EQ(all[2 * f], left) << f;
    ASSERT_EQ(all[2 * f + 1], 2.0f + 2 * f) << f;
  }
}

// Channel 0 has a boundary at 100 and channel 1 at 60. A chunk stops at the nearest boundary among
// the selected channels: 0→60 and 60→100 for both channels, but 60→200 (140 frames) for channel 1
// alone. At frame 95, channel 1 is 35 frames into its 9000 ramp, hence 9035.
TEST_F(LargeFileTest, ChunkStopsAtTheNearerSegmentBoundaryOfTwoSources) {
  TLargeFile store(2, 44100);
  store.AppendSource(0, MakeSource(Ramp(100, 1, 0), 1), 0);
  store.AppendSource(0, MakeSource(Ramp(100, 1, 1000), 1), 0);
  store.AppendSource(1, MakeSource(Ramp(60, 1, 5000), 1), 0);
  store.AppendSource(1, MakeSource(Ramp(140, 1, 9000), 1), 0);
  store.UpdateLength();

  std::vector<float> buffer(2 * 500, -7.0f);
  EXPECT_EQ(store.ReadChunk(kAllChannels, buffer.data(), 500, 0), 60);
  EXPECT_EQ(store.ReadChunk(kAllChannels, buffer.data(), 500, 60), 40);
  EXPECT_EQ(store.ReadChunk(0x0002, buffer.data(), 500, 60), 140);
  EXPECT_EQ(store.ReadChunk(kAllChannels, buffer.data(), 10, 95), 5);
  EXPECT_EQ(buffer[0], 95.0f);
  EXPECT_EQ(buffer[1], 9035.0f);
  // The rest of the buffer is cleared: nothing stale reaches the caller.
  for (size_t i = 10; i < 20; ++i) EXPECT_EQ(buffer[i], 0.0f) << i;

  // Reading at or past the end, or at a negative frame, yields no frames.
  EXPECT_EQ(store.ReadChunk(kAllChannels, buffer.data(), 10, 200), 0);
  EXPECT_EQ(store.ReadChunk(kAllChannels, buffer.data(), 10, -1), 0);
}

// The crossed store feeds channel 0 from column 1 and channel 1 from column 0, so its frames are
// the straight ones with the pair swapped.
TEST_F(LargeFileTest, ColumnsMapOntoChannelsInAnyOrderAndMaskedChannelsReadZero) {
  const std::vector<float> ramp = Ramp(50, 2, 0);
  TSourceRef source = MakeSource(ramp, 2);
  TLargeFile straight(2, 44100);
  straight.AppendSourceToAll(source);
  straight.UpdateLength();
  TLargeFile crossed(2, 44100);
  crossed.AppendSource(0, source, 1);
  crossed.AppendSource(1, source, 0);
  crossed.UpdateLength();

  std::vector<float> a(100);
  std::vector<float> b(100);
  ASSERT_EQ(straight.ReadAt(kAllChannels, a.data(), 50, 0), 50);
  ASSERT_EQ(crossed.ReadAt(kAllChannels, b.data(), 50, 0), 50);
  for (int f = 0; f < 50; ++f) {
    EXPECT_EQ(a[2 * f], ramp[2 * f]);
    EXPECT_EQ(a[2 * f + 1], ramp[2 * f + 1]);
    EXPECT_EQ(b[2 * f], ramp[2 * f + 1]);
    EXPECT_EQ(b[2 * f + 1], ramp[2 * f]);
  }
  ASSERT_EQ(straight.ReadAt(0x0002, a.data(), 50, 0), 50);
  for (int f = 0; f < 50; ++f) {
    EXPECT_EQ(a[2 * f], 0.0f);
    EXPECT_EQ(a[2 * f + 1], ramp[2 * f + 1]);
  }
}

TEST_F(LargeFileTest, SilenceReadsAsZerosWithoutAnyFile) {
  TLargeFile store(2, 44100);
  store.AppendSourceToAll(TLargeFile::CreateSilenceSource(5000));
  store.UpdateLength();
  EXPECT_EQ(TempFiles().size(), 1u);  // only the store's snapshot file
  std::vector<float> buffer(2 * 5000, 3.0f);
  EXPECT_EQ(store.ReadAt(kAllChannels, buffer.data(), 5000, 0), 5000);
  for (float s : buffer) ASSERT_EQ(s, 0.0f);
  // The offset is 8·4000 + 4 bytes: frame 4000, channel 1, in a stereo float layout.
  EXPECT_EQ(store.getraw(8 * 4000 + 4), 0.0f);
}

TEST_F(LargeFileTest, SequentialWindowReadsForwardAndBackward) {
  auto store = MonoStoreOfSegments({70, 30, 100});
  TStoreReader reader(*store);
  // The window is 150 frames from frame 20. SetRange returns its last frame, 169, and Seek returns
  // positions relative to the window, so the end is 149.
  EXPECT_EQ(reader.SetRange(150, 20), 169);
  EXPECT_EQ(reader.Seek(TSeekOrigin::RangeEnd, 0), 149);

  std::vector<float> block(64);
  std::vector<float> backwards;
  int64_t got;
  while ((got = reader.ReadBackward(kAllChannels, block.data(), 64)) > 0) {
    EXPECT_EQ(block[got - 1], static_cast<float>(20 + 150 - 1 - backwards.size()));
    backwards.insert(backwards.begin(), block.begin(), block.begin() + got);
  }
  ASSERT_EQ(backwards.size(), 150u);
  for (size_t i = 0; i < backwards.size(); ++i) ASSERT_EQ(backwards[i], static_cast<float>(20 + i));

  // Offset 140 in the window is frame 160, and only 10 frames are left before the window ends.
  EXPECT_EQ(reader.Seek(TSeekOrigin::RangeStart, 140), 140);
  EXPECT_EQ(reader.Read(kAllChannels, block.data(), 64), 10);  // never passes the range end
  EXPECT_EQ(block[0], 160.0f);
  EXPECT_EQ(reader.Read(kAllChannels, block.data(), 64), 0);
  EXPECT_EQ(reader.Seek(TSeekOrigin::RangeStart, 1000), 149);  // clamped into the window
  EXPECT_EQ(reader.Seek(TSeekOrigin::RangeEnd, 1000), 0);
}

TEST_F(LargeFileTest, ReadersOfOneStoreKeepTheirOwnPlaces) {
  auto store = MonoStoreOfSegments({70, 30, 100});
  TStoreReader forward(*store);
  TStoreReader backward(*store);
  backward.Seek(TSeekOrigin::RangeEnd, 0);
  std::vector<float> block(16);
  // Interleaved reads in opposite directions: neither moves the other.
  for (int64_t i = 0; i < 5; ++i) {
    ASSERT_EQ(forward.Read(kAllChannels, block.data(), 16), 16);
    EXPECT_EQ(block[0], static_cast<float>(i * 16));
    ASSERT_EQ(backward.ReadBackward(kAllChannels, block.data(), 16), 16);
    EXPECT_EQ(block[15], static_cast<float>(199 - i * 16));
  }
}

// Channel 1 is the negated ramp, so its peaks are channel 0's peaks negated and swapped.
TEST_F(LargeFileTest, RandomAccessAndPeakScanFollowTheStore) {
  TLargeFile store(2, 44100);
  std::vector<float> left = Ramp(100000, 1, 0);
  std::vector<float> right(100000);
  for (size_t i = 0; i < right.size(); ++i) right[i] = -static_cast<float>(i);
  std::vector<float> interleaved(200000);
  for (size_t i = 0; i < left.size(); ++i) {
    interleaved[2 * i] = left[i];
    interleaved[2 * i + 1] = right[i];
  }
  store.AppendSourceToAll(MakeSource(interleaved, 2));
  store.UpdateLength();

  for (int64_t frame : {0, 1, 16383, 16384, 99999, 5, 70000}) {
    EXPECT_EQ(store.getraw(frame * 8), left[frame]);
    EXPECT_EQ(store.getraw(frame * 8 + 4), right[frame]);
  }
  // A byte offset one frame past the end reads as 0.
  EXPECT_EQ(store.getraw(100000 * 8), 0.0f);

  struct Case {
    int64_t count, step, startFrame;
    float max0, min0;
  };
  // Offsets go 0, step, … up to count, starting from startFrame. The largest multiple of 7 not
  // above 50000 is 49994, so the maximum is 10000 + 49994. With 500 steps from 99800, the scan
  // stops at the last frame, 99999.
  const Case cases[] = {
      {100, 10, 5, 105, 5},             // the bound is inclusive
      {99, 10, 5, 95, 5},               // 99 is not reached by steps of 10
      {50000, 7, 10000, 59994, 10000},  // runs across several windows
      {500, 1, 99800, 99999, 99800},    // stops at the end of the store
  };
  for (const Case& c : cases) {
    float maxima[2] = {-1e9f, -1e9f};
    float minima[2] = {1e9f, 1e9f};
    store.ScanPeaks(c.count, c.step, maxima, minima, c.startFrame * 8);
    EXPECT_EQ(maxima[0], c.max0) << c.count << " " << c.step;
    EXPECT_EQ(minima[0], c.min0) << c.count << " " << c.step;
    EXPECT_EQ(maxima[1], -c.min0);
    EXPECT_EQ(minima[1], -c.max0);
  }
}

TEST_F(LargeFileTest, FailedFileReadIsAReadTransactionError) {
  // A pipe cannot be read at an offset, so every read of it fails.
  const std::string fifo = folder_ + "/not-seekable";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // AdoptFile wraps an existing path as a one-column source.
  TSourceRef broken = TSampleSource::AdoptFile(fifo, 1);
  TLargeFile store(1, 44100);
  store.AppendSegment(0, TSegment{100, 0, 0, broken});
  store.UpdateLength();
  std::vector<float> buffer(100);
  try {
    store.ReadAt(kAllChannels, buffer.data(), 100, 0);
    FAIL() << "the read should have failed";
  } catch (const EReadTransaction& e) {
    EXPECT_STREQ(e.what(), "Read transaction failed");
  }
}

// A painter thread reads random samples with getraw while the main thread streams the whole store
// 20 times with fresh readers. Both keep counts of mismatches instead of asserting across threads.
TEST_F(LargeFileTest, ConcurrentReadersOfOneStoreSeeTheirOwnData) {
  TLargeFile store(2, 44100);
  std::vector<float> interleaved = Ramp(150000, 2, 0);
  // Several sources so that reads cross segment boundaries and refill the window often.
  for (int part = 0; part < 3; ++part) {
    // Each piece holds 100000 floats, which is 50000 stereo frames. Channel 0 takes column 0 and
    // channel 1 takes column 1, so the store replays the ramp in order.
    std::vector<float> piece(interleaved.begin() + part * 100000, interleaved.begin() + (part + 1) * 100000);
    const TSourceRef source = MakeSource(piece, 2);
    store.AppendSource(0, source, 0);
    store.AppendSource(1, source, 1);
  }
  store.UpdateLength();

  std::atomic<bool> stop{false};
  std::atomic<int64_t> wrongPainted{0};
  std::thread painter([&] {
    std::mt19937 rng(7);
    while (!stop.load()) {
      // The index is over all 300000 interleaved floats; getraw takes it times 4 as a byte offset.
      const int64_t index = std::uniform_int_distribution<int64_t>(0, 300000 - 1)(rng);
      if (store.getraw(index * 4) != interleaved[index]) ++wrongPainted;
    }
  });
  int64_t wrongRead = 0;
  std::vector<float> block(2 * 4096);
  for (int pass = 0; pass < 20; ++pass) {
    TStoreReader reader(store);
    int64_t frame = 0;
    int64_t got;
    while ((got = reader.Read(kAllChannels, block.data(), 4096)) > 0) {
      for (int64_t i = 0; i < got * 2; ++i) wrongRead += block[i] != interleaved[frame * 2 + i];
      frame += got;
    }
    EXPECT_EQ(frame, 150000);
  }
  stop = true;
  painter.join();
  EXPECT_EQ(wrongRead, 0);
  EXPECT_EQ(wrongPainted.load(), 0);
}

}  // namespace
}  // namespace sonvale
