// Owning holders for FFmpeg's objects and FFmpeg's error texts, shared by the decoder and the encoders.
//
// Each holder is a std::unique_ptr whose deleter calls FFmpeg's own free function, so an object is released
// however the code that made it is left. Wrap an object as soon as FFmpeg hands it out; pass Get() to FFmpeg
// calls that only use it, and release() only into calls that take ownership. Include this header only from
// .cpp files that link FFmpeg.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace sonvale {

// FFmpeg's own words for one of its (negative) error codes, e.g. "Input/output error".
std::string FFmpegErrorText(int error);

namespace ffmpeg {

// An input context from avformat_open_input: closed with avformat_close_input, which also closes the
// AVIOContext FFmpeg opened (a custom one, with AVFMT_FLAG_CUSTOM_IO, stays the caller's).
struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using TInputFormat = std::unique_ptr<AVFormatContext, InputCloser>;

// An output context from avformat_alloc_output_context2: closes the file it writes (unless the muxer needs
// none or the AVIOContext is custom), then frees the context. Write the trailer before it goes.
struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr && (context->oformat->flags & AVFMT_NOFILE) == 0 &&
        (context->flags & AVFMT_FLAG_CUSTOM_IO) == 0) {
      avio_closep(&context->pb);
    }
    avformat_free_context(context);
  }
};
using TOutputFormat = std::unique_ptr<AVFormatContext, OutputCloser>;

// An AVIOContext from avio_alloc_context (custom reading or writing): frees its current buffer, which FFmpeg
// may have replaced, and the context. The opaque pointer stays the caller's.
struct IoContextFreer {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using TIoContext = std::unique_ptr<AVIOContext, IoContextFreer>;

// An AVIOContext from avio_open/avio_open2: closed with avio_closep.
struct IoCloser {
  void operator()(AVIOContext* io) const { avio_closep(&io); }
};
using TOpenedIo = std::unique_ptr<AVIOContext, IoCloser>;

struct CodecContextFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using TCodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;

struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using TPacket = std::unique_ptr<AVPacket, PacketFreer>;

struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using TFrame = std::unique_ptr<AVFrame, FrameFreer>;

struct ResamplerFreer {
  void operator()(SwrContext* swr) const { swr_free(&swr); }
};
using TResampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// A packet and a frame, allocated; nullptr when FFmpeg is out of memory.
inline TPacket MakePacket() {
  return TPacket(av_packet_alloc());
}
inline TFrame MakeFrame() {
  return TFrame(av_frame_alloc());
}

}  // namespace ffmpeg
}  // namespace sonvale
