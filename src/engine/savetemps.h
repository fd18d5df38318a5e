// Save temporaries: what a running save records of its temporary file beside the target, so that a program
// killed during a save does not leave that file behind for ever.
//
// While a save runs, the running program's instance folder (instancefolder.h) holds a record "save-XXXXXX"
// that names the temporary file by path, device and inode; the record goes once the save has renamed or
// removed its file. The sweep of dead programs' folders removes the files their records name, but only a
// regular file with a save's temporary name that is still the very file recorded: a file that has taken the
// name since, or one nobody recorded, is left alone.
#pragma once

#include <string>

namespace sonvale {

class TSaveTempRecord {
 public:
  // The records' names in the instance folder start with this.
  static constexpr const char* kPrefix = "save-";

  // Records the existing file `path` in the running instance folder. Without an instance folder, or when
  // the record cannot be written (a full scratch disk must not stop a save elsewhere), nothing is recorded.
  explicit TSaveTempRecord(const std::string& path);
  // Removes the record: the file it names has been renamed or removed.
  ~TSaveTempRecord();
  TSaveTempRecord(const TSaveTempRecord&) = delete;
  TSaveTempRecord& operator=(const TSaveTempRecord&) = delete;

  // The record's path, or "" when nothing was recorded.
  const std::string& RecordPath() const { return record_; }

 private:
  std::string record_;
};

// Removes the temporary files that the records in the dead program's folder open as `dirFd` name (checked
// as above), and the records. Never throws.
void RemoveRecordedSaveTemps(int dirFd);

}  // namespace sonvale
