// Markers in the chunks of WAV and AIFF files: the top-level chunk walk, the WAV `cue `/`adtl` and the
// AIFF `MARK` chunks read and written.
//
// Files come from many programs and some are damaged: every size and count in them is checked against the
// bytes that are really there before anything is read by it, so a wrong one costs the markers, never more.
#include "engine/chunkmarkers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/bytefields.h"

namespace sonvale {
namespace {

using TBytes = std::vector<unsigned char>;

// A marker chunk larger than this is taken as damaged: it would be hundreds of thousands of markers.
constexpr int64_t kLargestMarkerChunk = 16 << 20;
// The largest size a 32-bit chunk or form size field states.
constexpr int64_t kLargestField = 0xFFFFFFFE;
constexpr uint32_t kNoSize = 0xFFFFFFFF;

void PutLittle32(TBytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}
void PutBig32(TBytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}
void PutBig16(TBytes& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}
void PutId(TBytes& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}
void PadToEven(TBytes& out) {
  if (out.size() % 2 != 0) out.push_back(0);
}

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    int more = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = code << 6 | (p[i] & 0x3F);
    }
    if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    p += more + 1;
  }
  return true;
}

// A name as the file holds it, up to its first NUL: UTF-8 when it is that, otherwise taken as Latin-1 (what
// older programs write) and converted.
std::string NameFrom(const unsigned char* bytes, size_t n) {
  const size_t length = static_cast<size_t>(std::find(bytes, bytes + n, 0) - bytes);
  std::string text(reinterpret_cast<const char*>(bytes), length);
  if (IsUtf8(text)) return text;
  std::string converted;
  for (const unsigned char c : text) {
    if (c < 0x80) {
      converted += static_cast<char>(c);
    } else {
      converted += static_cast<char>(0xC0 | c >> 6);
      converted += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return converted;
}

// `name` cut to at most `limit` bytes without splitting a character.
std::string CutName(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

class TFile {
 public:
  TFile(const std::string& fileName, int flags) : fd_(open(fileName.c_str(), flags | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ < 0) throw std::runtime_error(std::string("Can not open the file: ") + std::strerror(errno));
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd_);
      throw std::runtime_error("The file is no regular file.");
    }
    size_ = info.st_size;
  }
  ~TFile() { close(fd_); }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  int64_t Size() const { return size_; }
  bool Read(int64_t at, unsigned char* into, size_t n) const {
    return at >= 0 && at + static_cast<int64_t>(n) <= size_ &&
           pread(fd_, into, n, at) == static_cast<ssize_t>(n);
  }
  void Write(int64_t at, const unsigned char* bytes, size_t n) {
    while (n > 0) {
      const ssize_t put = pwrite(fd_, bytes, n, at);
      if (put <= 0)
        throw std::runtime_error(std::string("Can not write to the file: ") + std::strerror(errno));
      bytes += put, at += put, n -= static_cast<size_t>(put);
    }
  }
  void Truncate(int64_t size) {
    if (ftruncate(fd_, size) != 0)
      throw std::runtime_error(std::string("Can not write to the file: ") + std::strerror(errno));
    size_ = size;
  }

 private:
  int fd_;
  int64_t size_ = 0;
};

struct TChunk {
  char id[4];
  int64_t at;      // where its header starts
  int64_t length;  // of its body, without the header and the pad byte
  bool Is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
  int64_t Body() const { return at + 8; }
  int64_t End() const { return Body() + length + (length & 1); }
};

// The top-level chunks of a RIFF/RF64/BW64 WAVE or FORM AIFF/AIFC file, those that lie wholly inside it.
struct TLayout {
  bool bigEndian = false;
  bool rf64 = false;
  std::vector<TChunk> chunks;
  // Where the chunks end (after the last one's pad byte, which may be missing from the file's end), and
  // whether something that is not a whole chunk follows: a chunk longer than the file, or stray bytes.
  int64_t end = 12;
  bool damagedEnd = false;
};

TLayout ReadLayout(const TFile& file, bool aiff) {
  unsigned char header[12];
  if (!file.Read(0, header, sizeof header)) throw std::runtime_error("The file is too short.");
  TLayout layout;
  if (aiff) {
    if (std::memcmp(header, "FORM", 4) != 0 ||
        (std::memcmp(header + 8, "AIFF", 4) != 0 && std::memcmp(header + 8, "AIFC", 4) != 0))
      throw std::runtime_error("The file is no AIFF file.");
    layout.bigEndian = true;
  } else {
    layout.rf64 = std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0;
    if ((std::memcmp(header, "RIFF", 4) != 0 && !layout.rf64) || std::memcmp(header + 8, "WAVE", 4) != 0)
      throw std::runtime_error("The file is no WAV file.");
  }
  // RF64 keeps the data chunk's size in the ds64 chunk, which comes first: riff, data and sample count.
  uint64_t rf64Data = 0;
  unsigned char ds64[24];
  if (layout.rf64 && file.Read(12, ds64, sizeof ds64) && std::memcmp(ds64, "ds64", 4) == 0 &&
      Little32(ds64 + 4) >= 24)
    rf64Data = Little64(ds64 + 16);

  int64_t at = 12;
  unsigned char raw[8];
  while (file.Read(at, raw, sizeof raw)) {
    TChunk chunk{};
    std::memcpy(chunk.id, raw, 4);
    chunk.at = at;
    const uint32_t field = aiff ? Big32(raw + 4) : Little32(raw + 4);
    chunk.length = field;
    const int64_t rest = file.Size() - chunk.Body();
    if (!aiff && chunk.Is("data") && field == kNoSize) {
      // RF64's "see ds64", or a streaming writer's placeholder: the samples run on to the end of the file
      // unless ds64 gives their size.
      chunk.length =
          rf64Data > 0 && rf64Data <= static_cast<uint64_t>(rest) ? static_cast<int64_t>(rf64Data) : rest;
    }
    if (chunk.length > rest) break;
    layout.chunks.push_back(chunk);
    at = chunk.End();
    layout.end = at;
  }
  // A missing pad byte after the last chunk is no damage: many writers leave it out at the end.
  layout.damagedEnd = layout.end < file.Size();
  return layout;
}

// A marker chunk's body, or nothing when it is too large to be one.
TBytes ReadBody(const TFile& file, const TChunk& chunk) {
  if (chunk.length > kLargestMarkerChunk) return {};
  TBytes body(static_cast<size_t>(chunk.length));
  if (!file.Read(chunk.Body(), body.data(), body.size())) return {};
  return body;
}

bool IsAdtlList(const TFile& file, const TChunk& chunk) {
  unsigned char type[4];
  return chunk.Is("LIST") && chunk.length >= 4 && file.Read(chunk.Body(), type, 4) &&
         std::memcmp(type, "adtl", 4) == 0;
}

// What an adtl list says about the cue points, by their IDs. The first entry for an ID wins.
struct TAssociatedData {
  std::map<uint32_t, std::string> labels, notes;
  std::map<uint32_t, uint32_t> lengths;

  void Read(const TBytes& list) {
    size_t at = 4;  // after "adtl"
    while (at + 8 <= list.size()) {
      const unsigned char* header = list.data() + at;
      const uint32_t size = Little32(header + 4);
      if (size > list.size() - at - 8) break;
      const unsigned char* body = header + 8;
      if (size >= 4) {
        const uint32_t id = Little32(body);
        if (std::memcmp(header, "labl", 4) == 0) labels.emplace(id, NameFrom(body + 4, size - 4));
        if (std::memcmp(header, "note", 4) == 0) notes.emplace(id, NameFrom(body + 4, size - 4));
        if (std::memcmp(header, "ltxt", 4) == 0 && size >= 8) lengths.emplace(id, Little32(body + 4));
      }
      at += 8 + size + (size & 1);
    }
  }
  std::string NameOf(uint32_t id) const {
    if (const auto label = labels.find(id); label != labels.end()) return label->second;
    if (const auto note = notes.find(id); note != notes.end()) return note->second;
    return {};
  }
};

// WAV chunks, written in the order readers expect: the points, then their names and lengths.
TBytes WavMarkerChunks(const TMarkerList& markers) {
  TBytes cue;
  PutId(cue, "cue ");
  PutLittle32(cue, static_cast<uint32_t>(4 + 24 * markers.Size()));
  PutLittle32(cue, static_cast<uint32_t>(markers.Size()));
  TBytes list;
  PutId(list, "LIST");
  PutLittle32(list, 0);  // filled in below
  PutId(list, "adtl");
  uint32_t id = 1;
  for (const TMarker& marker : markers) {
    if (marker.start > UINT32_MAX || marker.Length() > UINT32_MAX)
      throw std::runtime_error("A marker lies beyond what a WAV file can hold.");
    PutLittle32(cue, id);
    PutLittle32(cue, id - 1);  // its place in the play order
    PutId(cue, "data");
    PutLittle32(cue, 0);  // the chunk and block the sample is in: the data chunk, uncompressed
    PutLittle32(cue, 0);
    PutLittle32(cue, static_cast<uint32_t>(marker.start));

    PutId(list, "labl");
    PutLittle32(list, static_cast<uint32_t>(4 + marker.name.size() + 1));
    PutLittle32(list, id);
    list.insert(list.end(), marker.name.begin(), marker.name.end());
    list.push_back(0);
    PadToEven(list);
    if (marker.IsRegion()) {
      PutId(list, "ltxt");
      PutLittle32(list, 20);
      PutLittle32(list, id);
      PutLittle32(list, static_cast<uint32_t>(marker.Length()));
      PutId(list, "rgn ");
      for (int i = 0; i < 4; ++i) PutBig16(list, 0);  // country, language, dialect, code page: none given
    }
    ++id;
  }
  const uint32_t listSize = static_cast<uint32_t>(list.size() - 8);
  for (int i = 0; i < 4; ++i) list[4 + i] = static_cast<unsigned char>(listSize >> (8 * i));
  cue.insert(cue.end(), list.begin(), list.end());
  return cue;
}

// The AIFF MARK chunk: a point per marker, a region as a point at its start.
TBytes AiffMarkChunk(const TMarkerList& markers) {
  // Marker IDs are positive 16-bit numbers.
  if (markers.Size() > 32767) throw std::runtime_error("An AIFF file holds at most 32767 markers.");
  TBytes mark;
  PutId(mark, "MARK");
  PutBig32(mark, 0);  // filled in below
  PutBig16(mark, static_cast<uint16_t>(markers.Size()));
  uint16_t id = 1;
  for (const TMarker& marker : markers) {
    if (marker.start > UINT32_MAX)
      throw std::runtime_error("A marker lies beyond what an AIFF file can hold.");
    PutBig16(mark, id++);
    PutBig32(mark, static_cast<uint32_t>(marker.start));
    // A Pascal string: a count byte and at most 255 bytes, padded to an even length with the count.
    const std::string name = CutName(marker.name, 255);
    mark.push_back(static_cast<unsigned char>(name.size()));
    mark.insert(mark.end(), name.begin(), name.end());
    PadToEven(mark);
  }
  const uint32_t size = static_cast<uint32_t>(mark.size() - 8);
  for (int i = 0; i < 4; ++i) mark[4 + i] = static_cast<unsigned char>(size >> (24 - 8 * i));
  return mark;
}

// Puts `chunks` into the finished file after its other chunks, in place of the chunks `isMarkers` picks,
// and sets the form's size. Marker chunks at the end are cut off; one followed by other chunks becomes a
// JUNK chunk, which every reader skips, so that nothing after it has to move.
template <typename TIsMarkers>
void ReplaceMarkerChunks(TFile& file, const TLayout& layout, const TBytes& chunks, TIsMarkers isMarkers) {
  if (layout.damagedEnd) throw std::runtime_error("The file's chunks do not end where the file ends.");
  size_t kept = layout.chunks.size();
  while (kept > 0 && isMarkers(layout.chunks[kept - 1])) --kept;
  const int64_t appendAt = kept == 0 ? 12 : layout.chunks[kept - 1].End();
  const int64_t from = std::min(appendAt, file.Size());  // the last chunk's pad byte may be missing
  TBytes tail(static_cast<size_t>(appendAt - from), 0);
  tail.insert(tail.end(), chunks.begin(), chunks.end());
  const int64_t total = from + static_cast<int64_t>(tail.size());
  if (total - 8 > kLargestField) throw std::runtime_error("The file is too large to hold markers.");

  for (size_t i = 0; i < kept; ++i) {
    if (isMarkers(layout.chunks[i]))
      file.Write(layout.chunks[i].at, reinterpret_cast<const unsigned char*>("JUNK"), 4);
  }
  file.Write(from, tail.data(), tail.size());
  file.Truncate(total);
  TBytes size;
  if (layout.bigEndian) {
    PutBig32(size, static_cast<uint32_t>(total - 8));
  } else {
    PutLittle32(size, static_cast<uint32_t>(total - 8));
  }
  file.Write(4, size.data(), size.size());
}

}  // namespace

TMarkerList ReadWavMarkers(const std::string& fileName) {
  const TFile file(fileName, O_RDONLY | O_NONBLOCK);
  const TLayout layout = ReadLayout(file, /*aiff=*/false);
  TBytes cue;
  TAssociatedData adtl;
  for (const TChunk& chunk : layout.chunks) {
    if (chunk.Is("cue ") && cue.empty()) cue = ReadBody(file, chunk);
    if (IsAdtlList(file, chunk)) adtl.Read(ReadBody(file, chunk));
  }
  if (cue.size() < 4) return {};
  // The count is believed only as far as the chunk holds points.
  const size_t count = std::min<size_t>(Little32(cue.data()), (cue.size() - 4) / 24);
  std::vector<TMarker> markers;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* point = cue.data() + 4 + 24 * i;
    const uint32_t id = Little32(point);
    const int64_t start = Little32(point + 20);
    const auto length = adtl.lengths.find(id);
    const int64_t end = length != adtl.lengths.end() ? start + length->second : start;
    markers.push_back(TMarker{start, end, adtl.NameOf(id)});
  }
  return TMarkerList(std::move(markers));
}

TMarkerList ReadAiffMarkers(const std::string& fileName) {
  const TFile file(fileName, O_RDONLY | O_NONBLOCK);
  const TLayout layout = ReadLayout(file, /*aiff=*/true);
  TBytes mark;
  for (const TChunk& chunk : layout.chunks) {
    if (chunk.Is("MARK")) {
      mark = ReadBody(file, chunk);
      break;
    }
  }
  if (mark.size() < 2) return {};
  std::vector<TMarker> markers;
  const size_t count = Big16(mark.data());
  size_t at = 2;
  // Each one: ID, position, and a name whose length byte and text together are padded to an even length.
  for (size_t i = 0; i < count && at + 7 <= mark.size(); ++i) {
    const int64_t position = Big32(mark.data() + at + 2);
    const size_t length = mark[at + 6];
    if (at + 7 + length > mark.size()) break;
    markers.push_back(TMarker{position, position, NameFrom(mark.data() + at + 7, length)});
    at += 7 + length + ((1 + length) & 1);
  }
  return TMarkerList(std::move(markers));
}

void WriteWavMarkers(const std::string& fileName, const TMarkerList& markers) {
  TFile file(fileName, O_RDWR);
  const TLayout layout = ReadLayout(file, /*aiff=*/false);
  // A file past 4 GiB is RF64: its sizes are in the ds64 chunk, and it gets no tags either. Left as it is.
  if (layout.rf64) return;
  ReplaceMarkerChunks(file, layout, WavMarkerChunks(markers),
                      [&](const TChunk& chunk) { return chunk.Is("cue ") || IsAdtlList(file, chunk); });
}

void WriteAiffMarkers(const std::string& fileName, const TMarkerList& markers) {
  TFile file(fileName, O_RDWR);
  const TLayout layout = ReadLayout(file, /*aiff=*/true);
  ReplaceMarkerChunks(file, layout, AiffMarkChunk(markers),
                      [](const TChunk& chunk) { return chunk.Is("MARK"); });
}

}  // namespace sonvale
