// Chapter comments: recognising them among a file's fields and making them from chapter starts.
#include "tags/chapterfields.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <iterator>

namespace sonvale {

// Matching goes by FieldKey, so case does not matter. At least one digit must follow "CHAPTER",
// but any number of them is taken: "CHAPTER" alone fails at the distance check, "chapter12url"
// passes, and "CHAPTER1X" fails on its suffix.
bool IsChapterField(const std::string& key) {
  const std::string upper = FieldKey(key);
  constexpr size_t kPrefix = 7;  // "CHAPTER"
  if (upper.compare(0, kPrefix, "CHAPTER") != 0) return false;
  const auto digitsEnd =
      std::find_if(upper.begin() + static_cast<std::ptrdiff_t>(std::min(kPrefix, upper.size())), upper.end(),
                   [](unsigned char c) { return std::isdigit(c) == 0; });
  if (std::distance(upper.begin(), digitsEnd) == static_cast<std::ptrdiff_t>(kPrefix)) return false;
  const std::string suffix(digitsEnd, upper.end());
  return suffix.empty() || suffix == "NAME" || suffix == "URL";
}

void RemoveChapterFields(TMetadata& metadata) {
  std::erase_if(metadata.fields, [](const auto& field) { return IsChapterField(field.first); });
}

std::vector<std::pair<std::string, std::string>> ChapterComments(const std::vector<TChapterStart>& chapters) {
  std::vector<std::pair<std::string, std::string>> comments;
  // The cap keeps every key at three digits, so the longest key, "CHAPTER999", fits the 16-byte
  // buffer.
  const size_t count = std::min(chapters.size(), kMaxChapterComments);
  for (size_t i = 0; i < count; ++i) {
    const int64_t ms = std::max<int64_t>(chapters[i].milliseconds, 0);
    char key[16];
    std::snprintf(key, sizeof key, "CHAPTER%03zu", i + 1);
    char time[32];
    // For 3723456 ms this gives 01:02:03.456, and a start before 0 was already raised to 0. Hours
    // are not wrapped, so a start at 100 hours prints three hour digits.
    std::snprintf(time, sizeof time, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    comments.emplace_back(key, time);
    // An unnamed chapter gets only its time comment, and no URL comment is ever made here.
    if (!chapters[i].name.empty()) comments.emplace_back(std::string(key) + "NAME", chapters[i].name);
  }
  return comments;
}

}  // namespace sonvale
