// Names typed on the command line, matched without regard to letter case.
#include "cli/names.h"

#include <strings.h>

#include "cli/usage.h"

namespace sonvale::cli {

bool SameName(const std::string& a, const std::string& b) {
  // Comparing lengths first settles most mismatches before strcasecmp, which ignores ASCII case.
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The first match wins, so with names equal in any case the lower index is returned.
int IndexOfName(const std::vector<std::string>& names, const std::string& text) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameName(names[i], text)) return static_cast<int>(i);
  }
  return -1;
}

std::string ListOfNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only the last gap is " or ": {"a","b","c"} gives "a, b or c", two names give "a or b", and
    // none gives an empty string.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

int ChooseName(const std::string& option, const std::string& what, const std::string& text,
               const std::vector<std::string>& names) {
  const int index = IndexOfName(names, text);
  if (index < 0) throw EUsage(option + ": '" + text + "' is not " + what + "; it is " + ListOfNames(names));
  return index;
}

}  // namespace sonvale::cli
