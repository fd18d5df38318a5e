// Walks the top-level chunks of a RIFF or IFF file to find a metadata chunk larger than the file.
#include "engine/chunkbounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sonvale {
namespace {

struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) close(fd);
  }
};

uint32_t Little32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Big32(const unsigned char* p) {
  return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[0]) << 24;
}

}  // namespace

int64_t ReadableEnd(const std::string& fileName) {
  const TFd file{open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const int64_t size = info.st_size;
  unsigned char header[12];
  if (pread(file.fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return -1;
  const bool riff = (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "RF64", 4) == 0 ||
                     std::memcmp(header, "BW64", 4) == 0) &&
                    std::memcmp(header + 8, "WAVE", 4) == 0;
  const bool iff = std::memcmp(header, "FORM", 4) == 0 &&
                   (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0);
  if (!riff && !iff) return -1;
  const char* const audio = riff ? "data" : "SSND";
  int64_t at = 12;
  unsigned char chunk[8];
  while (at + 8 <= size && pread(file.fd, chunk, sizeof chunk, at) == static_cast<ssize_t>(sizeof chunk)) {
    const int64_t length = riff ? Little32(chunk + 4) : Big32(chunk + 4);
    // The audio chunk's size is often a placeholder (a recording cut short, a writer that streams); its
    // samples are read as they come, never held whole.
    if (std::memcmp(chunk, audio, 4) != 0 && length > size) return at;
    at += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  return size;
}

}  // namespace sonvale
