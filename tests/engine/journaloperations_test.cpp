// The operation each undo and redo version is named by travels through the crash journal as a stable key; a
// journal an earlier run wrote without names still reads, its versions unnamed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/journalformat.h"
#include "engine/undooperation.h"

namespace sonvale {
namespace {

using U = TUndoOperation;

TJournalVersion Version(int64_t length, U operation) {
  TJournalVersion v;
  v.channels = 1;
  v.segments[0].push_back({0, 0, 0, length});
  v.operation = operation;
  return v;
}

TJournalContents Journal() {
  TJournalContents j;
  j.header.fileName = "/music/take.wav";
  j.sources.push_back({TSourceKind::File, 1, 1000, "s1.raw"});
  j.current = Version(900, U::None);
  j.undo = {Version(800, U::FadeIn), Version(700, U::None), Version(600, U::Declick)};
  j.redo = {Version(1000, U::Paste)};
  return j;
}

// The checksum the journal ends in (64-bit FNV-1a of everything before it).
std::string WithChecksum(std::string body) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : body) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char sum[sizeof hash];
  std::memcpy(sum, &hash, sizeof hash);
  return body.append(sum, sizeof sum);
}

TEST(JournalOperationsTest, TheOperationsOfTheUndoAndRedoVersionsComeBack) {
  const TJournalContents decoded = DecodeJournal(EncodeJournal(Journal()));
  ASSERT_EQ(decoded.undo.size(), 3u);
  ASSERT_EQ(decoded.redo.size(), 1u);
  EXPECT_EQ(decoded.undo[0].operation, U::FadeIn);
  EXPECT_EQ(decoded.undo[1].operation, U::None);
  EXPECT_EQ(decoded.undo[2].operation, U::Declick);
  EXPECT_EQ(decoded.redo[0].operation, U::Paste);
  EXPECT_EQ(decoded.undo[2].segments[0].at(0).length, 600);
}

TEST(JournalOperationsTest, AJournalWithoutOperationsReadsWithUnnamedVersions) {
  const std::string bytes = EncodeJournal(Journal());
  // The names: "fade-in", "", "declick", "paste", each a 32-bit length and its bytes; after them the marker
  // table: no lists, and an entry of 0 for each of the five versions.
  const size_t names = 4 * 4 + 7 + 0 + 7 + 5;
  const size_t markers = 4 + 5 * 4;
  const std::string earlier =
      WithChecksum(bytes.substr(0, bytes.size() - sizeof(uint64_t) - markers - names));
  const TJournalContents decoded = DecodeJournal(earlier);
  ASSERT_EQ(decoded.undo.size(), 3u);
  for (const TJournalVersion& v : decoded.undo) EXPECT_EQ(v.operation, U::None);
  EXPECT_EQ(decoded.redo.at(0).operation, U::None);
  EXPECT_EQ(decoded.undo[2].segments[0].at(0).length, 600);

  // Half a name is damage, not an earlier journal.
  const std::string cut = WithChecksum(bytes.substr(0, bytes.size() - sizeof(uint64_t) - markers - 3));
  EXPECT_THROW(DecodeJournal(cut), std::runtime_error);
}

TEST(JournalOperationsTest, EveryOperationHasItsOwnKeyAndUnknownKeysAreUnnamed) {
  EXPECT_EQ(UndoOperationKey(U::None), "");
  EXPECT_EQ(UndoOperationFromKey(""), U::None);
  for (int i = 1; i < kUndoOperationCount; ++i) {
    const auto operation = static_cast<U>(i);
    const std::string_view key = UndoOperationKey(operation);
    EXPECT_FALSE(key.empty()) << i;
    EXPECT_EQ(UndoOperationFromKey(key), operation) << key;
  }
  EXPECT_EQ(UndoOperationFromKey("stretch-time"), U::None);  // from a later program
}

}  // namespace
}  // namespace sonvale
