// The metadata as lines of text, the same in every front end: one row per field value and one per picture.
#pragma once

#include <string>
#include <vector>

#include "tags/metadata.h"

namespace sonvale {

struct TTagRow {
  bool picture = false;
  std::string label;  // the field's key ("TITLE"), or "Picture"
  // The field's value on one line (a line break shows as \n), or "TYPE, MIME, N bytes" for a picture.
  std::string value;
};

// Every value of every field, keys in order, then every picture in order. Pure.
std::vector<TTagRow> TagRows(const TMetadata& metadata);

// The row as one line: "Tag KEY: value" or "Picture: TYPE, MIME, N bytes". Pure.
std::string TagRowText(const TTagRow& row);

// `value` on one line, as a row of text shows it: a line break as "\\n", carriage returns left out.
std::string OneLine(const std::string& value);

}  // namespace sonvale
