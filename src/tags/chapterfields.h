// Chapters kept as Vorbis comments (Ogg Vorbis, Opus, FLAC): "CHAPTER001=00:01:02.345" says where one starts,
// "CHAPTER001NAME=..." names it and "CHAPTER001URL=..." links it. They are the file's markers, not its tags:
// the reader leaves them out of the fields, and a save writes them from the document's markers alone, so they
// never go stale after an edit nor stand in the file twice.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tags/metadata.h"

namespace sonvale {

// Whether `key` (any case) is one of a chapter's comments: "CHAPTER" and digits, alone or followed by "NAME"
// or "URL". Pure.
bool IsChapterField(const std::string& key);

// `metadata` without its chapter comments. Pure.
void RemoveChapterFields(TMetadata& metadata);

// The most chapters the comments can number: readers take exactly three digits.
inline constexpr size_t kMaxChapterComments = 999;

struct TChapterStart {
  int64_t milliseconds = 0;
  std::string name;
};

// The comments that say `chapters`, in order: "CHAPTER001" with its start as "HH:MM:SS.mmm" and, for a named
// one, "CHAPTER001NAME". Chapters past kMaxChapterComments are left out. Pure.
std::vector<std::pair<std::string, std::string>> ChapterComments(const std::vector<TChapterStart>& chapters);

}  // namespace sonvale
