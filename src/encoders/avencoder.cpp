// TAvEncoder: one FFmpeg encoder and muxer, writing through the writer's own output file.
#include "encoders/avencoder.h"

#include <stdexcept>

#include "encoders/ffmpegsupport.h"
#include "encoders/outputfile.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace sonvale {
namespace {

// A context for `codec` with these parameters, opened; nullptr (and the reason) when the encoder refuses.
ffmpeg::TCodecContext OpenCodec(const AVCodec* codec, int rate, int channels, int64_t bitrate,
                                bool globalHeader, std::string& why) {
  // On each failure the function returns nullptr and fills `why`; the holder frees a half-set-up
  // context.
  ffmpeg::TCodecContext context(avcodec_alloc_context3(codec));
  if (context == nullptr) {
    why = "out of memory";
    return nullptr;
  }
  context->sample_rate = rate;
  av_channel_layout_default(&context->ch_layout, channels);
  // Planar float: EncodeFrame spreads the interleaved input into one plane per channel.
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->bit_rate = bitrate;
  // A time base of 1/rate makes each pts a count of samples.
  context->time_base = AVRational{1, rate};
  // Set when the muxer asks for global headers, so the encoder's setup data goes into the
  // container header instead of into the packets.
  if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int result = avcodec_open2(context.get(), codec, nullptr);
  if (result < 0) {
    why = FFmpegErrorText(result);
    return nullptr;
  }
  return context;
}

// FFmpeg's output calls over the output file: every refused write is recorded there.
int WriteOut(void* output, uint8_t* data, int bytes) {
  // Returns the full count on success; a negative value tells FFmpeg the write failed.
  return static_cast<TOutputFile*>(output)->Put(data, static_cast<size_t>(bytes)) ? bytes : AVERROR(EIO);
}
int64_t SeekOut(void* output, int64_t offset, int whence) {
  auto* file = static_cast<TOutputFile*>(output);
  // AVSEEK_SIZE asks for the file's length instead of a move. AVSEEK_FORCE is only a hint, so it
  // is masked off and the rest of `whence` is passed on.
  if (whence & AVSEEK_SIZE) return file->Length();
  return file->Seek(offset, whence & ~AVSEEK_FORCE);
}

// 64 KiB of buffer between the muxer and the output file.
constexpr int kIoBufferBytes = 1 << 16;

}  // namespace

struct TAvEncoder::TState {
  TOutputFile output;
  // Declared before the muxer, so that the muxer goes first: its custom I/O stays this state's to free.
  ffmpeg::TIoContext io;
  ffmpeg::TOutputFormat format;
  ffmpeg::TCodecContext codec;
  AVStream* stream = nullptr;  // owned by the muxer
  ffmpeg::TFrame frame;
  ffmpeg::TPacket packet;
  int64_t pts = 0;
  bool headerWritten = false;
  bool finished = false;

  // Runs before any member is destroyed, so the abandon is already in effect when the muxer and
  // the I/O buffer are freed after it.
  ~TState() {
    if (!finished) output.Abandon();  // freeing the muxer and the buffer may still write
  }
};

TAvEncoder::TAvEncoder(const std::string& path, const char* muxer, const char* codecName, int rate,
                       int channels, int64_t bitrate)
    : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (codec == nullptr) throw std::runtime_error(std::string("no encoder ") + codecName);
  AVFormatContext* format = nullptr;
  int result = avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str());
  // Wrapped at once, so the throw on the next line still frees whatever was allocated.
  s.format.reset(format);
  if (result < 0 || s.format == nullptr) throw std::runtime_error(FFmpegErrorText(result));
  std::string why;
  s.codec =
      OpenCodec(codec, rate, channels, bitrate, (s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0, why);
  if (s.codec == nullptr) throw std::runtime_error(why);
  // The stream belongs to the muxer context; only a plain pointer is kept.
  s.stream = avformat_new_stream(s.format.get(), nullptr);
  if (s.stream == nullptr) throw std::runtime_error("out of memory");
  // Copies the opened encoder's parameters into the stream, so the header written below describes
  // them.
  avcodec_parameters_from_context(s.stream->codecpar, s.codec.get());
  s.stream->time_base = s.codec->time_base;
  // The output file is opened only after the encoder and the stream were set up; an earlier throw
  // opens no file.
  s.output.Open(path);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) throw std::runtime_error("out of memory");
  // On success the I/O context takes over the buffer and later frees it through TIoContext. Only
  // the failure branch frees the buffer by hand.
  s.io.reset(avio_alloc_context(buffer, kIoBufferBytes, 1, &s.output, nullptr, WriteOut, SeekOut));
  if (s.io == nullptr) {
    av_free(buffer);
    throw std::runtime_error("out of memory");
  }
  s.format->pb = s.io.get();
  // Marks the I/O as custom, so OutputCloser leaves pb alone; pb belongs to s.io.
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  result = avformat_write_header(s.format.get(), nullptr);
  if (result < 0) {
    // Checked before FFmpeg's code, so a refused write is reported in the output file's own words.
    s.output.Check();
    throw std::runtime_error(FFmpegErrorText(result));
  }
  // Finish refuses to run until the header is written.
  s.headerWritten = true;
  s.frame = ffmpeg::MakeFrame();
  s.packet = ffmpeg::MakePacket();
  if (s.frame == nullptr || s.packet == nullptr) throw std::runtime_error("out of memory");
  s.frame->format = AV_SAMPLE_FMT_FLTP;
  // An encoder that reports no frame size gets frames of 1024 samples.
  s.frame->nb_samples = s.codec->frame_size > 0 ? s.codec->frame_size : 1024;
  s.frame->sample_rate = rate;
  av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
  if (av_frame_get_buffer(s.frame.get(), 0) < 0) throw std::runtime_error("out of memory");
}

TAvEncoder::~TAvEncoder() = default;

bool TAvEncoder::Accepts(const char* codecName, int rate, int channels, int64_t bitrate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (codec == nullptr) return false;
  std::string why;
  // A throwaway context opened without the global-header flag; the returned holder frees it at
  // once.
  return OpenCodec(codec, rate, channels, bitrate, false, why) != nullptr;
}

std::string TAvEncoder::CodecName(const char* codecName) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  return codec != nullptr && codec->long_name != nullptr ? codec->long_name : codecName;
}

int TAvEncoder::FrameSize() const {
  return state_->frame->nb_samples;
}

void TAvEncoder::WritePackets() {
  TState& s = *state_;
  for (;;) {
    const int result = avcodec_receive_packet(s.codec.get(), s.packet.get());
    // EAGAIN means the encoder needs more input; EOF means it is fully drained after the null
    // frame Finish sends.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    if (result < 0) throw std::runtime_error(FFmpegErrorText(result));
    // Converts from the encoder's 1/rate time base to the stream's, which writing the header may
    // have changed.
    av_packet_rescale_ts(s.packet.get(), s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    const int written = av_interleaved_write_frame(s.format.get(), s.packet.get());
    // Checked before the muxer's result, so a refused file write is what gets reported.
    s.output.Check();
    if (written < 0) throw std::runtime_error(FFmpegErrorText(written));
  }
}

void TAvEncoder::EncodeFrame(const float* interleaved) {
  TState& s = *state_;
  if (av_frame_make_writable(s.frame.get()) < 0) throw std::runtime_error("out of memory");
  const int channels = s.codec->ch_layout.nb_channels;
  for (int c = 0; c < channels; ++c) {
    auto* plane = reinterpret_cast<float*>(s.frame->extended_data[c]);
    // Deinterleaves the input: with 2 channels, sample f of channel 1 comes from
    // interleaved[2f+1].
    for (int f = 0; f < s.frame->nb_samples; ++f) plane[f] = interleaved[f * channels + c];
  }
  s.frame->pts = s.pts;
  // The pts advances by whole frames; frames of 1024 samples get 0, 1024, 2048 and so on.
  s.pts += s.frame->nb_samples;
  const int result = avcodec_send_frame(s.codec.get(), s.frame.get());
  if (result < 0) throw std::runtime_error(FFmpegErrorText(result));
  WritePackets();
}

void TAvEncoder::Finish() {
  TState& s = *state_;
  if (s.finished || !s.headerWritten) throw std::runtime_error("the encoder is not open");
  // A null frame puts the encoder into draining, so WritePackets collects its last packets.
  int result = avcodec_send_frame(s.codec.get(), nullptr);
  if (result < 0) throw std::runtime_error(FFmpegErrorText(result));
  WritePackets();
  result = av_write_trailer(s.format.get());
  if (result >= 0) {
    // Flushes the custom I/O buffer and reads its error, because a failed buffered write shows
    // only there.
    avio_flush(s.format->pb);
    result = s.format->pb->error;
  }
  s.output.Check();
  if (result < 0) throw std::runtime_error(FFmpegErrorText(result));
  // `finished` is set only after a clean close. Any earlier throw leaves it false, so the
  // destructor abandons the file.
  s.output.Close();
  s.finished = true;
}

}  // namespace sonvale
