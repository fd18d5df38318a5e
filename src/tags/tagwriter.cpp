// Writing metadata: each container's tag takes the property map and the pictures in its own form, then
// the file is saved and read back.
#include "tags/tagwriter.h"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "tags/chapterfields.h"
#include "tags/taglibconvert.h"

namespace sonvale {
namespace {

using TagLib::PropertyMap;

// How one container takes a property map and pictures, and how it is saved. `apply` returns the fields the
// container could not hold.
struct TContainer {
  const char* extension;
  std::function<std::unique_ptr<TagLib::File>(const char*)> open;
  std::function<PropertyMap(TagLib::File&, const PropertyMap&, const std::vector<TPicture>&)> apply;
  std::function<bool(TagLib::File&)> save;
};

template <class File>
std::unique_ptr<TagLib::File> Open(const char* name) {
  return std::make_unique<File>(name, /*readProperties=*/false);
}

bool PlainSave(TagLib::File& file) {
  return file.save();
}

PropertyMap ApplyXiph(TagLib::Ogg::XiphComment& comment, const PropertyMap& fields,
                      const std::vector<TPicture>& pictures) {
  const PropertyMap rejected = comment.setProperties(fields);
  comment.removeAllPictures();
  for (const TPicture& picture : pictures) comment.addPicture(tags::NewFlacPicture(picture));
  return rejected;
}

// MP4 and ASF: what the property map has no name for goes into fields of its own name.
template <class File>
PropertyMap ApplyWithFreeFields(TagLib::File& file, const PropertyMap& fields,
                                const std::vector<TPicture>& pictures) {
  auto& typed = dynamic_cast<File&>(file);
  tags::PutFreeFields(*typed.tag(), typed.setProperties(fields));
  tags::PutPictures(*typed.tag(), pictures);
  return PropertyMap();
}

const std::vector<TContainer>& Containers() {
  static const std::vector<TContainer> containers = {
      {".mp3", Open<TagLib::MPEG::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         auto& mpeg = dynamic_cast<TagLib::MPEG::File&>(file);
         const PropertyMap rejected = mpeg.ID3v2Tag(true)->setProperties(fields);
         tags::PutPictures(*mpeg.ID3v2Tag(true), pictures);
         return rejected;
       },
       [](TagLib::File& file) {
         // ID3v2.4 only: a version 1 tag would keep fields cut short and without pictures.
         return dynamic_cast<TagLib::MPEG::File&>(file).save(TagLib::MPEG::File::ID3v2,
                                                             TagLib::File::StripOthers, TagLib::ID3v2::v4,
                                                             TagLib::File::DoNotDuplicate);
       }},
      {".flac", Open<TagLib::FLAC::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         auto& flac = dynamic_cast<TagLib::FLAC::File&>(file);
         const PropertyMap rejected = flac.xiphComment(true)->setProperties(fields);
         flac.removePictures();
         for (const TPicture& picture : pictures) flac.addPicture(tags::NewFlacPicture(picture));
         return rejected;
       },
       PlainSave},
      {".ogg", Open<TagLib::Ogg::Vorbis::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         return ApplyXiph(*dynamic_cast<TagLib::Ogg::Vorbis::File&>(file).tag(), fields, pictures);
       },
       PlainSave},
      {".opus", Open<TagLib::Ogg::Opus::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         return ApplyXiph(*dynamic_cast<TagLib::Ogg::Opus::File&>(file).tag(), fields, pictures);
       },
       PlainSave},
      {".m4a", Open<TagLib::MP4::File>, ApplyWithFreeFields<TagLib::MP4::File>, PlainSave},
      {".wma", Open<TagLib::ASF::File>, ApplyWithFreeFields<TagLib::ASF::File>, PlainSave},
      {".wav", Open<TagLib::RIFF::WAV::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         auto& wav = dynamic_cast<TagLib::RIFF::WAV::File&>(file);
         // The INFO list holds the common fields for readers that know nothing else; the ID3 chunk holds all.
         wav.InfoTag()->setProperties(fields);
         const PropertyMap rejected = wav.ID3v2Tag()->setProperties(fields);
         tags::PutPictures(*wav.ID3v2Tag(), pictures);
         return rejected;
       },
       [](TagLib::File& file) {
         return dynamic_cast<TagLib::RIFF::WAV::File&>(file).save(
             TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v4);
       }},
      {".aiff", Open<TagLib::RIFF::AIFF::File>,
       [](TagLib::File& file, const PropertyMap& fields, const std::vector<TPicture>& pictures) {
         auto& aiff = dynamic_cast<TagLib::RIFF::AIFF::File&>(file);
         const PropertyMap rejected = aiff.tag()->setProperties(fields);
         tags::PutPictures(*aiff.tag(), pictures);
         return rejected;
       },
       [](TagLib::File& file) {
         return dynamic_cast<TagLib::RIFF::AIFF::File&>(file).save(TagLib::ID3v2::v4);
       }},
  };
  return containers;
}

const TContainer* ContainerFor(const std::string& extension) {
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == ".aif") lower = ".aiff";
  for (const TContainer& container : Containers()) {
    if (lower == container.extension) return &container;
  }
  return nullptr;
}

std::unique_ptr<TagLib::File> OpenValid(const TContainer& container, const std::string& fileName) {
  std::unique_ptr<TagLib::File> file = container.open(fileName.c_str());
  if (!file || !file->isValid() || file->readOnly()) {
    throw std::runtime_error("the file could not be opened for its tags");
  }
  return file;
}

// What the save must have left in the file: the tag with its fields, and every picture byte for byte. TagLib
// does not report every failed write (a full disk, a size limit), so the file is read again instead of
// trusted. A field may read back changed or not at all (MP4 keeps a track number only as a number), so the
// fields count as written when any of them reads back.
void CheckWritten(const TContainer& container, const std::string& fileName, const PropertyMap& accepted,
                  const std::vector<TPicture>& pictures) {
  const TMetadata written = tags::MetadataOf(*OpenValid(container, fileName));
  const bool fieldsKept =
      accepted.isEmpty() || std::any_of(accepted.begin(), accepted.end(), [&](const auto& entry) {
        return written.fields.contains(FieldKey(tags::ToUtf8(entry.first)));
      });
  if (!fieldsKept) throw std::runtime_error("the fields did not reach the file");
  const bool picturesKept = written.pictures.size() == pictures.size() &&
                            std::equal(pictures.begin(), pictures.end(), written.pictures.begin(),
                                       [](const TPicture& a, const TPicture& b) { return a.data == b.data; });
  if (!picturesKept) throw std::runtime_error("the pictures did not reach the file");
}

// Whether the file is a WAVE file whose sizes are in a ds64 chunk (RF64, or BW64 which is laid out alike).
bool IsRf64Wave(const std::string& fileName) {
  char header[12] = {};
  std::ifstream(fileName, std::ios::binary).read(header, sizeof header);
  return (std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0) &&
         std::memcmp(header + 8, "WAVE", 4) == 0;
}

}  // namespace

bool CanWriteMetadata(const std::string& extension) {
  return ContainerFor(extension) != nullptr;
}

void WriteMetadata(const std::string& fileName, const std::string& extension, const TMetadata& metadata) {
  const TContainer* container = ContainerFor(extension);
  if (container == nullptr) throw std::runtime_error("tags can not be written into " + extension + " files");
  if (std::strcmp(container->extension, ".wav") == 0 && IsRf64Wave(fileName)) return;
  PropertyMap accepted;
  {
    std::unique_ptr<TagLib::File> file = OpenValid(*container, fileName);
    // The file's own encoder fields and chapter comments (its markers, written before the tags) are the
    // file's; any that `metadata` carries from elsewhere would be stale.
    const auto filesOwn = [](const TagLib::String& key) {
      const std::string name = tags::ToUtf8(key);
      return IsEncoderField(name) || IsChapterField(name);
    };
    PropertyMap fields;
    for (const auto& entry : tags::ToPropertyMap(metadata)) {
      if (!filesOwn(entry.first)) fields.insert(entry.first, entry.second);
    }
    // Setting a map replaces every field: the file's own go back in.
    for (const auto& entry : file->properties()) {
      if (filesOwn(entry.first)) fields.replace(entry.first, entry.second);
    }
    const PropertyMap rejected = container->apply(*file, fields, metadata.pictures);
    for (const auto& entry : fields) {
      if (!rejected.contains(entry.first)) accepted.insert(entry.first, entry.second);
    }
    if (!container->save(*file)) throw std::runtime_error("TagLib could not save the file");
  }
  CheckWritten(*container, fileName, accepted, metadata.pictures);
}

}  // namespace sonvale
