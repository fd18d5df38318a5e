// Names typed on the command line (a curve, a filter type, a paste mode, ...), matched without regard to
// letter case, and the list of the right ones for a message when a name is wrong.
#pragma once

#include <string>
#include <vector>

namespace sonvale::cli {

// Whether two names are the same in any letter case (ASCII). Any thread.
bool SameName(const std::string& a, const std::string& b);

// The index of `text` among `names` in any letter case; -1 when it is none of them.
int IndexOfName(const std::vector<std::string>& names, const std::string& text);

// "a, b or c".
std::string ListOfNames(const std::vector<std::string>& names);

// The index of `text` among `names`; EUsage "OPTION: 'text' is not WHAT; it is a, b or c" otherwise.
int ChooseName(const std::string& option, const std::string& what, const std::string& text,
               const std::vector<std::string>& names);

}  // namespace sonvale::cli
