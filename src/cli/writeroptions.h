// Writer options of the command line: what each format's settings dialog would be answered with.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "encoders/audiowriter.h"
#include "engine/kindregistry.h"

namespace sonvale::cli {

using TWriterOptions =
    std::map<std::string, std::string>;  // option name without "--" -> value ("" for flags)

// Option name -> the values the writer kind offers whatever the document (in the dialog's order).
using TWriterChoices = std::map<std::string, std::vector<std::string>>;

// How the command line answers the settings dialog of one kind of writer.
struct TWriterAnswer {
  std::string format;              // the files it writes, as messages name them ("MP3 files")
  std::set<std::string> accepted;  // the options it takes, without "--"
  // The values of those options that can be checked before a document is open; an option missing here
  // depends on the document and is checked when the file is saved.
  TWriterChoices choices;
  // Sets the given options (all of them accepted) on the writer; false with `problem` set when one asks for a
  // value the writer does not offer.
  std::function<bool(TAudioWriter& writer, const TWriterOptions& options, std::string& problem)> apply;
};

// The answer of every writer kind, by the writer's class.
const TKindRegistry<TAudioWriter, TWriterAnswer>& WriterAnswers();

// The option names that are writer options, and whether each takes a value.
bool IsWriterOption(const std::string& name, bool& takesValue);

// Answers the writer's dialog from the options. Returns false with `problem` set when an option does not
// apply to the writer's format or asks for a value it does not offer (the text names what it does offer).
bool ApplyWriterOptions(TAudioWriter& writer, const TWriterOptions& options, std::string& problem);

// Checks the options against a new writer of the output's kind before any work: every option applies to its
// format, and every value is one the format offers for some document. False with `problem` set otherwise;
// what depends on the document (an MP3 bitrate at its rate) is checked again when it is saved.
bool CheckWriterOptions(const TAudioWriter& writer, const TWriterOptions& options, std::string& problem);

}  // namespace sonvale::cli
