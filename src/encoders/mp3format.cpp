// TMP3Writer: the configuration record and the LAME encoder behind MP3 files.
#include "encoders/mp3format.h"

#include <lame/lame.h>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dsp/pcmconvert.h"

namespace sonvale {
namespace {

// Writes four bytes in native byte order; the record must hold offset + 4 bytes, which the
// kRecordBytes record MakeRecord builds does for every offset below.
void Put(TSettingsBlock& record, size_t offset, int32_t value) {
  std::memcpy(record.data() + offset, &value, 4);
}
// A field past the end of a short record reads as 0 instead of reading out of range.
int32_t Get(const TSettingsBlock& record, size_t offset) {
  int32_t value = 0;
  if (offset + 4 <= record.size()) std::memcpy(&value, record.data() + offset, 4);
  return value;
}
constexpr int32_t kTrue = -1;

// Record offsets.
enum : size_t {
  kKind = 0,
  kVersion = 4,
  kSize = 8,
  kRate = 12,
  kResample = 16,
  kModeField = 20,
  kBitrate = 24,
  kMaxBitrate = 28,
  kPreset = 32,
  kMpegVersion = 36,
  kPsyModel = 40,
  kEmphasis = 44,
  kPrivate = 48,
  kCrc = 52,
  kCopyright = 56,
  kOriginal = 60,
  kWriteVbrHeader = 64,
  kEnableVbr = 68,
  kVbrQuality = 72,
  kAbrBps = 76,
  kVbrMethod = 80,
  kNoReservoir = 84,
  kStrictIso = 88,
  kQuality = 92
};

}  // namespace

// The three groups share no rate, so each listed rate maps to exactly one list; any other rate,
// such as 96000, gets the empty list.
std::vector<int> TMP3Writer::BitrateTable(int rate) {
  if (rate == 32000 || rate == 44100 || rate == 48000) {
    return {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32};
  }
  if (rate == 16000 || rate == 22050) return {160, 144, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8};
  if (rate == 8000 || rate == 11025) return {128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8};
  return {};
}

TSettingsBlock TMP3Writer::MakeRecord(int rate, int channels, int mode, int bitrateIndex, int maxBitrateIndex,
                                      int averageBitrateIndex, int quality, bool crc) {
  const std::vector<int> table = BitrateTable(rate);
  // Clamps the index into the list: at 44100, index 5 gives 160, index 20 the last entry 32 and a
  // negative index 320; with an empty list every index gives 128.
  auto value = [&](int index) {
    return table.empty()
               ? 128
               : table[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
  };
  TSettingsBlock record(kRecordBytes, 0);
  Put(record, kKind, 256);
  Put(record, kVersion, 1);
  Put(record, kSize, 331);
  Put(record, kRate, rate);
  Put(record, kResample, 0);
  // Mono stores 3 and every other channel count stores 0; SettingsFit and OpenOutput read the
  // channel count back from this value alone.
  Put(record, kModeField, channels == 1 ? 3 : 0);
  Put(record, kBitrate, value(bitrateIndex));
  Put(record, kMaxBitrate, value(maxBitrateIndex));
  Put(record, kPreset, mode == kCbr ? 12 : (mode == kVbr ? -1 : 11));
  Put(record, kMpegVersion, rate >= 32000 ? 1 : 0);
  Put(record, kCrc, crc ? kTrue : 0);
  Put(record, kOriginal, kTrue);
  Put(record, kWriteVbrHeader, mode == kVbr ? kTrue : 0);
  Put(record, kEnableVbr, mode == kCbr ? 0 : kTrue);
  // The bar runs 0..8 with 8 best, so quality 8 stores 0 and quality 0 stores 8; OpenOutput passes
  // it to LAME only for the default VBR branch.
  Put(record, kVbrQuality, 8 - quality);
  // ABR stores bits per second: index 5 at 44100 gives 160 * 1000 = 160000, which OpenOutput
  // divides back to 160.
  Put(record, kAbrBps, mode == kAbr ? value(averageBitrateIndex) * 1000 : 0);
  Put(record, kVbrMethod, mode == kCbr ? -1 : (mode == kVbr ? 0 : 4));
  Put(record, kQuality, 5);
  return record;
}

// lame_ stays null until lame_init succeeds, so a writer that never opened has nothing to free.
TMP3Writer::~TMP3Writer() {
  if (lame_ != nullptr) lame_close(lame_);
}

// A record shorter than kRecordBytes, or one made for another rate or channel layout, does not
// fit.
bool TMP3Writer::SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const {
  const int stored = format.nChannels == 1 ? 3 : 0;
  return settings.size() >= kRecordBytes &&
         Get(settings, kRate) == static_cast<int32_t>(format.nSamplesPerSec) &&
         Get(settings, kModeField) == stored;
}

void TMP3Writer::OpenOutput(const TSettingsBlock& record) {
  // Any stored value but 3 means two channels, so LAME is never given more than two.
  channels_ = Get(record, kModeField) == 3 ? 1 : 2;
  // Read and write: the info frame is written into the first frame once the stream is complete.
  output_.Open(OutputPath());
  lame_ = lame_init();
  if (lame_ == nullptr) throw std::runtime_error("Can not create MP3 compressor");
  lame_set_in_samplerate(lame_, Get(record, kRate));
  lame_set_num_channels(lame_, channels_);
  lame_set_mode(lame_, channels_ == 1 ? MONO : STEREO);
  lame_set_quality(lame_, Get(record, kQuality));
  lame_set_error_protection(lame_, Get(record, kCrc) != 0);
  lame_set_copyright(lame_, Get(record, kCopyright) != 0);
  lame_set_original(lame_, Get(record, kOriginal) != 0);
  lame_set_emphasis(lame_, Get(record, kEmphasis));
  const int method = Get(record, kVbrMethod);
  const int bitrate = Get(record, kBitrate);
  const int maxBitrate = Get(record, kMaxBitrate);
  // Every file gets LAME's info frame ("Info" for CBR, "Xing" for VBR and ABR): it holds the frame count,
  // the encoder delay and the padding that players need for the exact length and for gapless playback. The
  // record's VBR-header field is still written and read as before, but no longer turns the frame off.
  lame_set_bWriteVbrTag(lame_, 1);
  // The branch follows kEnableVbr first and then kVbrMethod: 4 selects ABR, and every other method
  // selects LAME's default VBR.
  if (Get(record, kEnableVbr) == 0) {
    lame_set_VBR(lame_, vbr_off);
    lame_set_brate(lame_, bitrate);
  } else if (method == 4) {
    const int mean = Get(record, kAbrBps) / 1000;
    lame_set_VBR(lame_, vbr_abr);
    lame_set_VBR_mean_bitrate_kbps(lame_, mean);
    // The bounds widen to hold the mean: bitrate 192, maxBitrate 128 and mean 160 give a range of
    // 160 to 160.
    lame_set_VBR_min_bitrate_kbps(lame_, std::min(bitrate, mean));
    lame_set_VBR_max_bitrate_kbps(lame_, std::max(maxBitrate, mean));
  } else {
    lame_set_VBR(lame_, vbr_default);
    lame_set_VBR_q(lame_, Get(record, kVbrQuality));
    // The minimum is capped by the maximum, so a minimum above the maximum comes out equal to it.
    lame_set_VBR_min_bitrate_kbps(lame_, std::min(bitrate, maxBitrate));
    lame_set_VBR_max_bitrate_kbps(lame_, maxBitrate);
  }
  if (lame_init_params(lame_) < 0) throw std::runtime_error("Can not create MP3 compressor");
  pcm_.resize(4096 * 2);
  // LAME's worst case for a block is 1.25 bytes a frame plus 7200; flushing needs 7200.
  out_.resize(4096 * 5 / 4 + 7200);
}

int TMP3Writer::WriteSamples(const void* samples, int64_t bytes) {
  // n counts 4-byte floats over all channels: 16384 bytes of stereo are 4096 samples and 2048
  // frames, which need 2048 * 5 / 4 + 7200 = 9760 output bytes.
  const int64_t n = bytes / 4;
  if (static_cast<int64_t>(pcm_.size()) < n) pcm_.resize(static_cast<size_t>(n));
  convertFromFloat(static_cast<const float*>(samples), pcm_.data(), kPcm16, n);
  const int frames = static_cast<int>(n / channels_);
  const size_t needed = static_cast<size_t>(frames) * 5 / 4 + 7200;
  if (out_.size() < needed) out_.resize(needed);
  const int produced = channels_ == 1
                           ? lame_encode_buffer(lame_, pcm_.data(), nullptr, frames, out_.data(),
                                                static_cast<int>(out_.size()))
                           : lame_encode_buffer_interleaved(lame_, pcm_.data(), frames, out_.data(),
                                                            static_cast<int>(out_.size()));
  if (produced < 0) throw std::runtime_error("MP3 Encoder error!");
  output_.Write(out_.data(), static_cast<size_t>(produced));
  return produced;
}

void TMP3Writer::FinishOutput() {
  const int tail = lame_encode_flush(lame_, out_.data(), static_cast<int>(out_.size()));
  if (tail < 0) throw std::runtime_error("MP3 Encoder error!");
  output_.Write(out_.data(), static_cast<size_t>(tail));
  // The info frame goes into the first frame, which LAME kept free for it.
  const size_t size = lame_get_lametag_frame(lame_, out_.data(), out_.size());
  // 0 means LAME made no frame, and a size above the buffer means the frame did not fit.
  if (size == 0 || size > out_.size()) throw std::runtime_error("MP3 Encoder error!");
  // PutAt leaves the file position alone; when it fails, Check throws the recorded failure before
  // Close runs.
  if (!output_.PutAt(0, out_.data(), size)) output_.Check();
  output_.Close();
}

TWriterClass TMP3Writer::Class() {
  return {"mp3", "MP3 files (*.mp3)|*.mp3", [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TMP3Writer>(name);
          }};
}

}  // namespace sonvale
