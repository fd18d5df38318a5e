// Temporary files of the engine: sample sources and overview snapshots.
//
// Every temporary file lives in one folder, the engine's temporary folder. Names come from mkstemp with the
// prefix "~sv", so the file exists, empty and with mode 0600, as soon as its name is handed out.
#pragma once

#include <string>

namespace sonvale {

// The folder that holds every temporary file. Defaults to the system temporary folder ($TMPDIR or /tmp)
// plus "svsession/". Thread-safe.
std::string TempFolder();

// Changes the folder for files created from now on; files already handed out stay where they are.
// An empty text restores the default. Thread-safe.
void SetTempFolder(const std::string& folder);

// Creates a new, empty, uniquely named file "~svXXXXXX" in the temporary folder (creating the folder when
// needed) and returns its full path. Throws std::system_error when the file cannot be created.
std::string TempFileName();

}  // namespace sonvale
