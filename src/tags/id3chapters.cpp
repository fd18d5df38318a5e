// Writing ID3v2 chapter frames with TagLib.
#include "tags/id3chapters.h"

#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

#include <stdexcept>

#include "tags/taglibconvert.h"

namespace sonvale {
namespace {

// Unknown: the offsets say "no byte position": players go by the times, and a byte offset would go wrong as
// soon as the tag in front of the audio grows.
constexpr unsigned int kNoOffset = 0xFFFFFFFF;  // also an unknown end time

void RemoveFrames(TagLib::ID3v2::Tag& tag, const char* id) {
  // A copy: removing frames changes the list being walked.
  const TagLib::ID3v2::FrameList frames = tag.frameList(id);
  for (TagLib::ID3v2::Frame* frame : frames) tag.removeFrame(frame);
}

}  // namespace

std::vector<TId3Chapter> ReadId3Chapters(const std::string& fileName) {
  std::vector<TId3Chapter> chapters;
  try {
    // Read-only: opening the user's file for writing, even without writing, wakes whatever watches it.
    TagLib::FileStream stream(fileName.c_str(), /*openReadOnly=*/true);
    if (!stream.isOpen()) return chapters;
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), /*readProperties=*/false);
    if (!file.isValid() || !file.hasID3v2Tag()) return chapters;
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("CHAP")) {
      const auto* chapter = dynamic_cast<const TagLib::ID3v2::ChapterFrame*>(frame);
      if (chapter == nullptr) continue;
      TId3Chapter read{chapter->startTime(), chapter->endTime(), ""};
      if (read.endMs == kNoOffset || read.endMs < read.startMs) read.endMs = read.startMs;
      const TagLib::ID3v2::FrameList& titles = chapter->embeddedFrameList("TIT2");
      if (!titles.isEmpty()) read.name = tags::ToUtf8(titles.front()->toString());
      chapters.push_back(std::move(read));
    }
  } catch (const std::exception&) {
    chapters.clear();
  }
  return chapters;
}

void WriteId3Chapters(const std::string& fileName, const std::vector<TId3Chapter>& chapters) {
  TagLib::MPEG::File file(fileName.c_str(), /*readProperties=*/false);
  if (!file.isValid() || file.readOnly())
    throw std::runtime_error("the file could not be opened for its chapters");
  TagLib::ID3v2::Tag& tag = *file.ID3v2Tag(true);
  RemoveFrames(tag, "CTOC");
  RemoveFrames(tag, "CHAP");
  if (!chapters.empty()) {
    auto* contents = new TagLib::ID3v2::TableOfContentsFrame("toc");  // the tag owns its frames
    contents->setIsTopLevel(true);
    contents->setIsOrdered(true);
    tag.addFrame(contents);
    for (size_t i = 0; i < chapters.size(); ++i) {
      const std::string name = "chp" + std::to_string(i + 1);
      const TagLib::ByteVector id(name.c_str());
      TagLib::ID3v2::FrameList named;
      if (!chapters[i].name.empty()) {
        auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
        title->setText(tags::FromUtf8(chapters[i].name));
        named.append(title);
      }
      tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, chapters[i].startMs, chapters[i].endMs, kNoOffset,
                                                   kNoOffset, named));
      contents->addChildElement(id);
    }
  }
  if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                 TagLib::File::DoNotDuplicate)) {
    throw std::runtime_error("TagLib could not save the chapters");
  }
}

}  // namespace sonvale
