// TDocumentJournal: one open document's journal file in the running program's instance folder.
//
// After every change of version the document hands over what it is now (its versions and the state around
// them); the journal writes it beside the old file and renames it over, so the file on disk is always whole.
// Each distinct metadata object goes into a file of its own, written once and shared by every version that
// carries it. The sample files and overview snapshots named are the document's own temporary files in the
// same instance folder: the document flushes them to disk before it asks for a journal that names them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/journalformat.h"
#include "engine/largefile.h"

namespace sonvale {

// One version as the journal sees it: its store, and the state the document shows it with.
struct TJournalVersionRef {
  const TLargeFile* store = nullptr;
  TSavedDocumentState state;  // includes the version's metadata
  TUndoOperation operation = TUndoOperation::None;  // on the undo and redo stacks: what Undo or Redo names
};

// Everything about a document that a journal records.
struct TJournalDocument {
  TJournalHeader header;
  TJournalVersionRef current;
  std::vector<TJournalVersionRef> undo;  // newest first
  std::vector<TJournalVersionRef> redo;  // newest first
};

class TDocumentJournal {
 public:
  // Journal files go under `instanceFolder` (ending in '/'), in its journal/ folder, made when first needed.
  explicit TDocumentJournal(std::string instanceFolder);
  // Removes the journal and its metadata files: a document closed normally leaves nothing to recover.
  ~TDocumentJournal();
  TDocumentJournal(const TDocumentJournal&) = delete;
  TDocumentJournal& operator=(const TDocumentJournal&) = delete;

  // Replaces the journal with one of `document`. Throws std::system_error when the disk refuses it (the
  // previous journal then stays as it was) and std::runtime_error when a file it would name lies outside
  // the instance folder.
  void Write(const TJournalDocument& document);
  // Removes the journal and its metadata files (nothing unsaved is left).
  void Remove();
  // The journal file's path.
  const std::string& Path() const { return path_; }
  // Whether a journal of the document is on disk: Write has succeeded since the last Remove.
  bool OnDisk() const { return onDisk_; }

 private:
  struct TMetadataFile {
    std::shared_ptr<const TMetadata> metadata;  // kept so that the pointer is never reused for another
    std::string name;
  };

  std::string InFolder(const std::string& path) const;
  std::string MetadataFileFor(const std::shared_ptr<const TMetadata>& metadata,
                              std::map<const TMetadata*, TMetadataFile>& used);
  TJournalVersion VersionOf(const TJournalVersionRef& ref, TJournalContents& contents,
                            std::map<const TSampleSource*, uint32_t>& sourceIndex,
                            std::map<const TMetadata*, TMetadataFile>& used);
  void ReplaceFile(const std::string& name, const std::string& bytes);

  std::string instanceFolder_;
  std::string folder_;  // instanceFolder_ + "journal/"
  std::string id_;
  std::string path_;
  int metadataCounter_ = 0;
  bool onDisk_ = false;
  std::map<const TMetadata*, TMetadataFile> metadataFiles_;
};

// Writes `bytes` to `path` through a file beside it and a rename, so readers see the old or the new content,
// never a mixture. Throws std::system_error.
void ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace sonvale
