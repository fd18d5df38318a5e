/*
 * Turns a document's markers into named file parts and checks every name before anything is
 * written. Parts cuts the document into regions or marker-bounded stretches and numbers them.
 * PlanRegions first checks the pattern as a whole, then expands it for each part through
 * PatternName, which passes %t titles through SafeFileNamePart. It adds the extension and folder,
 * and rejects unusable names, repeated names and files that already exist. The first problem found
 * stops the planning, and the plan returned then holds no parts.
 */
#include "engine/regionplan.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/markeredits.h"

namespace sonvale {
namespace {

// The longest title SafeFileNamePart keeps, in bytes.
constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxFileNameBytes = 255;  // what Linux file systems take

// The parts before they are named: regions, or the stretches between markers.
std::vector<TRegionPart> Parts(const TMarkerList& markers, int64_t length) {
  // Markers beyond `length` are left out before any part is made.
  const TMarkerList within = WithinLength(markers, length);
  std::vector<TRegionPart> parts;
  if (within.HasRegions()) {
    for (const TMarker& region : within.Regions())
      parts.push_back({{region.start, region.end}, "", 0, region.name});
  } else if (!within.Empty()) {
    // Example: markers "A" at 0 and "B" at 100, length 300. "A" adds nothing because it does not
    // start after `from`, but its name becomes the title. "B" adds [0,100) "A", and the end adds
    // [100,300) "B". A stretch before a first marker past 0 gets an empty title.
    int64_t from = 0;
    std::string title;
    for (const TMarker& marker : within) {
      if (marker.start > from) parts.push_back({{from, marker.start}, "", 0, title});
      // When two markers share a start, the later one's name wins, and no empty stretch is added
      // between them.
      if (marker.start >= from) title = marker.name;
      from = std::max(from, marker.start);
    }
    if (length > from) parts.push_back({{from, length}, "", 0, title});
  }
  // Numbers follow the parts' order, from 1, after any empty stretches have been skipped.
  for (size_t i = 0; i < parts.size(); ++i) parts[i].number = static_cast<int32_t>(i + 1);
  return parts;
}

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat, not stat, so the link itself counts and not its target.
  return lstat(path.c_str(), &status) == 0;  // a dangling link is a name taken too
}

}  // namespace

std::string SafeFileNamePart(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    safe += c == '/' || byte < 0x20 || byte == 0x7F ? '_' : c;
  }
  const size_t first = safe.find_first_not_of(' ');
  // A name of nothing but spaces comes back empty, and %t then falls back to the number.
  if (first == std::string::npos) return {};
  safe = safe.substr(first, safe.find_last_not_of(' ') - first + 1);
  if (safe.size() > kMaxTitleBytes) {
    size_t cut = kMaxTitleBytes;
    // safe[cut] is the first byte dropped. Moving back while it is a UTF-8 continuation byte
    // (10xxxxxx) keeps a multi-byte character whole. Example: a 3-byte character starting at byte
    // 199 makes safe[200] a continuation byte, so the cut moves to 199.
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
      --cut;  // not inside a character
    safe.resize(cut);
    // The cut may leave spaces at the new end, so they are trimmed again.
    safe.erase(safe.find_last_not_of(' ') + 1);
  }
  if (safe == "." || safe == "..") return {};
  return safe;
}

std::string PatternName(const std::string& pattern, const std::string& baseName, int32_t number,
                        const std::string& title) {
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    const size_t code = i + 1;
    if (code >= pattern.size()) throw std::invalid_argument("The name pattern ends in a lone %.");
    switch (pattern[code]) {
      case '%':
        name += '%';
        i = code;
        continue;
      case 'n':
        name += baseName;
        i = code;
        continue;
      case 't': {
        const std::string safe = SafeFileNamePart(title);
        name += safe.empty() ? std::to_string(number) : safe;
        i = code;
        continue;
      }
      default:
        break;
    }
    // %d, or %Nd / %0Nd: the number padded with zeros to N digits.
    size_t at = code;
    while (at < pattern.size() && at - code < 3 && pattern[at] >= '0' && pattern[at] <= '9') ++at;
    if (at >= pattern.size() || pattern[at] != 'd') {
      // The quoted code is at most four characters long, starting at the '%'.
      throw std::invalid_argument("The name pattern holds " +
                                  pattern.substr(i, std::min<size_t>(at - i + 1, 4)) +
                                  ", which is not one of %n, %d, %03d, %t and %%.");
    }
    // No digits means width 0, and the number is written unpadded.
    const int width = at == code ? 0 : std::stoi(pattern.substr(code, at - code));
    if (width > 99) throw std::invalid_argument("The name pattern pads the number to more than 99 digits.");
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    name += digits;
    i = at;
  }
  return name;
}

TRegionPlan PlanRegions(const TMarkerList& markers, int64_t length, const std::string& baseName,
                        const std::string& pattern, const std::string& folder, const std::string& extension) {
  TRegionPlan plan;
  if (pattern.find('/') != std::string::npos) {
    plan.problem = "The name pattern names a folder: give the folder apart and a file name pattern.";
    return plan;
  }
  if (pattern.empty()) {
    plan.problem = "The name pattern is empty.";
    return plan;
  }
  std::vector<TRegionPart> parts = Parts(markers, length);
  if (parts.empty()) {
    plan.problem = "The document has no regions and no markers to cut it at.";
    return plan;
  }
  // "wav" and ".wav" both give ".wav"; an empty extension adds nothing.
  const std::string dotted = extension.empty() || extension.front() == '.' ? extension : "." + extension;
  const std::string prefix = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/");
  std::set<std::string> taken;
  for (TRegionPart& part : parts) {
    std::string name;
    try {
      name = PatternName(pattern, baseName, part.number, part.title) + dotted;
    } catch (const std::invalid_argument& e) {
      plan.problem = e.what();
      return plan;
    }
    // The checks run on the full name including the extension, so a pattern that expands to
    // nothing still fails when the extension is empty.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
      plan.problem = "The name pattern gives part " + std::to_string(part.number) + " the name \"" + name +
                     "\", which cannot name a file.";
      return plan;
    }
    if (name.size() > kMaxFileNameBytes) {
      plan.problem =
          "The name of part " + std::to_string(part.number) + " is longer than a file name may be.";
      return plan;
    }
    part.fileName = prefix + name;
    // Clashes are compared on folder plus name, so two parts with the same title and no %d collide
    // here.
    if (!taken.insert(part.fileName).second) {
      plan.problem = "Two parts would be saved as " + part.fileName +
                     ": put %d or %t in the name pattern to tell them apart.";
      return plan;
    }
    // Only the state when planning; SaveRegions checks again before each write.
    if (Exists(part.fileName)) {
      plan.problem = part.fileName + " exists already.";
      return plan;
    }
  }
  plan.parts = std::move(parts);
  return plan;
}

}  // namespace sonvale
