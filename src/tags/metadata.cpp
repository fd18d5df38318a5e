// TMetadata: field names, the fields a save leaves out, picture type names.
#include "tags/metadata.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

namespace sonvale {

// Only ASCII a to z are raised, byte by byte, so the result does not depend on the locale and
// UTF-8 bytes pass through unchanged.
std::string FieldKey(const std::string& name) {
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return key;
}

// Set stores keys through FieldKey, so a lookup in any case finds them. A field with several
// values gives its first, and a missing field or one with no values gives an empty string.
std::string TMetadata::Value(const std::string& key) const {
  const auto found = fields.find(FieldKey(key));
  return found == fields.end() || found->second.empty() ? std::string() : found->second.front();
}

void TMetadata::Set(const std::string& key, const std::string& value) {
  // An empty value removes the field, and any other value replaces all of its values with this
  // one.
  if (value.empty()) {
    fields.erase(FieldKey(key));
  } else {
    fields[FieldKey(key)] = {value};
  }
}

std::string FieldKeyProblem(const std::string& key) {
  // An empty result means the name is acceptable. A name that is empty or only spaces is refused
  // before any other check.
  if (key.find_first_not_of(' ') == std::string::npos) return "A field needs a name.";
  for (const char c : key) {
    if (c == '=') return "The field name \"" + key + "\" may not contain \"=\".";
    // Vorbis comments take 0x20 to 0x7D; the other formats take at least as much.
    if (c < 0x20 || c > 0x7D)
      return "The field name \"" + key + "\" may hold only the letters A to Z, digits, spaces and ASCII "
             "punctuation (no \"~\").";
  }
  return {};
}

bool IsLoudnessField(const std::string& key) {
  const std::string k = FieldKey(key);
  // ITUNNORM is matched anywhere in the key, and the other two only as prefixes.
  return k.starts_with("REPLAYGAIN_") || k.starts_with("R128_") || k.find("ITUNNORM") != std::string::npos;
}

bool IsEncoderField(const std::string& key) {
  const std::string k = FieldKey(key);
  // ENCODER (Vorbis comments), ENCODING (ID3v2 TSSE, ASF), ENCODEDBY (MP4's tool atom); iTunSMPB holds the
  // source encoder's delay and padding, which mean nothing for another encoder's file. The channel mask of
  // a file of more than two channels would describe the mixed-down document's channels wrongly.
  return k == "ENCODER" || k == "ENCODING" || k == "ENCODEDBY" || k == "ENCODERSETTINGS" ||
         k == "WAVEFORMATEXTENSIBLE_CHANNEL_MASK" || k.find("ITUNSMPB") != std::string::npos;
}

bool IsContainerField(const std::string& key, const std::string& value) {
  const std::string k = FieldKey(key);
  // LANGUAGE counts as a container field only with the value "und"; with any other language it is
  // kept.
  return k == "MAJOR_BRAND" || k == "MINOR_VERSION" || k == "COMPATIBLE_BRANDS" || k == "CREATION_TIME" ||
         k == "HANDLER_NAME" || k == "VENDOR_ID" || (k == "LANGUAGE" && value == "und");
}

// Primary wins every key it has, with keys compared as stored. A secondary field is added only
// when at least one of its values is neither found under any of primary's keys nor a container
// field. With primary TITLE=Song, a secondary NAME=Song is left out.
TMetadata MergeMetadata(TMetadata primary, const TMetadata& secondary) {
  std::set<std::string> known;
  // The known values come from primary alone, so fields taken from secondary never keep later ones
  // out.
  for (const auto& [key, values] : primary.fields) known.insert(values.begin(), values.end());
  for (const auto& [key, values] : secondary.fields) {
    if (values.empty() || primary.fields.contains(key)) continue;
    if (std::all_of(values.begin(), values.end(),
                    [&](const std::string& v) { return known.contains(v) || IsContainerField(key, v); })) {
      continue;
    }
    primary.fields[key] = values;
  }
  return primary;
}

TMetadata MetadataForSaving(const TMetadata& metadata, bool audioAltered) {
  TMetadata saved = metadata;
  // Encoder fields are always dropped. Loudness fields are dropped only when the audio was
  // changed, since their values were measured on the audio as it was.
  std::erase_if(saved.fields, [audioAltered](const auto& field) {
    return IsEncoderField(field.first) || (audioAltered && IsLoudnessField(field.first));
  });
  return saved;
}

std::string ImageMimeType(const std::vector<unsigned char>& data) {
  const auto startsWith = [&data](std::initializer_list<unsigned char> magic) {
    // The size check comes before std::equal, so data shorter than the signature is never read
    // past its end.
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
  };
  if (startsWith({0xFF, 0xD8, 0xFF})) return "image/jpeg";
  if (startsWith({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
  return {};
}

std::string PictureTypeName(int32_t type) {
  static const std::array<const char*, 21> kNames = {"Other",
                                                     "File Icon",
                                                     "Other File Icon",
                                                     "Front Cover",
                                                     "Back Cover",
                                                     "Leaflet Page",
                                                     "Media",
                                                     "Lead Artist",
                                                     "Artist",
                                                     "Conductor",
                                                     "Band",
                                                     "Composer",
                                                     "Lyricist",
                                                     "Recording Location",
                                                     "During Recording",
                                                     "During Performance",
                                                     "Movie Screen Capture",
                                                     "Coloured Fish",
                                                     "Illustration",
                                                     "Band Logo",
                                                     "Publisher Logo"};
  // A negative or too large type is named "Other", the same name as type 0.
  return type >= 0 && type < static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(type)]
                                                                 : "Other";
}

}  // namespace sonvale
