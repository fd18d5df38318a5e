// Markers as chapters. FFmpeg tells the formats apart and reads chapter comments and an MP4 chapter track
// into one list of chapters; TagLib reads ID3v2 CHAP frames. Each kind is written by its own tag code.
//
// How a chapter becomes a marker, per format:
// - MP3 (read with TagLib, which keeps an untitled frame untitled): a CHAP frame has an end of its own. A
//   chapter that ends after it starts is a region (contiguous chapters, as most tools write them, are
//   regions that meet); one that ends where it starts is a point.
// - Ogg Vorbis, Opus, FLAC: CHAPTERnnn comments keep only starts; FFmpeg makes each one end where the next
//   starts, which says nothing, so every chapter is a point.
// - M4A: a chapter track's samples also follow one another without gaps: points. The track must start at
//   the beginning of the audio, so a first marker after it gets an unnamed chapter at 0 in front; an
//   unnamed first chapter at 0 is therefore not read back as a marker (an unnamed marker there is lost).
#include "engine/chaptermarkers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "encoders/ffmpegsupport.h"
#include "engine/mp4chapters.h"
#include "tags/id3chapters.h"
#include "tags/xiphchapters.h"

namespace sonvale {
namespace {

bool Is(const std::string& extension, const char* name) {
  return strcasecmp(extension.c_str(), name) == 0;
}

int64_t ToFrames(int64_t time, AVRational timeBase, int32_t sampleRate) {
  return av_rescale_q_rnd(time, timeBase, AVRational{1, sampleRate},
                          static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t ToMilliseconds(int64_t frames, int32_t sampleRate) {
  return av_rescale_rnd(frames, 1000, sampleRate, AV_ROUND_NEAR_INF);
}

std::string TitleOf(const AVChapter& chapter) {
  const AVDictionaryEntry* title = av_dict_get(chapter.metadata, "title", nullptr, 0);
  return title != nullptr ? title->value : "";
}

// ID3v2 keeps times as unsigned 32-bit milliseconds (49 days).
uint32_t Id3Time(int64_t frames, int32_t sampleRate) {
  return static_cast<uint32_t>(std::clamp<int64_t>(ToMilliseconds(frames, sampleRate), 0, 0xFFFFFFFE));
}

}  // namespace

TMarkerList ReadChapterMarkers(const std::string& fileName, int32_t sampleRate) {
  if (sampleRate <= 0) return {};
  AVDictionary* options = nullptr;
  // A file's name, never a URL; and no demuxer may reach past it to other files or the network.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* opened = nullptr;
  const int error = avformat_open_input(&opened, ("file:" + fileName).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (error < 0) throw std::runtime_error("the file does not open: " + FFmpegErrorText(error));
  const ffmpeg::TInputFormat format(opened);
  const char* kind = format->iformat->name;
  std::vector<TMarker> markers;
  if (std::strcmp(kind, "mp3") == 0) {
    // FFmpeg names an untitled CHAP frame after its element ID; TagLib reads the frames as they are.
    for (const TId3Chapter& chapter : ReadId3Chapters(fileName)) {
      markers.push_back({ToFrames(chapter.startMs, AVRational{1, 1000}, sampleRate),
                         ToFrames(chapter.endMs, AVRational{1, 1000}, sampleRate), chapter.name});
    }
    return TMarkerList(std::move(markers));
  }
  const bool track = std::strstr(kind, "mp4") != nullptr;
  for (unsigned int i = 0; i < format->nb_chapters; ++i) {
    const AVChapter& chapter = *format->chapters[i];
    TMarker marker;
    marker.start = std::max<int64_t>(ToFrames(chapter.start, chapter.time_base, sampleRate), 0);
    marker.end = marker.start;
    marker.name = TitleOf(chapter);
    // The unnamed chapter that only fills the track up to its first marker.
    if (track && i == 0 && format->nb_chapters > 1 && marker.start == 0 && marker.name.empty()) continue;
    markers.push_back(std::move(marker));
  }
  return TMarkerList(std::move(markers));
}

void WriteChapterMarkers(const std::string& fileName, const std::string& extension,
                         const TMarkerList& markers, int32_t sampleRate) {
  if (sampleRate <= 0) throw std::runtime_error("the audio has no sample rate");
  if (Is(extension, ".mp3")) {
    std::vector<TId3Chapter> chapters;
    for (const TMarker& marker : markers)
      chapters.push_back({Id3Time(marker.start, sampleRate), Id3Time(marker.end, sampleRate), marker.name});
    WriteId3Chapters(fileName, chapters);
  } else if (KeepsChapterComments(extension)) {
    std::vector<TChapterStart> chapters;
    for (const TMarker& marker : markers)
      chapters.push_back({ToMilliseconds(marker.start, sampleRate), marker.name});
    WriteChapterComments(fileName, extension, chapters);
  } else if (Is(extension, ".m4a") || Is(extension, ".mp4")) {
    WriteMp4Chapters(fileName, extension, markers, sampleRate);
  } else {
    throw std::runtime_error(extension + " files keep no chapters");
  }
}

}  // namespace sonvale
