// The metadata as lines of text.
#include "tags/tagrows.h"

namespace sonvale {

// For example "a\r\nb" becomes "a\\nb": the \r is dropped and the \n becomes a backslash followed
// by n.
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

std::vector<TTagRow> TagRows(const TMetadata& metadata) {
  std::vector<TTagRow> rows;
  // Keys come in std::map order, sorted by their bytes.
  for (const auto& [key, values] : metadata.fields) {
    for (const std::string& value : values) rows.push_back({false, key, OneLine(value)});
  }
  for (const TPicture& picture : metadata.pictures) {
    rows.push_back({true, "Picture",
                    PictureTypeName(picture.type) + ", " + picture.mimeType + ", " +
                        std::to_string(picture.data.size()) + " bytes"});
  }
  return rows;
}

std::string TagRowText(const TTagRow& row) {
  // Fields get a "Tag " prefix and pictures get none, e.g. "Tag TITLE: x" and "Picture: Front
  // Cover, image/jpeg, 1234 bytes".
  return (row.picture ? row.label : "Tag " + row.label) + ": " + row.value;
}

}  // namespace sonvale
