// Walks the top-level chunks of a RIFF or IFF file: to find a metadata chunk larger than the file, and the
// size the audio chunk claims.
#include "engine/chunkbounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/bytefields.h"

namespace sonvale {
namespace {

constexpr uint32_t kNoSize = 0xFFFFFFFF;

// The top-level chunk headers of a RIFF/RF64/BW64 WAVE or FORM AIFF/AIFC file, one after the other.
class TChunkReader {
 public:
  enum class TKind { None, Riff, Rf64, Iff };

  explicit TChunkReader(const std::string& fileName)
      : fd_(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = info.st_size;
    unsigned char header[12];
    if (!Read(0, header, sizeof header)) return;
    const bool wave = std::memcmp(header + 8, "WAVE", 4) == 0;
    if (wave && std::memcmp(header, "RIFF", 4) == 0) kind_ = TKind::Riff;
    if (wave && (std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0))
      kind_ = TKind::Rf64;
    if (std::memcmp(header, "FORM", 4) == 0 &&
        (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0))
      kind_ = TKind::Iff;
    // RF64 keeps the data chunk's size in the ds64 chunk, which comes first: riff, data and sample count.
    unsigned char ds64[24];
    if (kind_ == TKind::Rf64 && Read(12, ds64, sizeof ds64) && std::memcmp(ds64, "ds64", 4) == 0 &&
        Little32(ds64 + 4) >= 24)
      rf64Data_ = Little64(ds64 + 16);
  }
  ~TChunkReader() {
    if (fd_ >= 0) close(fd_);
  }
  TChunkReader(const TChunkReader&) = delete;
  TChunkReader& operator=(const TChunkReader&) = delete;

  TKind Kind() const { return kind_; }
  int64_t Size() const { return size_; }
  // The audio chunk's id: "data" in a WAVE file, "SSND" in an AIFF file.
  const char* AudioId() const { return kind_ == TKind::Iff ? "SSND" : "data"; }

  // The next chunk's header: its id, where it starts and the length it gives. False when none is left.
  bool Next() {
    if (kind_ == TKind::None) return false;
    // After the chunk before, padded to an even length; the first follows the file's 12-byte header.
    at_ = at_ < 0 ? 12 : at_ + 8 + length_ + (length_ & 1);
    unsigned char chunk[8];
    if (at_ + 8 > size_ || !Read(at_, chunk, sizeof chunk)) return false;
    std::memcpy(id_, chunk, 4);
    field_ = kind_ == TKind::Iff ? Big32(chunk + 4) : Little32(chunk + 4);
    length_ = field_;
    if (kind_ != TKind::Iff && Is("data") && field_ == kNoSize) {
      // RF64's "see ds64", or a streaming writer's placeholder: the samples run on to the end of the file
      // unless ds64 gives their size. Taking the field for a length would go on from somewhere in the
      // samples, chunk header by chunk header (8 bytes at a time through silence) in a file past 4 GiB.
      const int64_t rest = size_ - at_ - 8;
      length_ = kind_ == TKind::Rf64 && rf64Data_ > 0 && rf64Data_ <= static_cast<uint64_t>(rest)
                    ? static_cast<int64_t>(rf64Data_)
                    : rest;
    }
    return true;
  }
  bool Is(const char* id) const { return std::memcmp(id_, id, 4) == 0; }
  int64_t At() const { return at_; }
  // The chunk's length: its size field, or for a data chunk whose field says "unknown", its length from the
  // ds64 chunk or the rest of the file.
  int64_t Length() const { return length_; }
  // The size field as the chunk's header gives it.
  uint32_t Field() const { return field_; }

  bool Read(int64_t at, unsigned char* into, size_t n) const {
    return pread(fd_, into, n, at) == static_cast<ssize_t>(n);
  }

 private:
  int fd_;
  TKind kind_ = TKind::None;
  int64_t size_ = 0;
  int64_t at_ = -1;
  int64_t length_ = 0;
  uint32_t field_ = 0;
  uint64_t rf64Data_ = 0;  // the data chunk's size from the ds64 chunk; 0 when unknown
  char id_[4] = {};
};

// A streaming writer, which can not go back to fill in the audio chunk's size, leaves a placeholder at or
// near the largest size the field holds (0xFFFFFFFF, 0x7FFFF000), or 0.
bool IsPlaceholderSize(int64_t bytes) {
  return bytes == 0 || bytes >= 0x7F000000;
}

}  // namespace

int64_t ReadableEnd(const std::string& fileName) {
  TChunkReader chunks(fileName);
  if (chunks.Kind() == TChunkReader::TKind::None) return -1;
  while (chunks.Next()) {
    // The audio chunk's size is often a placeholder (a recording cut short, a writer that streams); its
    // samples are read as they come, never held whole.
    if (!chunks.Is(chunks.AudioId()) && chunks.Length() > chunks.Size()) return chunks.At();
  }
  return chunks.Size();
}

int64_t ClaimedAudioBytes(const std::string& fileName) {
  TChunkReader chunks(fileName);
  // RF64 keeps the real size in its ds64 chunk; the data chunk's field is a placeholder there.
  if (chunks.Kind() == TChunkReader::TKind::None || chunks.Kind() == TChunkReader::TKind::Rf64) return -1;
  while (chunks.Next()) {
    if (!chunks.Is(chunks.AudioId())) continue;
    int64_t bytes = chunks.Field();
    if (IsPlaceholderSize(bytes)) return -1;
    if (chunks.Kind() == TChunkReader::TKind::Iff) {
      // SSND starts with the offset of the first sample and a block size: the samples follow them.
      unsigned char offset[4];
      if (!chunks.Read(chunks.At() + 8, offset, sizeof offset)) return -1;
      bytes -= 8 + static_cast<int64_t>(Big32(offset));
    }
    return bytes > 0 ? bytes : -1;
  }
  return -1;
}

}  // namespace sonvale
