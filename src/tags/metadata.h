// TMetadata: what a file says about its audio besides the samples: every tag field and embedded picture.
//
// Field names are upper-case ("TITLE", "TRACKNUMBER", "REPLAYGAIN_TRACK_GAIN", a custom "MOOD"), as TagLib's
// property maps name them in every format; a field may hold several values. Values are UTF-8. A plain value:
// copy it, compare it, hand it between threads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sonvale {

struct TPicture {
  // The ID3v2/FLAC picture type: 3 is the front cover, 0 "other".
  int32_t type = 3;
  std::string mimeType;
  std::string description;
  std::vector<unsigned char> data;

  bool operator==(const TPicture&) const = default;
};

struct TMetadata {
  std::map<std::string, std::vector<std::string>> fields;
  std::vector<TPicture> pictures;

  bool Empty() const { return fields.empty() && pictures.empty(); }
  // The first value of `key` (any case), or "" when there is none.
  std::string Value(const std::string& key) const;
  // Replaces every value of `key` (any case) with `value`; an empty value removes the field.
  void Set(const std::string& key, const std::string& value);

  bool operator==(const TMetadata&) const = default;
};

// The name a field is filed under: upper-case ASCII, other bytes as they are.
std::string FieldKey(const std::string& name);

// Why `key` cannot name a field, or "" when it can: a key must be printable ASCII without '=' (what Vorbis
// comments allow, the strictest of the formats) and more than spaces, e.g. "MOOD" or "ORIGINAL YEAR". Pure.
std::string FieldKeyProblem(const std::string& key);

// Fields that measure the audio's loudness (ReplayGain, R128 gains, iTunNORM): wrong once the samples change.
bool IsLoudnessField(const std::string& key);
// Fields that describe how the source file was encoded (the encoder's name and settings, gapless padding):
// a saved file carries its own writer's.
bool IsEncoderField(const std::string& key);

// Fields that describe a container rather than its content, as FFmpeg reports them (an MP4's brands and
// handler, a stream's creation time and undetermined language).
bool IsContainerField(const std::string& key, const std::string& value);

// What `primary` (the tag library's reading) and `secondary` (FFmpeg's) say together: a field both have
// keeps primary's values; a field only secondary has is added, unless it describes the container or each of
// its values already stands in primary under another name (FFmpeg's PUBLISHER for TagLib's LABEL). The
// pictures are primary's. Pure.
TMetadata MergeMetadata(TMetadata primary, const TMetadata& secondary);

// What a save writes of `metadata`: without the encoder's fields, and without the loudness fields when the
// audio was changed since it was read.
TMetadata MetadataForSaving(const TMetadata& metadata, bool audioAltered);

// The MIME type of a picture from its first bytes: "image/jpeg", "image/png", or "" for anything else (the
// two kinds every tag format and player takes). Pure.
std::string ImageMimeType(const std::vector<unsigned char>& data);

// The usual English name of a picture type ("Front Cover"); "Other" for types beyond the list.
std::string PictureTypeName(int32_t type);

}  // namespace sonvale
