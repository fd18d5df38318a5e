// The document journal's file format: enough of a document to rebuild it after the program died.
//
// A journal holds the document's name, format, tags, flags and view, the table of sample files its versions
// refer to, and each version's segment lists (the current one, then the undo and redo stacks, newest first),
// then the operation each undo and redo version is named by, and last each version's markers (a journal of an
// earlier run may end before either: its versions have no names, or no markers).
// Sample files and overview snapshots are named relative to the instance folder that holds the journal, so
// the whole folder can be taken over by a later run. A version's metadata lives in a file of its own
// (pictures can be large, and undo versions share it); the journal names that file.
//
// Encoding: little-endian binary, strings as a 32-bit length and the bytes, ending in a 64-bit FNV-1a
// checksum of everything before it. A journal is replaced whole (written beside it, then renamed over it), so
// a damaged or cut-short file means the disk or something outside the program broke it; decoding says so and
// never trusts a count it has not checked against the bytes that are there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/largefile.h"
#include "engine/samplesource.h"
#include "engine/undooperation.h"
#include "tags/metadata.h"

namespace sonvale {

struct TJournalSource {
  TSourceKind kind = TSourceKind::File;
  int32_t stride = 1;
  int64_t length = 0;  // frames the source held when the journal was written
  std::string name;    // file name inside the instance folder; empty for silence
};

struct TJournalSegment {
  uint32_t source = 0;  // index into the source table
  int32_t column = 0;
  int64_t start = 0;
  int64_t length = 0;
};

struct TJournalVersion {
  int32_t channels = 1;
  int32_t sampleRate = 44100;
  TSavedDocumentState state;  // everything but the metadata pointer; the markers travel in it
  bool audioAltered = false;
  std::string snapshot;      // overview snapshot file inside the instance folder
  std::string metadataFile;  // metadata file inside the instance folder; empty for none
  std::vector<TJournalSegment> segments[TLargeFile::kMaxChannels];
  // On the undo and redo stacks: the operation Undo or Redo names for this version.
  TUndoOperation operation = TUndoOperation::None;
};

// What a journal says of the document around its versions.
struct TJournalHeader {
  std::string fileName;
  int32_t bits = 32;
  TTags tags;
  bool modified = true;
  bool saved = false;
  int64_t lastChangeMs = 0;  // wall-clock time of the change, milliseconds since 1970
  uint32_t channelMask = 3;
};

struct TJournalContents {
  TJournalHeader header;
  std::vector<TJournalSource> sources;
  TJournalVersion current;
  std::vector<TJournalVersion> undo;  // newest first
  std::vector<TJournalVersion> redo;  // newest first
};

// The column a journal gives a segment of a source of `kind`: a silence has no columns, so each of its
// segments names column 0, whichever channel's column the store gave it.
int32_t JournalColumn(TSourceKind kind, int32_t column);
// Whether `segment` lies inside `source`: its frames within the source's length and, for a file, its column
// within the file's stride. Journals of earlier runs may give a silence any column; it reads as zeros all
// the same.
bool SegmentFits(const TJournalSource& source, const TJournalSegment& segment);

std::string EncodeJournal(const TJournalContents& journal);
// The document name at the head of a journal that does not decode (cut short or damaged), when it reads as
// one: the journal's magic is there and the name is UTF-8 text without control characters. Only to tell the
// user which document is lost; "" when no name can be read.
std::string PeekJournalFileName(const std::string& bytes);
// Throws std::runtime_error naming what is wrong (cut short, damaged, of another kind).
TJournalContents DecodeJournal(const std::string& bytes);

std::string EncodeMetadata(const TMetadata& metadata);
// Throws std::runtime_error as DecodeJournal does.
TMetadata DecodeMetadata(const std::string& bytes);

}  // namespace sonvale
