// Tags on the command line.
#include "cli/tagoptions.h"

#include <cstdio>

#include "tags/metadata.h"
#include "tags/tagrows.h"
#include "engine/wavfile.h"

namespace sonvale::cli {

// Returning false for any other argument lets the caller try its other option takers in turn.
// --no-tags only sets the flag, so giving it twice changes nothing.
bool TakeTagOption(const std::string& arg, TArgs& args, TTagOptions& options) {
  if (arg == "--no-tags") {
    options.none = true;
    return true;
  }
  if (arg != "--tag") return false;
  const std::string& value = args.Value(arg, "KEY=VALUE");
  const size_t equals = value.find('=');
  // Only an empty key is refused here. "KEY=" passes with an empty value, and a value may itself
  // contain '=' because only the first one splits.
  if (equals == std::string::npos || equals == 0)
    throw EUsage("--tag takes KEY=VALUE (an empty VALUE removes the tag); '" + value + "' is not");
  // The name is checked as the Edit Tags dialog checks a typed one, so that no format refuses it on saving.
  const std::string key = value.substr(0, equals);
  if (const std::string problem = FieldKeyProblem(key); !problem.empty()) throw EUsage("--tag: " + problem);
  // Pairs are kept in the order typed, and a repeated key is kept each time. TaggedMetadata sets
  // them in this order, so a later --tag for the same key is set after an earlier one.
  options.set.emplace_back(key, value.substr(equals + 1));
  return true;
}

TMetadata TaggedMetadata(const TMetadata& metadata, const TTagOptions& options,
                         const std::string& trackNumber) {
  // With --no-tags, TRACKNUMBER is not added either. The result then holds only the --tag values.
  TMetadata tagged = options.none ? TMetadata{} : metadata;
  if (!options.none && !trackNumber.empty()) tagged.Set("TRACKNUMBER", trackNumber);
  for (const auto& [key, value] : options.set) tagged.Set(key, value);
  return tagged;
}

void ApplyTags(Twavefile& document, const TTagOptions& options, const std::string& trackNumber) {
  TMetadata tagged = TaggedMetadata(document.Metadata(), options, trackNumber);
  // The comparison keeps a document whose tags come out unchanged from getting a SetMetadata call.
  if (tagged != document.Metadata()) document.SetMetadata(std::move(tagged));
}

void PrintTagRows(const TMetadata& metadata) {
  for (const TTagRow& row : TagRows(metadata)) std::printf("%s\n", TagRowText(row).c_str());
}

}  // namespace sonvale::cli
