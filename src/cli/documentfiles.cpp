// Opening and saving the documents of the command line.
#include "cli/documentfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "cli/usage.h"
#include "engine/wavfile.h"

namespace sonvale::cli {
namespace {

// Why `path` can not be read as a file; empty when it can. Non-blocking, so that a named pipe does not hang.
std::string UnreadableBecause(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  return folder ? "it is a folder, not a file" : "";
}

}  // namespace

bool LoadInput(TCliHost& host, Twavefile& document, const std::string& path) {
  host.SetContext(path);
  if (const std::string why = UnreadableBecause(path); !why.empty()) {
    PrintProblem(path, "can not open the file: " + why);
    return false;
  }
  const int messagesBefore = host.MessagesShown();
  document.LoadFile(path);
  if (document.Ready && !document.LoadFailed) return true;
  if (host.MessagesShown() == messagesBefore)
    PrintProblem(path, document.Canceled ? "not loaded: cancelled" : "not loaded");
  return false;
}

bool SaveOutput(TCliHost& host, Twavefile& document, const std::string& path) {
  host.SetContext(path + ": not saved", path);
  const int messagesBefore = host.MessagesShown();
  const bool started = document.SaveAs(path);
  if (!host.UsageError().empty()) throw EUsage(host.UsageError());
  if (started && document.Saved) return true;
  if (host.MessagesShown() == messagesBefore)
    PrintProblem(host.Context(), document.Canceled ? "cancelled" : "the save did not complete");
  return false;
}

}  // namespace sonvale::cli
