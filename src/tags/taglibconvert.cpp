// Conversions between TMetadata and TagLib's property maps and picture types.
#include "tags/taglibconvert.h"

#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4tag.h>

#include <memory>

namespace sonvale::tags {
namespace {

// Copies the picture bytes into a TagLib byte vector, reading each unsigned char as a char; the
// size is passed as TagLib's unsigned length.
TagLib::ByteVector ToBytes(const std::vector<unsigned char>& data) {
  return TagLib::ByteVector(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()));
}

// The reverse of ToBytes: every picture reader below turns TagLib's bytes into a TPicture's vector
// through this copy.
std::vector<unsigned char> FromBytes(const TagLib::ByteVector& bytes) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  return std::vector<unsigned char>(begin, begin + bytes.size());
}

// MP4's cover atom knows four image formats and nothing else about a picture.
std::string MimeOfCover(TagLib::MP4::CoverArt::Format format) {
  // PNG, BMP and GIF map to their MIME types, and every other format flag reads as JPEG.
  // CoverFormatOf falls back on JPEG too, so each of these four formats survives a read and a
  // write.
  switch (format) {
    case TagLib::MP4::CoverArt::PNG:
      return "image/png";
    case TagLib::MP4::CoverArt::BMP:
      return "image/bmp";
    case TagLib::MP4::CoverArt::GIF:
      return "image/gif";
    default:
      return "image/jpeg";
  }
}

// This is an exact, case-sensitive match on the MIME string, and the image bytes are never looked
// at. For example "image/PNG" or "" becomes JPEG.
TagLib::MP4::CoverArt::Format CoverFormatOf(const std::string& mime) {
  if (mime == "image/png") return TagLib::MP4::CoverArt::PNG;
  if (mime == "image/bmp") return TagLib::MP4::CoverArt::BMP;
  if (mime == "image/gif") return TagLib::MP4::CoverArt::GIF;
  return TagLib::MP4::CoverArt::JPEG;
}

// A free-form atom's name is this prefix followed by the field's name, e.g.
// "----:com.apple.iTunes:MOOD" holds MOOD. AddFreeFields strips the prefix and PutFreeFields
// prepends it.
const char* const kFreeFormPrefix = "----:com.apple.iTunes:";

void AddFree(const std::string& name, const std::vector<std::string>& values, TMetadata& metadata) {
  const std::string key = FieldKey(name);
  // A name that folds to an empty key is skipped, and so is a field with no values. A field the
  // property map already supplied is also skipped, so a free-form field never overrides or
  // duplicates a named one.
  if (key.empty() || values.empty() || metadata.fields.contains(key)) return;
  metadata.fields[key] = values;
}

}  // namespace

TagLib::String FromUtf8(const std::string& text) {
  return TagLib::String(text, TagLib::String::UTF8);
}

// Passing true asks TagLib for UTF-8 rather than Latin-1.
std::string ToUtf8(const TagLib::String& text) {
  return text.to8Bit(true);
}

// Empty values are dropped, and a field left with no values is not inserted. For example TITLE
// {"", "x"} becomes TITLE {"x"}, while MOOD {""} is absent from the map.
TagLib::PropertyMap ToPropertyMap(const TMetadata& metadata) {
  TagLib::PropertyMap map;
  for (const auto& [key, values] : metadata.fields) {
    TagLib::StringList list;
    for (const std::string& value : values) {
      if (!value.empty()) list.append(FromUtf8(value));
    }
    if (!list.isEmpty()) map.insert(FromUtf8(key), list);
  }
  return map;
}

void AddFields(const TagLib::PropertyMap& properties, TMetadata& metadata) {
  for (const auto& [key, values] : properties) {
    // Keys go through FieldKey, so TagLib keys that differ only in case merge into one field.
    // Their values are appended after any values the field already held.
    std::vector<std::string>& field = metadata.fields[FieldKey(ToUtf8(key))];
    for (const TagLib::String& value : values) field.push_back(ToUtf8(value));
    // operator[] above creates the entry even for a key TagLib listed with no values; erasing it
    // here avoids leaving an empty field behind.
    if (field.empty()) metadata.fields.erase(FieldKey(ToUtf8(key)));
  }
}

void AddPictures(const TagLib::ID3v2::Tag& tag, std::vector<TPicture>& pictures) {
  // A frame filed under APIC that is not an AttachedPictureFrame is skipped. The picture type is
  // TagLib's enum taken as its number.
  for (const TagLib::ID3v2::Frame* frame : tag.frameList("APIC")) {
    const auto* apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (apic == nullptr) continue;
    pictures.push_back(TPicture{static_cast<int32_t>(apic->type()), ToUtf8(apic->mimeType()),
                                ToUtf8(apic->description()), FromBytes(apic->picture())});
  }
}

void PutPictures(TagLib::ID3v2::Tag& tag, const std::vector<TPicture>& pictures) {
  // Every existing APIC frame is removed first, so an empty list clears all pictures from the tag.
  tag.removeFrames("APIC");
  for (const TPicture& picture : pictures) {
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    // UTF-8 lets the description carry any character. ID3v2 defines this encoding only for version
    // 2.4, the version the writer saves.
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
    frame->setMimeType(FromUtf8(picture.mimeType));
    frame->setDescription(FromUtf8(picture.description));
    frame->setPicture(ToBytes(picture.data));
    tag.addFrame(frame.release());  // the tag owns its frames
  }
}

TPicture FromFlacPicture(const TagLib::FLAC::Picture& picture) {
  return TPicture{static_cast<int32_t>(picture.type()), ToUtf8(picture.mimeType()),
                  ToUtf8(picture.description()), FromBytes(picture.data())};
}

// unique_ptr frees the block if a setter throws; release() then hands it to the caller only once
// it is complete.
TagLib::FLAC::Picture* NewFlacPicture(const TPicture& picture) {
  auto block = std::make_unique<TagLib::FLAC::Picture>();
  block->setType(static_cast<TagLib::FLAC::Picture::Type>(picture.type));
  block->setMimeType(FromUtf8(picture.mimeType));
  block->setDescription(FromUtf8(picture.description));
  block->setData(ToBytes(picture.data));
  return block.release();
}

void AddFreeFields(const TagLib::MP4::Tag& tag, TMetadata& metadata) {
  const std::string prefix = kFreeFormPrefix;
  for (const auto& [name, item] : tag.itemMap()) {
    const std::string atom = ToUtf8(name);
    // Only items under the iTunes free-form prefix are taken. For example
    // "----:com.apple.iTunes:MOOD" with {"happy"} adds MOOD unless the property map already gave
    // one.
    if (!atom.starts_with(prefix)) continue;
    std::vector<std::string> values;
    for (const TagLib::String& value : item.toStringList()) values.push_back(ToUtf8(value));
    AddFree(atom.substr(prefix.size()), values, metadata);
  }
}

void PutFreeFields(TagLib::MP4::Tag& tag, const TagLib::PropertyMap& fields) {
  // Each key goes in as given, under the prefix. setItem replaces any item of that name.
  for (const auto& [key, values] : fields) tag.setItem(kFreeFormPrefix + key, TagLib::MP4::Item(values));
}

void AddFreeFields(const TagLib::ASF::Tag& tag, TMetadata& metadata) {
  for (const auto& [name, attributes] : tag.attributeListMap()) {
    // Names with a slash ("WM/Year", "MusicBrainz/Track Id") are the ones TagLib's property map knows.
    if (ToUtf8(name).find('/') != std::string::npos) continue;
    std::vector<std::string> values;
    for (const TagLib::ASF::Attribute& attribute : attributes) {
      // Only Unicode attributes become values. A name whose attributes are all of other types
      // yields no values, and AddFree then skips it.
      if (attribute.type() == TagLib::ASF::Attribute::UnicodeType)
        values.push_back(ToUtf8(attribute.toString()));
    }
    AddFree(ToUtf8(name), values, metadata);
  }
}

void PutFreeFields(TagLib::ASF::Tag& tag, const TagLib::PropertyMap& fields) {
  for (const auto& [key, values] : fields) {
    TagLib::ASF::AttributeList attributes;
    for (const TagLib::String& value : values) attributes.append(TagLib::ASF::Attribute(value));
    // setAttribute replaces every attribute of that name with these Unicode ones.
    tag.setAttribute(key, attributes);
  }
}

void AddPictures(const TagLib::MP4::Tag& tag, std::vector<TPicture>& pictures) {
  if (!tag.contains("covr")) return;
  for (const TagLib::MP4::CoverArt& cover : tag.item("covr").toCoverArtList()) {
    // An MP4 cover has no type or description, so each one reads back as a front cover (3) with an
    // empty description. Its MIME type comes from the format flag.
    pictures.push_back(TPicture{3, MimeOfCover(cover.format()), "", FromBytes(cover.data())});
  }
}

void PutPictures(TagLib::MP4::Tag& tag, const std::vector<TPicture>& pictures) {
  tag.removeItem("covr");
  // The covr item is removed first. With no pictures it is not set again, so no empty covr atom is
  // written.
  if (pictures.empty()) return;
  TagLib::MP4::CoverArtList covers;
  for (const TPicture& picture : pictures) {
    // Only the format and the bytes are stored; the type and description are dropped.
    covers.append(TagLib::MP4::CoverArt(CoverFormatOf(picture.mimeType), ToBytes(picture.data)));
  }
  tag.setItem("covr", covers);
}

void AddPictures(const TagLib::ASF::Tag& tag, std::vector<TPicture>& pictures) {
  if (!tag.contains("WM/Picture")) return;
  for (const TagLib::ASF::Attribute& attribute : tag.attribute("WM/Picture")) {
    const TagLib::ASF::Picture picture = attribute.toPicture();
    // Attributes that do not decode to a valid picture are skipped.
    if (!picture.isValid()) continue;
    pictures.push_back(TPicture{static_cast<int32_t>(picture.type()), ToUtf8(picture.mimeType()),
                                ToUtf8(picture.description()), FromBytes(picture.picture())});
  }
}

void PutPictures(TagLib::ASF::Tag& tag, const std::vector<TPicture>& pictures) {
  // Every WM/Picture attribute is removed first. Each picture is then added as its own attribute,
  // in order.
  tag.removeItem("WM/Picture");
  for (const TPicture& picture : pictures) {
    TagLib::ASF::Picture asf;
    asf.setType(static_cast<TagLib::ASF::Picture::Type>(picture.type));
    asf.setMimeType(FromUtf8(picture.mimeType));
    asf.setDescription(FromUtf8(picture.description));
    asf.setPicture(ToBytes(picture.data));
    tag.addAttribute("WM/Picture", TagLib::ASF::Attribute(asf));
  }
}

}  // namespace sonvale::tags
