/*
 * Reads and writes label text. ParseLabels walks the text line by line after dropping a leading
 * byte order mark, skips blank and backslash lines, turns the two tab-separated time fields into
 * frames through FrameOf and keeps the rest of the line as the name; FormatLabels goes the other
 * way through SecondsText. ReadLabelFile loads the whole file and parses it, putting the path in
 * front of any error. WriteLabelFile writes the formatted text into a new file beside the target,
 * syncs it and renames it over the target.
 */
#include "engine/labelfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sonvale {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The frame a time field names, or a text saying why it names none.
int64_t FrameOf(std::string_view field, int32_t sampleRate, std::string& problem) {
  field = Trimmed(field);
  double seconds = 0.0;
  // std::from_chars ignores the locale, so the decimal point is always '.'. It also reads "inf"
  // and "nan", which the isfinite test turns away, and requiring `end` to reach the field's end
  // rejects trailing text such as "1.5s".
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), seconds);
  if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
      !std::isfinite(seconds)) {
    problem = "\"" + std::string(field) + "\" is not a time in seconds";
    // On failure the return value is 0, and only `problem` tells it apart from a real time at
    // frame 0.
    return 0;
  }
  if (seconds < 0.0) {
    problem = "a time is negative";
    return 0;
  }
  // Rounds to the nearest frame: 1.5 s at 44100 Hz gives 66150, and 0.00001 s gives 0.441, so
  // frame 0.
  const double frames = std::round(seconds * static_cast<double>(sampleRate));
  // Far past any document's length, and past what a frame count holds.
  if (frames > 4.0e18) {
    problem = "a time is too large";
    return 0;
  }
  // 4.0e18 is below the largest int64_t (about 9.2e18), so this conversion stays in range.
  return static_cast<int64_t>(frames);
}

std::string LineProblem(size_t line, const std::string& problem) {
  return "Line " + std::to_string(line) + " is not a label: " + problem + ".";
}

// Seconds with six decimals, exact from the frame count: a '.' decimal point whatever the locale.
std::string SecondsText(int64_t frames, int32_t sampleRate) {
  const __int128 rate = sampleRate;
  // Microseconds rounded half up in integers: frames*1e6/rate plus one half, written as
  // (2*frames*1e6 + rate) / (2*rate). For 1 frame at 44100 Hz that is 2044100 / 88200 = 23, so
  // "0.000023". The 128-bit product does not overflow for counts up to FrameOf's limit.
  const __int128 micros = (static_cast<__int128>(frames) * 2000000 + rate) / (2 * rate);
  const int64_t whole = static_cast<int64_t>(micros / 1000000);
  const int64_t fraction = static_cast<int64_t>(micros % 1000000);
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(whole),
                static_cast<long long>(fraction));
  return text;
}

}  // namespace

TMarkerList ParseLabels(const std::string& text, int32_t sampleRate) {
  if (sampleRate <= 0) throw std::runtime_error("Labels need a sampling rate.");
  std::string_view rest = text;
  if (rest.substr(0, kBom.size()) == kBom) rest.remove_prefix(kBom.size());
  std::vector<TMarker> markers;
  // Skipped lines are counted too, so an error names the line as an editor shows it.
  size_t lineNumber = 0;
  while (!rest.empty()) {
    ++lineNumber;
    const size_t newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The '\' test looks at the untrimmed line, so a label line starting with spaces is not
    // skipped; the empty check before it keeps front() off an empty line.
    if (Trimmed(line).empty() || line.front() == '\\') continue;

    const size_t firstTab = line.find('\t');
    if (firstTab == std::string_view::npos) {
      throw std::runtime_error(LineProblem(lineNumber, "it has no tab between the start and the end"));
    }
    const size_t secondTab = line.find('\t', firstTab + 1);
    // The end field runs to the second tab, or to the line's end when there is none, and then the
    // label has no name.
    const std::string_view endField =
        line.substr(firstTab + 1,
                    secondTab == std::string_view::npos ? std::string_view::npos : secondTab - firstTab - 1);
    std::string problem;
    TMarker marker;
    marker.start = FrameOf(line.substr(0, firstTab), sampleRate, problem);
    // The end is parsed only when the start was good, so the message names the first bad field.
    if (problem.empty()) marker.end = FrameOf(endField, sampleRate, problem);
    if (problem.empty() && marker.end < marker.start) problem = "its end is before its start";
    if (!problem.empty()) throw std::runtime_error(LineProblem(lineNumber, problem));
    // The name is the rest of the line, tabs and all.
    if (secondTab != std::string_view::npos) marker.name = std::string(line.substr(secondTab + 1));
    markers.push_back(std::move(marker));
  }
  return TMarkerList(std::move(markers));
}

std::string FormatLabels(const TMarkerList& markers, int32_t sampleRate) {
  if (sampleRate <= 0) throw std::runtime_error("Labels need a sampling rate.");
  std::string text;
  for (const TMarker& marker : markers) {
    std::string name = marker.name;
    // Tabs in a name are kept: ParseLabels reads everything after the second tab back as the name.
    for (char& c : name) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    text += SecondsText(marker.start, sampleRate) + '\t' + SecondsText(marker.end, sampleRate) + '\t' + name +
            '\n';
  }
  return text;
}

TMarkerList ReadLabelFile(const std::string& path, int32_t sampleRate) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Could not read " + path + ": " + std::strerror(errno));
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw std::runtime_error("Could not read " + path + ".");
  try {
    return ParseLabels(content.str(), sampleRate);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

void WriteLabelFile(const std::string& path, const TMarkerList& markers, int32_t sampleRate) {
  const std::string text = FormatLabels(markers, sampleRate);
  // mkstemp fills in the XXXXXX in place and creates the file with mode 0600, in the same folder
  // as `path`, so the rename below stays on one file system.
  std::string temporary = path + ".~svXXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw std::runtime_error("Could not write " + path + ": " + std::strerror(errno));
  // umask can only be read by setting it, so it is set and put back; the file then gets the mode a
  // plain create would, 0644 under umask 022.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t written = 0;
  int error = 0;
  // write may take only part of the text or be interrupted by a signal, so it loops until all is
  // written.
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The data reaches the disk before the rename, and a failed close counts as a failed write. On
  // any error the temporary is removed and `path` is left as it was.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    throw std::runtime_error("Could not write " + path + ": " + std::strerror(error));
  }
}

}  // namespace sonvale
