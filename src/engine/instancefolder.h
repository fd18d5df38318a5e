// TInstanceFolder: the folder of temporary files that belongs to one running program.
//
// Layout under the temporary folder setting (TempBaseFolder()):
//   sonvale-<user>/              mode 0700, owned by the user; shared by all of the user's running programs
//   sonvale-<user>/<instance>/   mode 0700, one per running program (editor or command line):
//     lock                       held with flock(LOCK_EX) for as long as the program runs
//     ~svXXXXXX                  sample files and overview snapshots (TempFileName)
//     journal/                   the journals of modified documents (documentjournal.h), "*.svj"
//     save-XXXXXX                one per running save: its temporary file beside the target (savetemps.h)
// A folder whose lock nobody holds belongs to a program that ended without cleaning up (killed, crashed);
// SweepDeadInstances removes such folders, unless they hold journals: those wait to be recovered or
// discarded (recovery.h). Either way it first removes the temporary files of the saves such a program was
// running. Every path below the base is walked with openat and O_NOFOLLOW, so
// a symbolic link planted by someone else is never followed.
#pragma once

#include <string>

namespace sonvale {

class TInstanceFolder {
 public:
  // The names reserved inside an instance folder.
  static constexpr const char* kLockName = "lock";
  static constexpr const char* kJournalName = "journal";

  // Creates and locks a new instance folder under `base` (a folder that exists or can be made) and makes it
  // the folder of TempFileName. Throws std::system_error when it cannot be made, and std::runtime_error
  // when sonvale-<user> is not a folder of this user's with mode 0700. Create at most one at a time.
  explicit TInstanceFolder(const std::string& base);
  // Removes the folder with everything in it, and returns TempFileName to the temporary folder setting.
  ~TInstanceFolder();
  TInstanceFolder(const TInstanceFolder&) = delete;
  TInstanceFolder& operator=(const TInstanceFolder&) = delete;

  // The instance folder's path, ending in '/'.
  const std::string& Path() const { return path_; }
  // The folder's own name under the per-user folder.
  const std::string& Name() const { return name_; }

 private:
  int userFd_ = -1;      // sonvale-<user>
  int instanceFd_ = -1;  // sonvale-<user>/<instance>
  int lockFd_ = -1;
  std::string name_;  // <instance>
  std::string path_;
};

// The per-user folder's name under the base: "sonvale-<user name>" (the user id when the name is unknown).
std::string UserFolderName();

// Whether the instance folder open as `dirFd` holds a document journal.
bool HoldsJournals(int dirFd);

// Removes the recorded save temporaries of every folder under `base` whose lock is free, and those folders
// themselves where they hold no journal, leaving the folders
// of running programs and `keep` (a folder name) alone. Returns how many it removed; 0 when there is no user folder or it is not
// safe to use. Never throws.
int SweepDeadInstances(const std::string& base, const std::string& keep = {});

}  // namespace sonvale
