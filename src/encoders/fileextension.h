// FileExtension: the one reading of a file name's extension that the writers, the encoder manager and the
// engine share.
#pragma once

#include <string>

namespace sonvale {

// The extension of the last path component with its dot, as written (".WAV" stays ".WAV"); empty when the
// name has none. A dot in a folder name ("/a.b/c") is not an extension.
std::string FileExtension(const std::string& name);

}  // namespace sonvale
