// Saves killed half way: the temporary file beside the target is removed by the next start, and only that
// file; saves that end, well or not, leave no record behind.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "docfixture.h"
#include "engine/instancefolder.h"
#include "killedchild.h"
#include "engine/savetemps.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::DocumentTest;

using SaveTempsTest = DocumentTest;

// The files in `folder` whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

TEST_F(SaveTempsTest, TheNextStartRemovesOnlyTheTemporaryFileAKilledSaveRecorded) {
  struct Case {
    const char* name;
    std::function<void(const std::string& temporary)> afterKill;
    bool removed;
  };
  const Case cases[] = {
      {"left as the kill left it", nullptr, true},
      // (a file that existed all along, so that it cannot have been given the same inode)
      {"replaced by another file of that name",
       [](const std::string& temporary) {
         const std::string other = temporary + ".other";
         std::ofstream(other) << "someone else's";
         ASSERT_EQ(rename(other.c_str(), temporary.c_str()), 0);
       },
       false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string music = folder_ + "/music" + std::to_string(row++) + "/";
    fs::create_directory(music);
    const std::string target = music + "song.wav";
    testing::RunAndKill(SONVALE_SAVE_CHILD, folder_, target, "SAVING");
    const std::vector<std::string> left = FilesStartingWith(music, "song.wav.~sv");
    ASSERT_EQ(left.size(), 1u);
    const std::string temporary = left[0];
    // A file of the same form that no save recorded.
    const std::string unrecorded = music + "song.wav.~svzzzzzz";
    std::ofstream(unrecorded) << "mine";
    if (c.afterKill) c.afterKill(temporary);

    EXPECT_EQ(SweepDeadInstances(folder_), 1);
    EXPECT_EQ(fs::exists(temporary), !c.removed);
    EXPECT_TRUE(fs::exists(unrecorded));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(folder_ + "/" + UserFolderName()));
  }
}

TEST_F(SaveTempsTest, ASaveThatEndsLeavesNoRecord) {
  const TInstanceFolder instance(folder_);
  const std::vector<float> tone = testing::Ramp(300000, 2, 0.0f);
  struct Case {
    const char* name;
    int cancelAtProgress;
    bool saved;
  };
  const Case cases[] = {{"completed", -1, true}, {"cancelled", 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = MakeDocument(tone, 2);
    const std::string target = folder_ + "/" + c.name + ".wav";
    host_.cancelAtProgress = c.cancelAtProgress;
    ASSERT_TRUE(document->SaveAs(target));
    EXPECT_EQ(fs::exists(target), c.saved);
    EXPECT_TRUE(FilesStartingWith(folder_, std::string(c.name) + ".wav.~sv").empty());
    EXPECT_TRUE(FilesStartingWith(instance.Path(), TSaveTempRecord::kPrefix).empty());
  }
  host_.cancelAtProgress = -1;
}

}  // namespace
}  // namespace sonvale
