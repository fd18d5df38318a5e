// Recovery of the documents that a program which died (crash, kill, power loss) left unsaved.
//
// A dead program's instance folder still holds its sample files, overview snapshots and one journal per
// modified document. A later run claims such a folder (it takes the folder's lock, so no other run sweeps or
// offers it at the same time), reads each journal and checks that every file it names is there and long
// enough. Taking a document links its files into the running program's own folder and rebuilds its versions;
// the dead folder keeps its journal and files until the running program's own journal names the document
// (Release), so a recovery cut short at any step is offered again, whole. Removing the folder discards
// whatever is left.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/cache.h"
#include "engine/journalformat.h"
#include "engine/largefile.h"

namespace sonvale {

// A journal found in a dead program's folder, as the recovery dialog lists it.
struct TRecoveryEntry {
  std::string journal;  // the journal file's name
  std::string fileName;
  int64_t length = 0;  // frames of the current version
  int32_t sampleRate = 0;
  uint16_t channels = 0;
  int64_t lastChangeMs = 0;  // wall-clock time of the last change, milliseconds since 1970
  int undoLevels = 0;        // undo versions whose files are all there
  int redoLevels = 0;
  std::string problem;  // why the document can not be recovered; empty when it can
};

// A version of a recovered document's undo or redo stack, with the operation Undo or Redo names for it.
struct TRecoveredVersion {
  std::unique_ptr<TLargeFile> store;  // its snapshot file filled
  TUndoOperation operation = TUndoOperation::None;
};

// A document rebuilt from its journal, its files now the running program's own.
struct TRecoveredDocument {
  TJournalHeader header;
  std::unique_ptr<TLargeFile> current;     // SavedState holds its view, peaks and metadata
  std::unique_ptr<TFilter> overview;       // the current version's; null when its snapshot was not usable
  std::vector<TRecoveredVersion> undo;     // newest first
  std::vector<TRecoveredVersion> redo;     // newest first
};

class TDeadInstance {
 public:
  // Claims every instance folder under `base` whose program is gone and that holds journals, leaving
  // `keep` (a folder name, normally this run's) alone. Never throws; folders it can not read are skipped.
  static std::vector<std::unique_ptr<TDeadInstance>> ClaimWithJournals(const std::string& base,
                                                                       const std::string& keep = {});
  // Gives up the claim; the folder stays unless Remove was called.
  ~TDeadInstance();
  TDeadInstance(const TDeadInstance&) = delete;
  TDeadInstance& operator=(const TDeadInstance&) = delete;

  const std::string& Path() const { return path_; }
  const std::vector<TRecoveryEntry>& Entries() const { return entries_; }

  // Rebuilds entry `index`, linking its files into TempFolder() (the running program's folder); the entry
  // stays as it was, and can be taken again. The versions of the undo and redo stacks whose files are
  // missing or damaged are left out, with everything beyond them. Throws std::runtime_error saying what is
  // wrong when the document can not be rebuilt. Any thread, one call at a time.
  TRecoveredDocument Take(size_t index);
  // Entry `index` is taken care of elsewhere (the running program's journal names it, or the user discarded
  // it): removes its journal, and the folder with the last one.
  void Release(size_t index);
  // Deletes the folder with everything still in it.
  void Remove();

 private:
  TDeadInstance(int userFd, std::string name, std::string path, int dirFd, int lockFd);
  void ReadJournals();

  int userFd_;
  std::string name_;
  std::string path_;  // ends in '/'
  int dirFd_;
  int lockFd_;
  std::vector<TRecoveryEntry> entries_;
  std::vector<TJournalContents> journals_;  // parallel to entries_; empty contents for damaged ones
  // Sample files already taken, by their name in the folder: documents that shared audio (a paste from one
  // into another) share it again.
  std::map<std::string, TSourceRef> taken_;
};

// Called after each step of a recovery that changes what is on disk (a file linked into the running program's
// folder, the dead program's journal removed, the running program's journal written); null except in tests,
// which end the program there to prove that a recovery cut short at any step can be started again.
extern void (*RecoveryStepHook)();
inline void RecoveryStep() {
  if (RecoveryStepHook != nullptr) RecoveryStepHook();
}

}  // namespace sonvale
