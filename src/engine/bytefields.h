// Reading the little- and big-endian integer fields of RIFF and AIFF chunks from raw bytes.
#pragma once

#include <cstdint>

namespace sonvale {

inline uint32_t Little32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t Little64(const unsigned char* p) {
  return static_cast<uint64_t>(Little32(p)) | static_cast<uint64_t>(Little32(p + 4)) << 32;
}

inline uint32_t Big32(const unsigned char* p) {
  return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[0]) << 24;
}

inline uint16_t Big16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace sonvale
