// Tags on the command line: --tag KEY=VALUE and --no-tags for process and split, and the tag rows of info.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/cliargs.h"
#include "tags/metadata.h"

namespace sonvale {
class Twavefile;
}

namespace sonvale::cli {

struct TTagOptions {
  bool none = false;                                     // --no-tags: start from no tags at all
  std::vector<std::pair<std::string, std::string>> set;  // --tag KEY=VALUE, in order; "" removes KEY
};

// Takes --tag KEY=VALUE or --no-tags off `args` when `arg` is one; false otherwise. EUsage for a --tag
// without "=" or without a key.
bool TakeTagOption(const std::string& arg, TArgs& args, TTagOptions& options);

// What a saved file gets: `metadata` (nothing with --no-tags), with TRACKNUMBER := `trackNumber` when it is
// not empty (a split part's number), then every --tag in order.
TMetadata TaggedMetadata(const TMetadata& metadata, const TTagOptions& options,
                         const std::string& trackNumber = {});

// Gives `document` the tags TaggedMetadata makes of its own, as one undoable change when they differ.
void ApplyTags(Twavefile& document, const TTagOptions& options, const std::string& trackNumber = {});

// Prints one "Tag KEY: value" row per value and one "Picture: TYPE, MIME, N bytes" row per picture, on
// stdout. Line breaks inside a value are shown as \n, so that every row stays one line.
void PrintTagRows(const TMetadata& metadata);

}  // namespace sonvale::cli
