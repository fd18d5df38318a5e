// The output names of a run over several inputs, and their checks.
#include "cli/outputnames.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <system_error>

#include "encoders/encmanager.h"
#include "cli/names.h"
#include "cli/usage.h"

namespace sonvale::cli {
namespace fs = std::filesystem;
namespace {

bool IsPattern(const std::string& out) {
  // Expanding with two different names and numbers differs only when %n or a number field is
  // present; "%%" alone expands alike both times, so "100%%.wav" counts as a plain name.
  return ExpandPattern(out, "a", 1) != ExpandPattern(out, "b", 2);
}

// The extension of `path` without its dot; empty when it has none.
std::string ExtensionOf(const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  // substr(1) drops the dot: ".wav" gives "wav".
  return extension.empty() ? extension : extension.substr(1);
}

// The same file for two names: the names compared after making them absolute and resolving what exists.
std::string Identity(const std::string& path) {
  std::error_code error;
  // weakly_canonical resolves links and ".." in the part that exists and normalizes the rest; on
  // error the lexically normal absolute path is used instead.
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  return (error ? fs::absolute(path).lexically_normal() : resolved).string();
}

}  // namespace

std::string ExpandPattern(const std::string& pattern, const std::string& name, long long number,
                          bool* numbered) {
  if (numbered != nullptr) *numbered = false;
  // Matches "%%", "%n", or a number field made of an optional 0, an optional width, then d, as in
  // "%d" or "%03d"; any other percent text is copied as it stands.
  static const std::regex field(R"(%(%|n|0?\d*d))");
  std::string result;
  auto from = pattern.cbegin();
  for (std::sregex_iterator it(pattern.begin(), pattern.end(), field), end; it != end; ++it) {
    result.append(from, (*it)[0].first);
    const std::string what = (*it)[1].str();
    if (what == "%") {
      result += '%';
    } else if (what == "n") {
      result += fs::path(name).stem().string();
    } else {
      if (numbered != nullptr) *numbered = true;
      char text[32];
      // The field's flag and width are kept and d becomes lld, so "%03d" with number 7 prints
      // "007".
      std::snprintf(text, sizeof text, ("%" + what.substr(0, what.size() - 1) + "lld").c_str(), number);
      result += text;
    }
    from = (*it)[0].second;
  }
  return result.append(from, pattern.cend());
}

std::vector<std::string> OutputNames(const std::vector<std::string>& inputs, const std::string& out,
                                     const std::string& format) {
  // Only a trailing slash makes a folder; a pattern is tested only when it is not one.
  const bool folder = !out.empty() && out.back() == '/';
  const bool pattern = !folder && IsPattern(out);
  std::vector<std::string> outputs;
  if (!folder && !pattern) {
    std::error_code error;
    if (fs::is_directory(out, error))
      throw EUsage("-o '" + out + "' is a folder; write '" + out + "/' to save into it");
    if (inputs.size() > 1)
      throw EUsage("several inputs need -o FOLDER/ or a pattern with %n (base name) or %d (number)");
    // Compared in any case, so "x.MP3" with --format mp3 passes.
    if (!format.empty() && !SameName(ExtensionOf(out), format))
      throw EUsage("--format " + format + " does not match the output '" + out + "'");
    return {out};
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    // A folder output keeps the input's whole file name, extension included; a pattern gets the
    // input's place counted from 1.
    std::string name = folder ? out + fs::path(inputs[i]).filename().string()
                              : ExpandPattern(out, inputs[i], static_cast<long long>(i + 1));
    // replace_extension swaps or adds the extension: "song.wav" with mp3 becomes "song.mp3".
    if (!format.empty()) name = fs::path(name).replace_extension(format).string();
    outputs.push_back(name);
  }
  return outputs;
}

void RefuseSameNames(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                     const std::vector<int>& own) {
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < outputs.size(); ++i) {
    // emplace keeps the first index for an identity, so the message names both clashing outputs.
    const auto [at, fresh] = seen.emplace(Identity(outputs[i]), i);
    if (!fresh)
      throw EUsage("'" + outputs[at->second] + "' and '" + outputs[i] +
                   "' are the same output file; nothing " + "was written");
  }
  for (size_t j = 0; j < inputs.size(); ++j) {
    const auto found = seen.find(Identity(inputs[j]));
    // An output may match only the input at own[i]; own needs an entry per output, and -1 matches
    // no input.
    if (found != seen.end() && static_cast<int>(j) != own[found->second])
      throw EUsage("the output '" + outputs[found->second] + "' would overwrite the input '" + inputs[j] +
                   "'; nothing was written");
  }
}

void CheckOutputPlaces(const std::vector<std::string>& outputs, const TEncManager& encoders) {
  for (const std::string& output : outputs) {
    if (!encoders.CanWrite(output)) {
      std::string offered;
      for (int i = 0; i < encoders.Count(); ++i) offered += (i ? ", ." : ".") + encoders.ClassAt(i).extension;
      throw EUsage("no writer for '" + output + "'; the formats are " + offered);
    }
    const fs::path folder = fs::path(output).parent_path();
    std::error_code error;
    // An empty parent, as for a bare file name, means the current folder and is not checked.
    if (!folder.empty() && !fs::is_directory(folder, error)) {
      throw EUsage("'" + output + "' can not be written: the folder '" + folder.string() + "' " +
                   (fs::exists(folder, error) ? "is not a folder" : "does not exist"));
    }
  }
}

}  // namespace sonvale::cli
