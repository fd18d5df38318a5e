// Chapters as the Vorbis comments of an Ogg Vorbis, Opus or FLAC file (see chapterfields.h for their form).
#pragma once

#include <string>
#include <vector>

#include "tags/chapterfields.h"

namespace sonvale {

// Whether the format named by `extension` (".flac", ".ogg", ".oga", ".opus"; any case) keeps chapter
// comments.
bool KeepsChapterComments(const std::string& extension);

// Replaces every chapter comment of `fileName`, a finished file in the format `extension` names, with those
// of `chapters` and saves it; its other comments and pictures stay. Throws std::runtime_error when the file
// does not open, the format keeps no chapter comments or TagLib cannot save it. Any thread.
void WriteChapterComments(const std::string& fileName, const std::string& extension,
                          const std::vector<TChapterStart>& chapters);

}  // namespace sonvale
