// Writing an MP4 chapter track by remuxing: every audio packet is copied with its timestamps (so the
// encoder's delay and the edit list that hides it stay), and the muxer makes the chapter track from the
// output context's chapters.
#include "engine/mp4chapters.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "encoders/ffmpegsupport.h"

namespace sonvale {
namespace {

void Check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string(what) + ": " + FFmpegErrorText(result));
}

// A new empty file beside `fileName` with its owner (where allowed) and permissions; removed again unless
// Keep() is called.
class TSiblingFile {
 public:
  explicit TSiblingFile(const std::string& fileName) : path_(fileName + ".~chXXXXXX") {
    const int fd = mkstemp(path_.data());
    if (fd < 0)
      throw std::runtime_error(std::string("could not make a temporary file: ") + std::strerror(errno));
    struct stat original {};
    if (stat(fileName.c_str(), &original) == 0) {
      if (fchown(fd, original.st_uid, original.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), original.st_gid);
      fchmod(fd, original.st_mode & 07777);  // after the owner: changing it may clear the set-id bits
    }
    close(fd);
  }
  ~TSiblingFile() {
    if (!kept_) unlink(path_.c_str());
  }
  TSiblingFile(const TSiblingFile&) = delete;
  TSiblingFile& operator=(const TSiblingFile&) = delete;

  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

struct TChapterSpan {
  int64_t start;
  int64_t end;
  std::string name;
};

// One chapter per marker start, each lasting until the next, the last until `length`. The track has to
// begin at the start of the audio: a gap before the first marker becomes an unnamed chapter.
std::vector<TChapterSpan> Spans(const TMarkerList& markers, int64_t length) {
  std::vector<TChapterSpan> spans;
  if (!markers.Empty() && markers[0].start > 0) spans.push_back({0, markers[0].start, ""});
  for (size_t i = 0; i < markers.Size(); ++i) {
    const int64_t next = i + 1 < markers.Size() ? markers[i + 1].start : length;
    spans.push_back({markers[i].start, std::max(next, markers[i].start), markers[i].name});
  }
  return spans;
}

// Hands `spans` to the output context, which frees them with itself.
void AddChapters(AVFormatContext& output, const std::vector<TChapterSpan>& spans, int32_t sampleRate) {
  output.chapters = static_cast<AVChapter**>(av_calloc(spans.size(), sizeof(AVChapter*)));
  if (output.chapters == nullptr) throw std::runtime_error("out of memory");
  for (const TChapterSpan& span : spans) {
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (chapter == nullptr) throw std::runtime_error("out of memory");
    output.chapters[output.nb_chapters++] = chapter;
    chapter->id = output.nb_chapters;
    chapter->time_base = AVRational{1, sampleRate};
    chapter->start = span.start;
    chapter->end = span.end;
    // The muxer leaves out a chapter without a title, and the next one takes its place: every one gets one.
    Check(av_dict_set(&chapter->metadata, "title", span.name.c_str(), 0), "chapter");
  }
}

ffmpeg::TInputFormat OpenInput(const std::string& fileName) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* opened = nullptr;
  const int error = avformat_open_input(&opened, ("file:" + fileName).c_str(), nullptr, &options);
  av_dict_free(&options);
  Check(error, "the file does not open");
  ffmpeg::TInputFormat input(opened);
  Check(avformat_find_stream_info(input.get(), nullptr), "the file's streams are unreadable");
  return input;
}

}  // namespace

void WriteMp4Chapters(const std::string& fileName, const std::string& extension, const TMarkerList& markers,
                      int32_t sampleRate) {
  if (sampleRate <= 0) throw std::runtime_error("the audio has no sample rate");
  const ffmpeg::TInputFormat input = OpenInput(fileName);
  TSiblingFile copy(fileName);
  {
    AVFormatContext* made = nullptr;
    const char* muxer = strcasecmp(extension.c_str(), ".m4a") == 0 ? "ipod" : "mp4";
    Check(avformat_alloc_output_context2(&made, nullptr, muxer, copy.Path().c_str()), "no MP4 muxer");
    const ffmpeg::TOutputFormat output(made);
    // Only the audio goes across: chapters the file had are replaced, and nothing else is ours to keep.
    std::vector<int> streamMap(input->nb_streams, -1);
    for (unsigned int i = 0; i < input->nb_streams; ++i) {
      const AVStream& from = *input->streams[i];
      if (from.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      AVStream* to = avformat_new_stream(output.get(), nullptr);
      if (to == nullptr) throw std::runtime_error("out of memory");
      Check(avcodec_parameters_copy(to->codecpar, from.codecpar), "stream");
      to->codecpar->codec_tag = 0;
      to->time_base = from.time_base;
      to->disposition = from.disposition;
      Check(av_dict_copy(&to->metadata, from.metadata, 0), "stream");
      streamMap[i] = to->index;
    }
    if (output->nb_streams == 0) throw std::runtime_error("the file has no audio");
    Check(av_dict_copy(&output->metadata, input->metadata, 0), "metadata");
    const int64_t length =
        input->duration > 0 ? av_rescale_q(input->duration, AV_TIME_BASE_Q, AVRational{1, sampleRate}) : 0;
    AddChapters(*output, Spans(markers, length), sampleRate);
    Check(avio_open(&output->pb, ("file:" + copy.Path()).c_str(), AVIO_FLAG_WRITE), "could not write");
    Check(avformat_write_header(output.get(), nullptr), "could not write");
    const ffmpeg::TPacket packet = ffmpeg::MakePacket();
    if (packet == nullptr) throw std::runtime_error("out of memory");
    for (;;) {
      const int read = av_read_frame(input.get(), packet.get());
      if (read == AVERROR_EOF) break;
      Check(read, "could not read the audio");
      const int to = streamMap[static_cast<size_t>(packet->stream_index)];
      if (to < 0) {
        av_packet_unref(packet.get());
        continue;
      }
      av_packet_rescale_ts(packet.get(), input->streams[packet->stream_index]->time_base,
                           output->streams[to]->time_base);
      packet->stream_index = to;
      packet->pos = -1;
      Check(av_interleaved_write_frame(output.get(), packet.get()), "could not write");
    }
    Check(av_write_trailer(output.get()), "could not write");
    avio_flush(output->pb);
    Check(output->pb->error, "could not write");
  }
  if (std::rename(copy.Path().c_str(), fileName.c_str()) != 0)
    throw std::runtime_error(std::string("could not replace the file: ") + std::strerror(errno));
  copy.Keep();
}

}  // namespace sonvale
