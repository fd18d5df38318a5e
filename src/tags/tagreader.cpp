// Reading a file's metadata: the property map TagLib offers for every format, and the pictures each
// container keeps in its own way.
#include "tags/tagreader.h"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

#include "tags/chapterfields.h"
#include "tags/flaccomments.h"
#include "tags/taglibconvert.h"

namespace sonvale {
namespace tags {

TMetadata MetadataOf(TagLib::File& file) {
  TMetadata metadata;
  AddFields(file.properties(), metadata);
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file)) {
    if (mpeg->hasID3v2Tag()) AddPictures(*mpeg->ID3v2Tag(), metadata.pictures);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(&file)) {
    for (const TagLib::FLAC::Picture* picture : flac->pictureList())
      metadata.pictures.push_back(FromFlacPicture(*picture));
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(&file)) {
    if (mp4->tag() != nullptr) {
      AddFreeFields(*mp4->tag(), metadata);
      AddPictures(*mp4->tag(), metadata.pictures);
    }
  } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(&file)) {
    if (asf->tag() != nullptr) {
      AddFreeFields(*asf->tag(), metadata);
      AddPictures(*asf->tag(), metadata.pictures);
    }
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file)) {
    // The file's properties are its ID3 chunk's; a file with only an INFO list still has its fields there.
    if (metadata.fields.empty() && wav->hasInfoTag()) AddFields(wav->InfoTag()->properties(), metadata);
    if (wav->hasID3v2Tag()) AddPictures(*wav->ID3v2Tag(), metadata.pictures);
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(&file)) {
    if (aiff->hasID3v2Tag()) AddPictures(*aiff->tag(), metadata.pictures);
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file.tag())) {
    // Ogg Vorbis, Opus, Speex and Ogg FLAC keep pictures as METADATA_BLOCK_PICTURE comments.
    for (const TagLib::FLAC::Picture* picture : xiph->pictureList())
      metadata.pictures.push_back(FromFlacPicture(*picture));
  }
  // The pictures were taken out of their comments above; as text they would only be base64 noise.
  metadata.fields.erase("METADATA_BLOCK_PICTURE");
  // Chapter comments are the file's markers, read as such; as fields they would be saved a second time.
  RemoveChapterFields(metadata);
  // Vorbis comments and ASF attributes written by FFmpeg (and many taggers) hold the comment as DESCRIPTION,
  // which TagLib itself reads as the comment when there is no COMMENT; other formats would take it for a
  // custom field.
  const auto description = metadata.fields.find("DESCRIPTION");
  if (description != metadata.fields.end() && !metadata.fields.contains("COMMENT")) {
    metadata.fields["COMMENT"] = description->second;
    metadata.fields.erase(description);
  }
  return metadata;
}

}  // namespace tags

std::optional<TMetadata> ReadMetadata(const std::string& fileName) {
  try {
    // Read-only: opening the user's file for writing, even without writing, wakes whatever watches it.
    TagLib::FileStream stream(fileName.c_str(), /*openReadOnly=*/true);
    if (!stream.isOpen()) return std::nullopt;
    std::optional<TMetadata> metadata;
    {
      TagLib::FileRef ref(&stream, /*readAudioProperties=*/false);  // released before the stream
      if (ref.isNull() || ref.file() == nullptr || !ref.file()->isValid()) return std::nullopt;
      metadata = tags::MetadataOf(*ref.file());
      if (dynamic_cast<TagLib::FLAC::File*>(ref.file()) != nullptr) {
        // Every block's values are the file's: a later block's are added after the first's.
        for (auto& [name, value] : LaterFlacComments(fileName)) {
          const std::string key = FieldKey(name);
          if (key == "METADATA_BLOCK_PICTURE" || IsChapterField(key)) continue;
          std::vector<std::string>& values = metadata->fields[key];
          if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
        }
      }
    }
    return metadata;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace sonvale
