// TDecoder: FFmpeg's demuxers and decoders behind one block-by-block reader of interleaved floats.
#include "engine/decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "encoders/ffmpegsupport.h"
#include "engine/chunkbounds.h"
#include "engine/downmix.h"
#include "engine/engineerrors.h"
#include "engine/fileproblem.h"
#include "tags/chapterfields.h"

namespace sonvale {
namespace {

const char* const kFormatUnknown = "The file's format is not recognised/supported.";
const char* const kCodecUnknown = "The file uses a codec that is not available/supported.";
const char* const kNoMemory = "There is insufficient memory.";
const char* const kCannotOpen = "can not open the file";
const char* const kCannotRead = "The file could not be read.";
// A header that makes the demuxer give up with a reason that is no reason for the user: FFmpeg sizes
// allocations by what the header claims ("Cannot allocate memory"), and reports a header that ends too early
// as an input/output error although every read succeeded.
const char* const kDamagedHeader = "The file's header is damaged or not recognised.";

// "6.4 s" under a minute, "10:00" or "1:02:03" above: a length as a person reads it.
std::string LengthText(int64_t frames, int32_t rate) {
  char text[64];
  const double seconds = static_cast<double>(frames) / rate;
  if (seconds < 59.95) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
  }
  const auto whole = static_cast<long long>(seconds);
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  }
  return text;
}

// A codec that fails this many times without a packet read in between will not recover.
constexpr int kMaxErrorsInARow = 100;

// FFmpeg's reasons for not opening a file, in the words the editor uses for them. FFmpeg's own text says why.
const char* OpenErrorText(int error) {
  if (error == AVERROR(ENOENT) || error == AVERROR(EACCES) || error == AVERROR(EISDIR) ||
      error == AVERROR(EPERM)) {
    return kCannotOpen;
  }
  // An empty or unprobeable file makes the probe give up with EINVAL.
  if (error == AVERROR_INVALIDDATA || error == AVERROR(EINVAL) || error == AVERROR_DEMUXER_NOT_FOUND ||
      error == AVERROR_EOF) {
    return kFormatUnknown;
  }
  if (error == AVERROR_DECODER_NOT_FOUND) return kCodecUnknown;
  return kCannotRead;
}

void QuietFFmpeg() {
  // Our own messages say what went wrong; FFmpeg's console chatter would only clutter the terminal.
  static const bool once = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)once;
}

std::string Tag(const AVDictionary* primary, const AVDictionary* secondary, const char* key) {
  for (const AVDictionary* dict : {primary, secondary}) {
    if (const AVDictionaryEntry* entry = av_dict_get(dict, key, nullptr, 0)) return entry->value;
  }
  return {};
}

// Every entry of FFmpeg's dictionaries (the file's before the stream's), under the names TagLib gives the
// same fields, for files TagLib cannot read.
TMetadata MetadataOf(const AVDictionary* primary, const AVDictionary* secondary) {
  static const std::pair<const char*, const char*> kNames[] = {{"TRACK", "TRACKNUMBER"},
                                                               {"DISC", "DISCNUMBER"},
                                                               {"ALBUM_ARTIST", "ALBUMARTIST"},
                                                               {"ENCODED_BY", "ENCODEDBY"},
                                                               {"PUBLISHER", "LABEL"}};
  TMetadata metadata;
  for (const AVDictionary* dict : {primary, secondary}) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
      std::string key = FieldKey(entry->key);
      if (IsChapterField(key)) continue;  // the file's markers, read as such
      for (const auto& [ffmpeg, common] : kNames) {
        if (key == ffmpeg) key = common;
      }
      if (*entry->value != '\0' && !metadata.fields.contains(key)) metadata.fields[key] = {entry->value};
    }
  }
  return metadata;
}

// "2024-05-01" and "2024" both give the year 2024; anything else is kept as it is.
std::string YearOf(std::string date) {
  if (date.size() > 4 && std::all_of(date.begin(), date.begin() + 4, ::isdigit) && date[4] == '-')
    date.resize(4);
  return date;
}

// Plain PCM (FFmpeg numbers its PCM codecs below the first ADPCM one), whose bytes map to frames one for one.
bool IsPcm(AVCodecID id) {
  return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT &&
         av_get_exact_bits_per_sample(id) > 0;
}

bool IsFloatFormat(int format) {
  const AVSampleFormat packed = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(format));
  return packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
}

// Sets every infinite or NaN sample of [samples, samples + n) to 0; returns how many there were.
int64_t ZeroNonFinite(float* samples, size_t n) {
  // A first pass that only looks (all exponent bits set means infinite or NaN), written eight lanes wide so
  // that it runs in vector registers; clean audio needs no more.
  constexpr size_t kLanes = 8;
  uint32_t lanes[kLanes] = {};
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    uint32_t bits[kLanes];
    std::memcpy(bits, samples + i, sizeof bits);
    for (size_t l = 0; l < kLanes; ++l)
      lanes[l] |= static_cast<uint32_t>((bits[l] & 0x7F800000u) == 0x7F800000u);
  }
  uint32_t found = 0;
  for (; i < n; ++i) found |= static_cast<uint32_t>(!std::isfinite(samples[i]));
  for (const uint32_t lane : lanes) found |= lane;
  if (found == 0) return 0;
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(samples[i])) {
      samples[i] = 0.0f;
      ++count;
    }
  }
  return count;
}

// What the demuxer reads when the file is not to be read as it stands: the file's own context underneath,
// ending early where a chunk claims more than the file holds, and (the test seam) with a range of bytes that
// cannot be read.
struct TBoundedReader {
  AVIOContext* file = nullptr;
  int64_t end = -1;  // -1: the file's own end
  int64_t badFrom = -1;
  int64_t badTo = -1;
  int error = EIO;

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto& self = *static_cast<TBoundedReader*>(opaque);
    const int64_t at = avio_tell(self.file);
    if (self.end >= 0) {
      if (at >= self.end) return AVERROR_EOF;
      size = static_cast<int>(std::min<int64_t>(size, self.end - at));
    }
    if (at >= self.badFrom && at < self.badTo) return AVERROR(self.error);
    if (at < self.badFrom) size = static_cast<int>(std::min<int64_t>(size, self.badFrom - at));
    const int got = avio_read(self.file, buffer, size);
    return got == 0 ? AVERROR_EOF : got;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& self = *static_cast<TBoundedReader*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
      const int64_t size = avio_size(self.file);
      return self.end >= 0 && size >= 0 ? std::min(size, self.end) : size;
    }
    return avio_seek(self.file, offset, whence & ~AVSEEK_FORCE);
  }
};

}  // namespace

struct TDecoder::TFFmpeg {
  // Declared in the order they are made, so that each goes before what it stands on.
  ffmpeg::TOpenedIo file;  // opened here rather than by the demuxer, so that its read errors stay visible
  std::unique_ptr<TBoundedReader> reader;
  ffmpeg::TIoContext bounded;
  AVIOContext* io = nullptr;  // what the demuxer reads: file, or bounded over it
  ffmpeg::TInputFormat format;
  ffmpeg::TCodecContext codec;
  ffmpeg::TResampler swr;
  ffmpeg::TPacket packet;
  ffmpeg::TFrame frame;
  int stream = -1;
  AVChannelLayout outLayout{};  // the first frame's layout: every frame is converted to it
  bool flushing = false;
  int64_t packetFrames = 0;  // frames in the packet sent last, when the demuxer knows
  int errorsInARow = 0;      // decoding errors since a packet was last read
  int64_t audioPackets = 0;  // packets of the audio stream read so far

  ~TFFmpeg() { av_channel_layout_uninit(&outLayout); }
};

// Opens the container and the codec of the best audio stream; false with errorText_ set when it cannot.
bool TDecoder::Open(const std::string& fileName) {
  TFFmpeg& ff = *ff_;
  // Only a regular file has audio to decode; opening a named pipe would wait for a writer for ever, with no
  // way to cancel, and a folder or a device is nothing to read.
  struct stat info {};
  if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    Fail(kCannotOpen, "not a regular file");
    return false;
  }
  // The name is a file's name, never an FFmpeg protocol: without the prefix, names such as "pipe:0",
  // "concat:a|b" or "http://host/x" would read standard input, other files or the network.
  AVIOContext* file = nullptr;
  int error = avio_open(&file, ("file:" + fileName).c_str(), AVIO_FLAG_READ);
  if (error < 0) {
    Fail(OpenErrorText(error), FFmpegErrorText(error));
    return false;
  }
  ff.file.reset(file);
  ff.io = file;
  // A metadata chunk larger than the whole file is damage: FFmpeg would allocate what it claims.
  const int64_t readableEnd = ReadableEnd(fileName);
  const bool cut = readableEnd >= 0 && readableEnd < avio_size(file);
  if (options_.badFrom >= 0 || cut) {
    ff.reader = std::make_unique<TBoundedReader>(
        TBoundedReader{file, cut ? readableEnd : -1, options_.badFrom, options_.badTo, options_.badError});
    constexpr int kBufferSize = 32768;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    ff.bounded.reset(avio_alloc_context(buffer, kBufferSize, 0, ff.reader.get(), &TBoundedReader::Read,
                                        nullptr, &TBoundedReader::Seek));
    ff.io = ff.bounded.get();
  }
  // A failed read makes FFmpeg's probes and demuxers give up with a reason of their own (often "invalid
  // data"); the reader keeps the real one.
  const auto openError = [this, &ff, &info](int error) {
    if (ff.io->error < 0) {
      Fail(OpenErrorText(ff.io->error), FFmpegErrorText(ff.io->error));
    } else if (error == AVERROR(ENOMEM) || error == AVERROR(EIO)) {
      Fail(kDamagedHeader, "");
    } else if (info.st_size == 0) {
      Fail(kFormatUnknown, "the file is empty");
    } else if (error == AVERROR(EINVAL)) {
      Fail(kFormatUnknown, "its contents match no format");  // how the probe says it found nothing
    } else {
      Fail(OpenErrorText(error), FFmpegErrorText(error));
    }
  };
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) {
    Fail(kNoMemory, "");
    return false;
  }
  format->pb = ff.io;
  // On failure avformat_open_input frees the context (but not our reader) and sets the pointer to null.
  error = avformat_open_input(&format, fileName.c_str(), nullptr, nullptr);
  ff.format.reset(format);
  if (error < 0) {
    openError(error);
    return false;
  }
  error = avformat_find_stream_info(ff.format.get(), nullptr);
  if (error < 0) {
    openError(error);
    return false;
  }
  const AVCodec* decoder = nullptr;
  ff.stream = av_find_best_stream(ff.format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (ff.stream == AVERROR_DECODER_NOT_FOUND || (ff.stream >= 0 && decoder == nullptr)) {
    Fail(kCodecUnknown,
         ff.stream >= 0 ? "no decoder for " +
                              std::string(avcodec_get_name(ff.format->streams[ff.stream]->codecpar->codec_id))
                        : FFmpegErrorText(ff.stream));
    return false;
  }
  if (ff.stream < 0) {
    Fail(kFormatUnknown, "no audio stream");
    return false;
  }
  ff.codec.reset(avcodec_alloc_context3(decoder));
  ff.packet = ffmpeg::MakePacket();
  ff.frame = ffmpeg::MakeFrame();
  if (!ff.codec || !ff.packet || !ff.frame ||
      avcodec_parameters_to_context(ff.codec.get(), ff.format->streams[ff.stream]->codecpar) < 0) {
    Fail(kNoMemory, "");
    return false;
  }
  ff.codec->thread_count = 0;  // as many decoding threads as the codec can use
  error = avcodec_open2(ff.codec.get(), decoder, nullptr);
  if (error < 0) {
    Fail(kCodecUnknown, FFmpegErrorText(error));
    return false;
  }
  return true;
}

TDecoder::TDecoder(const std::string& fileName, const TDecoderOptions& options)
    : ff_(std::make_unique<TFFmpeg>()), fileName_(fileName), options_(options) {
  QuietFFmpeg();
  if (!Open(fileName)) return;
  const AVStream* stream = ff_->format->streams[ff_->stream];
  const int fileChannels = ff_->codec->ch_layout.nb_channels;
  sampleRate_ = ff_->codec->sample_rate;
  if (fileChannels <= 0 || sampleRate_ <= 0) {
    Fail(kFormatUnknown, "the audio stream has no channels or no sample rate");
    return;
  }
  if (!SampleRateInRange(sampleRate_)) {
    Fail("The file's sample rate of " + std::to_string(sampleRate_) +
             " Hz is not supported; the rate must be from " + std::to_string(kMinSampleRate) + " to " +
             std::to_string(kMaxSampleRate) + " Hz.",
         "");
    return;
  }
  if (fileChannels > kMaxDownmixChannels) {
    Fail("The file has " + std::to_string(fileChannels) + " channels; at most " +
             std::to_string(kMaxDownmixChannels) + " channels can be mixed down to stereo.",
         "");
    return;
  }

  bits_ = 32;
  const AVCodecID id = stream->codecpar->codec_id;
  const bool dsd = id == AV_CODEC_ID_DSD_LSBF || id == AV_CODEC_ID_DSD_MSBF ||
                   id == AV_CODEC_ID_DSD_LSBF_PLANAR || id == AV_CODEC_ID_DSD_MSBF_PLANAR;
  if (dsd) bits_ = 1;  // one-bit samples, whatever the byte packing says
  for (int candidate : {ff_->codec->bits_per_raw_sample, stream->codecpar->bits_per_raw_sample,
                        av_get_bits_per_sample(stream->codecpar->codec_id)}) {
    if (dsd) break;
    if (candidate >= 1 && candidate <= 32) {
      bits_ = candidate;
      break;
    }
  }

  // The header's claim, for progress only; it is held to what a document can take so that sums cannot
  // overflow.
  int64_t frames = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_});
  } else if (ff_->format->duration != AV_NOPTS_VALUE && ff_->format->duration > 0) {
    frames = av_rescale(ff_->format->duration, sampleRate_, AV_TIME_BASE);
  }
  totalSamples_ = std::clamp<int64_t>(frames, 0, options_.maxFrames) * fileChannels;
  // A length guessed from the bit rate is no measure of what damage took.
  if (frames > 0 && ff_->format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
    claimedFrames_ = frames;
  // FFmpeg measures a WAV or AIFF file's PCM by the bytes on the disk; the audio chunk's header says how many
  // there were meant to be, so that a file cut short is known as one.
  if (IsPcm(id)) {
    const int64_t bytes = ClaimedAudioBytes(fileName);
    const int64_t frameBits = static_cast<int64_t>(av_get_exact_bits_per_sample(id)) * fileChannels;
    if (bytes > 0 && bytes * 8 / frameBits > claimedFrames_) claimedFrames_ = bytes * 8 / frameBits;
  }

  const AVDictionary* tags = ff_->format->metadata;
  const AVDictionary* streamTags = stream->metadata;
  tags_.track = Tag(tags, streamTags, "track");
  tags_.title = Tag(tags, streamTags, "title");
  tags_.artist = Tag(tags, streamTags, "artist");
  tags_.album = Tag(tags, streamTags, "album");
  tags_.genre = Tag(tags, streamTags, "genre");
  tags_.year = YearOf(Tag(tags, streamTags, "date"));
  if (tags_.year.empty()) tags_.year = Tag(tags, streamTags, "year");
  metadata_ = MetadataOf(tags, streamTags);

  channels_ = static_cast<uint16_t>(fileChannels);
  if (fileChannels >= 3) {
    totalSamples_ = (totalSamples_ / fileChannels) * 2;
    sourceChannels_ = fileChannels;
    channels_ = 2;
    downmix_ = true;
  } else {
    sourceChannels_ = fileChannels;
  }
  block_.resize(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(sourceChannels_));
  ok_ = true;
  errorText_ = "all is OK";
}

TDecoder::~TDecoder() = default;

void TDecoder::Fail(const std::string& text, const std::string& reason) {
  errorText_ = FileProblemText(text, fileName_, reason);
}

void TDecoder::StartDecoding() {
  decodedSamples_ = 0;
  decodedFrames_ = 0;
  progress_ = 0;
}

bool TDecoder::IsActive() const {
  return ok_ && (!eof_ || pendingAt_ < pending_.size());
}

int TDecoder::Decode(const float*& buffer, int64_t& samples) {
  buffer = block_.data();
  samples = 0;
  if (!ok_) return progress_;
  int64_t frames = 0;
  const size_t frameSamples = static_cast<size_t>(sourceChannels_);
  while (frames < kBlockFrames) {
    if (pendingAt_ < pending_.size()) {
      const size_t take =
          std::min((pending_.size() - pendingAt_) / frameSamples, static_cast<size_t>(kBlockFrames - frames));
      std::memcpy(block_.data() + frames * frameSamples, pending_.data() + pendingAt_,
                  take * frameSamples * sizeof(float));
      pendingAt_ += take * frameSamples;
      frames += static_cast<int64_t>(take);
      continue;
    }
    if (eof_ || !DecodeFrame()) break;
  }
  if (frames == 0) return progress_;
  decodedFrames_ += frames;
  if (decodedFrames_ > options_.maxFrames) {
    throw EFileProblem(FileProblemText("The file is too long: a document can hold at most " +
                                           std::to_string(options_.maxFrames) + " samples per channel.",
                                       fileName_, ""));
  }
  samples = downmix_ ? Downmix(block_.data(), sourceChannels_, frames) : frames * sourceChannels_;
  decodedSamples_ += samples;
  if (totalSamples_ > 0)
    progress_ = static_cast<int>(std::min<int64_t>(decodedSamples_ * 1000 / totalSamples_, 1000));
  return progress_;
}

// Decodes the next frame into pending_; false (with eof_ set) when the stream has ended.
bool TDecoder::DecodeFrame() {
  TFFmpeg& ff = *ff_;
  for (;;) {
    int result = avcodec_receive_frame(ff.codec.get(), ff.frame.get());
    if (result == 0) {
      trailingDamage_ = 0;
      trailingDamagedFrames_ = 0;
      ConvertFrame();
      if (!pending_.empty()) return true;
      continue;
    }
    if (result == AVERROR_EOF) {
      eof_ = true;
      return false;
    }
    if (result != AVERROR(EAGAIN)) {
      NoteDamage(result);
      continue;
    }
    if (ff.flushing) {
      eof_ = true;
      return false;
    }
    if (!ReadPacket()) {
      avcodec_send_packet(ff.codec.get(), nullptr);  // drain what the codec holds
      ff.flushing = true;
      continue;
    }
    if (ff.packet->stream_index == ff.stream) {
      ++ff.audioPackets;
      const AVStream* stream = ff.format->streams[ff.stream];
      ff.packetFrames = ff.packet->duration > 0
                            ? av_rescale_q(ff.packet->duration, stream->time_base, AVRational{1, sampleRate_})
                            : 0;
      // The codec has just said it wants input, so it cannot refuse the packet for being full.
      result = avcodec_send_packet(ff.codec.get(), ff.packet.get());
      if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) NoteDamage(result);
    }
    av_packet_unref(ff.packet.get());
  }
}

// Reads the next packet; false at the end of the file. A read error is not the end: it throws with the
// system's reason, as does a demuxer that cannot go on.
bool TDecoder::ReadPacket() {
  TFFmpeg& ff = *ff_;
  const int result = av_read_frame(ff.format.get(), ff.packet.get());
  ff.errorsInARow = 0;
  // FFmpeg's reader takes a failed read as the end of its data and keeps the reason apart, so a read error
  // can surface here as AVERROR_EOF.
  if (result < 0 && ff.io->error < 0)
    throw EFileProblem(FileProblemText(kCannotRead, fileName_, FFmpegErrorText(ff.io->error)));
  if (result == AVERROR_EOF) return false;
  if (result < 0) {
    // The container cannot go on, as with a tag or junk after the last block of a stream that has no index.
    // FFmpeg's own command line ends the input there and keeps what it decoded; so do we, once there is
    // audio to keep.
    if (ff.audioPackets == 0)
      throw EFileProblem(FileProblemText(kCannotRead, fileName_, FFmpegErrorText(result)));
    endError_ = FFmpegErrorText(result);
    return false;
  }
  return true;
}

// Converts the frame just received into pending_ as floats of the first frame's layout.
void TDecoder::ConvertFrame() {
  TFFmpeg& ff = *ff_;
  AVFrame* frame = ff.frame.get();
  if (!ff.swr) {
    av_channel_layout_copy(&ff.outLayout, &frame->ch_layout);
    if (ff.outLayout.nb_channels != sourceChannels_) {
      av_channel_layout_uninit(&ff.outLayout);
      av_channel_layout_default(&ff.outLayout, sourceChannels_);
    }
  }
  if (!ff.swr || swr_is_initialized(ff.swr.get()) == 0) {
    SwrContext* swr = ff.swr.release();
    const int result =
        swr_alloc_set_opts2(&swr, &ff.outLayout, AV_SAMPLE_FMT_FLT, sampleRate_, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    ff.swr.reset(swr);
    if (result < 0 || swr_init(ff.swr.get()) < 0)
      throw EFileProblem(FileProblemText(kCodecUnknown, fileName_, "its samples can not be converted"));
  }
  const int capacity = swr_get_out_samples(ff.swr.get(), frame->nb_samples);
  pending_.resize(static_cast<size_t>(std::max(capacity, 0)) * static_cast<size_t>(sourceChannels_));
  auto* out = reinterpret_cast<uint8_t*>(pending_.data());
  const int converted = swr_convert(ff.swr.get(), &out, capacity,
                                    const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  const bool floats = IsFloatFormat(frame->format);
  av_frame_unref(frame);
  if (converted < 0) throw EFileProblem(FileProblemText(kCannotRead, fileName_, FFmpegErrorText(converted)));
  pending_.resize(static_cast<size_t>(converted) * static_cast<size_t>(sourceChannels_));
  pendingAt_ = 0;
  // Only floating-point sources can hold infinities and NaNs; one of them would wreck every level, peak and
  // encoder that sees it.
  if (floats) nonFiniteSamples_ += ZeroNonFinite(pending_.data(), pending_.size());
}

// The codec refused data: what it held is skipped and counted, and decoding goes on with the next packet.
void TDecoder::NoteDamage(int error) {
  TFFmpeg& ff = *ff_;
  if (++ff.errorsInARow > kMaxErrorsInARow)
    throw EFileProblem(FileProblemText("The file could not be decoded.", fileName_, FFmpegErrorText(error)));
  ++damagedPackets_;
  damagedFrames_ += ff.packetFrames;
  ++trailingDamage_;
  trailingDamagedFrames_ += ff.packetFrames;
}

int64_t TDecoder::LostFrames() const {
  const int64_t promised = claimedFrames_ - decodedFrames_;
  return promised > 0 ? promised : damagedFrames_;
}

bool TDecoder::EndsEarly() const {
  // A claim beyond what a document can hold is no length (a streamed file's placeholder, or a header that
  // lies); a shortfall with damage only in the middle is that damage, not a missing end.
  const bool trusted = claimedFrames_ > 0 && claimedFrames_ <= kMaxDocumentFrames;
  const int64_t missing = claimedFrames_ - decodedFrames_;
  return trusted && missing > sampleRate_ / 10 && (trailingDamage_ > 0 || damagedPackets_ == 0);
}

std::string TDecoder::DamageText() const {
  std::string text;
  // A file cut short (a download or a copy that stopped) tears its last packet: that is the end missing,
  // not damage to count.
  const bool endsEarly = EndsEarly();
  const int64_t damaged = endsEarly ? damagedPackets_ - trailingDamage_ : damagedPackets_;
  if (endsEarly) {
    text = "The file ends early: " + LengthText(decodedFrames_, sampleRate_) + " of " +
           LengthText(claimedFrames_, sampleRate_) + " could be read.";
  }
  if (damaged > 0) {
    const bool one = damaged == 1;
    if (!text.empty()) text += ' ';
    text += std::to_string(damaged) + (one ? " damaged packet" : " damaged packets");
    const int64_t lost = endsEarly ? damagedFrames_ - trailingDamagedFrames_ : LostFrames();
    if (lost > 0) {
      const double seconds = static_cast<double>(lost) / sampleRate_;
      char amount[64];
      if (seconds < 0.005) {
        std::snprintf(amount, sizeof amount, " (less than 0.01 s of audio)");
      } else {
        std::snprintf(amount, sizeof amount, " (about %.2f s of audio)", seconds);
      }
      text += amount;
    }
    text += one ? " could not be decoded and was skipped." : " could not be decoded and were skipped.";
  }
  if (!endError_.empty()) {
    if (!text.empty()) text += ' ';
    char at[64];
    std::snprintf(at, sizeof at, "%.2f s", static_cast<double>(decodedFrames_) / sampleRate_);
    text += "The rest of the file could not be read after " + std::string(at) + " of audio (" + endError_ +
            "); the audio before it was kept.";
  }
  if (nonFiniteSamples_ > 0) {
    if (!text.empty()) text += ' ';
    const bool one = nonFiniteSamples_ == 1;
    text += std::to_string(nonFiniteSamples_) +
            (one ? " sample was infinite or not a number and was set to 0."
                 : " samples were infinite or not a number and were set to 0.");
  }
  return text;
}

}  // namespace sonvale
