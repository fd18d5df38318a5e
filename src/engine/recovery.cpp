// Recovery: claiming dead programs' folders that hold journals, checking the journals against the files, and
// rebuilding a document's versions from one.
#include "engine/recovery.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <system_error>

#include "engine/folderops.h"
#include "engine/instancefolder.h"
#include "engine/peaks.h"
#include "engine/tempfiles.h"

namespace sonvale {
namespace {

// Size of a regular file in the folder, or -1.
int64_t FileSize(int dirFd, const std::string& name) {
  struct stat st {};
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
      fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t VersionLength(const TJournalVersion& version) {
  int64_t length = 0;
  for (const TJournalSegment& segment : version.segments[0]) length += segment.length;
  return length;
}

// What is wrong with the files `version` needs, or "" when every one is there and long enough.
std::string CheckVersion(int dirFd, const TJournalContents& journal, const TJournalVersion& version) {
  for (int ch = 0; ch < version.channels; ++ch) {
    for (const TJournalSegment& segment : version.segments[ch]) {
      const TJournalSource& source = journal.sources[segment.source];
      if (!SegmentFits(source, segment)) return "the journal is damaged";
      if (source.kind != TSourceKind::File) continue;
      const int64_t size = FileSize(dirFd, source.name);
      if (size < 0) return "the audio file " + source.name + " is missing";
      if (size / (4 * source.stride) < source.length) return "the audio file " + source.name + " is cut short";
    }
  }
  return {};
}

int64_t SnapshotBytes(const TJournalVersion& version) {
  const int64_t blocks = (VersionLength(version) + TFilter::kBlockFrames - 1) / TFilter::kBlockFrames;
  return blocks * version.channels * static_cast<int64_t>(sizeof(Tindextype));
}

// Makes `target` (a name in this run's folder) a second name of the dead folder's file `name`. The dead
// folder keeps its own, so its journal still finds every file until this run's journal names them. Both
// folders lie under one per-user folder, on one file system.
void LinkIntoThisRun(int dirFd, const std::string& name, const std::string& target) {
  unlink(target.c_str());  // the name was only reserved (TempFileName)
  if (linkat(dirFd, name.c_str(), AT_FDCWD, target.c_str(), 0) != 0)
    throw std::system_error(errno, std::generic_category(), "can not take over " + name);
  RecoveryStep();
}

}  // namespace

void (*RecoveryStepHook)() = nullptr;

TDeadInstance::TDeadInstance(int userFd, std::string name, std::string path, int dirFd, int lockFd)
    : userFd_(userFd), name_(std::move(name)), path_(std::move(path)), dirFd_(dirFd), lockFd_(lockFd) {}

TDeadInstance::~TDeadInstance() {
  if (dirFd_ >= 0) close(dirFd_);
  if (lockFd_ >= 0) close(lockFd_);
  if (userFd_ >= 0) close(userFd_);
}

std::vector<std::unique_ptr<TDeadInstance>> TDeadInstance::ClaimWithJournals(const std::string& base,
                                                                            const std::string& keep) {
  std::vector<std::unique_ptr<TDeadInstance>> claimed;
  int userFd = -1;
  try {
    userFd = OpenUserFolder(base, UserFolderName(), false);
  } catch (const std::exception&) {
    return claimed;
  }
  const TFd user(userFd);
  std::vector<std::string> names = EntriesOf(user.Get());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name == keep) continue;
    TFd dir(openat(user.Get(), name.c_str(), kDirFlags));
    if (dir.Get() < 0) continue;
    TFd lock(openat(dir.Get(), TInstanceFolder::kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.Get() < 0 || flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // being made, or running
    if (!HoldsJournals(dir.Get())) continue;
    const int ownUser = dup(user.Get());
    if (ownUser < 0) continue;
    std::unique_ptr<TDeadInstance> dead(new TDeadInstance(ownUser, name, WithSlash(base) + UserFolderName() +
                                                                             "/" + name + "/",
                                                          dir.Release(), lock.Release()));
    dead->ReadJournals();
    claimed.push_back(std::move(dead));
  }
  return claimed;
}

void TDeadInstance::ReadJournals() {
  const TFd journalDir(openat(dirFd_, TInstanceFolder::kJournalName, kDirFlags));
  if (journalDir.Get() < 0) return;
  std::vector<std::string> names = EntriesOf(journalDir.Get());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".svj") != 0) continue;
    TRecoveryEntry entry;
    entry.journal = name;
    TJournalContents journal;
    try {
      std::string bytes;
      if (!ReadWholeFile(journalDir.Get(), name, bytes)) throw std::runtime_error("the journal can not be read");
      journal = DecodeJournal(bytes);
      entry.fileName = journal.header.fileName;
      entry.length = VersionLength(journal.current);
      entry.sampleRate = journal.current.sampleRate;
      entry.channels = static_cast<uint16_t>(journal.current.channels);
      entry.lastChangeMs = journal.header.lastChangeMs;
      entry.problem = CheckVersion(dirFd_, journal, journal.current);
      // Undo and redo reach back only as far as every version on the way is whole.
      auto usable = [&](const std::vector<TJournalVersion>& versions) {
        int levels = 0;
        for (const TJournalVersion& v : versions) {
          if (!CheckVersion(dirFd_, journal, v).empty()) break;
          ++levels;
        }
        return levels;
      };
      entry.undoLevels = usable(journal.undo);
      entry.redoLevels = usable(journal.redo);
    } catch (const std::exception& e) {
      entry.problem = e.what();
      journal = TJournalContents{};
      // What can still be told of it: the name at its head, and when it was last written (the file system's
      // word, not the damaged bytes').
      std::string bytes;
      if (ReadWholeFile(journalDir.Get(), name, bytes)) entry.fileName = PeekJournalFileName(bytes);
      struct stat st {};
      if (fstatat(journalDir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        entry.lastChangeMs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    }
    entries_.push_back(std::move(entry));
    journals_.push_back(std::move(journal));
  }
}

TRecoveredDocument TDeadInstance::Take(size_t index) {
  const TRecoveryEntry& entry = entries_.at(index);
  if (!entry.problem.empty()) throw std::runtime_error(entry.problem);
  const TJournalContents& journal = journals_[index];
  const TFd journalDir(openat(dirFd_, TInstanceFolder::kJournalName, kDirFlags));

  std::map<uint32_t, TSourceRef> sources;
  auto sourceRef = [&](uint32_t i) -> const TSourceRef& {
    auto it = sources.find(i);
    if (it != sources.end()) return it->second;
    const TJournalSource& s = journal.sources[i];
    TSourceRef ref;
    if (s.kind == TSourceKind::Silence) {
      ref = TSampleSource::CreateSilence(s.length);
    } else if (auto taken = taken_.find(s.name); taken != taken_.end()) {
      ref = taken->second;
    } else {
      const std::string target = TempFileName();
      try {
        LinkIntoThisRun(dirFd_, s.name, target);
        ref = TSampleSource::AdoptFile(target, s.stride);
      } catch (const std::exception&) {
        unlink(target.c_str());
        throw;
      }
      taken_.emplace(s.name, ref);
    }
    return sources.emplace(i, std::move(ref)).first->second;
  };
  std::map<std::string, std::shared_ptr<const TMetadata>> metadataFiles;
  auto metadataOf = [&](const std::string& name) {
    auto it = metadataFiles.find(name);
    if (it != metadataFiles.end()) return it->second;
    auto metadata = std::make_shared<const TMetadata>();
    std::string bytes;
    if (!name.empty() && journalDir.Get() >= 0 && ReadWholeFile(journalDir.Get(), name, bytes)) {
      try {
        metadata = std::make_shared<const TMetadata>(DecodeMetadata(bytes));
      } catch (const std::exception&) {
        // Damaged tags cost the tags, not the audio.
      }
    }
    metadataFiles.emplace(name, metadata);
    return metadata;
  };
  // `withSnapshot`: the version's overview is needed on disk (undo and redo load it from there).
  auto build = [&](const TJournalVersion& v, bool withSnapshot, std::unique_ptr<TFilter>* overview) {
    auto store = std::make_unique<TLargeFile>(v.channels, v.sampleRate);
    for (int ch = 0; ch < v.channels; ++ch) {
      for (const TJournalSegment& seg : v.segments[ch]) {
        const TSourceRef& source = sourceRef(seg.source);
        store->AppendSegment(
            ch, TSegment{seg.length, seg.start, JournalColumn(source->Kind(), seg.column), source});
      }
    }
    store->UpdateLength();
    store->SavedState = v.state;
    store->SavedState.Metadata = metadataOf(v.metadataFile);
    store->SavedState.AudioAltered = v.audioAltered;
    const bool snapshotUsable = FileSize(dirFd_, v.snapshot) == SnapshotBytes(v);
    if (snapshotUsable) {
      LinkIntoThisRun(dirFd_, v.snapshot, store->SnapshotFileName());
      store->MarkSnapshotWritten();
    }
    if (overview != nullptr) {
      if (snapshotUsable) {
        *overview = std::make_unique<TFilter>(v.channels);
        (*overview)->LoadFromFile(v.channels, store->SnapshotFileName());
      }
    } else if (withSnapshot && !snapshotUsable) {
      ScanOverview(*store)->SaveToFile(store->SnapshotFileName());
      store->MarkSnapshotWritten();
    }
    return store;
  };

  TRecoveredDocument doc;
  doc.header = journal.header;
  doc.current = build(journal.current, false, &doc.overview);
  for (int i = 0; i < entry.undoLevels; ++i)
    doc.undo.push_back({build(journal.undo[i], true, nullptr), journal.undo[i].operation});
  for (int i = 0; i < entry.redoLevels; ++i)
    doc.redo.push_back({build(journal.redo[i], true, nullptr), journal.redo[i].operation});
  return doc;
}

void TDeadInstance::Release(size_t index) {
  RecoveryStep();
  const TFd journalDir(openat(dirFd_, TInstanceFolder::kJournalName, kDirFlags));
  if (journalDir.Get() >= 0) unlinkat(journalDir.Get(), entries_.at(index).journal.c_str(), 0);
  RecoveryStep();
  if (!HoldsJournals(dirFd_)) Remove();
}

void TDeadInstance::Remove() {
  // The lock is held until the folder is gone, so no other run works on it at the same time.
  RemoveContentsAt(dirFd_);
  unlinkat(userFd_, name_.c_str(), AT_REMOVEDIR);
}

}  // namespace sonvale
