// The writer options of the command line: what each writer kind takes, and how its dialog is answered.
#include "cli/writeroptions.h"

#include <algorithm>
#include <functional>
#include <set>
#include <typeinfo>
#include <vector>

#include "encoders/aacformat.h"
#include "encoders/flacformat.h"
#include "encoders/mp3format.h"
#include "cli/names.h"
#include "encoders/oggformat.h"
#include "encoders/opusformat.h"
#include "encoders/pcmformat.h"
#include "encoders/wmaformat.h"

namespace sonvale::cli {
namespace {

// Joins with ", " between values. An empty list gives "", and one value is returned alone.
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
  // A found value returns its position in `offered`, so callers store a position in the list they
  // passed, not the value itself.
  const int index = IndexOfName(offered, value);
  if (index >= 0) return index;
  // Names with commas in them ("GSM 6.10, 13kbps") are quoted, so that the list can be told apart.
  const bool quote = std::any_of(offered.begin(), offered.end(),
                                 [](const std::string& v) { return v.find(',') != std::string::npos; });
  // The typed value is quoted along with the list, so with offered {"GSM 6.10, 13kbps", "PCM"} and
  // value x the message reads "x" is not offered ... it offers "GSM 6.10, 13kbps", "PCM".
  const auto shown = [quote](const std::string& v) { return quote ? "\"" + v + "\"" : v; };
  std::vector<std::string> list;
  for (const std::string& v : offered) list.push_back(shown(v));
  // For example, --bitrate 100 against {"320", "256"} for "MP3 at 44100 Hz" gives: --bitrate 100
  // is not offered for MP3 at 44100 Hz; it offers 320, 256.
  problem =
      "--" + option + " " + shown(value) + " is not offered for " + format + "; it offers " + Join(list);
  return -1;
}

// Both ends are included, so Range(0, 8) gives the nine texts "0" to "8". IndexOf on it returns
// the typed number itself, as for quality and level.
std::vector<std::string> Range(int from, int to) {
  std::vector<std::string> values;
  for (int v = from; v <= to; ++v) values.push_back(std::to_string(v));
  return values;
}

// The values offered whatever the document, shared by the answers and the check before the work.
const std::vector<std::string>& Mp3Modes() {
  // The position in this list is stored in mp3.mode and compared with TMP3Writer::kAbr, so
  // reordering it changes which mode a name selects.
  static const std::vector<std::string> modes = {"cbr", "vbr", "abr"};
  return modes;
}
const std::vector<std::string>& OpusModes() {
  static const std::vector<std::string> modes = {"cbr", "vbr"};
  return modes;
}
const std::vector<std::string>& FlacBits() {
  // The position goes into flac.bitsIndex, so "24" is 0 and "8" is 2. The order is shared with the
  // check before the work.
  static const std::vector<std::string> bits = {"24", "16", "8"};
  return bits;
}

// Every MP3 bitrate some sample rate offers: a value outside all of them is wrong for any document.
std::vector<std::string> AnyMp3Bitrate() {
  // The set drops a bitrate that several rates share, and std::greater keeps them from the highest
  // down.
  std::set<int, std::greater<>> all;  // from the highest, as the dialogs list them
  // A rate whose table is empty adds nothing to the union.
  for (const int rate : {8000, 16000, 32000, 44100, 48000}) {
    for (const int bitrate : TMP3Writer::BitrateTable(rate)) all.insert(bitrate);
  }
  // The set's range builds the vector<int> that Texts takes, keeping the descending order.
  return Texts({all.begin(), all.end()});
}

// The option's value, or nullptr when it was not given.
const std::string* Option(const TWriterOptions& options, const char* name) {
  // The pointer points into `options` and stays valid only as long as that map does.
  const auto found = options.find(name);
  return found == options.end() ? nullptr : &found->second;
}

// Registers the answer of writer class Kind, whose options `apply` sets on a Handler (Kind or its base).
template <class Kind, class Handler = Kind>
void Answer(TKindRegistry<TAudioWriter, TWriterAnswer>& answers, std::string format,
            std::set<std::string> accepted,
            bool (*apply)(Handler&, const TWriterOptions&, const std::string& format, std::string& problem),
            TWriterChoices choices = {}) {
  // The registry is keyed by Kind, while `apply` works on Handler, so both PCM writers share
  // AnswerPcm. The lambda copies `format` and the function pointer, so it outlives this call.
  answers.Add<Kind>(
      {format, std::move(accepted), std::move(choices),
       [format, apply](TAudioWriter& writer, const TWriterOptions& options, std::string& problem) {
         return apply(AsKind<Kind>(writer), options, format, problem);
       }});
}

// The names come from this writer's own Codecs(), which depend on the document. The position in
// that list is what SelectCodec receives.
bool AnswerPcm(TPCMWriter& pcm, const TWriterOptions& options, const std::string&, std::string& problem) {
  if (const std::string* codec = Option(options, "codec")) {
    std::vector<std::string> names;
    for (const TPcmCodec& c : pcm.Codecs()) names.push_back(c.name);
    const int index = IndexOf("codec", *codec, names, "this format", problem);
    if (index < 0) return false;
    pcm.SelectCodec(index);
  }
  return true;
}

// The bitrate list is that of the writer's sample rate. An empty table falls back to {"128"}, so
// "128" is then the only bitrate accepted.
bool AnswerMp3(TMP3Writer& mp3, const TWriterOptions& options, const std::string&, std::string& problem) {
  std::vector<std::string> rates = Texts(TMP3Writer::BitrateTable(mp3.SampleRate()));
  if (rates.empty()) rates = {"128"};
  const std::string where = "MP3 at " + std::to_string(mp3.SampleRate()) + " Hz";
  // Mode is applied before bitrate so that --mode abr sends --bitrate to averageBitrateIndex.
  // Without --mode, the writer's current mode decides where it goes.
  if (const std::string* mode = Option(options, "mode")) {
    const int index = IndexOf("mode", *mode, Mp3Modes(), "MP3 files", problem);
    if (index < 0) return false;
    mp3.mode = index;
  }
  if (const std::string* bitrate = Option(options, "bitrate")) {
    const int index = IndexOf("bitrate", *bitrate, rates, where, problem);
    if (index < 0) return false;
    (mp3.mode == TMP3Writer::kAbr ? mp3.averageBitrateIndex : mp3.bitrateIndex) = index;
  }
  if (const std::string* bitrate = Option(options, "max-bitrate")) {
    const int index = IndexOf("max-bitrate", *bitrate, rates, where, problem);
    if (index < 0) return false;
    mp3.maxBitrateIndex = index;
  }
  if (const std::string* quality = Option(options, "quality")) {
    const int index = IndexOf("quality", *quality, Range(0, 8), "MP3 files", problem);
    if (index < 0) return false;
    mp3.quality = index;
  }
  // A flag, not a value: given means true, and otherwise it is set false, overwriting whatever the
  // writer held.
  mp3.crc = Option(options, "crc") != nullptr;
  return true;
}

bool AnswerFlac(TFLACWriter& flac, const TWriterOptions& options, const std::string& format,
                std::string& problem) {
  if (const std::string* bits = Option(options, "bits")) {
    const int index = IndexOf("bits", *bits, FlacBits(), format, problem);
    if (index < 0) return false;
    flac.bitsIndex = index;
  }
  if (const std::string* level = Option(options, "level")) {
    const int index = IndexOf("level", *level, Range(0, 8), format, problem);
    if (index < 0) return false;
    flac.level = index;
  }
  // As with crc, the flag is always written: absent means false.
  flac.nonSubset = Option(options, "non-subset") != nullptr;
  return true;
}

bool AnswerOgg(TOGGWriter& ogg, const TWriterOptions& options, const std::string& format,
               std::string& problem) {
  if (const std::string* quality = Option(options, "quality")) {
    const int index = IndexOf("quality", *quality, Range(0, 10), format, problem);
    if (index < 0) return false;
    ogg.quality = index;
  }
  return true;
}

bool AnswerOpus(TOPUSWriter& opus, const TWriterOptions& options, const std::string& format,
                std::string& problem) {
  if (const std::string* mode = Option(options, "mode")) {
    const int index = IndexOf("mode", *mode, OpusModes(), format, problem);
    if (index < 0) return false;
    opus.mode = index;
  }
  if (const std::string* bitrate = Option(options, "bitrate")) {
    // The stored position indexes TOPUSWriter::BitrateTable(), the same list the check uses.
    const int index = IndexOf("bitrate", *bitrate, Texts(TOPUSWriter::BitrateTable()), format, problem);
    if (index < 0) return false;
    opus.bitrateIndex = index;
  }
  return true;
}

// A codec matches by its full name or by its short name. The loop does not stop at a match, so the
// last matching entry is chosen.
bool AnswerWma(TWMAwriter& wma, const TWriterOptions& options, const std::string&, std::string& problem) {
  if (const std::string* codec = Option(options, "wma-codec")) {
    std::vector<std::string> names;
    int chosen = -1;
    for (size_t i = 0; i < wma.codecs.size(); ++i) {
      names.push_back(wma.codecs[i].name);
      const std::string shortName = wma.codecs[i].index == 0 ? "wmav2" : "wmav1";
      if (SameName(*codec, wma.codecs[i].name) || SameName(*codec, shortName)) chosen = static_cast<int>(i);
    }
    if (chosen < 0) {
      problem =
          "--wma-codec " + *codec + " is not offered; the codecs are " + Join(names) + " (or wmav2, wmav1)";
      return false;
    }
    // The codec is selected before wma.formats is read for --bitrate below, so the bitrate list is
    // read after the choice.
    wma.SelectCodec(chosen);
  }
  if (const std::string* bitrate = Option(options, "bitrate")) {
    std::vector<std::string> offered;
    // Bitrates are offered in thousands, so 128000 becomes "128". Integer division drops any
    // remainder.
    for (const TWmaFormat& f : wma.formats) offered.push_back(std::to_string(f.bitrate / 1000));
    const int index = IndexOf("bitrate", *bitrate, offered, "this WMA codec at this rate", problem);
    if (index < 0) return false;
    wma.selectedFormat = index;
  }
  return true;
}

bool AnswerAac(TAACwriter& aac, const TWriterOptions& options, const std::string& format,
               std::string& problem) {
  if (const std::string* bitrate = Option(options, "bitrate")) {
    // As with Opus, the position indexes the class's fixed BitrateTable.
    const int index = IndexOf("bitrate", *bitrate, Texts(TAACwriter::BitrateTable()), format, problem);
    if (index < 0) return false;
    aac.bitrateIndex = index;
  }
  return true;
}

// Answers with choices can be checked before the input is read. PCM and WMA carry none, so their
// values are checked only when AnswerPcm or AnswerWma runs on the real writer.
TKindRegistry<TAudioWriter, TWriterAnswer> MakeAnswers() {
  TKindRegistry<TAudioWriter, TWriterAnswer> answers;
  // The PCM codecs offered depend on the document's rate and channels (the table has a row per channel count
  // for some of them): checked when saving, so that a refusal lists what this document can take.
  Answer<TWAVWriter, TPCMWriter>(answers, "WAV and AIFF files", {"codec"}, AnswerPcm);
  Answer<TAIFFWriter, TPCMWriter>(answers, "WAV and AIFF files", {"codec"}, AnswerPcm);
  // Computed once and shared by the bitrate and max-bitrate choices.
  const std::vector<std::string> mp3Rates = AnyMp3Bitrate();
  Answer<TMP3Writer>(
      answers, "MP3 files", {"mode", "bitrate", "max-bitrate", "quality", "crc"}, AnswerMp3,
      {{"mode", Mp3Modes()}, {"bitrate", mp3Rates}, {"max-bitrate", mp3Rates}, {"quality", Range(0, 8)}});
  Answer<TFLACWriter>(answers, "FLAC files", {"bits", "level", "non-subset"}, AnswerFlac,
                      {{"bits", FlacBits()}, {"level", Range(0, 8)}});
  Answer<TOGGWriter>(answers, "Ogg Vorbis files", {"quality"}, AnswerOgg, {{"quality", Range(0, 10)}});
  Answer<TOPUSWriter>(answers, "Opus files", {"mode", "bitrate"}, AnswerOpus,
                      {{"mode", OpusModes()}, {"bitrate", Texts(TOPUSWriter::BitrateTable())}});
  // The WMA codecs and their bitrates depend on the document's rate and channels: checked when saving.
  Answer<TWMAwriter>(answers, "WMA files", {"wma-codec", "bitrate"}, AnswerWma);
  Answer<TAACwriter>(answers, "M4A files", {"bitrate"}, AnswerAac,
                     {{"bitrate", Texts(TAACwriter::BitrateTable())}});
  return answers;
}

}  // namespace

// takesValue is written only when the name is found. It is false for the two flags, crc and
// non-subset. Every name accepted in MakeAnswers appears in this table.
bool IsWriterOption(const std::string& name, bool& takesValue) {
  static const std::map<std::string, bool> options = {
      {"codec", true}, {"bitrate", true}, {"mode", true},  {"max-bitrate", true}, {"quality", true},
      {"crc", false},  {"bits", true},    {"level", true}, {"non-subset", false}, {"wma-codec", true}};
  const auto found = options.find(name);
  if (found == options.end()) return false;
  takesValue = found->second;
  return true;
}

const TKindRegistry<TAudioWriter, TWriterAnswer>& WriterAnswers() {
  // Built on the first call and then shared by AnswerFor and any other caller.
  static const TKindRegistry<TAudioWriter, TWriterAnswer> answers = MakeAnswers();
  return answers;
}

namespace {

// The answer for `writer`'s kind; a writer without options has an answer that accepts none.
const TWriterAnswer& AnswerFor(const TAudioWriter& writer) {
  // A default answer accepts no names and has an empty format. Any option given for such a writer
  // is refused as not applying to "this format", which takes "no options".
  static const TWriterAnswer kNone;
  const TWriterAnswer* answer = WriterAnswers().Find(writer);
  return answer != nullptr ? *answer : kNone;
}

// False with `problem` set when an option is not one the answer accepts.
bool NamesAccepted(const TWriterAnswer& answer, const TWriterOptions& options, std::string& problem) {
  // The first option not accepted stops the check. The accepted names in the message follow the
  // std::set's sorted order.
  for (const auto& [name, value] : options) {
    if (answer.accepted.count(name) == 0) {
      std::vector<std::string> names;
      for (const std::string& accepted : answer.accepted) names.push_back("--" + accepted);
      problem = "--" + name + " does not apply to " +
                (answer.format.empty() ? "this format" : answer.format) + "; they take " +
                (names.empty() ? "no options" : Join(names));
      return false;
    }
  }
  return true;
}

}  // namespace

// The names are checked first, so `apply` only sees accepted options. An answer without `apply`
// succeeds once the names pass.
bool ApplyWriterOptions(TAudioWriter& writer, const TWriterOptions& options, std::string& problem) {
  const TWriterAnswer& answer = AnswerFor(writer);
  if (!NamesAccepted(answer, options, problem)) return false;
  return !answer.apply || answer.apply(writer, options, problem);
}

// Only options with a fixed choices list have their values checked, and flags and answers without
// choices pass. For MP3 the list is the union over all rates, so a bitrate passing here can still
// be refused by AnswerMp3 for the document's rate.
bool CheckWriterOptions(const TAudioWriter& writer, const TWriterOptions& options, std::string& problem) {
  const TWriterAnswer& answer = AnswerFor(writer);
  if (!NamesAccepted(answer, options, problem)) return false;
  for (const auto& [name, values] : answer.choices) {
    const std::string* value = Option(options, name.c_str());
    if (value != nullptr && IndexOf(name, *value, values, answer.format, problem) < 0) return false;
  }
  return true;
}

}  // namespace sonvale::cli
