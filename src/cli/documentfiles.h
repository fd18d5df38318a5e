// Opening and saving the documents of the command line, with one line that says why when it fails.
#pragma once

#include <string>

#include "cli/clihost.h"

namespace sonvale {
class Twavefile;
}

namespace sonvale::cli {

// Loads `path` into `document`, with `path` as the context of the host's messages. Returns false, after one
// line on stderr, when it was not loaded: a missing file, a folder and a file that may not be read each say
// so before the decoder sees them. Main thread of the host.
bool LoadInput(TCliHost& host, Twavefile& document, const std::string& path);

// Saves `document` as `path`, with "PATH: not saved" as the context of the host's messages. Returns false,
// after one line on stderr, when the file was not saved; throws EUsage for a writer option that the
// document's format does not offer. Main thread of the host.
bool SaveOutput(TCliHost& host, Twavefile& document, const std::string& path);

}  // namespace sonvale::cli
