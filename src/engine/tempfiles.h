// Temporary files of the engine: sample sources and overview snapshots.
//
// The temporary folder setting names a base folder (by default the system temporary folder). A running
// program makes its own folder below it (TInstanceFolder, see instancefolder.h) and every temporary file goes
// there. Names come from mkstemp with the prefix "~sv", so the file exists, empty and with mode 0600, as soon
// as its name is handed out.
#pragma once

#include <string>

namespace sonvale {

// The temporary folder setting, ending in '/': the folder set with SetTempFolder, or the system temporary
// folder ($TMPDIR, else /tmp). Thread-safe.
std::string TempBaseFolder();

// Changes the temporary folder setting; an empty text restores the default. A running instance folder stays
// where it is. Thread-safe.
void SetTempFolder(const std::string& folder);

// The folder that new temporary files go into, ending in '/': the instance folder while one exists, else the
// setting itself (for code that manages its own folder, such as tests). Thread-safe.
std::string TempFolder();

// Makes `folder` the one TempFolder hands out; empty: none. Called by TInstanceFolder. Thread-safe.
void SetInstanceFolder(const std::string& folder);

// The running instance folder, ending in '/', or "" when there is none. Thread-safe.
std::string InstanceFolder();

// Creates a new, empty, uniquely named file "~svXXXXXX" in TempFolder() (creating the folder when needed) and
// returns its full path. Throws std::system_error when the file cannot be created.
std::string TempFileName();

}  // namespace sonvale
