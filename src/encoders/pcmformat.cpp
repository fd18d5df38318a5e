// TWAVWriter and TAIFFWriter: the codec table and the libsndfile writer behind both.
#include "encoders/pcmformat.h"

#include <cstdio>
#include <stdexcept>

namespace sonvale {
namespace {

// libsndfile's virtual input/output over the writer's output file, less the bytes the container keeps.
THiddenSpanFile& Out(void* user) {
  // Recovers the object passed as the user pointer to sf_open_virtual, which for every writer here
  // is its libraryView_, so libsndfile only ever sees the file with the reserved span hidden.
  return *static_cast<THiddenSpanFile*>(user);
}
SF_VIRTUAL_IO& FileIo() {
  // One function-local table, built on first use, serves every writer: the lambdas capture
  // nothing, so they convert to plain function pointers, and each writer's own file arrives only
  // through the user pointer.
  static SF_VIRTUAL_IO io = {
      [](void* user) -> sf_count_t { return Out(user).Length(); },
      [](sf_count_t offset, int whence, void* user) -> sf_count_t { return Out(user).Seek(offset, whence); },
      [](void* data, sf_count_t bytes, void* user) -> sf_count_t {
        return Out(user).Read(data, static_cast<size_t>(bytes));
      },
      [](const void* data, sf_count_t bytes, void* user) -> sf_count_t {
        // libsndfile compares the returned count with the request, so a failed Put reports 0 bytes
        // written and libsndfile treats it as a write failure rather than a short write.
        return Out(user).Put(data, static_cast<size_t>(bytes)) ? bytes : 0;
      },
      [](void* user) -> sf_count_t { return Out(user).Tell(); },
  };
  return io;
}

}  // namespace

const std::vector<TPcmCodec>& PcmCodecTable() {
  // A rate or channel count of 0 matches any document, and the codecs that only suit certain
  // layouts get one row per accepted rate and channel count; the row order is the order
  // PrepareChoices keeps.
  static const std::vector<TPcmCodec> table = {
      {"PCM unsigned 8 bit", 0, 0, SF_FORMAT_PCM_U8},
      {"PCM signed 16 bit", 0, 0, SF_FORMAT_PCM_16},
      {"PCM signed 24 bit", 0, 0, SF_FORMAT_PCM_24},
      {"PCM signed 32 bit", 0, 0, SF_FORMAT_PCM_32},
      {"IEEE float signed 32 bit", 0, 1, SF_FORMAT_FLOAT},
      {"IEEE float signed 32 bit", 0, 2, SF_FORMAT_FLOAT},
      {"\xCE\xBC-law", 0, 1, SF_FORMAT_ULAW},
      {"\xCE\xBC-law", 0, 2, SF_FORMAT_ULAW},
      {"A-law", 0, 1, SF_FORMAT_ALAW},
      {"A-law", 0, 2, SF_FORMAT_ALAW},
      {"IMA ADPCM, 32kbps", 8000, 1, SF_FORMAT_IMA_ADPCM},
      {"IMA ADPCM, 45kbps", 11025, 1, SF_FORMAT_IMA_ADPCM},
      {"IMA ADPCM, 89kbps", 22050, 1, SF_FORMAT_IMA_ADPCM},
      {"IMA ADPCM, 177kbps", 44100, 1, SF_FORMAT_IMA_ADPCM},
      {"GSM 6.10, 13kbps", 8000, 1, SF_FORMAT_GSM610},
      {"GSM 6.10, 18kbps", 11025, 1, SF_FORMAT_GSM610},
      {"GSM 6.10, 36kbps", 22050, 1, SF_FORMAT_GSM610},
      {"GSM 6.10, 72kbps", 44100, 1, SF_FORMAT_GSM610},
      {"Microsoft ADPCM, 33kbps", 8000, 1, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 66kbps", 8000, 2, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 45kbps", 11025, 1, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 90kbps", 11025, 2, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 89kbps", 22050, 1, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 178kbps", 22050, 2, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 177kbps", 44100, 1, SF_FORMAT_MS_ADPCM},
      {"Microsoft ADPCM, 355kbps", 44100, 2, SF_FORMAT_MS_ADPCM},
  };
  return table;
}

// file_ is non-null only between a successful OpenOutput and FinishOutput, so this branch runs
// only when a save stops part way.
TPCMWriter::~TPCMWriter() {
  if (file_ != nullptr) {
    output_.Abandon();  // sf_close would complete the header of a file nobody keeps
    sf_close(file_);
  }
}

// Keeps the rows that match the document, in table order, and preselects the 16-bit row. For
// example, 22050 Hz stereo keeps the four PCM rows, the two-channel float, μ-law and A-law rows
// and the 22050 Hz two-channel Microsoft ADPCM row: eight rows in all.
bool TPCMWriter::PrepareChoices(const TWaveFormatEx& format, TWriterCallbacks&) {
  const int rate = static_cast<int>(format.nSamplesPerSec);
  const int channels = format.nChannels;
  codecs_.clear();
  selected_ = 0;
  for (const TPcmCodec& codec : PcmCodecTable()) {
    if ((codec.rate == 0 || codec.rate == rate) && (codec.channels == 0 || codec.channels == channels)) {
      // The 16-bit row matches any rate and channel count and only the 8-bit row precedes it, so
      // selected_ always ends as 1.
      if (codec.subtype == SF_FORMAT_PCM_16) selected_ = static_cast<int>(codecs_.size());
      codecs_.push_back(codec);
    }
  }
  return true;
}

TSettingsBlock TPCMWriter::MakeSettings(const TWaveFormatEx& format) {
  // A selection outside the filtered list gives an empty block instead of indexing past codecs_.
  if (selected_ < 0 || selected_ >= static_cast<int>(codecs_.size())) return {};
  TSettingsBlock chosen;
  // Field order is rate, channels, subtype, the order OpenOutput reads them back in.
  PutSettingsField(chosen, 0, static_cast<int32_t>(format.nSamplesPerSec));
  PutSettingsField(chosen, 1, format.nChannels);
  PutSettingsField(chosen, 2, codecs_[static_cast<size_t>(selected_)].subtype);
  return chosen;
}

// Order matters here. The output file is opened and the reserved span is hidden before libsndfile
// writes its header at sf_open_virtual, so the header lands as if the span were absent. The span
// is filled only afterwards, by StartContainer.
void TPCMWriter::OpenOutput(const TSettingsBlock& settings) {
  const int subtype = SettingsField(settings, 2);
  info_ = SF_INFO{};
  info_.samplerate = SettingsField(settings, 0);
  info_.channels = SettingsField(settings, 1);
  info_.sections = 1;
  info_.seekable = 1;
  info_.format = Container(subtype);
  output_.Open(OutputPath());
  libraryView_.Hide(ReservedAt(), ReservedBytes());
  file_ = sf_open_virtual(&FileIo(), SFM_WRITE, &info_, &libraryView_);
  // file_ stays null on this path, so the destructor will not call sf_close.
  if (file_ == nullptr) throw std::runtime_error("Can not create SNDLIB compressor");
  output_.Check();
  StartContainer(output_);
  // Out-of-range floats saturate instead of wrapping around in every integer format.
  if (subtype != SF_FORMAT_FLOAT) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

int TPCMWriter::WriteSamples(const void* samples, int64_t bytes) {
  // Samples arrive as interleaved 32-bit floats, so items is the byte count over 4; for example,
  // 4096 bytes give 1024 samples.
  const sf_count_t items = bytes / 4;
  if (sf_write_float(file_, static_cast<const float*>(samples), items) != items) {
    // Check goes first so that an error recorded by the output file is thrown instead of the
    // generic message.
    output_.Check();
    throw std::runtime_error("Can not write data to the disk!");
  }
  output_.Check();
  return static_cast<int>(bytes);
}

void TPCMWriter::FinishOutput() {
  // file_ is cleared before sf_close, so the destructor cannot close the handle a second time even
  // if this method throws.
  SNDFILE* file = file_;
  file_ = nullptr;
  const int closed = sf_close(file);
  if (closed != 0) {
    output_.Check();
    throw std::runtime_error(std::string("Can not write data to the disk! (") + sf_error_number(closed) +
                             ")");
  }
  // Frames per channel are bytes over 4 over channels; for example, 8,000,000 bytes of stereo
  // float give 1,000,000 frames. This runs only after sf_close, so libsndfile has already written
  // the RIFF header this completes.
  CompleteContainer(output_, static_cast<uint64_t>(BytesWritten() / 4 / info_.channels));
  output_.Close();
}

int TWAVWriter::Container(int subtype) const {
  // Resolutions beyond 16 bits and float need the extensible header to be read correctly everywhere.
  const bool extensible =
      subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT;
  // For example, SF_FORMAT_PCM_16 gives SF_FORMAT_WAV | SF_FORMAT_PCM_16, while SF_FORMAT_PCM_24
  // gives SF_FORMAT_WAVEX | SF_FORMAT_PCM_24.
  return (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | subtype;
}

TWriterClass TWAVWriter::Class() {
  // The factory ignores nothing: each call makes a fresh writer for the given name, using the
  // default size limit.
  return {"wav", "WAV files (*.wav)|*.wav", [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TWAVWriter>(name);
          }};
}

TWriterClass TAIFFWriter::Class() {
  return {"aiff", "AIFF files (*.aiff)|*.aiff", [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TAIFFWriter>(name);
          }};
}

}  // namespace sonvale
