#include "decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "avencoder.h"
#include "downmix.h"

namespace sonvale {
namespace {

const char* const kFormatUnknown = "The file's format is not recognised/supported.";
const char* const kCodecUnknown = "The file uses a codec that is not available/supported.";
const char* const kCannotOpen = "can not open the file";

// FFmpeg's reasons for not opening a file, in the words the editor uses for them.
std::string OpenErrorText(int error) {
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
  return FFmpegErrorText(error);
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

// "2024-05-01" and "2024" both give the year 2024; anything else is kept as it is.
std::string YearOf(std::string date) {
  if (date.size() > 4 && std::all_of(date.begin(), date.begin() + 4, ::isdigit) && date[4] == '-')
    date.resize(4);
  return date;
}

}  // namespace

struct TDecoder::TFFmpeg {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVChannelLayout outLayout{};  // the first frame's layout: every frame is converted to it
  bool flushing = false;

  ~TFFmpeg() {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    av_channel_layout_uninit(&outLayout);
  }
};

TDecoder::TDecoder(const std::string& fileName) : ff_(std::make_unique<TFFmpeg>()) {
  QuietFFmpeg();
  int error = avformat_open_input(&ff_->format, fileName.c_str(), nullptr, nullptr);
  if (error < 0) {
    errorText_ = OpenErrorText(error);
    return;
  }
  error = avformat_find_stream_info(ff_->format, nullptr);
  if (error < 0) {
    errorText_ = OpenErrorText(error);
    return;
  }
  const AVCodec* decoder = nullptr;
  ff_->stream = av_find_best_stream(ff_->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (ff_->stream == AVERROR_DECODER_NOT_FOUND || (ff_->stream >= 0 && decoder == nullptr)) {
    errorText_ = kCodecUnknown;
    return;
  }
  if (ff_->stream < 0) {
    errorText_ = kFormatUnknown;
    return;
  }
  const AVStream* stream = ff_->format->streams[ff_->stream];
  ff_->codec = avcodec_alloc_context3(decoder);
  if (ff_->codec == nullptr || avcodec_parameters_to_context(ff_->codec, stream->codecpar) < 0) {
    errorText_ = "There is insufficient memory.";
    return;
  }
  ff_->codec->thread_count = 0;  // as many decoding threads as the codec can use
  if (avcodec_open2(ff_->codec, decoder, nullptr) < 0) {
    errorText_ = kCodecUnknown;
    return;
  }
  ff_->packet = av_packet_alloc();
  ff_->frame = av_frame_alloc();

  const int fileChannels = ff_->codec->ch_layout.nb_channels;
  sampleRate_ = ff_->codec->sample_rate;
  if (fileChannels <= 0 || sampleRate_ <= 0) {
    errorText_ = kFormatUnknown;
    return;
  }
  if (fileChannels > kMaxDownmixChannels) {
    errorText_ = "The file has " + std::to_string(fileChannels) + " channels; at most " +
                 std::to_string(kMaxDownmixChannels) + " channels can be mixed down to stereo.";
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

  int64_t frames = 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_});
  } else if (ff_->format->duration != AV_NOPTS_VALUE && ff_->format->duration > 0) {
    frames = av_rescale(ff_->format->duration, sampleRate_, AV_TIME_BASE);
  }
  totalSamples_ = frames * fileChannels;

  const AVDictionary* tags = ff_->format->metadata;
  const AVDictionary* streamTags = stream->metadata;
  tags_.track = Tag(tags, streamTags, "track");
  tags_.title = Tag(tags, streamTags, "title");
  tags_.artist = Tag(tags, streamTags, "artist");
  tags_.album = Tag(tags, streamTags, "album");
  tags_.genre = Tag(tags, streamTags, "genre");
  tags_.year = YearOf(Tag(tags, streamTags, "date"));
  if (tags_.year.empty()) tags_.year = Tag(tags, streamTags, "year");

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

void TDecoder::StartDecoding() {
  decodedSamples_ = 0;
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
    int result = avcodec_receive_frame(ff.codec, ff.frame);
    if (result == 0) {
      if (ff.swr == nullptr) {
        av_channel_layout_copy(&ff.outLayout, &ff.frame->ch_layout);
        if (ff.outLayout.nb_channels != sourceChannels_) {
          av_channel_layout_uninit(&ff.outLayout);
          av_channel_layout_default(&ff.outLayout, sourceChannels_);
        }
      }
      if (ff.swr == nullptr || swr_is_initialized(ff.swr) == 0) {
        if (swr_alloc_set_opts2(&ff.swr, &ff.outLayout, AV_SAMPLE_FMT_FLT, sampleRate_, &ff.frame->ch_layout,
                                static_cast<AVSampleFormat>(ff.frame->format), ff.frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(ff.swr) < 0) {
          throw std::runtime_error(kCodecUnknown);
        }
      }
      const int capacity = swr_get_out_samples(ff.swr, ff.frame->nb_samples);
      pending_.resize(static_cast<size_t>(std::max(capacity, 0)) * static_cast<size_t>(sourceChannels_));
      auto* out = reinterpret_cast<uint8_t*>(pending_.data());
      const int converted = swr_convert(
          ff.swr, &out, capacity, const_cast<const uint8_t**>(ff.frame->extended_data), ff.frame->nb_samples);
      av_frame_unref(ff.frame);
      if (converted < 0) throw std::runtime_error(FFmpegErrorText(converted));
      pending_.resize(static_cast<size_t>(converted) * static_cast<size_t>(sourceChannels_));
      pendingAt_ = 0;
      if (converted > 0) return true;
      continue;
    }
    if (result == AVERROR_EOF) {
      eof_ = true;
      return false;
    }
    if (result != AVERROR(EAGAIN)) throw std::runtime_error(FFmpegErrorText(result));
    if (ff.flushing) {
      eof_ = true;
      return false;
    }
    result = av_read_frame(ff.format, ff.packet);
    if (result < 0) {
      // The end of the file, or damage after which nothing more can be read: drain what the decoder holds.
      avcodec_send_packet(ff.codec, nullptr);
      ff.flushing = true;
      continue;
    }
    if (ff.packet->stream_index == ff.stream) {
      // A damaged packet is skipped, as players do; the decoder resynchronises on the next one.
      avcodec_send_packet(ff.codec, ff.packet);
    }
    av_packet_unref(ff.packet);
  }
}

}  // namespace sonvale
