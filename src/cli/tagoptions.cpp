// Tags on the command line.
#include "tagoptions.h"

#include <cstdio>

#include "wavfile.h"

namespace sonvale::cli {
namespace {

std::string OneLine(const std::string& value) {
  std::string line;
  for (const char c : value) {
    if (c == '\n') {
      line += "\\n";
    } else if (c != '\r') {
      line += c;
    }
  }
  return line;
}

}  // namespace

bool TakeTagOption(const std::string& arg, TArgs& args, TTagOptions& options) {
  if (arg == "--no-tags") {
    options.none = true;
    return true;
  }
  if (arg != "--tag") return false;
  const std::string& value = args.Value(arg, "KEY=VALUE");
  const size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0)
    throw EUsage("--tag takes KEY=VALUE (an empty VALUE removes the tag); '" + value + "' is not");
  options.set.emplace_back(value.substr(0, equals), value.substr(equals + 1));
  return true;
}

TMetadata TaggedMetadata(const TMetadata& metadata, const TTagOptions& options,
                         const std::string& trackNumber) {
  TMetadata tagged = options.none ? TMetadata{} : metadata;
  if (!options.none && !trackNumber.empty()) tagged.Set("TRACKNUMBER", trackNumber);
  for (const auto& [key, value] : options.set) tagged.Set(key, value);
  return tagged;
}

void ApplyTags(Twavefile& document, const TTagOptions& options, const std::string& trackNumber) {
  TMetadata tagged = TaggedMetadata(document.Metadata(), options, trackNumber);
  if (tagged != document.Metadata()) document.SetMetadata(std::move(tagged));
}

void PrintTagRows(const TMetadata& metadata) {
  for (const auto& [key, values] : metadata.fields) {
    for (const std::string& value : values) std::printf("Tag %s: %s\n", key.c_str(), OneLine(value).c_str());
  }
  for (const TPicture& picture : metadata.pictures) {
    std::printf("Picture: %s, %s, %zu bytes\n", PictureTypeName(picture.type).c_str(),
                picture.mimeType.c_str(), picture.data.size());
  }
}

}  // namespace sonvale::cli
