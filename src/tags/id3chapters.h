// Chapters in an MP3 file's ID3v2 tag: a `CHAP` frame for each (its element ID, start and end in
// milliseconds, its name in a `TIT2` sub-frame) under one top-level, ordered `CTOC` frame that lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonvale {

struct TId3Chapter {
  uint32_t startMs = 0;
  uint32_t endMs = 0;  // equal to startMs for a chapter that only marks a place
  std::string name;
};

// The CHAP frames of the MP3 file `fileName`'s ID3v2 tag, in the tag's order, named by their TIT2 sub-frame
// ("" without one); empty when it has none or does not open. An end of 0xFFFFFFFF (unknown) or before the
// start reads as the start. Never throws; any thread.
std::vector<TId3Chapter> ReadId3Chapters(const std::string& fileName);

// Replaces every CHAP and CTOC frame of the MP3 file `fileName` with `chapters` (none: removes them) and
// saves the tag as ID3v2.4; the tag's other frames and other tags stay. Throws std::runtime_error when the
// file does not open or TagLib cannot save it. Any thread, one call per file at a time.
void WriteId3Chapters(const std::string& fileName, const std::vector<TId3Chapter>& chapters);

}  // namespace sonvale
