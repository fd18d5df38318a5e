// Reading a file's metadata with TagLib.
#pragma once

#include <optional>
#include <string>

#include "tags/metadata.h"

namespace sonvale {

// Every field and picture of `fileName`; nullopt when TagLib does not know the file's format or cannot parse
// it (the caller then falls back on what the decoder found). Never throws; any thread.
std::optional<TMetadata> ReadMetadata(const std::string& fileName);

}  // namespace sonvale
