// TDocumentJournal: writing a document's journal and its metadata files, and removing them.
#include "engine/documentjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "engine/folderops.h"

namespace sonvale {
namespace {

// Counts the journals this process has made, so each one gets its own id even when several
// documents are open at once.
std::atomic<int> journalCounter{0};

// The id is the process id and the counter's next value: the third journal of process 4321 is
// "doc4321-3".
std::string NewJournalId() {
  return "doc" + std::to_string(getpid()) + "-" + std::to_string(++journalCounter);
}

}  // namespace

// The new bytes go to path + ".new", made 0600 without following a symbolic link there; on any
// failure that file is unlinked and the old contents at `path` stay as they were.
void ReplaceFileContents(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "can not write " + temporary);
  if (const int err = WriteAll(fd, bytes); err != 0) {
    close(fd);
    unlink(temporary.c_str());
    throw std::system_error(err, std::generic_category(), "can not write " + temporary);
  }
  // The close result counts too, since a failed close can mean the data never reached the disk;
  // errno is saved before unlink can change it.
  if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(temporary.c_str());
    throw std::system_error(err, std::generic_category(), "can not write " + path);
  }
}

TDocumentJournal::TDocumentJournal(std::string instanceFolder)
    : instanceFolder_(std::move(instanceFolder)), folder_(instanceFolder_ + "journal/"), id_(NewJournalId()),
      path_(folder_ + id_ + ".svj") {}

TDocumentJournal::~TDocumentJournal() { Remove(); }

// Accepts only a file directly inside the instance folder and returns its name relative to it:
// with folder "/i/", "/i/a.raw" gives "a.raw", while "/i/journal/a.raw" or "/j/a.raw" throws.
std::string TDocumentJournal::InFolder(const std::string& path) const {
  if (path.compare(0, instanceFolder_.size(), instanceFolder_) != 0 ||
      path.find('/', instanceFolder_.size()) != std::string::npos) {
    throw std::runtime_error("the file " + path + " is not in the folder " + instanceFolder_);
  }
  return path.substr(instanceFolder_.size());
}

void TDocumentJournal::ReplaceFile(const std::string& name, const std::string& bytes) {
  // Tried on every write and EEXIST is tolerated, so the journal folder appears with the first
  // file.
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::system_error(errno, std::generic_category(), "can not create " + folder_);
  ReplaceFileContents(folder_ + name, bytes);
}

// An empty string means no metadata file. A file already named in this Write is returned as is;
// one from an earlier Write is reused without rewriting; otherwise a new id-tagsN.svt is written
// and recorded at once, so a Write that fails later still tracks it for removal.
std::string TDocumentJournal::MetadataFileFor(const std::shared_ptr<const TMetadata>& metadata,
                                              std::map<const TMetadata*, TMetadataFile>& used) {
  if (!metadata || metadata->Empty()) return {};
  if (auto it = used.find(metadata.get()); it != used.end()) return it->second.name;
  TMetadataFile file;
  if (auto it = metadataFiles_.find(metadata.get()); it != metadataFiles_.end()) {
    file = it->second;
  } else {
    file = {metadata, id_ + "-tags" + std::to_string(++metadataCounter_) + ".svt"};
    ReplaceFile(file.name, EncodeMetadata(*metadata));
    metadataFiles_[metadata.get()] = file;
  }
  used[metadata.get()] = file;
  return file.name;
}

TJournalVersion TDocumentJournal::VersionOf(const TJournalVersionRef& ref, TJournalContents& contents,
                                            std::map<const TSampleSource*, uint32_t>& sourceIndex,
                                            std::map<const TMetadata*, TMetadataFile>& used) {
  const TLargeFile& store = *ref.store;
  TJournalVersion version;
  version.channels = store.Channels();
  version.sampleRate = store.SampleRate();
  version.state = ref.state;
  // The metadata travels in its own file, named by metadataFile, not inside the state.
  version.state.Metadata.reset();
  version.audioAltered = ref.state.AudioAltered;
  version.snapshot = InFolder(store.SnapshotFileName());
  version.metadataFile = MetadataFileFor(ref.state.Metadata, used);
  version.operation = ref.operation;
  for (int ch = 0; ch < store.Channels(); ++ch) {
    for (const TSegment& segment : store.Segments(ch)) {
      const TSampleSource* source = segment.source.get();
      // sourceIndex is shared by every version of one Write, so each source is listed once in
      // contents.sources and segments refer to it by its position there.
      auto [it, added] = sourceIndex.try_emplace(source, static_cast<uint32_t>(contents.sources.size()));
      if (added) {
        TJournalSource entry;
        entry.kind = source->Kind();
        entry.stride = source->Stride();
        entry.length = source->Length();
        // Only file-backed sources carry a name, and it must lie in the instance folder.
        if (source->Kind() == TSourceKind::File) entry.name = InFolder(source->FileName());
        contents.sources.push_back(std::move(entry));
      }
      version.segments[ch].push_back(
          {it->second, JournalColumn(source->Kind(), segment.column), segment.start, segment.length});
    }
  }
  return version;
}

void TDocumentJournal::Write(const TJournalDocument& document) {
  TJournalContents contents;
  contents.header = document.header;
  std::map<const TSampleSource*, uint32_t> sourceIndex;
  std::map<const TMetadata*, TMetadataFile> used;
  contents.current = VersionOf(document.current, contents, sourceIndex, used);
  for (const TJournalVersionRef& ref : document.undo)
    contents.undo.push_back(VersionOf(ref, contents, sourceIndex, used));
  for (const TJournalVersionRef& ref : document.redo)
    contents.redo.push_back(VersionOf(ref, contents, sourceIndex, used));
  // The journal is replaced before any unlinking; if this throws, metadataFiles_ still lists every
  // file, old and new, for a later Write or Remove.
  ReplaceFile(id_ + ".svj", EncodeJournal(contents));
  onDisk_ = true;
  // Metadata files the new journal no longer names go only now: the old journal named them until the rename.
  for (const auto& [pointer, file] : metadataFiles_) {
    if (used.count(pointer) == 0) unlink((folder_ + file.name).c_str());
  }
  metadataFiles_ = std::move(used);
}

// Also run by the destructor; unlink failures are ignored, so it works when nothing was ever
// written.
void TDocumentJournal::Remove() {
  unlink(path_.c_str());
  onDisk_ = false;
  for (const auto& [pointer, file] : metadataFiles_) unlink((folder_ + file.name).c_str());
  metadataFiles_.clear();
}

}  // namespace sonvale
