// The kept chunk of a WAV file, and the header's completion as RIFF or RF64.
#include "encoders/rf64header.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace sonvale {
namespace {

constexpr uint64_t kNoSize = 0xFFFFFFFF;  // the 32-bit field's "see the ds64 chunk"

void PutLittle(unsigned char* into, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) into[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Little32(const unsigned char* from) {
  return static_cast<uint32_t>(from[0]) | static_cast<uint32_t>(from[1]) << 8 |
         static_cast<uint32_t>(from[2]) << 16 | static_cast<uint32_t>(from[3]) << 24;
}

void ReadAt(TOutputFile& file, int64_t offset, unsigned char* into, size_t bytes) {
  if (file.Seek(offset, SEEK_SET) != offset || file.Read(into, bytes) != static_cast<int64_t>(bytes)) {
    file.Check();
    throw std::runtime_error("Can not read back the WAV header");
  }
}

void WriteAt(TOutputFile& file, int64_t offset, const void* data, size_t bytes) {
  if (!file.PutAt(offset, data, bytes)) file.Check();
}

void Write32At(TOutputFile& file, int64_t offset, uint64_t value) {
  unsigned char field[4];
  PutLittle(field, value, 4);
  WriteAt(file, offset, field, sizeof field);
}

// Where the data chunk's size field and its samples are, and where the fact chunk's sample count is (-1
// without one).
struct TDataPlace {
  int64_t sizeField = -1;
  uint32_t claimed = 0;
  int64_t factCount = -1;
};

TDataPlace FindData(TOutputFile& file, int64_t length) {
  TDataPlace place;
  int64_t at = kWaveReserveAt + kWaveReserveBytes;
  while (at + 8 <= length) {
    unsigned char chunk[8];
    ReadAt(file, at, chunk, sizeof chunk);
    const uint32_t size = Little32(chunk + 4);
    if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) place.factCount = at + 8;
    if (std::memcmp(chunk, "data", 4) == 0) {
      place.sizeField = at + 4;
      place.claimed = size;
      return place;
    }
    at += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  throw std::runtime_error("The WAV file has no data chunk");
}

}  // namespace

void ReserveWaveHeader(TOutputFile& file) {
  unsigned char junk[kWaveReserveBytes] = {};
  std::memcpy(junk, "JUNK", 4);
  PutLittle(junk + 4, kWaveReserveBytes - 8, 4);
  WriteAt(file, kWaveReserveAt, junk, sizeof junk);
}

bool CompleteWaveHeader(TOutputFile& file, uint64_t frames, uint64_t limit) {
  const int64_t length = file.Length();
  file.Check();
  unsigned char header[kWaveReserveAt + 8];
  ReadAt(file, 0, header, sizeof header);
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0 ||
      std::memcmp(header + kWaveReserveAt, "JUNK", 4) != 0 ||
      Little32(header + kWaveReserveAt + 4) != kWaveReserveBytes - 8)
    throw std::runtime_error("The WAV file does not start as it was written");
  const TDataPlace data = FindData(file, length);

  // The 32-bit field holds the data's size modulo 2^32; the samples run on to the end of the file, or up to
  // the chunks after them, which are short.
  const int64_t start = data.sizeField + 4;
  if (length - start < static_cast<int64_t>(data.claimed))
    throw std::runtime_error("The WAV file's data chunk is cut short");
  const uint64_t dataBytes =
      data.claimed + ((static_cast<uint64_t>(length - start) - data.claimed) & ~uint64_t{0xFFFFFFFF});
  const uint64_t riffBytes = static_cast<uint64_t>(length) - 8;
  if (riffBytes <= limit && dataBytes <= limit) {
    Write32At(file, 4, riffBytes);
    file.Check();
    return false;
  }

  unsigned char ds64[kWaveReserveBytes] = {};
  std::memcpy(ds64, "ds64", 4);
  PutLittle(ds64 + 4, kWaveReserveBytes - 8, 4);
  PutLittle(ds64 + 8, riffBytes, 8);
  PutLittle(ds64 + 16, dataBytes, 8);
  PutLittle(ds64 + 24, frames, 8);
  PutLittle(ds64 + 32, 0, 4);  // no table of other chunks' sizes
  WriteAt(file, kWaveReserveAt, ds64, sizeof ds64);
  Write32At(file, data.sizeField, kNoSize);
  if (data.factCount >= 0 && frames >= kNoSize) Write32At(file, data.factCount, kNoSize);
  // The file's identity changes last: until then it is a complete RIFF file with wrapped sizes.
  Write32At(file, 4, kNoSize);
  WriteAt(file, 0, "RF64", 4);
  file.Check();
  return true;
}

}  // namespace sonvale
