// Test support: damaged and hostile audio files, made from real encoders' output by editing bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audiofiles.h"

namespace sonvale::testing {

using TBytes = std::vector<uint8_t>;

inline TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Offset of the first (or, with last, the final) occurrence of `tag` in `bytes`; npos when there is none.
inline size_t Find(const TBytes& bytes, const std::string& tag, bool last = false) {
  const std::string text(bytes.begin(), bytes.end());
  return last ? text.rfind(tag) : text.find(tag);
}

inline void PutLittle(TBytes& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutBig(TBytes& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Three seconds of a 440 Hz stereo tone at 44.1 kHz (132300 frames), the material of every crafted file.
inline const char* const kThreeSeconds = "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):d=3:s=44100";
inline constexpr int64_t kThreeSecondsFrames = 132300;

// An MP3 whose Xing/Info header claims 0x7FFFFFFF frames (about 650 days).
inline bool MakeMp3ClaimingEndlessFrames(const std::string& path) {
  if (!Ffmpeg(path, kThreeSeconds, "-c:a libmp3lame -b:a 128k")) return false;
  TBytes bytes = ReadBytes(path);
  size_t at = Find(bytes, "Xing");
  if (at == std::string::npos) at = Find(bytes, "Info");
  if (at == std::string::npos || (bytes[at + 7] & 1) == 0) return false;  // no frame count field
  PutBig(bytes, at + 8, 0x7FFFFFFF, 4);
  WriteBytes(path, bytes);
  return true;
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection, zero start), computed with its CRC field 0.
inline uint32_t OggCrc(const uint8_t* data, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// An Ogg Vorbis file whose last page claims granule position 1e12 (about 260 days), with a valid CRC.
inline bool MakeOggClaimingEndlessGranules(const std::string& path) {
  if (!Ffmpeg(path, kThreeSeconds, "-c:a libvorbis")) return false;
  TBytes bytes = ReadBytes(path);
  const size_t page = Find(bytes, "OggS", true);
  if (page == std::string::npos) return false;
  PutLittle(bytes, page + 6, 1000000000000ull, 8);
  const size_t segments = bytes[page + 26];
  size_t length = 27 + segments;
  for (size_t i = 0; i < segments; ++i) length += bytes[page + 27 + i];
  PutLittle(bytes, page + 22, 0, 4);
  PutLittle(bytes, page + 22, OggCrc(bytes.data() + page, length), 4);
  WriteBytes(path, bytes);
  return true;
}

// A FLAC file whose STREAMINFO claims 2^36 - 1 samples (about 18 days at 44.1 kHz).
inline bool MakeFlacClaimingEndlessSamples(const std::string& path) {
  if (!Ffmpeg(path, kThreeSeconds, "-c:a flac")) return false;
  TBytes bytes = ReadBytes(path);
  if (Find(bytes, "fLaC") != 0) return false;
  // STREAMINFO's body starts at byte 8; its 36-bit sample count takes the low nibble of body byte 13 and
  // bytes 14 to 17.
  bytes[8 + 13] |= 0x0F;
  PutBig(bytes, 8 + 14, 0xFFFFFFFF, 4);
  WriteBytes(path, bytes);
  return true;
}

// Sets the sample rate (and the byte rate to match) of a canonical WAV file made by ffmpeg.
inline bool SetWavRate(const std::string& path, uint32_t rate) {
  TBytes bytes = ReadBytes(path);
  const size_t fmt = Find(bytes, "fmt ");
  if (fmt == std::string::npos) return false;
  const uint32_t blockAlign = bytes[fmt + 20] | (bytes[fmt + 21] << 8);
  PutLittle(bytes, fmt + 12, rate, 4);
  PutLittle(bytes, fmt + 16, static_cast<uint64_t>(rate) * blockAlign, 4);
  WriteBytes(path, bytes);
  return true;
}

// Sets the channel count of a canonical WAV file made by ffmpeg, leaving every other field as it was.
inline bool SetWavChannels(const std::string& path, uint16_t channels) {
  TBytes bytes = ReadBytes(path);
  const size_t fmt = Find(bytes, "fmt ");
  if (fmt == std::string::npos) return false;
  PutLittle(bytes, fmt + 10, channels, 2);
  WriteBytes(path, bytes);
  return true;
}

// A small WAV file whose format chunk claims to run on to just short of the file's end: FFmpeg then reads
// the start of the data chunk as the size of extra format bytes, which are not there.
inline bool MakeWavWithFormatChunkPastTheEnd(const std::string& path) {
  if (!Ffmpeg(path, "sine=d=0.1:sample_rate=44100", "-c:a pcm_s16le -fflags +bitexact")) return false;
  TBytes bytes = ReadBytes(path);
  if (bytes.size() < 44 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "fmt ") return false;
  PutLittle(bytes, 16, bytes.size() - 8, 4);
  WriteBytes(path, bytes);
  return true;
}

// `count` bytes of a fixed pseudo-random sequence: the same bytes on every run, so a failure repeats.
inline TBytes RandomBytes(size_t count, uint32_t seed) {
  TBytes bytes(count);
  for (uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// The ways a good file is damaged, each applied to its bytes.
// Only the first bytes are left: a header cut short.
inline void CutToHeader(TBytes& bytes) { bytes.resize(std::min<size_t>(bytes.size(), 64)); }
// The second half is gone.
inline void CutInHalf(TBytes& bytes) { bytes.resize(bytes.size() / 2); }
// Bits flipped all through the file, the headers included.
inline void FlipBitsEverywhere(TBytes& bytes) {
  for (size_t i = 5; i < bytes.size(); i += 97) bytes[i] ^= 0x55;
}
// The whole file replaced by noise of about its size.
inline void ReplaceWithNoise(TBytes& bytes) { bytes = RandomBytes(bytes.size(), 0x5eed); }

// The files whose headers claim far more audio than they hold (three seconds each), with their makers.
inline const std::pair<const char*, bool (*)(const std::string&)> kEndlessFiles[] = {
    {"endless.mp3", MakeMp3ClaimingEndlessFrames},
    {"endless.ogg", MakeOggClaimingEndlessGranules},
    {"endless.flac", MakeFlacClaimingEndlessSamples},
};

}  // namespace sonvale::testing
