#include "writeroptions.h"

#include <algorithm>
#include <set>
#include <vector>

#include "aacformat.h"
#include "flacformat.h"
#include "mp3format.h"
#include "oggformat.h"
#include "opusformat.h"
#include "pcmformat.h"
#include "wmaformat.h"

namespace sonvale::cli {
namespace {

std::string Join(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += (text.empty() ? "" : ", ") + v;
  return text;
}

std::vector<std::string> Texts(const std::vector<int>& values) {
  std::vector<std::string> texts;
  for (int v : values) texts.push_back(std::to_string(v));
  return texts;
}

// The index of `value` among `offered`; -1 (with the problem set) when it is not there.
int IndexOf(const std::string& option, const std::string& value, const std::vector<std::string>& offered,
            const std::string& format, std::string& problem) {
  const auto found = std::find(offered.begin(), offered.end(), value);
  if (found != offered.end()) return static_cast<int>(found - offered.begin());
  problem = "--" + option + " " + value + " is not offered for " + format + "; it offers " + Join(offered);
  return -1;
}

std::vector<std::string> Range(int from, int to) {
  std::vector<std::string> values;
  for (int v = from; v <= to; ++v) values.push_back(std::to_string(v));
  return values;
}

}  // namespace

bool IsWriterOption(const std::string& name, bool& takesValue) {
  static const std::map<std::string, bool> options = {
      {"codec", true}, {"bitrate", true}, {"mode", true},  {"max-bitrate", true}, {"quality", true},
      {"crc", false},  {"bits", true},    {"level", true}, {"non-subset", false}, {"wma-codec", true}};
  const auto found = options.find(name);
  if (found == options.end()) return false;
  takesValue = found->second;
  return true;
}

bool ApplyWriterOptions(TAudioWriter& writer, const TWriterOptions& options, std::string& problem) {
  std::string format;
  std::set<std::string> accepted;
  if (dynamic_cast<TPCMWriter*>(&writer)) format = "WAV and AIFF files", accepted = {"codec"};
  if (dynamic_cast<TMP3Writer*>(&writer))
    format = "MP3 files", accepted = {"mode", "bitrate", "max-bitrate", "quality", "crc"};
  if (dynamic_cast<TFLACWriter*>(&writer)) format = "FLAC files", accepted = {"bits", "level", "non-subset"};
  if (dynamic_cast<TOGGWriter*>(&writer)) format = "Ogg Vorbis files", accepted = {"quality"};
  if (dynamic_cast<TOPUSWriter*>(&writer)) format = "Opus files", accepted = {"mode", "bitrate"};
  if (dynamic_cast<TWMAwriter*>(&writer)) format = "WMA files", accepted = {"wma-codec", "bitrate"};
  if (dynamic_cast<TAACwriter*>(&writer)) format = "M4A files", accepted = {"bitrate"};
  for (const auto& [name, value] : options) {
    if (accepted.count(name) == 0) {
      std::vector<std::string> names;
      for (const std::string& a : accepted) names.push_back("--" + a);
      problem = "--" + name + " does not apply to " + format + "; they take " + Join(names);
      return false;
    }
  }
  auto option = [&](const char* name) -> const std::string* {
    const auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
  };

  if (auto* pcm = dynamic_cast<TPCMWriter*>(&writer)) {
    if (const std::string* codec = option("codec")) {
      std::vector<std::string> names;
      for (const TPcmCodec& c : pcm->Codecs()) names.push_back(std::string("\"") + c.name + "\"");
      const int index = IndexOf("codec", "\"" + *codec + "\"", names, "this format", problem);
      if (index < 0) return false;
      pcm->SelectCodec(index);
    }
  } else if (auto* mp3 = dynamic_cast<TMP3Writer*>(&writer)) {
    std::vector<std::string> rates = Texts(TMP3Writer::BitrateTable(mp3->SampleRate()));
    if (rates.empty()) rates = {"128"};
    const std::string where = "MP3 at " + std::to_string(mp3->SampleRate()) + " Hz";
    if (const std::string* mode = option("mode")) {
      const int index = IndexOf("mode", *mode, {"cbr", "vbr", "abr"}, "MP3 files", problem);
      if (index < 0) return false;
      mp3->mode = index;
    }
    if (const std::string* bitrate = option("bitrate")) {
      const int index = IndexOf("bitrate", *bitrate, rates, where, problem);
      if (index < 0) return false;
      (mp3->mode == TMP3Writer::kAbr ? mp3->averageBitrateIndex : mp3->bitrateIndex) = index;
    }
    if (const std::string* bitrate = option("max-bitrate")) {
      const int index = IndexOf("max-bitrate", *bitrate, rates, where, problem);
      if (index < 0) return false;
      mp3->maxBitrateIndex = index;
    }
    if (const std::string* quality = option("quality")) {
      const int index = IndexOf("quality", *quality, Range(0, 8), "MP3 files", problem);
      if (index < 0) return false;
      mp3->quality = index;
    }
    mp3->crc = option("crc") != nullptr;
  } else if (auto* flac = dynamic_cast<TFLACWriter*>(&writer)) {
    if (const std::string* bits = option("bits")) {
      const int index = IndexOf("bits", *bits, {"24", "16", "8"}, format, problem);
      if (index < 0) return false;
      flac->bitsIndex = index;
    }
    if (const std::string* level = option("level")) {
      const int index = IndexOf("level", *level, Range(0, 8), format, problem);
      if (index < 0) return false;
      flac->level = index;
    }
    flac->nonSubset = option("non-subset") != nullptr;
  } else if (auto* ogg = dynamic_cast<TOGGWriter*>(&writer)) {
    if (const std::string* quality = option("quality")) {
      const int index = IndexOf("quality", *quality, Range(0, 10), format, problem);
      if (index < 0) return false;
      ogg->quality = index;
    }
  } else if (auto* opus = dynamic_cast<TOPUSWriter*>(&writer)) {
    if (const std::string* mode = option("mode")) {
      const int index = IndexOf("mode", *mode, {"cbr", "vbr"}, format, problem);
      if (index < 0) return false;
      opus->mode = index;
    }
    if (const std::string* bitrate = option("bitrate")) {
      const int index = IndexOf("bitrate", *bitrate, Texts(TOPUSWriter::BitrateTable()), format, problem);
      if (index < 0) return false;
      opus->bitrateIndex = index;
    }
  } else if (auto* wma = dynamic_cast<TWMAwriter*>(&writer)) {
    if (const std::string* codec = option("wma-codec")) {
      std::vector<std::string> names;
      int chosen = -1;
      for (size_t i = 0; i < wma->codecs.size(); ++i) {
        names.push_back(wma->codecs[i].name);
        const std::string shortName = wma->codecs[i].index == 0 ? "wmav2" : "wmav1";
        if (*codec == wma->codecs[i].name || *codec == shortName) chosen = static_cast<int>(i);
      }
      if (chosen < 0) {
        problem =
            "--wma-codec " + *codec + " is not offered; the codecs are " + Join(names) + " (or wmav2, wmav1)";
        return false;
      }
      wma->SelectCodec(chosen);
    }
    if (const std::string* bitrate = option("bitrate")) {
      std::vector<std::string> offered;
      for (const TWmaFormat& f : wma->formats) offered.push_back(std::to_string(f.bitrate / 1000));
      const int index = IndexOf("bitrate", *bitrate, offered, "this WMA codec at this rate", problem);
      if (index < 0) return false;
      wma->selectedFormat = index;
    }
  } else if (auto* aac = dynamic_cast<TAACwriter*>(&writer)) {
    if (const std::string* bitrate = option("bitrate")) {
      const int index = IndexOf("bitrate", *bitrate, Texts(TAACwriter::BitrateTable()), format, problem);
      if (index < 0) return false;
      aac->bitrateIndex = index;
    }
  }
  return true;
}

}  // namespace sonvale::cli
