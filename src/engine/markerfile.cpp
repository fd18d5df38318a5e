// Markers in audio files: the table of formats, and handing each file to the reader or writer of its kind.
#include "engine/markerfile.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/chaptermarkers.h"
#include "engine/chunkmarkers.h"

namespace sonvale {
namespace {

// Case-insensitive, so ".WAV" matches ".wav".
bool Is(const std::string& extension, const char* name) { return strcasecmp(extension.c_str(), name) == 0; }

// The file's first four bytes, "" when it has fewer.
std::string MagicOf(const std::string& fileName) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
  char magic[4];
  // A file that does not open or is shorter than four bytes gives the empty string, which matches
  // no magic and falls through to the chapter reader.
  if (!file || std::fread(magic, 1, sizeof magic, file.get()) != sizeof magic) return {};
  return std::string(magic, sizeof magic);
}

}  // namespace

TMarkerSupport MarkerSupport(const std::string& extension) {
  if (Is(extension, ".wav") || Is(extension, ".mp3")) return TMarkerSupport::Full;
  for (const char* starts : {".aif", ".aiff", ".ogg", ".oga", ".opus", ".flac", ".m4a", ".mp4"}) {
    if (Is(extension, starts)) return TMarkerSupport::Starts;
  }
  return TMarkerSupport::None;
}

TMarkerList ReadFileMarkers(const std::string& fileName, int32_t sampleRate) {
  try {
    const std::string magic = MagicOf(fileName);
    // The reader is chosen by the file's content, not its name; only the chapter reader needs the
    // rate.
    if (magic == "RIFF" || magic == "RF64" || magic == "BW64") return ReadWavMarkers(fileName);
    if (magic == "FORM") return ReadAiffMarkers(fileName);
    return ReadChapterMarkers(fileName, sampleRate);
  } catch (const std::exception&) {
    return {};
  }
}

void WriteFileMarkers(const std::string& fileName, const std::string& extension, const TMarkerList& markers,
                      int32_t sampleRate) {
  // With nothing to write or a format that keeps no markers, the file is not touched.
  if (markers.Empty() || MarkerSupport(extension) == TMarkerSupport::None) return;
  // The writer is chosen by extension, so ".mp3" and the chapter formats all go to the chapter
  // writer.
  if (Is(extension, ".wav")) {
    WriteWavMarkers(fileName, markers);
  } else if (Is(extension, ".aif") || Is(extension, ".aiff")) {
    WriteAiffMarkers(fileName, markers);
  } else {
    WriteChapterMarkers(fileName, extension, markers, sampleRate);
  }
}

}  // namespace sonvale
