// The files "save each region" makes: which part of the document goes into which file, decided and checked
// before anything is written.
//
// The parts are the document's regions, in order; a document without regions is cut at its markers instead
// (from the start to the first marker, from there to the next, ..., from the last marker to the end), and
// stretches of no length are skipped. Each part's file is named by a pattern:
//   %n    the document's base name
//   %d    the part's number, from 1; %03d (any width up to 99) pads it with zeros
//   %t    the region's name, made safe for a file name (the number when that leaves nothing)
//   %%    a percent sign
// No Qt; pure apart from looking at what the target folder holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framerange.h"
#include "tags/markerlist.h"

namespace sonvale {

struct TRegionPart {
  TFrameRange range;
  std::string fileName;  // folder, name from the pattern, extension
  int32_t number = 0;    // from 1
  std::string title;     // the region's name (the starting marker's between markers); may be empty
  bool operator==(const TRegionPart&) const = default;
};

struct TRegionPlan {
  std::vector<TRegionPart> parts;
  // Why nothing may be written (a clash, an existing file, no part, a bad pattern); empty when the plan
  // holds.
  std::string problem;
};

// The parts of a document of `length` frames with `markers`, named by `pattern` in `folder` with
// `extension` (".wav"; the dot may be left out) after each name. The plan has no parts and says why when
// the pattern is not valid, there is no part, two parts would get the same file name, or a part's file
// exists already.
TRegionPlan PlanRegions(const TMarkerList& markers, int64_t length, const std::string& baseName,
                        const std::string& pattern, const std::string& folder, const std::string& extension);

// `name` as a part of a file name: no '/', control characters (NUL included) replaced by '_', spaces
// trimmed, at most 200 bytes (cut at a character's start), and "" rather than "." or "..".
std::string SafeFileNamePart(const std::string& name);

// The file name `pattern` gives part `number` titled `title` of the document `baseName`, without folder or
// extension; throws std::invalid_argument naming the problem with a pattern code.
std::string PatternName(const std::string& pattern, const std::string& baseName, int32_t number,
                        const std::string& title);

}  // namespace sonvale
