// Writing chapter comments with TagLib.
#include "tags/xiphchapters.h"

#include <strings.h>
#include <taglib/flacfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <memory>
#include <stdexcept>

#include "tags/taglibconvert.h"

namespace sonvale {
namespace {

// Compares the whole extension without regard to case, dot included: ".FLAC" matches ".flac", but
// "flac" does not.
bool Is(const std::string& extension, const char* name) {
  return strcasecmp(extension.c_str(), name) == 0;
}

// The file and its comment block, which the file owns.
struct TOpened {
  // Owns the TagLib file. Destroying it also frees the comment below, so comment must not outlive
  // it.
  std::unique_ptr<TagLib::File> file;
  TagLib::Ogg::XiphComment* comment = nullptr;
};

// Opens the file with the TagLib class that its extension names, without reading audio properties.
// It throws unless the file yields a comment block and is writable, so WriteChapterComments never
// edits a file it cannot save.
TOpened Open(const std::string& fileName, const std::string& extension) {
  TOpened opened;
  if (Is(extension, ".flac")) {
    auto flac = std::make_unique<TagLib::FLAC::File>(fileName.c_str(), /*readProperties=*/false);
    // xiphComment(true) makes an empty comment block when the FLAC file has none, so a file
    // without tags still gets chapters.
    if (flac->isValid()) opened.comment = flac->xiphComment(true);
    opened.file = std::move(flac);
  } else if (Is(extension, ".ogg") || Is(extension, ".oga")) {
    auto vorbis = std::make_unique<TagLib::Ogg::Vorbis::File>(fileName.c_str(), /*readProperties=*/false);
    if (vorbis->isValid()) opened.comment = vorbis->tag();
    opened.file = std::move(vorbis);
  } else if (Is(extension, ".opus")) {
    auto opus = std::make_unique<TagLib::Ogg::Opus::File>(fileName.c_str(), /*readProperties=*/false);
    if (opus->isValid()) opened.comment = opus->tag();
    opened.file = std::move(opus);
  } else {
    throw std::runtime_error(extension + " files keep no chapter comments");
  }
  // A file TagLib could not parse leaves comment null.
  if (opened.comment == nullptr || opened.file->readOnly())
    throw std::runtime_error("the file could not be opened for its chapters");
  return opened;
}

}  // namespace

bool KeepsChapterComments(const std::string& extension) {
  return Is(extension, ".flac") || Is(extension, ".ogg") || Is(extension, ".oga") || Is(extension, ".opus");
}

void WriteChapterComments(const std::string& fileName, const std::string& extension,
                          const std::vector<TChapterStart>& chapters) {
  TOpened opened = Open(fileName, extension);
  // The names first: removing fields changes the map being walked.
  TagLib::StringList stale;
  for (const auto& [name, values] : opened.comment->fieldListMap()) {
    if (IsChapterField(tags::ToUtf8(name))) stale.append(name);
  }
  for (const TagLib::String& name : stale) opened.comment->removeFields(name);
  // replace=false adds each field beside any field of the same name, so every chapter comment of
  // the list is kept.
  for (const auto& [name, value] : ChapterComments(chapters))
    opened.comment->addField(tags::FromUtf8(name), tags::FromUtf8(value), /*replace=*/false);
  if (!opened.file->save()) throw std::runtime_error("TagLib could not save the chapters");
}

}  // namespace sonvale
