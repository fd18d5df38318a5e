// Writer options of the command line: what each format's settings dialog would be answered with.
#pragma once

#include <map>
#include <string>

namespace sonvale {
class TAudioWriter;
}

namespace sonvale::cli {

using TWriterOptions =
    std::map<std::string, std::string>;  // option name without "--" -> value ("" for flags)

// The option names that are writer options, and whether each takes a value.
bool IsWriterOption(const std::string& name, bool& takesValue);

// Answers the writer's dialog from the options. Returns false with `problem` set when an option does not
// apply to the writer's format or asks for a value it does not offer (the text names what it does offer).
bool ApplyWriterOptions(TAudioWriter& writer, const TWriterOptions& options, std::string& problem);

}  // namespace sonvale::cli
