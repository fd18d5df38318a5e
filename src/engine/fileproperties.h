// The fifteen rows of a document's file properties: audio format and tags, formatted for display.
#pragma once

#include <string>
#include <vector>

namespace sonvale {

class Twavefile;

struct TPropertyRow {
  std::string group;  // "Audio Format" or "Meta Data"
  std::string property;
  std::string value;
};

std::vector<TPropertyRow> FilePropertyRows(const Twavefile& document);

// Decibels in the general number format with 3 significant digits: -0.4562 gives "-0.456", -90 gives "-90".
std::string GeneralNumberText(double value);

}  // namespace sonvale
