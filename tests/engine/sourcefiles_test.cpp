// Open sample files: a long undo history stays within a low limit of open files, and reads on several threads
// share a few descriptors without closing one that another thread is reading through.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <filesystem>
#include <string>
#include <thread>

#include "docfixture.h"
#include "negateeffect.h"
#include "engine/sourcefiles.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;

// Lowers the number of files this process may have open while it lives.
class TOpenFileLimit {
 public:
  explicit TOpenFileLimit(rlim_t files) {
    getrlimit(RLIMIT_NOFILE, &previous_);
    const rlimit limit{files, previous_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  ~TOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &previous_); }
  TOpenFileLimit(const TOpenFileLimit&) = delete;
  TOpenFileLimit& operator=(const TOpenFileLimit&) = delete;

 private:
  rlimit previous_{};
};

// How many of this process's descriptors refer to files in `folder`.
int DescriptorsInto(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(folder, 0) == 0) ++count;
  }
  return count;
}

using SourceFilesTest = DocumentTest;

TEST_F(SourceFilesTest, HundredsOfVersionsWithTheirOwnFilesStayWithinALowLimitOfOpenFiles) {
  constexpr int kVersions = 300;
  constexpr int64_t kFrames = 2000;
  std::vector<float> tone(kFrames * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.001f * static_cast<float>(i + 1);
  auto document = MakeDocument(tone, 2);
  document->SetUndoLimit(0);

  // Below the number of idle descriptors kept by default: fewer are kept, and the snapshots and new sample
  // files of each edit still find room.
  const TOpenFileLimit limit(24);
  // Version k negates frames [5k, 5k + 100): each has a sample file of its own and different samples.
  std::vector<std::vector<float>> expected{tone};
  for (int k = 1; k <= kVersions; ++k) {
    const int64_t start = 5 * k;
    document->ApplyEffect(std::make_unique<testing::TNegate>(document->EffectContext()),
                          Twavefile::TEffectRun::Pass, TSelection{true, start, start + 99}, "Negating...");
    ASSERT_TRUE(host_.messages.empty()) << "version " << k << ": " << host_.messages[0].text;
    std::vector<float> next = expected.back();
    for (int64_t i = start * 2; i < (start + 100) * 2; ++i) next[static_cast<size_t>(i)] = -next[i];
    expected.push_back(std::move(next));
  }
  ASSERT_EQ(document->UndoStack().Count(), kVersions);
  EXPECT_LE(TSourceFiles::OpenCount(), TSourceFiles::kDefaultLimit);

  // Every version reads back whole, walking down the history and up again as far as redo goes (it keeps the
  // five versions undone last).
  for (int k = kVersions; k > 0; --k) {
    ASSERT_TRUE(ReadAll(*document->Store()) == expected[static_cast<size_t>(k)]) << "version " << k;
    document->Undo();
  }
  ASSERT_TRUE(ReadAll(*document->Store()) == expected[0]);
  ASSERT_EQ(document->RedoStack().Count(), 5);
  for (int k = 1; k <= 5; ++k) {
    document->Redo();
    ASSERT_TRUE(ReadAll(*document->Store()) == expected[static_cast<size_t>(k)]) << "version " << k;
  }
  EXPECT_TRUE(host_.messages.empty()) << host_.messages[0].text;
}

TEST_F(SourceFilesTest, ReadersOnSeveralThreadsShareTwoDescriptors) {
  constexpr int kSources = 40;
  constexpr int64_t kFrames = 512;
  std::vector<TSourceRef> sources;
  for (int s = 0; s < kSources; ++s)
    sources.push_back(testing::MakeSource(testing::Ramp(kFrames, 1, 1000.0f * s), 1));
  TSourceFiles::SetLimit(2);

  // Each thread walks the sources in its own order; a descriptor closed under a running read would give
  // short or failed reads.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      std::vector<float> block(kFrames);
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < kSources; ++i) {
          const int s = (i * (2 * t + 1) + round) % kSources;
          const int64_t got = sources[static_cast<size_t>(s)]->ReadFrames(block.data(), 0, kFrames);
          if (got != kFrames || block != testing::Ramp(kFrames, 1, 1000.0f * s))
            ++wrong[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_LE(TSourceFiles::OpenCount(), 2u + readers.size());
  TSourceFiles::SetLimit(0);
  EXPECT_EQ(wrong, std::vector<int>(4, 0));

  // A source that goes closes its descriptor: nothing keeps its deleted file open.
  ASSERT_GT(DescriptorsInto(folder_), 0);
  sources.clear();
  EXPECT_EQ(DescriptorsInto(folder_), 0);
}

}  // namespace
}  // namespace sonvale
