// Conversions between TMetadata and TagLib's types, for the reader and the writer. Internal to sonvale_tags.
#pragma once

#include <taglib/tpropertymap.h>

#include <vector>

#include "tags/metadata.h"

namespace TagLib {
class File;
namespace ID3v2 {
class Tag;
}
namespace FLAC {
class Picture;
}
namespace MP4 {
class Tag;
}
namespace ASF {
class Tag;
}
}  // namespace TagLib

namespace sonvale::tags {

TagLib::String FromUtf8(const std::string& text);
std::string ToUtf8(const TagLib::String& text);

// Every field with at least one value, under its own key.
TagLib::PropertyMap ToPropertyMap(const TMetadata& metadata);
void AddFields(const TagLib::PropertyMap& properties, TMetadata& metadata);

// Pictures in each container's own form. The Add* functions append to `pictures`; the Put* functions replace
// every picture the tag held with `pictures`.
// Every field and picture of an open file, whatever its type.
TMetadata MetadataOf(TagLib::File& file);

void AddPictures(const TagLib::ID3v2::Tag& tag, std::vector<TPicture>& pictures);
void PutPictures(TagLib::ID3v2::Tag& tag, const std::vector<TPicture>& pictures);
TPicture FromFlacPicture(const TagLib::FLAC::Picture& picture);
// A new FLAC picture block that the caller hands to TagLib (which takes ownership).
TagLib::FLAC::Picture* NewFlacPicture(const TPicture& picture);
// Fields without a name of their own in MP4 (iTunes' free-form atoms) and ASF (attributes of any name), which
// TagLib's property maps leave out: Add* takes those not already in `metadata`, Put* writes `fields` so.
void AddFreeFields(const TagLib::MP4::Tag& tag, TMetadata& metadata);
void PutFreeFields(TagLib::MP4::Tag& tag, const TagLib::PropertyMap& fields);
void AddFreeFields(const TagLib::ASF::Tag& tag, TMetadata& metadata);
void PutFreeFields(TagLib::ASF::Tag& tag, const TagLib::PropertyMap& fields);

void AddPictures(const TagLib::MP4::Tag& tag, std::vector<TPicture>& pictures);
void PutPictures(TagLib::MP4::Tag& tag, const std::vector<TPicture>& pictures);
void AddPictures(const TagLib::ASF::Tag& tag, std::vector<TPicture>& pictures);
void PutPictures(TagLib::ASF::Tag& tag, const std::vector<TPicture>& pictures);

}  // namespace sonvale::tags
