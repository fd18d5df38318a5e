// Opening an input file on the command line, with a message that says why when it can not be opened.
#pragma once

#include <string>

#include "clihost.h"

namespace sonvale {
class Twavefile;
}

namespace sonvale::cli {

// Loads `path` into `document`, with `path` as the context of the host's messages. Returns false, after one
// line on stderr, when it was not loaded: a missing file, a folder and a file that may not be read each say
// so before the decoder sees them. Main thread of the host.
bool LoadInput(TCliHost& host, Twavefile& document, const std::string& path);

}  // namespace sonvale::cli
