// The text of an error about a file: what went wrong on its first line and, under it, the file's name with
// the system's or the decoder's reason, so that the person reading it knows which file failed and why.
#pragma once

#include <string>

namespace sonvale {

// "text\nname: reason", where name is the last part of fileName; "text\nname" when there is no reason.
std::string FileProblemText(const std::string& text, const std::string& fileName, const std::string& reason);

}  // namespace sonvale
