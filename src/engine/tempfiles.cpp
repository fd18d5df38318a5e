// Temporary file names and the folders they go into.
#include "engine/tempfiles.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace sonvale {
namespace {

// Both folder strings are read and written only under folderMutex; an empty string means that
// folder is not set, and a set one always ends in '/' because it passes through WithSlash.
std::mutex folderMutex;
std::string configuredFolder;
std::string instanceFolder;

// An empty text stays empty, so "" keeps meaning "no folder"; "/data" becomes "/data/" and
// "/data/" is left as it is.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A TMPDIR that is unset or empty falls back to /tmp.
std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithSlash((tmp != nullptr && *tmp != '\0') ? tmp : "/tmp");
}

}  // namespace

std::string TempBaseFolder() {
  std::lock_guard lock(folderMutex);
  return configuredFolder.empty() ? SystemTempFolder() : configuredFolder;
}

void SetTempFolder(const std::string& folder) {
  std::lock_guard lock(folderMutex);
  configuredFolder = WithSlash(folder);
}

// The instance folder takes precedence over the setting, and with neither set the system folder is
// returned.
std::string TempFolder() {
  std::lock_guard lock(folderMutex);
  if (!instanceFolder.empty()) return instanceFolder;
  return configuredFolder.empty() ? SystemTempFolder() : configuredFolder;
}

void SetInstanceFolder(const std::string& folder) {
  std::lock_guard lock(folderMutex);
  instanceFolder = WithSlash(folder);
}

std::string InstanceFolder() {
  std::lock_guard lock(folderMutex);
  return instanceFolder;
}

std::string TempFileName() {
  const std::string folder = TempFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A failure to create the folder shows up as mkstemp's error below, which names the real cause.
  std::string name = folder + "~svXXXXXX";
  // mkstemp overwrites the six X's inside name's own buffer, so name holds the created path
  // afterwards; the descriptor is closed at once because only the name is handed out.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "Can not create a temporary file in " + folder);
  }
  close(fd);
  return name;
}

}  // namespace sonvale
