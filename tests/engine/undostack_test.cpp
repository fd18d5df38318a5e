/*
 * Checks a stack of file-backed store versions. It pops the newest first, trims the oldest down to
 * a limit, and deletes a dropped version's source file unless a newer version still shares it.
 * Each version is a one-frame store whose single sample is its tag. Its source file name goes into
 * sourceFiles_ in push order, so a check can tell which versions' files survive.
 */
#include "engine/undostack.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "storefixture.h"

namespace sonvale {
namespace {

using testing::MakeSource;
using testing::Ramp;
using testing::TempFolderTest;

class UndoStackTest : public TempFolderTest {
 protected:
  // A one-frame-per-version store whose own source file tells which version it was.
  std::unique_ptr<TLargeFile> Version(float tag) {
    auto store = std::make_unique<TLargeFile>(1, 44100);
    TSourceRef source = MakeSource({tag}, 1);
    sourceFiles_.push_back(source->FileName());
    store->AppendSource(0, source, 0);
    store->UpdateLength();
    return store;
  }
  // Reads back the one sample that MakeSource wrote, which is the version's tag.
  static float Tag(TLargeFile& store) { return store.getraw(0); }
  // Indexes by creation order, so sourceFiles_ must be cleared before a new stack is filled.
  bool SourceExists(int version) const { return std::filesystem::exists(sourceFiles_[version]); }

  std::vector<std::string> sourceFiles_;
};

TEST_F(UndoStackTest, PopsNewestFirstAndNullWhenEmpty) {
  TUndoStack stack;
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), nullptr);
  for (int v = 0; v < 3; ++v) stack.Push(Version(static_cast<float>(v)));
  EXPECT_EQ(stack.Count(), 3);
  for (int v = 2; v >= 0; --v) {
    auto store = stack.Pop();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Tag(*store), static_cast<float>(v));
  }
  EXPECT_TRUE(stack.IsEmpty());
}

// A limit of zero or below keeps every version. With a positive limit, the newest `limit` versions
// stay.
TEST_F(UndoStackTest, LimitDropsAndDestroysTheOldestVersions) {
  struct Case {
    const char* name;
    int32_t limit;
    int pushes;
    int64_t kept;
  };
  const Case cases[] = {
      {"default limit is five", TUndoStack::kDefaultLimit, 20, 5},
      {"three levels keep three of four", 3, 4, 3},
      {"zero keeps everything", 0, 25, 25},
      {"negative keeps everything", -1, 8, 8},
  };
  for (const Case& c : cases) {
    sourceFiles_.clear();
    TUndoStack stack;
    stack.SetLimit(c.limit);
    for (int v = 0; v < c.pushes; ++v) stack.Push(Version(static_cast<float>(v)));
    ASSERT_EQ(stack.Count(), c.kept) << c.name;
    // the kept ones are the newest, and only the dropped ones lost their files
    EXPECT_EQ(Tag(const_cast<TLargeFile&>(*stack.Peek(0))), static_cast<float>(c.pushes - 1)) << c.name;
    for (int v = 0; v < c.pushes; ++v)
      EXPECT_EQ(SourceExists(v), v >= c.pushes - c.kept) << c.name << " " << v;
  }
}

TEST_F(UndoStackTest, LoweringTheLimitTrimsAtOnceAndClearDestroysAll) {
  TUndoStack stack;
  stack.SetLimit(0);
  for (int v = 0; v < 10; ++v) stack.Push(Version(static_cast<float>(v)));
  // Lowering the limit from unlimited to 4 with 10 versions drops tags 0 to 5 at once and keeps 6
  // to 9.
  stack.SetLimit(4);
  EXPECT_EQ(stack.Count(), 4);
  EXPECT_FALSE(SourceExists(5));
  EXPECT_TRUE(SourceExists(6));
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  // With no other store holding a file, Clear leaves no temporary files behind.
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UndoStackTest, SharedSourcesOutliveTheVersionsThatFallOff) {
  TUndoStack stack;
  stack.SetLimit(1);
  auto original = Version(1.0f);
  auto edited = std::make_unique<TLargeFile>(1, 44100);
  // Deleting the empty range {0, 0} builds a store that refers to the original's source. That file
  // therefore outlives the original's removal from the stack and goes only when the stack is
  // cleared.
  edited->BuildDelete(kAllChannels, *original, TFrameRange{0, 0});  // shares original's source
  edited->UpdateLength();
  stack.Push(std::move(original));
  stack.Push(std::move(edited));  // original falls off
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_TRUE(SourceExists(0));
  stack.Clear();
  EXPECT_FALSE(SourceExists(0));
}

}  // namespace
}  // namespace sonvale
