// The rows of the file properties, worked out from a document's format, tags and file.
#include "engine/fileproperties.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "encoders/fileextension.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale {

// Takes any double but is used for decibels; the result has no unit, and callers add " dB".
std::string GeneralNumberText(double value) {
  char text[64];
  // %.3G keeps three significant digits and switches to an exponent for large or tiny values:
  // 12345 gives "1.23E+04", 0.00001 gives "1E-05".
  std::snprintf(text, sizeof text, "%.3G", value);
  std::string result = text;
  const char point = std::use_facet<std::numpunct<char>>(UserLocale()).decimal_point();
  // Each '.' becomes the decimal point of UserLocale(); with ',' the value -0.4562 shows as
  // "-0,456".
  std::replace(result.begin(), result.end(), '.', point);
  return result;
}

std::vector<TPropertyRow> FilePropertyRows(const Twavefile& d) {
  const std::string extension = FileExtension(d.FileName);
  // The extension without its first character, upper-cased below: ".flac" gives "FLAC". No
  // extension gives an empty format.
  std::string format = extension.empty() ? extension : extension.substr(1);
  std::transform(format.begin(), format.end(), format.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  struct stat st {};
  // A file name that stat fails on shows a size of 0 instead of an error.
  const int64_t fileSize = stat(d.FileName.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  const std::string audio = "Audio Format";
  const std::string meta = "Meta Data";
  std::string channels = std::to_string(d.Channels);
  // Only a mixed-down file has more source channels than channels: 6 mixed to 2 shows "2 (mixed
  // down from 6)".
  if (d.SourceChannels > d.Channels)
    channels += " (mixed down from " + std::to_string(d.SourceChannels) + ")";
  return {
      {audio, "Format", format},
      {audio, "Sample Rate", std::to_string(d.SampleRate) + " Hz"},
      {audio, "Channels", channels},
      {audio, "Bits per sample", std::to_string(d.Bits)},
      {audio, "Duration", MsToTimeText(std::llround(d.Duration * 1000.0))},
      {audio, "Samples", CountText(d.Length)},
      {audio, "Original File Size", CountText(fileSize) + " bytes"},
      {audio, "Uncompressed Size", CountText(d.DataSize) + " bytes"},
      {audio, "Peak Level", GeneralNumberText(d.PeakDb) + " dB"},
      {meta, "Title", d.Tags.title},
      {meta, "Artist", d.Tags.artist},
      {meta, "Album", d.Tags.album},
      {meta, "Track", d.Tags.track},
      {meta, "Year", d.Tags.year},
      {meta, "Genre", d.Tags.genre},
  };
}

}  // namespace sonvale
