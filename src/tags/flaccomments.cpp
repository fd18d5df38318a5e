// Reads FLAC metadata block headers and the comments of the Vorbis comment blocks after the first.
#include "tags/flaccomments.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace sonvale {
namespace {

constexpr int kVorbisCommentBlock = 4;

uint32_t Little32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// The comments of one block's body (vendor string, count, length-prefixed comments); stops at damage.
void AddComments(const std::string& body, std::vector<std::pair<std::string, std::string>>& comments) {
  size_t at = 0;
  const auto field = [&body, &at](std::string& text) {
    if (body.size() - at < 4) return false;
    const uint32_t length = Little32(body, at);
    at += 4;
    if (body.size() - at < length) return false;
    text = body.substr(at, length);
    at += length;
    return true;
  };
  std::string vendor;
  if (!field(vendor) || body.size() - at < 4) return;
  uint32_t count = Little32(body, at);
  at += 4;
  for (std::string comment; count > 0 && field(comment); --count) {
    const size_t equals = comment.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    comments.emplace_back(comment.substr(0, equals), comment.substr(equals + 1));
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> LaterFlacComments(const std::string& fileName) {
  std::vector<std::pair<std::string, std::string>> comments;
  std::ifstream file(fileName, std::ios::binary);
  char magic[4];
  if (!file.read(magic, 4) || std::memcmp(magic, "fLaC", 4) != 0) return comments;
  bool seenFirst = false;
  for (bool last = false; !last;) {
    unsigned char header[4];
    if (!file.read(reinterpret_cast<char*>(header), 4)) break;
    last = (header[0] & 0x80) != 0;
    const uint32_t length =
        static_cast<uint32_t>(header[1]) << 16 | static_cast<uint32_t>(header[2]) << 8 | header[3];
    if ((header[0] & 0x7F) != kVorbisCommentBlock || !seenFirst) {
      seenFirst = seenFirst || (header[0] & 0x7F) == kVorbisCommentBlock;
      if (!file.seekg(length, std::ios::cur)) break;
      continue;
    }
    // A block is at most 16 MiB long (a 24-bit length), so a damaged one cannot make this allocate much.
    std::string body(length, '\0');
    if (!file.read(body.data(), length)) break;
    AddComments(body, comments);
  }
  return comments;
}

}  // namespace sonvale
