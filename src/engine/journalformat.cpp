// The document journal's binary encoding, and the checks that keep a damaged journal from being trusted.
#include "engine/journalformat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sonvale {
namespace {

// Both files begin with an eight-byte magic that TByteReader compares first. The journal and the
// tags file have different ones, so neither decodes as the other.
constexpr char kJournalMagic[8] = {'S', 'V', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr char kMetadataMagic[8] = {'S', 'V', 'T', 'A', 'G', 'S', '0', '1'};

// 64-bit FNV-1a: start from the offset basis, then for each byte xor it in and multiply by the
// prime, wrapping modulo 2^64.
uint64_t Fnv1a(const char* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Lays out a file as the magic, the values in call order, then the FNV-1a sum of all bytes before
// it. Nothing records types, so a reader must ask for the same values in the same order.
class TByteWriter {
 public:
  explicit TByteWriter(const char (&magic)[8]) { out_.append(magic, sizeof magic); }
  void U32(uint32_t v) { Raw(&v, sizeof v); }
  void I32(int32_t v) { Raw(&v, sizeof v); }
  void I64(int64_t v) { Raw(&v, sizeof v); }
  void F32(float v) { Raw(&v, sizeof v); }
  void F64(double v) { Raw(&v, sizeof v); }
  void Bool(bool v) { out_.push_back(v ? 1 : 0); }
  // A string is its 32-bit length followed by its bytes, with no terminator; Bytes uses the same
  // form.
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  void Bytes(const std::vector<unsigned char>& b) {
    U32(static_cast<uint32_t>(b.size()));
    out_.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // The sum covers the magic too. out_ is moved out, so the writer is spent after Finish.
  std::string Finish() {
    const uint64_t sum = Fnv1a(out_.data(), out_.size());
    Raw(&sum, sizeof sum);
    return std::move(out_);
  }

 private:
  // The program only runs on little-endian machines; the values go out as they lie in memory.
  void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

class TByteReader {
 public:
  // Keeps a pointer into `bytes`, which must outlive the reader. Each failed check throws
  // std::runtime_error naming `what`; at least the magic and the sum, 16 bytes, must be there.
  TByteReader(const std::string& bytes, const char (&magic)[8], const char* what) : what_(what) {
    if (bytes.size() < sizeof magic + sizeof(uint64_t) || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
      throw std::runtime_error(std::string("not a ") + what + " of this program, or cut short");
    uint64_t sum = 0;
    // end_ stops before the trailing sum, so no read can take checksum bytes as data.
    end_ = bytes.size() - sizeof sum;
    std::memcpy(&sum, bytes.data() + end_, sizeof sum);
    if (sum != Fnv1a(bytes.data(), end_)) throw std::runtime_error(std::string("the ") + what + " is damaged");
    data_ = bytes.data();
    at_ = sizeof magic;
  }
  uint32_t U32() { return Get<uint32_t>(); }
  int32_t I32() { return Get<int32_t>(); }
  int64_t I64() { return Get<int64_t>(); }
  float F32() { return Get<float>(); }
  double F64() { return Get<double>(); }
  bool Bool() { return Get<unsigned char>() != 0; }
  std::string Str() {
    const size_t n = Count(1);
    std::string s(data_ + at_, n);
    at_ += n;
    return s;
  }
  std::vector<unsigned char> Bytes() {
    const size_t n = Count(1);
    std::vector<unsigned char> b(data_ + at_, data_ + at_ + n);
    at_ += n;
    return b;
  }
  // A count of items at least `itemBytes` long each, checked against the bytes left.
  size_t Count(size_t itemBytes) {
    const uint32_t n = U32();
    // Refuses a count that the bytes left cannot hold before any vector is sized, so a damaged
    // count cannot ask for a huge allocation. With 10 bytes left and 24-byte items, any n above 0
    // fails. itemBytes 0 skips the check.
    if (itemBytes > 0 && n > (end_ - at_) / itemBytes) Fail();
    return n;
  }
  bool AtEnd() const { return at_ == end_; }
  void ExpectEnd() const {
    if (!AtEnd()) Fail();
  }

 private:
  template <typename T>
  T Get() {
    if (end_ - at_ < sizeof(T)) Fail();
    T v;
    std::memcpy(&v, data_ + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  [[noreturn]] void Fail() const { throw std::runtime_error(std::string("the ") + what_ + " is damaged"); }

  const char* data_ = nullptr;
  size_t at_ = 0;
  size_t end_ = 0;
  const char* what_;
};

// One segment on disk: source U32, column I32, start I64 and length I64.
constexpr size_t kSegmentBytes = 4 + 4 + 8 + 8;

// The field order here is the format; ReadVersion must read the same fields in the same order.
void WriteVersion(TByteWriter& w, const TJournalVersion& v) {
  w.I32(v.channels);
  w.I32(v.sampleRate);
  const TSavedDocumentState& s = v.state;
  w.Bool(s.View.hasSelection);
  w.I64(s.View.selStart);
  w.I64(s.View.selEnd);
  w.I64(s.View.cursorPos);
  w.I64(s.View.viewStart);
  w.I64(s.View.viewEnd);
  w.I64(s.View.visibleLength);
  w.F32(s.View.vZoom);
  w.F32(s.ChannelPeaks[0]);
  w.F32(s.ChannelPeaks[1]);
  w.F32(s.Peak);
  w.F64(s.PeakDb);
  w.Bool(v.audioAltered);
  w.Str(v.snapshot);
  w.Str(v.metadataFile);
  for (int ch = 0; ch < v.channels; ++ch) {
    w.U32(static_cast<uint32_t>(v.segments[ch].size()));
    for (const TJournalSegment& seg : v.segments[ch]) {
      w.U32(seg.source);
      w.I32(seg.column);
      w.I64(seg.start);
      w.I64(seg.length);
    }
  }
}

TJournalVersion ReadVersion(TByteReader& r, size_t sourceCount) {
  TJournalVersion v;
  v.channels = r.I32();
  v.sampleRate = r.I32();
  // Checked before the segment loop, so ch never reaches past kMaxChannels whatever the file says.
  if (v.channels < 1 || v.channels > TLargeFile::kMaxChannels || v.sampleRate <= 0)
    throw std::runtime_error("the journal names an impossible format");
  TSavedDocumentState& s = v.state;
  s.View.hasSelection = r.Bool();
  s.View.selStart = r.I64();
  s.View.selEnd = r.I64();
  s.View.cursorPos = r.I64();
  s.View.viewStart = r.I64();
  s.View.viewEnd = r.I64();
  s.View.visibleLength = r.I64();
  s.View.vZoom = r.F32();
  s.ChannelPeaks[0] = r.F32();
  s.ChannelPeaks[1] = r.F32();
  s.Peak = r.F32();
  s.PeakDb = r.F64();
  v.audioAltered = r.Bool();
  v.snapshot = r.Str();
  v.metadataFile = r.Str();
  for (int ch = 0; ch < v.channels; ++ch) {
    const size_t count = r.Count(kSegmentBytes);
    v.segments[ch].reserve(count);
    for (size_t i = 0; i < count; ++i) {
      TJournalSegment seg;
      seg.source = r.U32();
      seg.column = r.I32();
      seg.start = r.I64();
      seg.length = r.I64();
      // Each segment must name an existing source and a non-empty stretch starting at or after 0.
      // Whether it fits inside its source is SegmentFits's check.
      if (seg.source >= sourceCount || seg.start < 0 || seg.length <= 0 || seg.column < 0)
        throw std::runtime_error("the journal's segments are damaged");
      v.segments[ch].push_back(seg);
    }
  }
  return v;
}

void WriteVersions(TByteWriter& w, const std::vector<TJournalVersion>& versions) {
  w.U32(static_cast<uint32_t>(versions.size()));
  for (const TJournalVersion& v : versions) WriteVersion(w, v);
}

std::vector<TJournalVersion> ReadVersions(TByteReader& r, size_t sourceCount) {
  // Each version takes at least its two I32 values, 8 bytes.
  std::vector<TJournalVersion> versions(r.Count(8));
  for (TJournalVersion& v : versions) v = ReadVersion(r, sourceCount);
  return versions;
}

// Whether `text` is UTF-8 without control characters.
bool IsPrintableUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    // The lead byte sets the sequence length: below 0x80 one byte, C2..DF two, E0..EF three,
    // F0..F4 four. C0, C1, F5 and above, and stray continuation bytes fail.
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) return false;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text fails: a lone 0xC3 as the last byte has extra 1
    // and only itself left.
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Every version of the journal: the current one, then the undo and redo stacks, in order.
template <typename TContents, typename TUse>
void ForEachVersion(TContents& j, TUse use) {
  // The writer and the reader both walk this order, so the marker entries written line up with the
  // versions that read them back.
  use(j.current);
  for (auto& v : j.undo) use(v);
  for (auto& v : j.redo) use(v);
}

// The markers: each distinct list once (versions that did not change them share it), then each version's
// entry in that table (0 for none).
void WriteMarkerTable(TByteWriter& w, const TJournalContents& j) {
  std::vector<const TMarkerList*> lists;
  std::vector<uint32_t> entries;
  ForEachVersion(j, [&](const TJournalVersion& v) {
    const TMarkerList* list = v.state.Markers.get();
    if (list == nullptr || list->Empty()) {
      entries.push_back(0);
      return;
    }
    // Lists are matched by pointer, not by contents. With current and undo[0] sharing list A and
    // redo[0] holding B, lists is [A, B] and the entries are 1, 1, 2.
    auto it = std::find(lists.begin(), lists.end(), list);
    if (it == lists.end()) it = lists.insert(lists.end(), list);
    entries.push_back(static_cast<uint32_t>(it - lists.begin()) + 1);
  });
  w.U32(static_cast<uint32_t>(lists.size()));
  for (const TMarkerList* list : lists) {
    w.U32(static_cast<uint32_t>(list->Size()));
    for (const TMarker& m : *list) {
      w.I64(m.start);
      w.I64(m.end);
      w.Str(m.name);
    }
  }
  for (uint32_t entry : entries) w.U32(entry);
}

void ReadMarkerTable(TByteReader& r, TJournalContents& j) {
  // Each list takes at least its own 4-byte count.
  std::vector<std::shared_ptr<const TMarkerList>> lists(r.Count(4));
  for (auto& list : lists) {
    // Each marker takes at least two I64 and a string length: 20 bytes.
    std::vector<TMarker> markers(r.Count(8 + 8 + 4));
    for (TMarker& m : markers) {
      m.start = r.I64();
      m.end = r.I64();
      m.name = r.Str();
      // A marker may be empty (start == end) but must not start before 0 or end before it starts.
      if (m.start < 0 || m.end < m.start) throw std::runtime_error("the journal's markers are damaged");
    }
    list = std::make_shared<const TMarkerList>(std::move(markers));
  }
  ForEachVersion(j, [&](TJournalVersion& v) {
    const uint32_t entry = r.U32();
    // Entries are 1-based. 0 leaves the version's Markers as they were constructed.
    if (entry > lists.size()) throw std::runtime_error("the journal's markers are damaged");
    if (entry > 0) v.state.Markers = lists[entry - 1];
  });
}

}  // namespace

std::string PeekJournalFileName(const std::string& bytes) {
  constexpr size_t kHead = sizeof kJournalMagic + sizeof(uint32_t);
  // Reads only the file name, the first field after the magic, without checking the sum. Anything
  // out of shape gives an empty string instead of an exception.
  if (bytes.size() < kHead || std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0) return {};
  uint32_t length = 0;
  std::memcpy(&length, bytes.data() + sizeof kJournalMagic, sizeof length);
  // The name must be 1 to 4096 bytes and fit in the bytes after the header. The subtraction cannot
  // wrap because the size is already known to be at least kHead.
  if (length == 0 || length > 4096 || length > bytes.size() - kHead) return {};
  std::string name = bytes.substr(kHead, length);
  return IsPrintableUtf8(name) ? name : std::string();
}

int32_t JournalColumn(TSourceKind kind, int32_t column) {
  // A silence source has no columns, so its segments always carry column 0.
  return kind == TSourceKind::Silence ? 0 : column;
}

bool SegmentFits(const TJournalSource& source, const TJournalSegment& segment) {
  // Only file sources have columns, and the column must lie below the source's stride.
  if (source.kind == TSourceKind::File && segment.column >= source.stride) return false;
  // Written as a subtraction, so start + length cannot overflow; ReadVersion has already made
  // start >= 0 and length > 0. With a source length of 100, start 90 with length 10 fits and
  // length 11 does not.
  return segment.start <= source.length - segment.length;
}

std::string EncodeJournal(const TJournalContents& j) {
  TByteWriter w(kJournalMagic);
  const TJournalHeader& h = j.header;
  w.Str(h.fileName);
  w.I32(h.bits);
  // The tag order (track, title, artist, album, genre, year) is part of the format and must match
  // DecodeJournal.
  for (const std::string* tag : {&h.tags.track, &h.tags.title, &h.tags.artist, &h.tags.album, &h.tags.genre,
                                 &h.tags.year})
    w.Str(*tag);
  w.Bool(h.modified);
  w.Bool(h.saved);
  w.I64(h.lastChangeMs);
  w.U32(h.channelMask);
  w.U32(static_cast<uint32_t>(j.sources.size()));
  for (const TJournalSource& s : j.sources) {
    w.U32(static_cast<uint32_t>(s.kind));
    w.I32(s.stride);
    w.I64(s.length);
    w.Str(s.name);
  }
  // Versions come after the source table because ReadVersion checks each segment's source index
  // against the table's size.
  WriteVersion(w, j.current);
  WriteVersions(w, j.undo);
  WriteVersions(w, j.redo);
  // Keys, not numbers: a later program that adds or reorders operations still reads them.
  for (const std::vector<TJournalVersion>* stack : {&j.undo, &j.redo}) {
    for (const TJournalVersion& v : *stack) w.Str(std::string(UndoOperationKey(v.operation)));
  }
  // The markers come last, and DecodeJournal reads them only when bytes remain after the operation
  // keys.
  WriteMarkerTable(w, j);
  return w.Finish();
}

TJournalContents DecodeJournal(const std::string& bytes) {
  TByteReader r(bytes, kJournalMagic, "journal");
  TJournalContents j;
  TJournalHeader& h = j.header;
  h.fileName = r.Str();
  h.bits = r.I32();
  for (std::string* tag : {&h.tags.track, &h.tags.title, &h.tags.artist, &h.tags.album, &h.tags.genre,
                           &h.tags.year})
    *tag = r.Str();
  h.modified = r.Bool();
  h.saved = r.Bool();
  h.lastChangeMs = r.I64();
  h.channelMask = r.U32();
  // Each source takes at least 20 bytes: kind, stride, length and the name's length.
  j.sources.resize(r.Count(4 + 4 + 8 + 4));
  for (TJournalSource& s : j.sources) {
    const uint32_t kind = r.U32();
    // The stored number is compared before the cast, so an unknown kind never becomes a
    // TSourceKind.
    if (kind != static_cast<uint32_t>(TSourceKind::File) && kind != static_cast<uint32_t>(TSourceKind::Silence))
      throw std::runtime_error("the journal's source table is damaged");
    s.kind = static_cast<TSourceKind>(kind);
    s.stride = r.I32();
    s.length = r.I64();
    s.name = r.Str();
    if (s.stride < 1 || s.stride > TLargeFile::kMaxChannels || s.length < 0)
      throw std::runtime_error("the journal's source table is damaged");
  }
  j.current = ReadVersion(r, j.sources.size());
  j.undo = ReadVersions(r, j.sources.size());
  j.redo = ReadVersions(r, j.sources.size());
  // A journal that ends after the redo stack still decodes, and each version keeps the operation
  // it was constructed with.
  if (!r.AtEnd()) {
    for (std::vector<TJournalVersion>* stack : {&j.undo, &j.redo}) {
      for (TJournalVersion& v : *stack) v.operation = UndoOperationFromKey(r.Str());
    }
  }
  if (!r.AtEnd()) ReadMarkerTable(r, j);
  // Any bytes left after the last section mean damage.
  r.ExpectEnd();
  return j;
}

// Same framing as the journal under its own magic: the field count, each key with its values, then
// the pictures.
std::string EncodeMetadata(const TMetadata& metadata) {
  TByteWriter w(kMetadataMagic);
  w.U32(static_cast<uint32_t>(metadata.fields.size()));
  for (const auto& [key, values] : metadata.fields) {
    w.Str(key);
    w.U32(static_cast<uint32_t>(values.size()));
    for (const std::string& value : values) w.Str(value);
  }
  w.U32(static_cast<uint32_t>(metadata.pictures.size()));
  for (const TPicture& picture : metadata.pictures) {
    w.I32(picture.type);
    w.Str(picture.mimeType);
    w.Str(picture.description);
    w.Bytes(picture.data);
  }
  return w.Finish();
}

TMetadata DecodeMetadata(const std::string& bytes) {
  TByteReader r(bytes, kMetadataMagic, "tags file");
  TMetadata metadata;
  // A field takes at least its key's length and its value count: 8 bytes.
  const size_t fields = r.Count(8);
  for (size_t i = 0; i < fields; ++i) {
    std::string key = r.Str();
    std::vector<std::string> values(r.Count(4));
    for (std::string& value : values) value = r.Str();
    // A key written twice keeps the later list of values.
    metadata.fields[std::move(key)] = std::move(values);
  }
  // A picture takes at least its I32 type and three 4-byte lengths: 16 bytes.
  metadata.pictures.resize(r.Count(16));
  for (TPicture& picture : metadata.pictures) {
    picture.type = r.I32();
    picture.mimeType = r.Str();
    picture.description = r.Str();
    picture.data = r.Bytes();
  }
  r.ExpectEnd();
  return metadata;
}

}  // namespace sonvale
