// The per-run folder of temporary files: its layout and rights, its lock, its removal, and the sweep of the
// folders that dead runs left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/instancefolder.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh base folder from mkdtemp, with user_ the per-user folder TInstanceFolder
// makes inside it.
class InstanceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sonvale-instance-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so pattern then holds the
    // created path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern + "/";
    user_ = base_ + UserFolderName() + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    // Restores the owner's rights first, so remove_all can walk the folder whatever mode a test
    // left on it.
    fs::permissions(user_, fs::perms::owner_all, ignored);
    fs::remove_all(base_);
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    // lstat reports a link itself rather than its target. The mask drops the file-type bits, so
    // results compare directly to 0700.
    return st.st_mode & 07777;
  }
  // An instance folder as a run leaves it when it is killed: a lock file nobody holds, and sample files.
  std::string DeadInstance(const std::string& name) {
    const std::string folder = user_ + name + "/";
    fs::create_directories(user_);
    // Owner-only rights, or TInstanceFolder would refuse the folder as open to others.
    fs::permissions(user_, fs::perms::owner_all);
    fs::create_directories(folder + "journal/doc1");
    // The lock file exists, but no process holds a flock on it, so the run looks dead.
    std::ofstream(folder + TInstanceFolder::kLockName).put('x');
    std::ofstream(folder + "~svabc123") << "samples";
    std::ofstream(folder + "journal/doc1/entry") << "edit";
    return folder;
  }

  std::string base_;
  std::string user_;
};

TEST_F(InstanceFolderTest, HoldsTheRunsFilesAndGoesWithIt) {
  std::string path, sample;
  {
    // The folder goes away at the closing brace, which the checks after the block rely on.
    const TInstanceFolder folder(base_);
    path = folder.Path();
    // rfind at position 0 tests for a prefix: the run's folder lies inside the user folder.
    EXPECT_EQ(path.rfind(user_, 0), 0u) << path;
    EXPECT_EQ(ModeOf(user_), 0700u);
    EXPECT_EQ(ModeOf(path), 0700u);
    EXPECT_EQ(TempFolder(), path);
    sample = TempFileName();
    EXPECT_EQ(sample.rfind(path + "~sv", 0), 0u) << sample;
    // The lock is held: nobody else can take it while the run lasts.
    const int lock = open((path + TInstanceFolder::kLockName).c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    // flock locks belong to each open file description, so this separate open fails while the
    // folder object holds the lock.
    EXPECT_NE(flock(lock, LOCK_EX | LOCK_NB), 0);
    close(lock);
    // A sweep by another run leaves a live folder alone.
    EXPECT_EQ(SweepDeadInstances(base_), 0);
    EXPECT_TRUE(fs::exists(sample));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_NE(TempFolder(), path);
  EXPECT_TRUE(fs::is_empty(user_));
}

TEST_F(InstanceFolderTest, SweepRemovesOnlyTheFoldersOfDeadRuns) {
  const TInstanceFolder live(base_);
  const std::string dead1 = DeadInstance("111-dead");
  const std::string dead2 = DeadInstance("222-dead");
  // A folder another run is still making has no lock file yet; and a folder whose lock is held is alive.
  fs::create_directories(user_ + "333-starting");
  const std::string held = DeadInstance("444-held");
  const int lock = open((held + TInstanceFolder::kLockName).c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  // The test holds this lock itself, making the folder look alive.
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);

  EXPECT_EQ(SweepDeadInstances(base_), 2);
  EXPECT_FALSE(fs::exists(dead1));
  EXPECT_FALSE(fs::exists(dead2));
  EXPECT_TRUE(fs::exists(user_ + "333-starting"));
  EXPECT_TRUE(fs::exists(held + "~svabc123"));
  EXPECT_TRUE(fs::exists(live.Path() + TInstanceFolder::kLockName));
  close(lock);
  // Once the lock is released, the same folder is dead and is swept.
  EXPECT_EQ(SweepDeadInstances(base_), 1);
  EXPECT_FALSE(fs::exists(held));
}

TEST_F(InstanceFolderTest, SweepNeverFollowsLinks) {
  const std::string outside = base_ + "outside/";
  fs::create_directories(outside);
  std::ofstream(outside + "precious") << "keep";
  const std::string dead = DeadInstance("555-dead");
  // One link sits inside a dead folder and one in place of an instance folder. Only 555-dead is
  // counted, and the sweep removes the link, not the target's contents.
  fs::create_directory_symlink(outside, dead + "link");
  fs::create_directory_symlink(outside, user_ + "666-link");
  EXPECT_EQ(SweepDeadInstances(base_), 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(outside + "precious"));
}

TEST_F(InstanceFolderTest, RefusesAUserFolderOthersCanReachOrThatIsALink) {
  const std::string elsewhere = base_ + "elsewhere";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {"open to others",
       [&] {
         fs::create_directory(user_);
         fs::permissions(user_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
       },
       "is open to other users (mode 0755)"},
      {"a link to a private folder",
       [&] {
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, base_ + UserFolderName());
       },
       "is not a folder"},
      {"another user's",
       [&] {
         fs::create_directory(user_);
         fs::permissions(user_, fs::perms::owner_all);
         // Only root can change the owner; the loop skips this case otherwise.
         ASSERT_EQ(chown(user_.c_str(), 65534, 65534), 0);
       },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's" && geteuid() != 0) continue;  // only root can give it away
    // Each case starts from an empty base folder.
    fs::remove_all(base_);
    fs::create_directories(base_);
    c.make();
    try {
      const TInstanceFolder folder(base_);
      // The constructor must throw; getting here means it used the folder.
      ADD_FAILURE() << "used " << folder.Path();
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The sweep must not act on a refused user folder either.
    EXPECT_EQ(SweepDeadInstances(base_), 0);
    if (fs::is_symlink(base_ + UserFolderName())) {
      // Nothing may have been created through the link.
      EXPECT_TRUE(fs::is_empty(elsewhere));
    }
  }
}

}  // namespace
}  // namespace sonvale
