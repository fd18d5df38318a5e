#include "tempfiles.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace sonvale {
namespace {

std::mutex folderMutex;
std::string configuredFolder;

std::string DefaultTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  if (base.back() != '/') base += '/';
  return base + "svsession/";
}

}  // namespace

std::string TempFolder() {
  std::lock_guard lock(folderMutex);
  return configuredFolder.empty() ? DefaultTempFolder() : configuredFolder;
}

void SetTempFolder(const std::string& folder) {
  std::lock_guard lock(folderMutex);
  configuredFolder = folder;
  if (!configuredFolder.empty() && configuredFolder.back() != '/') configuredFolder += '/';
}

std::string TempFileName() {
  const std::string folder = TempFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A failure to create the folder shows up as mkstemp's error below, which names the real cause.
  std::string name = folder + "~svXXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "Can not create a temporary file in " + folder);
  }
  close(fd);
  return name;
}

}  // namespace sonvale
