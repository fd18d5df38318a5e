// Writing a file's metadata with TagLib into a finished audio file.
#pragma once

#include <string>

#include "tags/metadata.h"

namespace sonvale {

// True when WriteMetadata knows the format named by `extension` (".mp3", ".flac", ".ogg", ".opus", ".m4a",
// ".wma", ".wav", ".aiff"; any case).
bool CanWriteMetadata(const std::string& extension);

// Replaces every field and picture of `fileName`, a complete file in the format that `extension` names, with
// `metadata`; the encoder fields the file's own writer put there stay. Fields and pictures the format cannot
// hold are dropped. What was written is read back: a write that did not reach the file fails too. Throws
// std::runtime_error with TagLib's or our reason (the file may then be damaged: write into a copy). Any
// thread, one call per file at a time.
// An RF64 WAV file (one past 4 GiB) is left as it is, without tags: TagLib takes it for a RIFF file, moves
// its samples to put the tags in front of them and writes a 32-bit RIFF size over the RF64 mark.
void WriteMetadata(const std::string& fileName, const std::string& extension, const TMetadata& metadata);

}  // namespace sonvale
