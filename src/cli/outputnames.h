// The output names of a run over several inputs, and the checks made on them before any work starts.
#pragma once

#include <string>
#include <vector>

namespace sonvale {
class TEncManager;
}

namespace sonvale::cli {

// The output of each input. `out` is a file name (one input only), a folder ending in "/" (each output keeps
// its input's base name) or a pattern where "%n" is the input's base name, "%d" (or "%03d" and the like) its
// number from 1 and "%%" a percent sign. `format` ("mp3", may be empty) is the extension of the outputs in a
// folder or from a pattern; empty keeps the input's or the pattern's own. EUsage for a plain file name with
// several inputs, a folder given without its "/", or a format that contradicts the file name.
std::vector<std::string> OutputNames(const std::vector<std::string>& inputs, const std::string& out,
                                     const std::string& format);

// `pattern` with its fields filled in for `name` (a path: its base name without extension is used) and
// `number`, as OutputNames describes. `numbered`, when given, tells whether a number field was there.
std::string ExpandPattern(const std::string& pattern, const std::string& name, long long number,
                          bool* numbered = nullptr);

// EUsage, before anything is written, when two of `outputs` are the same file (after following links and
// "..") or one of them is one of `inputs` other than its own (index `own[i]`, -1 for none).
void RefuseSameNames(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                     const std::vector<int>& own);

// EUsage when an output's extension has no writer (naming the formats there are) or the folder it goes to
// does not exist or is not a folder.
void CheckOutputPlaces(const std::vector<std::string>& outputs, const TEncManager& encoders);

}  // namespace sonvale::cli
