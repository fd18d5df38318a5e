// FileProblemText: the two lines of an error about a file.
#include "engine/fileproblem.h"

namespace sonvale {

std::string FileProblemText(const std::string& text, const std::string& fileName, const std::string& reason) {
  // A folder's name may end in slashes; its name is the part before them.
  const size_t last = fileName.find_last_not_of('/');
  const std::string trimmed = last == std::string::npos ? fileName : fileName.substr(0, last + 1);
  const size_t slash = trimmed.find_last_of('/');
  std::string line = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (!reason.empty()) line += (line.empty() ? "" : ": ") + reason;
  return line.empty() ? text : text + "\n" + line;
}

}  // namespace sonvale
